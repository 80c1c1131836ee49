#pragma once

#include "store/IntegrityRules.h"
#include "store/Money.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

class Store;
struct ActingUser;

// What the price grid hands to the basket: one supplier's price row.
struct PriceLine
{
    QString supplier;   // SUPPLIER
    QString partNumber; // PARTNUMBER
    QString groupCode;  // GROUPCODE
    QString supName;    // SUPNAME
    QString partName;   // PARTNAME
    Money roznica;      // ROZNICA, retail price with VAT
};

// A basket line is identified by part number, group and supplier within its owner's rows.
struct BasketKey
{
    QString partNumber;
    QString groupCode;
    QString supplier;
    bool operator==(const BasketKey &) const = default;
};

inline size_t qHash(const BasketKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.partNumber, key.groupCode, key.supplier);
}

struct BasketLine
{
    QString supplier;
    QString partNumber;
    QString groupCode;
    QString supName;
    QString partName;
    int count = 0;
    Money retail;              // PRICE_W_NDS_ROZN
    std::optional<int> discount; // the client's discount for the line's group; none: no discount row
    Money price;               // retail less the discount
    Money sum;                 // price * count

    BasketKey key() const { return {partNumber, groupCode, supplier}; }
};

struct BasketView
{
    QList<BasketLine> lines; // in the order part number, group
    Money total;             // exact sum of the lines' sums
    int indexOf(const BasketKey &key) const;
};

// What the discount edit of a basket line offers: the range and the stored value.
struct BasketDiscountEdit
{
    QString groupName;
    int current = 0;  // 0 when the client has no discount row for the group
    int maximum = 0;  // the cap; the director may go to 100
    bool hasRow = false;
};

// The preorder basket: a scratch list per user of what a customer wants, priced with the current
// client's group discounts. Every operation acts only on the rows of the given user and refuses users
// whose level has no basket.
class PreorderBasket
{
public:
    static constexpr int MinCount = 1;
    static constexpr int MaxCount = 10000;

    static BasketView view(Store &store, const ActingUser &user, qint64 clientId);
    static bool contains(Store &store, const ActingUser &user, const BasketKey &key);
    static std::optional<int> count(Store &store, const ActingUser &user, const BasketKey &key);

    // Appends the price row with the quantity; the retail price is rounded half up to kopecks. A part
    // already in the basket is refused with alreadyThereText() and changes nothing.
    static void add(Store &store, const ActingUser &user, const PriceLine &line, int count);
    static QString alreadyThereText();

    static void setCount(Store &store, const ActingUser &user, const BasketKey &key, int count);
    static void remove(Store &store, const ActingUser &user, const BasketKey &key);
    // The lines of these keys, in one statement.
    static void removeLines(Store &store, const ActingUser &user, const QList<BasketKey> &keys);
    static int clear(Store &store, const ActingUser &user); // returns the number of lines removed

    // The client's discount for the line's group is the client's, not the basket's: it changes his
    // prices everywhere.
    static BasketDiscountEdit discountEdit(Store &store, const ActingUser &user, qint64 clientId,
                                           const BasketKey &key);
    // Stores the discount (the cap applies; the director may exceed it). Zero removes the client's row
    // for the group after the delete confirmation. Returns false when nothing changed.
    static bool setDiscount(Store &store, const ActingUser &user, qint64 clientId, const BasketKey &key,
                            int discount, const Confirm &confirm);
};
