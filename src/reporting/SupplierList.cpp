/*
 * Reads suppliers from the supplier table, either the whole list sorted by name or one entry
 * looked up by its code.
 */
#include "reporting/SupplierList.h"

#include "store/SqlQuery.h"

namespace SupplierList {

QList<SupplierEntry> load(Store &store)
{
    // The code breaks ties between equal names, so the order is fully determined.
    SqlQuery q(store, QStringLiteral("SELECT SUPPLIER, NAME FROM supplier ORDER BY NAME, SUPPLIER"));
    q.exec();
    QList<SupplierEntry> out;
    while (q.next())
        out.append({q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("NAME"))});
    return out;
}

std::optional<SupplierEntry> find(Store &store, const QString &code)
{
    SqlQuery q(store, QStringLiteral("SELECT SUPPLIER, NAME FROM supplier WHERE SUPPLIER = :cSupplier"));
    q.bind(QStringLiteral("cSupplier"), code).exec();
    // An unknown code yields no entry; it is not an error here.
    if (!q.next())
        return std::nullopt;
    return SupplierEntry{q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("NAME"))};
}

} // namespace SupplierList
