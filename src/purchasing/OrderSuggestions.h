#pragma once

#include "purchasing/MinimumStock.h"

#include <QDate>
#include <QList>
#include <QString>

class Store;
struct ActingUser;

struct SuggestionOptions
{
    QString supplier;
    int days = 90;  // the period of demand looked at, ending today
    int cover = 14; // the days after delivery the order must last
    QDate today;
};

// One line per group of interchangeable numbers the supplier offers: the group's cross number joined
// with the groups its replaced-by chains lead to. Demand and stock are the whole group's, whoever the
// units came from; the row to order is the supplier's newest number of the group.
struct OrderSuggestion
{
    QString partNumber; // the supplier's row to order
    QString groupCode;
    QString partName;
    QString crossNumber;
    int sold = 0;      // units that went into client orders in the period
    int lost = 0;      // searches of the period that ended without a sale
    int free = 0;      // free own units now
    int onTheWay = 0;  // units to order or ordered for stock, not yet received
    int leadDays = 0;  // delivery days of the warehouse the unit would come from
    QString warehouse; // that warehouse; empty when none could be chosen
    int target = 0;    // the demand of lead + cover days, rounded up
    int suggested = 0; // target less what is there and on the way, never below 0
    int minimum = -1;  // the row's minimum stock, -1 when it has none
};

// What to reorder from a supplier, from the sales and the lost searches of a recent period, the stock of
// interchangeable numbers and what is already on the way; sent into the supplier's minimum-stock order or
// made the part's minimum. Directors and administrators only.
class OrderSuggestions
{
public:
    static constexpr int MaxDays = 3660;

    // Lines with any demand in the period, by part number.
    static QList<OrderSuggestion> compute(Store &store, const ActingUser &user,
                                          const SuggestionOptions &options);
    // Orders the lines' `suggested` counts as the minimum-stock run does: one order number, units in "Z",
    // warehouses by priority, one transaction.
    static ReplenishResult send(Store &store, const ActingUser &user, const QString &supplier,
                                const QList<OrderSuggestion> &lines, const QDate &today);
    // Makes each line's target its part's minimum where the minimum is lower (or missing). Returns how many
    // rows changed.
    static int raiseMinimums(Store &store, const ActingUser &user, const QString &supplier,
                             const QList<OrderSuggestion> &lines);

    static QString refusedText();
    // The demand of `days` spread over `horizon` days, rounded up: exact, in whole units.
    static int targetFor(int demand, int days, int horizon);
};
