#pragma once

#include "store/IntegrityRules.h"
#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Store;
struct ActingUser;

// The payment basket ("К оплате"): one row per unit.
struct PaymentBasket
{
    struct Unit
    {
        qint64 recno = 0;
        QString partNumber, partName;
        Money price; // PRICE_WO_NDS_CL
        QString state;
    };
    QList<Unit> units;
    Money net;   // the sum of the prices rounded to kopecks ("Итого")
    Money gross; // the sum times the VAT factor, rounded once ("Итого с НДС")
    QList<qint64> recnos() const;
};

struct Payment
{
    QString cheque; // the cash cheque number; empty for a bank payment
    QStringList notes; // the delivery notes of the paid units, in number order
    QDate date;
    QList<qint64> units;
    Money net, vat, gross; // vat = net * rate rounded to kopecks, gross = net + vat
};

// A line of "Оплочено (Б/Н)".
struct BankPaidLine
{
    QString note;
    qint64 orderNr = 0;
    QString partNumber, partName;
    QDate paid; // or the return date of a refund line
    int count = 0;
    QString state; // "O", or "Y" for returned units
};

// A line of "Оплочено (Нал)".
struct CashPaidLine
{
    QString cheque;
    QString partNumber, partName;
    QDate paid;
    int count = 0;
    QString state; // "N", or "Y"
};

// Payment of issued units in cash or by bank transfer, and the cancel of a payment. One transaction
// per action: a payment pays exactly the units of the basket the salesman saw, or nothing.
class ClientPayments
{
public:
    static PaymentBasket basket(Store &store, qint64 client);

    // Pays the basket units `shown` in cash under a new cheque number. An empty list pays nothing and
    // takes no number. A unit no longer "T" of this client refuses the whole payment.
    static Payment payCash(Store &store, const ActingUser &user, qint64 client, const QList<qint64> &shown,
                           const QDate &date);
    static Payment payBank(Store &store, const ActingUser &user, qint64 client, const QList<qint64> &shown,
                           const QDate &date);
    // "Удалить" on "К оплате": the unit goes back to "Получено".
    static void takeOutOfBasket(Store &store, qint64 client, qint64 recno);

    static QList<BankPaidLine> bankPaid(Store &store, qint64 client);
    static QList<CashPaidLine> cashPaid(Store &store, qint64 client);

    // Cancels the payment of one paid line (director only): its units paid on `paid` go back to the
    // issued state. Refused when units of the line were returned. Returns false when the user said no
    // or the line has no paid units.
    static bool cancelCash(Store &store, const ActingUser &user, qint64 client, const QString &cheque,
                           const QString &partNumber, const QDate &paid, const Confirm &confirm);
    static bool cancelBank(Store &store, const ActingUser &user, qint64 client, const QString &note,
                           qint64 orderNr, const QString &partNumber, const QDate &paid,
                           const Confirm &confirm);

    static QString cancelRefused();         // users below the director
    static QString cancelRefusedReturned(); // a line with returned units
    static QString cancelQuestion(const QString &partNumber, const QString &partName);
    // The cheque number of a bank-paid unit's refund row.
    static QString bankMark();
};
