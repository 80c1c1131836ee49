/*
 * Keeps each user's preorder basket in the `preorder` table, where a line is a SALESMAN plus part
 * number, group and supplier. Every public function first calls requireBasket(), then touches only
 * rows whose SALESMAN is the user's name. lineCondition and bindLine() give the single-line
 * queries the same WHERE clause. view() prices the lines with the client's discount from
 * `discount` when it reads them, while discountEdit() and setDiscount() read and change that
 * client's discount through ClientDiscounts. Only add() opens its own transaction.
 */
#include "sales/PreorderBasket.h"

#include "sales/ClientDiscounts.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/RecnoChunks.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

namespace {

// An empty name is refused as well, because every statement matches SALESMAN against it.
void requireBasket(const ActingUser &user)
{
    if (!user.mayUseBasket() || user.name.isEmpty())
        throw UserError(SalesRights::basketRefused());
}

// The bounds are inclusive: 1 and 10000 pass, while 0 and 10001 are refused.
void checkCount(int count)
{
    if (count < PreorderBasket::MinCount || count > PreorderBasket::MaxCount)
        throw UserError(QStringLiteral("Количество должно быть от %1 до %2")
                            .arg(PreorderBasket::MinCount)
                            .arg(PreorderBasket::MaxCount));
}

const QString lineCondition =
    QStringLiteral("SALESMAN = :sUser AND PARTNUMBER = :sPart AND GROUPCODE = :sGroup AND SUPPLIER = :cSupplier");

void bindLine(SqlQuery &q, const ActingUser &user, const BasketKey &key)
{
    q.bind(QStringLiteral("sUser"), user.name)
        .bind(QStringLiteral("sPart"), key.partNumber)
        .bind(QStringLiteral("sGroup"), key.groupCode)
        .bind(QStringLiteral("cSupplier"), key.supplier);
}

// This turns a line that does not exist into a message naming its part number.
void requireLine(Store &store, const ActingUser &user, const BasketKey &key)
{
    if (!PreorderBasket::contains(store, user, key))
        throw UserError(QStringLiteral("Строки %1 нет в корзине").arg(key.partNumber));
}

} // namespace

// This is a linear search that returns the first matching line, or -1 when there is none.
int BasketView::indexOf(const BasketKey &key) const
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].key() == key)
            return i;
    return -1;
}

BasketView PreorderBasket::view(Store &store, const ActingUser &user, qint64 clientId)
{
    requireBasket(user);
    // The LEFT JOIN keeps lines of groups the client has no discount for. Their DISCOUNT is NULL,
    // so discount stays empty and price equals retail.
    SqlQuery q(store, QStringLiteral(
                          "SELECT p.SUPPLIER, p.PARTNUMBER, p.GROUPCODE, p.SUPNAME, p.PARTNAME, p.PCOUNT, "
                          "p.PRICE_W_NDS_ROZN, d.DISCOUNT FROM preorder p LEFT JOIN discount d "
                          "ON d.CLIENT = :iClient AND p.GROUPCODE = d.CODE AND p.SUPPLIER = d.SUPPLIER "
                          "WHERE p.SALESMAN = :sUser ORDER BY p.PARTNUMBER, p.GROUPCODE, p.SUPPLIER"));
    q.bind(QStringLiteral("iClient"), clientId).bind(QStringLiteral("sUser"), user.name).exec();
    BasketView v;
    while (q.next()) {
        BasketLine l;
        l.supplier = q.text(QStringLiteral("SUPPLIER"));
        l.partNumber = q.text(QStringLiteral("PARTNUMBER"));
        l.groupCode = q.text(QStringLiteral("GROUPCODE"));
        l.supName = q.text(QStringLiteral("SUPNAME"));
        l.partName = q.text(QStringLiteral("PARTNAME"));
        l.count = int(q.integer(QStringLiteral("PCOUNT")));
        l.retail = q.money(QStringLiteral("PRICE_W_NDS_ROZN"));
        if (!q.isNull(QStringLiteral("DISCOUNT")))
            l.discount = int(q.integer(QStringLiteral("DISCOUNT")));
        // Kopeck prices times whole percent divided by 100 are exact at four decimals: nothing is rounded.
        l.price = l.retail - l.retail.mulDiv(l.discount.value_or(0), 100);
        l.sum = l.price * l.count;
        v.total += l.sum;
        v.lines << l;
    }
    return v;
}

