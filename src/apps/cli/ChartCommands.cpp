/*
 * Adds the "chart" command. It picks the scope (the whole shop, one supplier or one client), gets
 * the figures for the period ending at --to, writes them as a PNG and prints the same months as a
 * table.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "reports/TurnoverChart.h"
#include "reports/chart/TurnoverChartPicture.h"
#include "shell/Regional.h"
#include "store/StoreError.h"

namespace {

const CliCommand chartCommand(
    "chart", "chart [--supplier КОД | --client ID] [--to дд.ММ.гггг] --png ФАЙЛ",
    "график оборота и дохода за 13 месяцев годовых отчетов (весь магазин, поставщик или клиент) в PNG; "
    "цифры графика печатаются",
    [](CliContext &ctx) {
        const bool supplier = ctx.args.has(QStringLiteral("supplier"));
        const bool client = ctx.args.has(QStringLiteral("client"));
        if (supplier && client)
            throw UserError(QStringLiteral("Укажите --supplier или --client, не оба"));
        // --supplier and --client exclude each other. With neither, the scope is the shop and the
        // key is empty.
        const ChartScope scope = supplier ? ChartScope::Supplier : client ? ChartScope::Client : ChartScope::Shop;
        const QString key = supplier ? cliRequired(ctx, "supplier") : client ? cliRequired(ctx, "client") : QString();
        const QDate to = cliDate(ctx, "to", QDate::currentDate());
        const QString png = cliRequired(ctx, "png");
        const TurnoverChartData data = TurnoverChart::figures(ctx.store(), to, scope, key);
        TurnoverChartPicture::writePng(data, png);
        ctx.out << "Месяц\tОборот\tДоход\n";
        // months, turnover and income are parallel lists indexed together.
        for (int i = 0; i < data.months.size(); ++i)
            ctx.out << TurnoverChart::monthLabel(data.months[i]) << '\t' << Regional::formatMoney(data.turnover[i])
                    << '\t' << Regional::formatMoney(data.income[i]) << '\n';
        return 0;
    });

} // namespace
