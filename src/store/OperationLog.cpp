/*
 * Writes rows into the operation table, each with the manager, the text and the current local
 * time. append inserts a single row and binds a typed null PART_ID when no unit is given.
 * appendForUnits and appendEach insert many rows with one INSERT ... SELECT over a derived table
 * of bound rows (RecnoList, BoundRows). The remaining functions only format the fixed English
 * phrases stored as OPERATION text.
 */
#include "store/OperationLog.h"

#include "store/RecnoChunks.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

#include <QDateTime>

void OperationLog::append(Store &store, const QString &manager, const QString &text, std::optional<qint64> unit)
{
    SqlQuery q(store, QStringLiteral("INSERT INTO operation (MANAGER, OPERATION, OPER_DATETIME, PART_ID) "
                                     "VALUES (:m, :t, :at, :unit)"));
    q.bind(QStringLiteral("m"), manager)
        .bind(QStringLiteral("t"), text)
        .bind(QStringLiteral("at"), QDateTime::currentDateTime());
    if (unit)
        q.bind(QStringLiteral("unit"), *unit);
    else
        q.bind(QStringLiteral("unit"), QVariant(QMetaType::fromType<qlonglong>()));
    q.exec();
}

void OperationLog::appendForUnits(Store &store, const QString &manager, const QString &text,
                                  const QList<qint64> &units)
{
    // No statement runs for an empty list.
    if (units.isEmpty())
        return;
    const RecnoList list(store, units);
    SqlQuery q(store,
               QStringLiteral("INSERT INTO operation (MANAGER, OPERATION, OPER_DATETIME, PART_ID) "
                              "SELECT :m, :t, %1, l.RECNO FROM (%2) l")
                   .arg(typedParameter(store, QStringLiteral("at"), ColumnType::Timestamp), list.rows()));
    // Every row reads the same :at value, so all units of one call share one timestamp.
    q.bind(QStringLiteral("m"), manager)
        .bind(QStringLiteral("t"), text)
        .bind(QStringLiteral("at"), QDateTime::currentDateTime());
    list.bind(q);
    q.exec();
}

void OperationLog::appendEach(Store &store, const QString &manager,
                              const QList<QPair<qint64, QString>> &units)
{
    if (units.isEmpty())
        return;
    // Each pair becomes a row of UNIT (Long) and TXT (Text). The select takes the text per row
    // from l.TXT, while the manager and the time are shared parameters.
    BoundRows rows(store,
                   {{QStringLiteral("UNIT"), ColumnType::Long}, {QStringLiteral("TXT"), ColumnType::Text}});
    for (const auto &[unit, text] : units)
        rows.append({unit, text});
    SqlQuery q(store,
               QStringLiteral("INSERT INTO operation (MANAGER, OPERATION, OPER_DATETIME, PART_ID) "
                              "SELECT :m, l.TXT, %1, l.UNIT FROM (%2) l")
                   .arg(typedParameter(store, QStringLiteral("at"), ColumnType::Timestamp), rows.select()));
    q.bind(QStringLiteral("m"), manager).bind(QStringLiteral("at"), QDateTime::currentDateTime());
    rows.bind(q);
    q.exec();
}

// "Programm" is the log's historical spelling; reports and filters match it as written.
QString OperationLog::programStarted() { return QStringLiteral("Programm started"); }
QString OperationLog::programExited() { return QStringLiteral("Programm exited"); }

QString OperationLog::addOrder(qint64 order, qint64 client)
{
    // Example: addOrder(15, 7) gives "Add order #15 client #7".
    return QStringLiteral("Add order #%1 client #%2").arg(order).arg(client);
}
QString OperationLog::deleteOrder(qint64 order, qint64 client)
{
    return QStringLiteral("Delete order #%1 client #%2").arg(order).arg(client);
}
QString OperationLog::addRashNakl(const QString &note, qint64 client)
{
    // The note is a string and goes into the text as written, after the '#'.
    return QStringLiteral("Add rashnakl #%1 client #%2").arg(note).arg(client);
}
QString OperationLog::deleteRashNakl(const QString &note, qint64 client)
{
    return QStringLiteral("Delete rashnakl #%1 client #%2").arg(note).arg(client);
}
QString OperationLog::addBankPayment(const QString &note, qint64 order, qint64 client)
{
    return QStringLiteral("Add oplata bnal rashnakl #%1 order #%2 client #%3").arg(note).arg(order).arg(client);
}
QString OperationLog::addCashPayment(const QString &cheque, qint64 client)
{
    return QStringLiteral("Add oplata nal cheque #%1 client #%2").arg(cheque).arg(client);
}
QString OperationLog::returnBank(const QString &note, qint64 order, qint64 client)
{
    return QStringLiteral("Return bnal rashnakl #%1 order #%2 client #%3").arg(note).arg(order).arg(client);
}
QString OperationLog::returnCheque(const QString &cheque, qint64 client)
{
    return QStringLiteral("Return cheque #%1 client #%2").arg(cheque).arg(client);
}
QString OperationLog::deleteBankPayment(const QString &note, qint64 client)
{
    return QStringLiteral("Delete bnal rashnakl #%1 client #%2").arg(note).arg(client);
}
QString OperationLog::deleteCashPayment(const QString &cheque, qint64 client)
{
    return QStringLiteral("Delete nal cheque #%1 client #%2").arg(cheque).arg(client);
}