// Because it goes through count(), it also checks the user's basket right.
bool PreorderBasket::contains(Store &store, const ActingUser &user, const BasketKey &key)
{
    return count(store, user, key).has_value();
}

std::optional<int> PreorderBasket::count(Store &store, const ActingUser &user, const BasketKey &key)
{
    requireBasket(user);
    SqlQuery q(store, QStringLiteral("SELECT PCOUNT FROM preorder WHERE ") + lineCondition);
    bindLine(q, user, key);
    q.exec();
    if (!q.next())
        return std::nullopt;
    return int(q.integer(QStringLiteral("PCOUNT")));
}

QString PreorderBasket::alreadyThereText()
{
    return QStringLiteral("Указанный товар уже есть в корзине!\rПросто измените колличество.");
}

void PreorderBasket::add(Store &store, const ActingUser &user, const PriceLine &line, int count)
{
    requireBasket(user);
    checkCount(count);
    // The check for an existing line and the insert run in one transaction, so both see the same
    // basket.
    Transaction tx(store);
    if (contains(store, user, {line.partNumber, line.groupCode, line.supplier}))
        throw UserError(alreadyThereText());
    // The basket's key leaves the supplier out: the same part and group from a second supplier would
    // collide with it, so say which line stands in the way instead of the engine's key violation.
    SqlQuery other(store, QStringLiteral("SELECT SUPNAME, SUPPLIER FROM preorder WHERE SALESMAN = :sUser "
                                         "AND PARTNUMBER = :sPart AND GROUPCODE = :sGroup"));
    other.bind(QStringLiteral("sUser"), user.name)
        .bind(QStringLiteral("sPart"), line.partNumber)
        .bind(QStringLiteral("sGroup"), line.groupCode)
        .exec();
    if (other.next()) {
        // When the blocking line has a blank SUPNAME, its SUPPLIER code is named in the message
        // instead.
        const QString supplier = other.text(QStringLiteral("SUPNAME")).isEmpty() ? other.text(QStringLiteral("SUPPLIER"))
                                                                                  : other.text(QStringLiteral("SUPNAME"));
        throw UserError(QStringLiteral("В корзине уже есть %1 группы %2 от поставщика %3.\r"
                                       "Удалите эту строку, чтобы взять товар у другого поставщика.")
                            .arg(line.partNumber, line.groupCode, supplier));
    }
    RowWriter::insert(store, QStringLiteral("preorder"),
                      {{QStringLiteral("SALESMAN"), user.name},
                       {QStringLiteral("PARTNUMBER"), line.partNumber},
                       {QStringLiteral("GROUPCODE"), line.groupCode},
                       {QStringLiteral("SUPPLIER"), line.supplier},
                       // The supplier name is cut to the column on purpose, as copies into narrower
                       // columns always are.
                       {QStringLiteral("SUPNAME"), line.supName.left(20)},
                       {QStringLiteral("PARTNAME"), line.partName},
                       {QStringLiteral("PRICE_W_NDS_ROZN"), line.roznica.roundedToKopecks().toStore()},
                       {QStringLiteral("PCOUNT"), count}});
    tx.commit();
}

// Only the line's count changes. When the UPDATE reports no row, requireLine() decides: a missing
// line throws, and otherwise the call returns quietly.
void PreorderBasket::setCount(Store &store, const ActingUser &user, const BasketKey &key, int count)
{
    requireBasket(user);
    checkCount(count);
    SqlQuery q(store, QStringLiteral("UPDATE preorder SET PCOUNT = :iCount WHERE ") + lineCondition);
    q.bind(QStringLiteral("iCount"), count);
    bindLine(q, user, key);
    q.exec();
    if (q.rowsAffected() == 0)
        requireLine(store, user, key);
}

