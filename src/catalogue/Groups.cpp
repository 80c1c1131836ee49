/*
 * Keeps the directory of product groups, each keyed by group code and supplier, and moves one
 * product from one group to another. Reads go straight through SqlQuery. The editing calls first
 * check the user's level through UserLevel and throw UserError when it may not edit. changeGroup
 * rewrites the group code in six tables inside one Transaction, so a product either moves
 * everywhere or nowhere.
 */
#include "catalogue/Groups.h"

#include "shell/UserLevel.h"
#include "store/IntegrityRules.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

namespace {

// Shared gate for insert, update and remove; it runs before any validation or SQL, so a refused
// level never reaches the store.
void requireEditor(const QString &level)
{
    if (!Groups::canEdit(level))
        throw UserError(QStringLiteral("Изменять справочник групп может только директор или администратор"));
}

// Fills every field except supplierName, which only find() reads, from its joined column.
GroupInfo readGroup(const SqlQuery &q)
{
    GroupInfo g;
    g.code = q.text(QStringLiteral("CODE"));
    g.supplier = q.text(QStringLiteral("SUPPLIER"));
    g.name = q.text(QStringLiteral("NAME"));
    g.discount = int(q.integer(QStringLiteral("DISCOUNT")));
    g.expCode = q.integer(QStringLiteral("EXPCODE"));
    return g;
}

} // namespace

bool Groups::canEdit(const QString &level) { return UserLevel::may(level, UserLevel::Right::groupsEdit); }

bool Groups::canChangeGroup(const QString &level)
{
    return UserLevel::may(level, QStringLiteral("actionChangeGroup"));
}

// The inner join with supplier makes a group whose supplier row is missing come back as nullopt,
// the same as an unknown group.
std::optional<GroupInfo> Groups::find(Store &store, const QString &code, const QString &supplier)
{
    SqlQuery q(store, QStringLiteral(
        "SELECT g.CODE, g.SUPPLIER, g.NAME, g.DISCOUNT, g.EXPCODE, s.NAME AS SUPPLIERNAME "
        "FROM groups g, supplier s WHERE g.CODE = :sOldGroup AND g.SUPPLIER = :sSupplier "
        "AND g.SUPPLIER = s.SUPPLIER"));
    q.bind(QStringLiteral("sOldGroup"), code).bind(QStringLiteral("sSupplier"), supplier).exec();
    if (!q.next())
        return std::nullopt;
    GroupInfo g = readGroup(q);
    g.supplierName = q.text(QStringLiteral("SUPPLIERNAME"));
    return g;
}

QList<GroupInfo> Groups::list(Store &store, const QString &supplier)
{
    QString sql = QStringLiteral("SELECT CODE, SUPPLIER, NAME, DISCOUNT, EXPCODE FROM groups");
    // The WHERE clause and its bind are under the same test, so ":s" is bound exactly when it
    // appears in the text.
    if (!supplier.isEmpty())
        sql += QStringLiteral(" WHERE SUPPLIER = :s");
    sql += QStringLiteral(" ORDER BY CODE, SUPPLIER");
    SqlQuery q(store, sql);
    if (!supplier.isEmpty())
        q.bind(QStringLiteral("s"), supplier);
    q.exec();
    QList<GroupInfo> out;
    while (q.next())
        out << readGroup(q);
    return out;
}

// Linear scan that relies on `groups` already being ordered by code, as list() returns it. For
// codes "A1", "B2", "C3" and typed "b", the key is "B": "A1" is below it and "B2" is not, so the
// result is 1. Typing "d" gives -1.
int Groups::nearest(const QList<GroupInfo> &groups, const QString &typed)
{
    const QString key = typed.toUpper();
    for (int i = 0; i < groups.size(); ++i)
        if (groups.at(i).code.toUpper() >= key)
            return i;
    return -1;
}

void Groups::insert(Store &store, const QString &level, const GroupInfo &g)
{
    requireEditor(level);
    // The trimmed test refuses a code made only of spaces, not just an empty one.
    if (g.code.trimmed().isEmpty() || g.supplier.trimmed().isEmpty())
        throw UserError(QStringLiteral("Укажите код группы и код поставщика"));
    RowWriter::insert(store, QStringLiteral("groups"),
                      {{QStringLiteral("CODE"), g.code}, {QStringLiteral("SUPPLIER"), g.supplier},
                       {QStringLiteral("NAME"), g.name}, {QStringLiteral("DISCOUNT"), g.discount}});
}

