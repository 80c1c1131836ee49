#pragma once

#include <QDate>
#include <QString>

class Store;

// The demo shop's record of searches over the last week: numbers nobody sells, parts found without free
// stock and parts found and not bought, so the list of lost demand has something to show.
namespace DemoLostDemand {

// Inside the demo's transaction; the searches run through the real search.
void fill(Store &store, const QString &manager, const QDate &today);

} // namespace DemoLostDemand
