/*
 * Checks the turnover reports of the shared fixture: by clients, filtered by invoice supplier or
 * client type; detailed by client with a break on each supplier group; by managers; and all of
 * them over a month without sales. Every check matches exact padded rows ending in CRLF.
 */
#include "ReportFixture.h"

using namespace ReportTest;

namespace {

class TurnoverReports : public ReportFixtureTest
{
};

// Converts UTF-8 source literals so that the Cyrillic compares correctly with the report text.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST_P(TurnoverReports, ByClientsFiltersByTheInvoicesSupplierAndTheClientType)
{
    // The second argument is a supplier code. The heading names that supplier, and only clients
    // with invoices from it remain.
    const QString man = run("actionReportsKlOborotS", u("MAN"));
    EXPECT_TRUE(man.contains(u("поставщик: Манн Фильтр\r\n"))) << man.toStdString();
    EXPECT_FALSE(man.contains(u("СТО Мотор")));
    EXPECT_TRUE(man.contains(u("Иванов И.И.                   |     1|  0,00|    100,00|    100,00|      0,00|")));

    // An empty supplier with a client type as the third argument filters by type instead, dropping
    // every private client.
    const QString sto = run("actionReportsKlOborotS", {}, u("СТО"));
    EXPECT_FALSE(sto.contains(u("Иванов"))) << sto.toStdString();
    EXPECT_TRUE(sto.contains(u("СТО Мотор")));
}

TEST_P(TurnoverReports, DetailedByClientsBreaksOnClientAndOnEachSuppliersGroup)
{
    const QString text = run("actionReportsKlOborot");
    // The namesakes are two blocks.
    EXPECT_EQ(text.count(u("Клиент: Иванов И.И.\r\n")), 2) << text.toStdString();
    // A sale and its refund appear as two lines of the same part, and the group total nets them:
    // -400 + 400 = 0,00.
    EXPECT_TRUE(text.contains(u("Тормоза (BRK)\r\n"
                                "0986494                        |  1       |   -400,00|   -400,00\r\n"
                                "0986494                        |  1       |    400,00|    400,00\r\n"
                                "Итого по группе (без НДС) : 0,00 грн.\r\n")))
        << text.toStdString();
    // Two sales of the same part at different prices stay separate lines; the group total is 90 +
    // 95 = 185,00.
    EXPECT_TRUE(text.contains(u("Фильтры (FLT)\r\n"
                                "0451103316                     |  1       |     90,00|     90,00\r\n"
                                "0451103316                     |  1       |     95,00|     95,00\r\n"
                                "Итого по группе (без НДС) : 185,00 грн.\r\n")));
}

TEST_P(TurnoverReports, ByManagersLeavesOutClientsWithoutAKnownManager)
{
    const QString text = run("actionReportsMnOborotG");
    // Clients whose manager is unknown are left out. The total therefore equals the one active
    // manager's row, while a manager without sales still gets a row of zeros.
    EXPECT_TRUE(text.contains(u("Петров П.П.                           |    160,00|    200,00|    185,00|     "
                                "25,00|     7,50\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u("Сидоров С.С.                          |      0,00|      0,00|      0,00|      "
                                "0,00|     0,00\r\n")));
    EXPECT_TRUE(text.contains(u("Итого (без НДС)                       |    160,00|    200,00|    185,00|     "
                                "25,00|     7,50\r\n")));
}

TEST_P(TurnoverReports, APeriodWithoutSales)
{
    const QDate begin(2026, 1, 1), end(2026, 1, 31);
    const QString noData = u("\r\nНет данных за указанный период\r\n");
    // With no sales the two summary reports end in the no-data text. The detailed report instead
    // prints an empty client header and a zero grand total, and the groups report prints a row of
    // zeros.
    EXPECT_TRUE(runPeriod("actionReportsKlOborotS", begin, end).endsWith(noData));
    EXPECT_TRUE(runPeriod("actionReportsMnOborotG", begin, end).endsWith(noData));
    const QString detailed = runPeriod("actionReportsKlOborot", begin, end);
    EXPECT_TRUE(detailed.contains(u("\r\nКлиент: \r\n"))) << detailed.toStdString();
    EXPECT_TRUE(detailed.endsWith(u("ИТОГО по клиентам без НДС : 0,00 грн.\r\n")));
    const QString groups = runPeriod("actionReportsGrOborot", begin, end);
    EXPECT_TRUE(groups.contains(u("|0       |      0,00|      0,00|  0,00|  0,00\r\n"))) << groups.toStdString();
}

INSTANTIATE_ENGINES(TurnoverReports);
