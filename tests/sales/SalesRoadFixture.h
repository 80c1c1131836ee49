#pragma once

#include "SalesFixture.h"

#include "store/IntegrityRules.h"
#include "store/Money.h"
#include "store/StoreError.h"

#include <QDate>
#include <QList>

// The sales road on the small shop: units reserved for clients directly (as an order leaves them), the
// firm's VAT rate 20 % and a transport charge of 120.00 with VAT; "Мотор" pays within 14 days.
class SalesRoadTest : public SalesTest
{
protected:
    void SetUp() override;

    // `count` units of a part reserved for the client on an order, at the given client and retail prices.
    QList<qint64> reserve(qint64 client, qint64 order, const QDate &orderDate, const QString &part, int count,
                          const QString &priceCl, const QString &priceRozn = {});
    QString stateOf(qint64 recno);
    QString textOf(qint64 recno, const QString &column);
    QDate dateOf(qint64 recno, const QString &column);
    Money moneyOf(qint64 recno, const QString &column);
    qint64 units(const QString &where = {});
    // A snapshot of the tables an action writes: every unit row, the log and the counters.
    QString snapshot();

    static QDate day(int d) { return QDate(2026, 12, d); }
    static const QDate orderDate;
};

// The text of the UserError the call throws, or "(no refusal)".
template <typename F> QString refusal(F &&f)
{
    try {
        f();
    } catch (const UserError &e) {
        return e.message();
    }
    return QStringLiteral("(no refusal)");
}

inline const Confirm yes = [](const QString &) { return true; };
