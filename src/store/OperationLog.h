#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class Store;

// The operation log: who did what to which unit. Rows are appended, never changed. The texts are fixed
// English phrases that readers of the log (and older tools) rely on, spelling included.
class OperationLog
{
public:
    static void append(Store &store, const QString &manager, const QString &text,
                       std::optional<qint64> unit = std::nullopt);
    // One row per unit with the same text, written by one statement whatever the number of units.
    static void appendForUnits(Store &store, const QString &manager, const QString &text,
                               const QList<qint64> &units);
    // One row per unit with a text of its own, in one statement.
    static void appendEach(Store &store, const QString &manager, const QList<QPair<qint64, QString>> &units);

    static QString programStarted();
    static QString programExited();
    static QString addOrder(qint64 order, qint64 client);
    static QString deleteOrder(qint64 order, qint64 client);
    static QString addRashNakl(const QString &note, qint64 client);
    static QString deleteRashNakl(const QString &note, qint64 client);
    static QString addBankPayment(const QString &note, qint64 order, qint64 client);
    static QString addCashPayment(const QString &cheque, qint64 client);
    static QString returnBank(const QString &note, qint64 order, qint64 client);
    static QString returnCheque(const QString &cheque, qint64 client);
    static QString deleteBankPayment(const QString &note, qint64 client);
    static QString deleteCashPayment(const QString &cheque, qint64 client);
};
