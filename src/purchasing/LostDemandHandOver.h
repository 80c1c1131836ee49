#pragma once

#include "catalogue/LostDemand.h"

#include <QString>

class Store;
struct ActingUser;
struct MinStockKey;

// From the list of lost demand into buying: a line's part goes into the minimum-stock list of a supplier
// that sells it, so the next "В заказ" brings it in.
namespace LostDemandHandOver {

// `key` must be a live price row of the line's variant. Adds the row or sets the minimum of an existing
// one. Directors and administrators only, as the list itself.
void handOver(Store &store, const ActingUser &user, const LostDemand::Line &line, const MinStockKey &key,
              int minCount);

QString notSoldByText();      // the chosen price row is not of the line's variant
QString nothingToOrderText(); // a line of a number not found has no supplier

} // namespace LostDemandHandOver
