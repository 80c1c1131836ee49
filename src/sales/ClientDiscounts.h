#pragma once

#include "store/IntegrityRules.h"

#include <QList>
#include <QString>
#include <optional>

class Store;
struct ActingUser;

// The key of one discount: a client's discount for one group of one supplier.
struct DiscountKey
{
    qint64 client = 0;
    QString code;
    QString supplier;
};

struct DiscountRow
{
    qint64 client = 0;
    QString code;
    QString supplier;
    QString name;         // group name copied from groups
    int discount = 0;     // whole percent
    QString supplierName; // shown, looked up by SUPPLIER

    DiscountKey key() const { return {client, code, supplier}; }
};

struct GroupChoice
{
    QString code;
    QString supplier;
    QString name;
    int discount = 0; // the supplier's discount to the shop
    QString supplierName;
};

struct SupplierChoice
{
    QString code;
    QString name;
};

struct GroupDiscountInfo
{
    bool found = false;
    QString name;
    int supplierDiscount = 0; // the group's DISCOUNT: what the supplier grants the shop
    int cap = 0;              // what a client may get without the director: max(group - limit, 0)
};

// Client discounts per product group. Every save checks the cap against the discount's own group (the
// director may go above it), so no caller has to position anything first.
class ClientDiscounts
{
public:
    static QList<DiscountRow> list(Store &store, qint64 client); // in the order CODE, SUPPLIER
    static std::optional<DiscountRow> find(Store &store, const DiscountKey &key);
    // The first row whose group code is at or after the typed text; -1 when none is.
    static int nearest(const QList<DiscountRow> &rows, const QString &typed);
    static GroupDiscountInfo group(Store &store, const QString &code, const QString &supplier);
    static int discountLimit(Store &store);
    // The groups to pick a discount's group from, in the order CODE, SUPPLIER, and the suppliers by name.
    static QList<GroupChoice> groups(Store &store);
    static QList<SupplierChoice> suppliers(Store &store);

    // Stores a new row (`original` empty) or an edited one. A discount above the cap is refused with the
    // range warning unless the user is the director; nobody may store one outside 0 ... 100. Nothing is
    // changed when refused.
    static void save(Store &store, const ActingUser &user, const DiscountRow &row,
                     const std::optional<DiscountKey> &original);
    // Deletes the row after the confirmation; false when the answer was No or there was no row.
    static bool remove(Store &store, const DiscountKey &key, const Confirm &confirm);

    struct AddAllResult
    {
        int stored = 0;
        int failed = 0;
        QStringList errors;
    };
    // Gives the client a discount on every group (of one supplier when `supplier` is set): the group's
    // cap (the director: the full supplier discount) times `coefficient` / 100, rounded to the nearest
    // whole number with halves to even. A row that cannot be stored is skipped; the others stay.
    static AddAllResult addForAllGroups(Store &store, const ActingUser &user, qint64 client, int coefficient,
                                        const QString &supplier = {});
    static int roundHalfEven(qint64 numerator, qint64 denominator);
};
