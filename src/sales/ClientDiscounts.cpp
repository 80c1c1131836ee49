/*
 * Keeps a client's discounts per product group in the discount table, keyed by client, group code
 * and supplier, and reads the groups, suppliers and settings limit an editor offers. list and find
 * share selectRows and read, so both carry the supplier's name through a left join. save checks
 * range and cap before opening a transaction, then refuses a clashing key and inserts or updates
 * in place. remove looks the row up first so the question can name it. addForAllGroups scales each
 * group's allowed discount by a coefficient, rounds with roundHalfEven, and upserts each row on
 * its own savepoint.
 */
#include "sales/ClientDiscounts.h"

#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

namespace {

// Expects a query built on selectRows; with no matching supplier the left join still yields the
// discount row, only SUPPLIERNAME has no value.
DiscountRow read(const SqlQuery &q)
{
    DiscountRow r;
    r.client = q.integer(QStringLiteral("CLIENT"));
    r.code = q.text(QStringLiteral("CODE"));
    r.supplier = q.text(QStringLiteral("SUPPLIER"));
    r.name = q.text(QStringLiteral("NAME"));
    r.discount = int(q.integer(QStringLiteral("DISCOUNT")));
    r.supplierName = q.text(QStringLiteral("SUPPLIERNAME"));
    return r;
}

// Ends with a space so callers can append their WHERE clause directly.
const QString selectRows = QStringLiteral(
    "SELECT d.CLIENT, d.CODE, d.SUPPLIER, d.NAME, d.DISCOUNT, s.NAME AS SUPPLIERNAME "
    "FROM discount d LEFT JOIN supplier s ON s.SUPPLIER = d.SUPPLIER ");

void checkRange(int discount)
{
    // Both ends are allowed: 0 and 100 pass, -1 and 101 throw.
    if (discount < 0 || discount > 100)
        throw UserError(QStringLiteral("Для этой группы скидка должна быть от 0% до 100% !"));
}

} // namespace

QList<DiscountRow> ClientDiscounts::list(Store &store, qint64 client)
{
    SqlQuery q(store, selectRows + QStringLiteral("WHERE d.CLIENT = :client ORDER BY d.CODE, d.SUPPLIER"));
    q.bind(QStringLiteral("client"), client).exec();
    QList<DiscountRow> out;
    while (q.next())
        out << read(q);
    return out;
}

std::optional<DiscountRow> ClientDiscounts::find(Store &store, const DiscountKey &key)
{
    SqlQuery q(store, selectRows
                          + QStringLiteral("WHERE d.CLIENT = :client AND d.CODE = :code AND d.SUPPLIER = :supplier"));
    q.bind(QStringLiteral("client"), key.client)
        .bind(QStringLiteral("code"), key.code)
        .bind(QStringLiteral("supplier"), key.supplier)
        .exec();
    if (!q.next())
        return std::nullopt;
    return read(q);
}

int ClientDiscounts::nearest(const QList<DiscountRow> &rows, const QString &typed)
{
    // A linear scan that relies on rows sorted by code, as list returns them. With codes "A10",
    // "B20", "C30", typed "b" gives 1 and "D" gives -1; empty text gives 0 whenever there is a
    // row.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].code.compare(typed, Qt::CaseInsensitive) >= 0)
            return i;
    return -1;
}

int ClientDiscounts::discountLimit(Store &store)
{
    SqlQuery s(store, QStringLiteral("SELECT DISCOUNTLIMIT FROM settings"));
    s.exec();
    // Only the first settings row is read; with none the limit is 0.
    return s.next() ? int(s.integer(QStringLiteral("DISCOUNTLIMIT"))) : 0;
}

QList<GroupChoice> ClientDiscounts::groups(Store &store)
{
    // The left join keeps groups whose supplier is missing from the directory.
    SqlQuery q(store, QStringLiteral("SELECT g.CODE, g.SUPPLIER, g.NAME, g.DISCOUNT, s.NAME AS SUPPLIERNAME "
                                     "FROM groups g LEFT JOIN supplier s ON s.SUPPLIER = g.SUPPLIER "
                                     "ORDER BY g.CODE, g.SUPPLIER"));
    q.exec();
    QList<GroupChoice> out;
    while (q.next())
        out.append({q.text(QStringLiteral("CODE")), q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("NAME")),
                    int(q.integer(QStringLiteral("DISCOUNT"))), q.text(QStringLiteral("SUPPLIERNAME"))});
    return out;
}

