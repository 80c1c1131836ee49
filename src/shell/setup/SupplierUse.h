#pragma once

#include <QString>
#include <QStringList>

class Store;

// What still names a supplier: his price list, groups, stock units, documents, client discounts and the
// like. A supplier named anywhere stays in the directory, or those rows would lose the name they show.
namespace SupplierUse {

// What holds rows of the supplier, in words ("прайс-лист", "приходные накладные", ...); empty when
// nothing does.
QStringList uses(Store &store, const QString &code);
// The refusal shown instead of deleting such a supplier.
QString refusedText(const QString &name, const QStringList &uses);

} // namespace SupplierUse
