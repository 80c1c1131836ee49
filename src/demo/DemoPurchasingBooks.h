#pragma once

#include <QDate>

class Store;

// The accounting books of the demo shop: an expense chart with documents of both types (and two items
// named alike in different groups), bank and cash payments to suppliers, and a return note made of
// units on stock whose total is that of its units. Runs inside the demo's transaction.
namespace DemoPurchasingBooks {
void fill(Store &store, const QDate &today);
}
