/*
 * Holds the shared client ID; setId emits changed only when the ID really differs.
 */
#include "sales/CurrentClient.h"

CurrentClient::CurrentClient(QObject *parent)
    : QObject(parent)
{
}

void CurrentClient::setId(qint64 id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit changed(id);
}
