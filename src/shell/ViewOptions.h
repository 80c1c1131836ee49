#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Store;

// The view options of the price grid: each is a checkable action whose state is kept in the
// configuration and which shows or hides one column (or switches the in-stock filter).
namespace ViewOptions {

inline const QString priceAction = QStringLiteral("actionPriceFieldPrice");
inline const QString groupAction = QStringLiteral("actionPriceFieldGroup");
inline const QString filterAction = QStringLiteral("actionPriceFilter");
QString warehouseAction(int n); // "actionPriceFieldWH0" ... "actionPriceFieldWH8"

// All option actions in the order the main window restores them after login.
QStringList actions();
bool isOption(const QString &actionName);
// The configuration key the action stores its state under: ShowPrice, ShowGroup, Exists, ShowWH0 ...
QString configKey(const QString &actionName);
// The `price` column the action shows or hides: PRICE, GROUPCODE, WH0 ...; empty for the filter.
QString column(const QString &actionName);
// 0 ... 8 for a warehouse action, else -1.
int warehouseNumber(const QString &actionName);

// The city of warehouse column "WH" + n, or nothing when `sklady` has no such warehouse.
std::optional<QString> warehouseCity(Store &store, int n);
QString warehouseCaption(const QString &city); // "Склад " + city

} // namespace ViewOptions