// Removing a line that is not there is not an error and changes nothing.
void PreorderBasket::remove(Store &store, const ActingUser &user, const BasketKey &key)
{
    requireBasket(user);
    SqlQuery q(store, QStringLiteral("DELETE FROM preorder WHERE ") + lineCondition);
    bindLine(q, user, key);
    q.exec();
}

// An empty list returns after the rights check, without building a statement. A key given twice
// matches the same row, and keys with no line are ignored.
void PreorderBasket::removeLines(Store &store, const ActingUser &user, const QList<BasketKey> &keys)
{
    requireBasket(user);
    if (keys.isEmpty())
        return;
    BoundRows rows(store,
                   {{QStringLiteral("P"), ColumnType::Text},
                    {QStringLiteral("G"), ColumnType::Text},
                    {QStringLiteral("S"), ColumnType::Text}});
    for (const BasketKey &k : keys)
        rows.append({k.partNumber, k.groupCode, k.supplier});
    SqlQuery q(store,
               QStringLiteral("DELETE FROM preorder WHERE SALESMAN = :sUser AND EXISTS (SELECT 1 FROM (%1) v "
                              "WHERE v.P = preorder.PARTNUMBER AND v.G = preorder.GROUPCODE "
                              "AND v.S = preorder.SUPPLIER)")
                   .arg(rows.select()));
    rows.bind(q);
    q.bind(QStringLiteral("sUser"), user.name).exec();
}

int PreorderBasket::clear(Store &store, const ActingUser &user)
{
    requireBasket(user);
    SqlQuery q(store, QStringLiteral("DELETE FROM preorder WHERE SALESMAN = :sUser"));
    q.bind(QStringLiteral("sUser"), user.name).exec();
    // Returns the number of lines deleted, which is 0 for an empty basket.
    return q.rowsAffected();
}

// The line must be in the user's basket. When the client has no discount row, hasRow stays false
// and current stays 0.
BasketDiscountEdit PreorderBasket::discountEdit(Store &store, const ActingUser &user, qint64 clientId,
                                                const BasketKey &key)
{
    requireBasket(user);
    requireLine(store, user, key);
    const GroupDiscountInfo g = ClientDiscounts::group(store, key.groupCode, key.supplier);
    BasketDiscountEdit e;
    e.groupName = g.name;
    // A user with the discountAboveCap right gets 100 as the maximum. Everyone else gets the
    // group's cap.
    e.maximum = user.may(UserLevel::Right::discountAboveCap) ? 100 : g.cap;
    if (const auto row = ClientDiscounts::find(store, {clientId, key.groupCode, key.supplier})) {
        e.hasRow = true;
        e.current = row->discount;
    }
    return e;
}

bool PreorderBasket::setDiscount(Store &store, const ActingUser &user, qint64 clientId, const BasketKey &key,
                                 int discount, const Confirm &confirm)
{
    // Going through discountEdit() first checks the rights and that the line exists before
    // anything is stored.
    const BasketDiscountEdit e = discountEdit(store, user, clientId, key);
    const DiscountKey dk{clientId, key.groupCode, key.supplier};
    if (discount == 0) {
        // No row and zero: there is nothing to store and nothing to ask about. Declining the deletion
        // keeps the row at zero, which prices the same.
        if (!e.hasRow)
            return false;
        if (ClientDiscounts::remove(store, dk, confirm))
            return true;
    }
    // If the deletion was declined, the code falls through to here. A row already at 0 then
    // returns false, and a row at 5 is saved at 0 and returns true.
    if (e.hasRow && e.current == discount)
        return false;
    DiscountRow row{clientId, key.groupCode, key.supplier, e.groupName, discount, {}};
    // An existing row is passed with its key so that it is replaced. Without a row, nullopt makes
    // this a new row.
    ClientDiscounts::save(store, user, row, e.hasRow ? std::optional<DiscountKey>(dk) : std::nullopt);
    return true;
}