void Groups::update(Store &store, const QString &level, const QString &oldCode, const QString &oldSupplier,
                    const GroupInfo &g)
{
    requireEditor(level);
    if (g.code.trimmed().isEmpty() || g.supplier.trimmed().isEmpty())
        throw UserError(QStringLiteral("Укажите код группы и код поставщика"));
    // The WHERE uses the old key, so one statement can rename the code or move the group to
    // another supplier.
    SqlQuery q(store, QStringLiteral("UPDATE groups SET CODE = :code, SUPPLIER = :sup, NAME = :name, "
                                     "DISCOUNT = :disc WHERE CODE = :oldCode AND SUPPLIER = :oldSup"));
    q.bind(QStringLiteral("code"), g.code).bind(QStringLiteral("sup"), g.supplier)
        .bind(QStringLiteral("name"), g.name).bind(QStringLiteral("disc"), g.discount)
        .bind(QStringLiteral("oldCode"), oldCode).bind(QStringLiteral("oldSup"), oldSupplier).exec();
}

bool Groups::remove(Store &store, const QString &level, const QString &code, const QString &supplier,
                    const std::function<bool(const QString &)> &confirm)
{
    requireEditor(level);
    // Reads the row first so that a missing group returns false without asking anything, and so
    // the question can show the stored code and name.
    const std::optional<GroupInfo> g = [&]() -> std::optional<GroupInfo> {
        SqlQuery q(store, QStringLiteral("SELECT CODE, SUPPLIER, NAME, DISCOUNT, EXPCODE FROM groups "
                                         "WHERE CODE = :c AND SUPPLIER = :s"));
        q.bind(QStringLiteral("c"), code).bind(QStringLiteral("s"), supplier).exec();
        if (!q.next())
            return std::nullopt;
        return readGroup(q);
    }();
    if (!g)
        return false;
    // A null confirm deletes without asking.
    if (confirm && !confirm(DeleteQuestions::group(g->code, g->name)))
        return false;
    SqlQuery q(store, QStringLiteral("DELETE FROM groups WHERE CODE = :c AND SUPPLIER = :s"));
    q.bind(QStringLiteral("c"), code).bind(QStringLiteral("s"), supplier).exec();
    return true;
}

QString Groups::emptyNewGroupText()
{
    return QStringLiteral("Не выбрана новая группа товара.\rВыберите группу в справочнике групп.");
}

void Groups::changeGroup(Store &store, const QString &level, const GroupChangeRequest &r)
{
    if (!canChangeGroup(level))
        throw UserError(QStringLiteral("Сменить группу товара может только администратор"));
    // Checked before the transaction opens, so an empty target never starts any writes.
    if (r.newGroup.trimmed().isEmpty())
        throw UserError(emptyNewGroupText());
    // The group code is copied into every table that names the product; a failure of any statement
    // (the price list may already carry the part under the new group) must leave all of them as they were.
    static const char *const statements[] = {
        "UPDATE egroups SET CODE = :sNewGroup WHERE CODE = :sOldGroup AND SUPPLIER = :sSupplier "
        "AND PARTNUMBER = :sPartNumber",
        "UPDATE minsklad SET GROUPCODE = :sNewGroup WHERE GROUPCODE = :sOldGroup AND SUPPLIER = :sSupplier "
        "AND PARTNUMBER = :sPartNumber",
        "UPDATE preorder SET GROUPCODE = :sNewGroup WHERE GROUPCODE = :sOldGroup AND SUPPLIER = :sSupplier "
        "AND PARTNUMBER = :sPartNumber",
        "UPDATE prihtovar SET GROUPCODE = :sNewGroup WHERE GROUPCODE = :sOldGroup AND PARTNUMBER = :sPartNumber",
        "UPDATE skltovar SET GROUPCODE = :sNewGroup WHERE GROUPCODE = :sOldGroup AND SUPPLIER = :sSupplier "
        "AND PARTNUMBER = :sPartNumber",
        "UPDATE price SET GROUPCODE = :sNewGroup WHERE GROUPCODE = :sOldGroup AND SUPPLIER = :sSupplier "
        "AND PARTNUMBER = :sPartNumber",
    };
    // If any exec() throws, commit() is never reached, and that is what keeps the earlier updates
    // of the loop from standing alone.
    Transaction tx(store);
    for (const char *sql : statements) {
        const QString text = QString::fromLatin1(sql);
        SqlQuery q(store, text);
        q.bind(QStringLiteral("sNewGroup"), r.newGroup).bind(QStringLiteral("sOldGroup"), r.oldGroup)
            .bind(QStringLiteral("sPartNumber"), r.partNumber);
        // prihtovar's statement has no ":sSupplier", so the supplier is bound only to the
        // statements that name it.
        if (text.contains(QLatin1String(":sSupplier")))
            q.bind(QStringLiteral("sSupplier"), r.supplier);
        q.exec();
    }
    tx.commit();
}
