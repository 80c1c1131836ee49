/*
 * Keeps the message twice: as QString, and as UTF-8 text for what().
 */
#include "store/StoreError.h"

StoreError::StoreError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}
