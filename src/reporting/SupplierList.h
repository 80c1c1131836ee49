#pragma once

#include <QList>
#include <QString>
#include <optional>

class Store;

struct SupplierEntry
{
    QString code;  // `supplier`.`SUPPLIER`
    QString name;  // `supplier`.`NAME`
};

// The suppliers the selection dialog lists, in name order.
namespace SupplierList {

QList<SupplierEntry> load(Store &store);
std::optional<SupplierEntry> find(Store &store, const QString &code);

} // namespace SupplierList
