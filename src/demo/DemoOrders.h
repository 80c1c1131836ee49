#pragma once

#include <QDateTime>
#include <QString>

class Store;

// The demo shop's supplier order history.
namespace DemoOrders {
// A `sendorders` row of an order file sent at `at`, named as the dispatch names its files, so that the
// next real dispatch continues the series.
void sentOrder(Store &store, const QString &supplier, const QDateTime &at, const QString &user);
} // namespace DemoOrders
