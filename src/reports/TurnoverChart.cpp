/*
 * Gathers the monthly turnover and income a chart plots for the whole shop, one supplier or one
 * client. It runs the yearly reports' line reader over the thirteen months ThirteenMonths derives
 * from the given day and adds up the lines it delivers.
 */
#include "reports/TurnoverChart.h"

#include "reporting/ReportDef.h"
#include "reporting/ReportPeriod.h"
#include "reporting/ReportQuery.h"
#include "reporting/SupplierList.h"
#include "reports/YearlyReports.h"
#include "sales/Clients.h"
#include "store/StoreError.h"

namespace TurnoverChart {

namespace {

// A supplier is looked up by code. A client key must parse as a number before lookup, and one that
// does not parse or is not found raises the same unknown-client error.
QString nameOf(Store &store, ChartScope scope, const QString &key)
{
    if (scope == ChartScope::Supplier) {
        const std::optional<SupplierEntry> supplier = SupplierList::find(store, key);
        if (!supplier)
            throw UserError(unknownSupplierText(key));
        return supplier->name;
    }
    bool number = false;
    const qint64 id = key.toLongLong(&number);
    const std::optional<ClientRecord> client = number ? Clients::find(store, id) : std::nullopt;
    if (!client)
        throw UserError(unknownClientText(key));
    return client->name;
}

} // namespace

QString unknownSupplierText(const QString &code) { return QStringLiteral("Поставщик %1 не найден").arg(code); }
QString unknownClientText(const QString &id) { return QStringLiteral("Клиент %1 не найден").arg(id); }
QString monthLabel(const QDate &month) { return month.toString(QStringLiteral("MM.yyyy")); }

TurnoverChartData figures(Store &store, const QDate &today, ChartScope scope, const QString &key)
{
    const ThirteenMonths months(today);
    TurnoverChartData data;
    data.scope = scope;
    // The whole shop has no key, whatever the caller passed.
    data.key = scope == ChartScope::Shop ? QString() : key;
    for (int i = 1; i <= ThirteenMonths::Count; ++i)
        data.months << months.month(i);
    data.turnover = QList<Money>(ThirteenMonths::Count);
    data.income = QList<Money>(ThirteenMonths::Count);
    switch (scope) {
    case ChartScope::Shop: data.title = QStringLiteral("Весь магазин"); break;
    case ChartScope::Supplier: data.title = QStringLiteral("Поставщик ") + nameOf(store, scope, key); break;
    case ChartScope::Client: data.title = QStringLiteral("Клиент ") + nameOf(store, scope, key); break;
    }

    ReportParams params;
    params.begin = months.begin();
    params.end = months.end();
    ReportQuery q(store, params, today);
    // Turnover and income do not depend on the figure the report shows beside them.
    const YearlyReports::Kind kind{YearlyReports::Measure::Markup, scope == ChartScope::Supplier};
    // Each line readLines hands over is added month by month into the chart's lists; data.key,
    // empty for the whole shop, is passed on to it.
    YearlyReports::readLines(q, months, kind, [&data](const YearlyReports::Line &line) {
        for (int i = 0; i < ThirteenMonths::Count; ++i) {
            data.turnover[i] += line.months[size_t(i)].turnover;
            data.income[i] += line.months[size_t(i)].income;
        }
    }, data.key);
    return data;
}

} // namespace TurnoverChart
