/*
 * Runs stock reports of the fixture's shop and checks their fixed-width text by substring match.
 * It covers issued units listed per client, goods on order with each price and a total, stock
 * against the minimum per invoice, and a price list narrowed to one supplier code. The checks
 * compare exact padded columns and CRLF line ends, so a change of column width or separator breaks
 * them. INSTANTIATE_ENGINES repeats every test on each database engine.
 */
#include "ReportFixture.h"
#include "store/Store.h"

using namespace ReportTest;

namespace {

// Adds nothing to the fixture; it only gives TEST_P a name under which the tests are grouped and
// instantiated.
class StockReports : public ReportFixtureTest
{
};

// The literals hold Cyrillic in UTF-8, so they are converted with fromUtf8 before being compared
// with the report's QString text.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST_P(StockReports, IssuedKeepsClientsOfTheSameNameApart)
{
    const QString text = run("actionReportsOstPolnyj");
    // Both namesakes owe the same part: one line each, never one line of two units.
    EXPECT_EQ(text.count(u("0986494               |Колодки тормозные передние дисковые ATE X|  1       | клиент  | "
                           "Иванов И.И.")),
              2)
        << text.toStdString();
    EXPECT_TRUE(text.contains(u("|  1       | партнер | Партнер Плюс"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("ДОСТАВКА FRM          |Транспортные расходы                    |  1       | клиент  | "
                                "Иванов И.И.")));
    // No stock-state row appears at all, so units still in stock are filtered out and only issued
    // ones remain.
    EXPECT_FALSE(text.contains(u("| склад"))) << "only issued units are listed";
}

TEST_P(StockReports, OnOrderListsEachPriceAndTotalsCountAndValue)
{
    const QString text = run("actionReporsPostavka");
    EXPECT_TRUE(text.contains(u("Иванов И.И.                             |0986494               |Колодки тормозные "
                                "передние дисковые ATE |    1 |    400,00|Бош Украина         |Киев           "
                                "|01.03.2026\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u("|    1 |    410,00|Бош Украина         |Киев           |10.03.2026\r\n")));
    // A blank expected date prints empty; the unit still to order is not on order.
    EXPECT_TRUE(text.contains(u("|    1 |     90,00|Бош Украина         |Киев           |\r\n")));
    // The total label is padded to 104 characters, the width of every column before the count. The
    // totals therefore sit under count and value: 3 units and 900,00, which is 400 + 410 + 90 from
    // the three lines on order.
    EXPECT_TRUE(text.contains(QString(u("Итого (без НДС)")).leftJustified(104, QLatin1Char(' '))
                              + u("|    3 |    900,00|\r\n")));
}

TEST_P(StockReports, StockAgainstMinimumWritesIntermediateLinesPerInvoiceAndTheDifferenceOnTheLast)
{
    const QString text = run("actionReportsRetTovar");
    const QString bosFilter = u("Бош Украина                   |%1|FLT            |0451103316            "
                                "|Фильтр масляный               |");
    // The part was received on two invoices. The earlier invoice line carries only its own count,
    // with the minimum and difference left blank. The last line carries the minimum 5 and the
    // difference -2, which is the 2 + 1 = 3 units in stock less 5.
    EXPECT_TRUE(text.contains(bosFilter.arg(u("A-17           ")) + u("       2|        |\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(bosFilter.arg(u("B-2            ")) + u("       1|       5|      -2\r\n")));
    // The same part and group at another supplier is a part of its own, without a minimum.
    EXPECT_TRUE(text.contains(u("Манн Фильтр                   |M-5            |FLT            |0451103316        "
                                "    |Фильтр масляный               |       1|       0|       1\r\n")));
    EXPECT_TRUE(text.contains(u("|0986494               |Колодки тормозные передние дис|       1|       0|       1")));

    // The optional second argument narrows the report to the suppliers under that code, so the
    // other supplier's rows drop out.
    const QString man = run("actionReportsRetTovar", u("MAN"));
    EXPECT_FALSE(man.contains(u("Бош Украина"))) << man.toStdString();
    EXPECT_TRUE(man.contains(u("Манн Фильтр")));
}

TEST_P(StockReports, PriceListListsEachDistinctPriceAndSkipsRetiredRows)
{
    const QString man = run("actionReportsPriceTxt", u("MAN"));
    // Money prints with a space between thousands and a comma decimal. The 120,00 price belongs to
    // a retired row, which the price list must leave out.
    EXPECT_TRUE(man.contains(u("|    1 234,50\r\n"))) << man.toStdString();
    EXPECT_FALSE(man.contains(u("120,00")));
}

INSTANTIATE_ENGINES(StockReports);
