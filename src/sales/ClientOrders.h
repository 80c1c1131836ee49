#pragma once

#include "store/IntegrityRules.h"
#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Store;
struct ActingUser;

// One line of the order page: one part of one order in one state, with its number of units.
struct OrderLine
{
    QDate orderDate;
    qint64 orderNr = 0;
    QString partNumber;
    QString partName;
    QDate delivery;       // D_POSTAVKI_ORIENTIR; invalid when blank
    int count = 0;
    QString state;        // "R", "W" or "Z"
    QString supplierName; // empty for a supplier no longer in the directory
};

// The units an order line stands for when it is deleted: order, date, part and state.
struct OrderLineKey
{
    qint64 orderNr = 0;
    QDate orderDate;
    QString partNumber;
    QString state;
    bool matches(const OrderLine &line) const;
};

struct PlacedUnit
{
    qint64 recno = 0;
    QString state; // "R" from own stock, "Z" ordered from a supplier
    QString supplier;
    QString partNumber;
    QString groupCode;
    QString warehouse; // SO_SKLADA: the supplier warehouse of a "Z" unit; as stored for an "R" unit
    QDate delivery;
    Money retailPrice;
    Money clientPrice;
    int discount = 0;
};

struct PlacedOrder
{
    qint64 orderNr = 0;
    QDate orderDate;
    QList<PlacedUnit> units; // in basket order, reserved units of a line before the ordered ones
    QStringList warnings;    // basket lines skipped because their price row is gone
};

// Client orders: made in one step from the salesman's basket, shown per line on the client window's
// order page, deleted line by line.
class ClientOrders
{
public:
    // The page's lines, ordered by date, order number, part, state.
    static QList<OrderLine> lines(Store &store, qint64 client);
    // Units of the lines shown for the key (a key may span lines of several delivery dates).
    static int unitsShown(const QList<OrderLine> &lines, const OrderLineKey &key);

    // Issued units whose payment date has passed.
    static bool hasOverduePayment(Store &store, qint64 client, const QDate &today);
    static QString overdueText();

    // Turns the user's basket into order `n` of the client in one transaction: each unit reserves a free
    // unit of the same part and group ("S" -> "R", any supplier, lowest RECNO first) or is ordered from
    // the supplier ("Z"). A basket line whose price row is gone stays in the basket with a warning; the
    // others leave it. The order number is taken even from an empty basket. Any error changes nothing.
    static PlacedOrder placeFromBasket(Store &store, const ActingUser &user, qint64 client, const QDate &today);
    static QString notInPriceText(const QString &partNumber, const QString &partName);

    // Deletes the units of the key after the question: "R" units go back to stock with their order
    // columns cleared, "Z" and "W" units are removed. `shown` is the number of units the user saw; any
    // other number refuses with changedText() and changes nothing. Returns false when not confirmed.
    static bool deleteLine(Store &store, const ActingUser &user, qint64 client, const OrderLineKey &key,
                           int shown, const Confirm &confirm);
    static QString deleteQuestion(const QString &clientName, const QString &partNumber, const QString &partName);
    static QString changedText();

    // The price without VAT of a retail price with VAT, and the client's price after his discount; both
    // rounded half up to kopecks.
    static Money retailWithoutVat(Money roznica, int vatPercent);
    static Money clientPrice(Money retailWithoutVat, int discount);
};
