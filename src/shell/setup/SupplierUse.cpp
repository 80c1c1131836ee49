#include "shell/setup/SupplierUse.h"

#include "store/SqlQuery.h"
#include "store/Store.h"

namespace {

// Every table with a SUPPLIER column that a user keeps, with what its rows are to him.
const struct
{
    const char *table;
    const char *what;
    const char *also = "";
} Uses[] = {
    // Retired price rows belong to nobody: the next load reuses them for any supplier.
    {"price", "прайс-лист", " AND CROSSNUMBER <> '0000000000'"},
    {"groups", "группы товара"},
    {"egroups", "отдельные группы товара"},
    {"skltovar", "товар на складе и в заказах"},
    {"prihnakl", "приходные накладные"},
    {"vozvnakl", "возвратные накладные"},
    {"oplpostav", "оплаты поставщику"},
    {"minsklad", "минимум склада"},
    {"discount", "скидки клиентов"},
    {"preorder", "корзины заказа"},
};

} // namespace

namespace SupplierUse {

QStringList uses(Store &store, const QString &code)
{
    QStringList found;
    if (code.isEmpty())
        return found;
    for (const auto &u : Uses) {
        // Table names come from the list above, never from input.
        SqlQuery q(store,
                   QStringLiteral("SELECT 1 FROM %1 WHERE SUPPLIER = :code%2 LIMIT 1")
                       .arg(QLatin1String(u.table), QLatin1String(u.also)));
        q.bind(QStringLiteral("code"), code).exec();
        if (q.next())
            found << QString::fromUtf8(u.what);
    }
    return found;
}

QString refusedText(const QString &name, const QStringList &uses)
{
    return QStringLiteral("Поставщика «%1» удалить нельзя: по нему есть %2.")
        .arg(name, uses.join(QStringLiteral(", ")));
}

} // namespace SupplierUse