QList<SupplierChoice> ClientDiscounts::suppliers(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT SUPPLIER, NAME FROM supplier ORDER BY NAME, SUPPLIER"));
    q.exec();
    QList<SupplierChoice> out;
    while (q.next())
        out.append({q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("NAME"))});
    return out;
}

GroupDiscountInfo ClientDiscounts::group(Store &store, const QString &code, const QString &supplier)
{
    GroupDiscountInfo info;
    SqlQuery g(store, QStringLiteral("SELECT NAME, DISCOUNT FROM groups WHERE CODE = :code AND SUPPLIER = :supplier"));
    g.bind(QStringLiteral("code"), code).bind(QStringLiteral("supplier"), supplier).exec();
    if (g.next()) {
        info.found = true;
        info.name = g.text(QStringLiteral("NAME"));
        info.supplierDiscount = int(g.integer(QStringLiteral("DISCOUNT")));
    }
    // An unknown group still gets a cap, computed from a supplier discount of 0, while found stays
    // false so callers can tell.
    info.cap = DiscountCap::cap(info.supplierDiscount, discountLimit(store));
    return info;
}

void ClientDiscounts::save(Store &store, const ActingUser &user, const DiscountRow &row,
                           const std::optional<DiscountKey> &original)
{
    // Both checks run before the transaction opens. The cap check uses the row's own group and
    // supplier and whether the user holds the right to go above it.
    checkRange(row.discount);
    const DiscountCheck check = DiscountCap::check(store, row.code, row.supplier, row.discount,
                                                   user.may(UserLevel::Right::discountAboveCap));
    if (!check.accepted)
        throw UserError(check.warning);
    Transaction tx(store);
    const DiscountKey key = row.key();
    // A new row always counts as a changed key. An edit that keeps client, code and supplier skips
    // the look-up, which would otherwise find the row itself.
    const bool keyChanged = !original || original->client != key.client || original->code != key.code
                            || original->supplier != key.supplier;
    if (keyChanged && find(store, key))
        throw UserError(QStringLiteral("У клиента уже есть скидка на группу %1 этого поставщика").arg(row.code));
    if (!original) {
        RowWriter::insert(store, QStringLiteral("discount"),
                          {{QStringLiteral("CLIENT"), row.client},
                           {QStringLiteral("CODE"), row.code},
                           {QStringLiteral("SUPPLIER"), row.supplier},
                           {QStringLiteral("NAME"), row.name},
                           {QStringLiteral("DISCOUNT"), row.discount}});
    } else {
        // The key columns are rewritten in place, so an edit may move a discount to another group
        // or supplier; the WHERE uses the key it was loaded under.
        SqlQuery q(store, QStringLiteral("UPDATE discount SET CLIENT = :client, CODE = :code, SUPPLIER = :supplier, "
                                         "NAME = :name, DISCOUNT = :discount WHERE CLIENT = :oClient "
                                         "AND CODE = :oCode AND SUPPLIER = :oSupplier"));
        q.bind(QStringLiteral("client"), row.client)
            .bind(QStringLiteral("code"), row.code)
            .bind(QStringLiteral("supplier"), row.supplier)
            .bind(QStringLiteral("name"), row.name)
            .bind(QStringLiteral("discount"), row.discount)
            .bind(QStringLiteral("oClient"), original->client)
            .bind(QStringLiteral("oCode"), original->code)
            .bind(QStringLiteral("oSupplier"), original->supplier)
            .exec();
        // No affected row means the loaded row is gone; the throw leaves the transaction
        // uncommitted.
        if (q.rowsAffected() == 0)
            throw UserError(QStringLiteral("Скидка не найдена: возможно, её удалили на другом рабочем месте"));
    }
    tx.commit();
}

