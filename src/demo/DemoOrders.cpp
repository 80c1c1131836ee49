/*
 * Writes one row of a sent supplier order for the demo and names its order file after that row.
 */
#include "demo/DemoOrders.h"

#include "purchasing/SupplierOrders.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"

void DemoOrders::sentOrder(Store &store, const QString &supplier, const QDateTime &at, const QString &user)
{
    // The file name needs the row's ID, which exists only after the insert. So the row is written
    // first, and FILE is set by a second statement bound to that ID.
    const qint64 id = RowWriter::insertReturning(store, QStringLiteral("sendorders"),
                                                 {{QStringLiteral("DIRECTION"), supplier},
                                                  {QStringLiteral("DATA"), at},
                                                  {QStringLiteral("STATE"), QStringLiteral("F")},
                                                  {QStringLiteral("USERNAME"), user}},
                                                 QStringLiteral("ID"));
    SqlQuery q(store, QStringLiteral("UPDATE sendorders SET FILE = :sFile WHERE ID = :iId"));
    q.bind(QStringLiteral("sFile"), SupplierOrders::fileName(at.date(), id)).bind(QStringLiteral("iId"), id).exec();
}
