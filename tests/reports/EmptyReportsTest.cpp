/*
 * Runs every listed report on a store that has only the engine's base data and no units, since the
 * test derives from EngineTest, not from the fixture shop. It compares only the end of each file
 * with what that report's layout writes for no rows: closing rulers, zero totals, or the "no data"
 * note. Each report is looked up in the catalogue and run with default parameters on the fixed
 * day, so the stamp "05.03.2026 09:07:05" is part of some expected tails.
 */
#include "ReportTestSupport.h"
#include "reports/ReportCatalogue.h"
#include "support/TestStore.h"

using namespace ReportTest;

namespace {

class EmptyReports : public EngineTest
{
};

QString u(const char *utf8) { return QString::fromUtf8(utf8); }
// A ruler for the given column widths, followed by the CR LF that ends every report line.
QString rulerLine(const QList<int> &widths) { return ReportFormat::ruler(widths) + u("\r\n"); }

} // namespace

// A store without units: every report still writes its file, ending as its layout says for no rows.
TEST_P(EmptyReports, EachReportEndsAsItsLayoutSaysForNoRows)
{
    // The text that reports without a table write when the period has no rows.
    const QString noData = u("\r\nНет данных за указанный период\r\n");
    // The grand total block of the debt reports at zero, with VAT computed on zero.
    const QString zeroGrand = u("\r\nИТОГО без НДС: 0,00 грн.\r\n          НДС: 0,00 грн.\r\n"
                                "  ВСЕГО с НДС: 0,00 грн.\r\n");
    const QString zeroClient = u("Итого по клиенту: 0,00 грн.\r\n             НДС: 0,00 грн.\r\n"
                                 "Всего по клиенту: 0,00 грн.\r\n");
    // Column widths shared by several cases below, so that a layout change needs one edit here.
    const QList<int> clientDebt = {40, 22, 40, 8, 10, 10, 11, 11, 5};
    const QList<int> overdue = {40, 22, 40, 10, 10, 11, 10, 4};
    const QList<int> supplierDebt = {29, 10, 3, 22, 22, 40, 7, 12, 40};
    const struct
    {
        const char *action;
        QString tail;
    } cases[] = {
        {"actionReporsReserved", rulerLine({40, 22, 40, 8, 10}).repeated(2)},
        {"actionReportsOstPolnyj", rulerLine({22, 40, 10, 9, 40}).repeated(2)},
        {"actionReporsPostavka", rulerLine({40, 22, 40, 6, 10, 20, 15, 10})
                                     + QString(u("Итого (без НДС)")).leftJustified(104, QLatin1Char(' '))
                                     + u("|    0 |      0,00|\r\n") + rulerLine({40, 22, 40, 6, 10, 20, 15, 10})},
        {"actionReportsRetTovar", u("Сформировано 05.03.2026 09:07:05\r\n\r\n") + noData},
        {"actionReportsPriceTxt", rulerLine({22, 40, 12}).repeated(2)},
        {"actionReporsProsrochPostavka", rulerLine({40, 22, 40, 11}).repeated(2)},
        {"actionReportsClientDolg",
         rulerLine(clientDebt) + QString(165, QLatin1Char('-')) + u("\r\n") + zeroClient + rulerLine(clientDebt)
             + zeroGrand},
        {"actionReportsProsrochPlat",
         rulerLine(overdue).repeated(2) + zeroClient + QString(154, QLatin1Char('=')) + u("\r\n") + zeroGrand},
        {"actionReportsDolgPostav", rulerLine(supplierDebt).repeated(2) + zeroGrand},
        {"actionReportsDolgPostavSklad", rulerLine(supplierDebt).repeated(2) + zeroGrand},
        {"actionReportsGrOborot",
         u("Итого по всем группам (без НДС)                                        |                         "
           "      |0       |      0,00|      0,00|  0,00|  0,00\r\n")
             + rulerLine({30, 40, 31, 8, 10, 10, 6, 6})},
        {"actionReportsKlOborotS", u("Сформировано 05.03.2026 09:07:05\r\n") + noData},
        {"actionReportsKlOborot",
         u("Клиент: \r\n") + QString(64, QLatin1Char('-')) + u("\r\n ()\r\nИтого по группе (без НДС) : 0,00 грн.\r\n\r\n")
             + QString(64, QLatin1Char('-')) + u("\r\nИтого по клиенту (без НДС): 0,00 грн.\r\n")
             + QString(64, QLatin1Char('-')) + u("\r\n\r\n\r\nИТОГО по клиентам без НДС : 0,00 грн.\r\n")},
        {"actionReportsMnOborotG", u("Сформировано 05.03.2026 09:07:05\r\n\r\n") + noData},
    };
    // The 20 passed here is the VAT rate, matching the fixture shop's NDS setting.
    const ReportEnvironment env = environment(store(), db().home().reportsDir(), 20);
    for (const auto &c : cases) {
        // Dereferences the catalogue entry directly, so every action in `cases` must exist in the
        // catalogue.
        const ReportDef &def = *ReportCatalogue::find(QString::fromLatin1(c.action));
        const QString text = decoded(readFile(ReportEngine::run(
            env, def, ReportEngine::defaultParams(store(), def, fixedNow().date()))));
        // Only the ending is compared; headers and titles above it are not checked here.
        EXPECT_TRUE(text.endsWith(c.tail)) << c.action << ":\n" << text.toStdString();
    }
}

INSTANTIATE_ENGINES(EmptyReports);