bool ClientDiscounts::remove(Store &store, const DiscountKey &key, const Confirm &confirm)
{
    // Read first so the question can show the group name; a missing row returns false without
    // asking.
    const std::optional<DiscountRow> row = find(store, key);
    if (!row || !confirm(DeleteQuestions::discount(row->name)))
        return false;
    SqlQuery q(store, QStringLiteral("DELETE FROM discount WHERE CLIENT = :client AND CODE = :code "
                                     "AND SUPPLIER = :supplier"));
    q.bind(QStringLiteral("client"), key.client)
        .bind(QStringLiteral("code"), key.code)
        .bind(QStringLiteral("supplier"), key.supplier)
        .exec();
    return q.rowsAffected() > 0;
}

int ClientDiscounts::roundHalfEven(qint64 numerator, qint64 denominator)
{
    // The denominator must not be zero. r2 is twice the remainder, so a tie is found without
    // fractions: 1250/100 gives q 12 and r2 100, an even q, so 12; 1350/100 gives 14; 1251/100
    // gives r2 102 and so 13.
    qint64 q = numerator / denominator;
    const qint64 r2 = 2 * (numerator % denominator);
    if (r2 > denominator || (r2 == denominator && (q % 2) != 0))
        ++q;
    return int(q);
}

ClientDiscounts::AddAllResult ClientDiscounts::addForAllGroups(Store &store, const ActingUser &user, qint64 client,
                                                                int coefficient, const QString &supplier)
{
    // Checked before anything is read: 0 stores zero for every group, and 100 stores the base
    // unchanged.
    if (coefficient < 0 || coefficient > 100)
        throw UserError(QStringLiteral("КОЭФ должен быть от 0 до 100"));
    struct Group
    {
        QString code, supplier, name;
        int discount;
    };
    QList<Group> groups;
    {
        // Read in its own scope so this query is finished before the writes begin.
        SqlQuery g(store, QStringLiteral("SELECT CODE, SUPPLIER, NAME, DISCOUNT FROM groups%1 ORDER BY CODE, SUPPLIER")
                              .arg(supplier.isEmpty() ? QString() : QStringLiteral(" WHERE SUPPLIER = :supplier")));
        if (!supplier.isEmpty())
            g.bind(QStringLiteral("supplier"), supplier);
        g.exec();
        while (g.next())
            groups.append({g.text(QStringLiteral("CODE")), g.text(QStringLiteral("SUPPLIER")),
                           g.text(QStringLiteral("NAME")), int(g.integer(QStringLiteral("DISCOUNT")))});
    }
    // Read once for the whole run, not once per group.
    const int limit = discountLimit(store);
    AddAllResult result;
    Transaction tx(store);
    for (const Group &g : groups) {
        // Example: a base of 25 with coefficient 50 gives 1250 / 100, a tie that rounds to 12.
        const int base = user.may(UserLevel::Right::fullSupplierDiscount) ? g.discount : DiscountCap::cap(g.discount, limit);
        const int value = roundHalfEven(qint64(base) * coefficient, 100);
        // Each group on its own savepoint: a row that fails is undone alone and the run goes on.
        try {
            Transaction row(store);
            // Update first and insert only when no row matched, so an existing discount keeps its
            // row and takes the group's current name and new value.
            SqlQuery u(store, QStringLiteral("UPDATE discount SET NAME = :name, DISCOUNT = :discount "
                                             "WHERE CLIENT = :client AND CODE = :code AND SUPPLIER = :supplier"));
            u.bind(QStringLiteral("name"), g.name)
                .bind(QStringLiteral("discount"), value)
                .bind(QStringLiteral("client"), client)
                .bind(QStringLiteral("code"), g.code)
                .bind(QStringLiteral("supplier"), g.supplier)
                .exec();
            if (u.rowsAffected() == 0)
                RowWriter::insert(store, QStringLiteral("discount"),
                                  {{QStringLiteral("CLIENT"), client},
                                   {QStringLiteral("CODE"), g.code},
                                   {QStringLiteral("SUPPLIER"), g.supplier},
                                   {QStringLiteral("NAME"), g.name},
                                   {QStringLiteral("DISCOUNT"), value}});
            row.commit();
            ++result.stored;
        } catch (const StoreError &e) {
            ++result.failed;
            result.errors << g.code + QStringLiteral(": ") + e.message();
        }
    }
    // Committed even when some groups failed, so the rows that were stored stay.
    tx.commit();
    return result;
}
