#pragma once

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>

class Store;

// Whose turnover a chart shows.
enum class ChartScope { Shop, Supplier, Client };

// The figures of a turnover chart: the thirteen months of the yearly turnover reports, oldest first.
struct TurnoverChartData
{
    ChartScope scope = ChartScope::Shop;
    QString key;   // the supplier's code or the client's ID
    QString title; // what the chart shows, for its heading
    QList<QDate> months; // the first day of each month
    QList<Money> turnover;
    QList<Money> income;
};

namespace TurnoverChart {

// The months of the yearly reports run on `today`. The whole shop is the sum of the clients' yearly
// report; one supplier is his line of the suppliers' report, one client his line of the clients' report.
// Throws UserError for a supplier code or client ID the store does not know.
TurnoverChartData figures(Store &store, const QDate &today, ChartScope scope, const QString &key = {});

QString unknownSupplierText(const QString &code);
QString unknownClientText(const QString &id);
// The month as the axis writes it: "12.2026".
QString monthLabel(const QDate &month);

} // namespace TurnoverChart
