/*
 * Records nine typed searches, spread over the last week, as lost demand. Each one runs through
 * the real part search, so the stored result is what a user would have got from the demo
 * catalogue.
 */
#include "demo/DemoLostDemand.h"

#include "catalogue/LostDemand.h"
#include "catalogue/PartSearch.h"

#include <QDateTime>

void DemoLostDemand::fill(Store &store, const QString &manager, const QDate &today)
{
    const struct
    {
        const char *typed;
        int daysAgo, hour;
    } searches[] = {
        {"K 1079", 6, 10}, {"K-1079", 4, 12}, {"k1079", 1, 9},   // asked three times, nobody sells it
        {"HU 719/7", 3, 15}, {"HU719/7", 0, 11},
        {"6PK1150", 5, 16}, {"6PK 1150", 2, 10},                  // found
        {"333114", 2, 13},
        {"LX 1211", 1, 17},
    };
    for (const auto &s : searches) {
        const QString typed = QString::fromUtf8(s.typed);
        const SearchResult r = PartSearch::find(store, PartSearch::searchText(typed), true);
        // The timestamp is today minus daysAgo at the whole hour: {"K 1079", 6, 10} is recorded
        // six days back at 10:00.
        LostDemand::record(store, manager, typed, r, QDateTime(today.addDays(-s.daysAgo), QTime(s.hour, 0)));
    }
}
