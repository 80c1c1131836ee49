/*
 * Checks the yearly reports built from the second-half fixture's shop. It covers clients by month
 * with discount and with markup, suppliers by month, products, and products by group for one
 * supplier. Some tests compare the whole output with a stored file through expectFile. Others pick
 * report lines by index and check their fixed-width starts and ends, so a change in header height
 * shifts every index.
 */
#include "SecondHalfFixture.h"

using namespace ReportTest;

namespace {

class YearlyReports : public SecondHalfReports { };

} // namespace

TEST_P(YearlyReports, ClientsByMonthWithDiscountSpreadOverThirteenMonths)
{
    fillShop();
    // The whole text must match the stored file byte for byte, headers and thirteen month columns
    // included.
    expectFile(run("actionReportsKlOborotG"), "clients_by_month_discount.txt");
}

TEST_P(YearlyReports, ClientsByMonthWithMarkupShowSalesOverPurchase)
{
    fillShop();
    const QStringList lines = reportLines(runText("actionReportsKlOborotGnc"));
    ASSERT_EQ(lines.size(), 15) << lines.join(u'\n').toStdString();
    // The last three header columns are markup, turnover and income; the second header line marks
    // the money columns as net of VAT.
    EXPECT_TRUE(lines[8].endsWith(QStringLiteral("Нацен| Оборот  |  Доход  ")));
    EXPECT_TRUE(lines[9].endsWith(QStringLiteral("     |(без НДС)|(без НДС)")));
    // The partner bought a part that cost nothing: no markup, the whole price as income, in December
    // and January.
    EXPECT_TRUE(lines[11].startsWith(QStringLiteral("Автомир")));
    // A part with zero purchase cost gives markup 0,00 and income equal to the 80,00 turnover, in
    // both months where it sold.
    EXPECT_TRUE(lines[11].contains(QStringLiteral("| 0,00|    80,00|    80,00| 0,00|    80,00|    80,00|")));
    // Bank: two units at 260 on 200 each, one refunded.
    EXPECT_TRUE(lines[12].startsWith(QStringLiteral("Иванов                       |СТО")));
    // Two units at 260 on a cost of 200, one refunded: turnover 260, income 260 - 200 = 60, markup
    // 260 / 200 = 1,30.
    EXPECT_TRUE(lines[12].endsWith(QStringLiteral("| 1,30|   260,00|    60,00"))) << lines[12].toStdString();
    // Cash: two units at 150 on 100 and the transport line at 50 on 0.01, one unit refunded.
    EXPECT_TRUE(lines[13].startsWith(
        QStringLiteral("Иванов                       |Частное лицо   |Петренко Анна Викторовна     |")))
        << lines[13].toStdString();
    // One unit remains at 150 on a cost of 100, plus transport at 50 on 0.01. That gives turnover
    // 150 + 50 = 200 and income 50 + 49,99 = 99,99.
    EXPECT_TRUE(lines[13].endsWith(QStringLiteral("| 1,75|   200,00|    99,99"))) << lines[13].toStdString();
}

TEST_P(YearlyReports, SuppliersByMonthKeepNamesakesApartAndDropTransport)
{
    fillShop();
    const QStringList lines = reportLines(runText("actionReportsSupOborotGnc"));
    ASSERT_EQ(lines.size(), 15) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Поставщик                    +-----+")));
    EXPECT_TRUE(lines[11].startsWith(QStringLiteral("Бош Украина                  |")));
    // Turnover 150 on a cost of 100 gives income 50 and markup 1,50. Transport bought from this
    // supplier does not count here.
    EXPECT_TRUE(lines[11].endsWith(QStringLiteral("| 1,50|   150,00|    50,00"))) << lines[11].toStdString();
    EXPECT_TRUE(lines[12].startsWith(QStringLiteral("Манн                         |")));
    EXPECT_TRUE(lines[12].endsWith(QStringLiteral("| 1,30|   260,00|    60,00")));
    // The two suppliers with one display name stay on two lines, each with its own figures.
    EXPECT_TRUE(lines[13].startsWith(QStringLiteral("Манн                         |")));
    EXPECT_TRUE(lines[13].contains(QStringLiteral("| 0,00|    80,00|    80,00| 0,00|    80,00|    80,00|")));
}

TEST_P(YearlyReports, ProductsCountASoldAndRefundedUnitsPurchaseOnce)
{
    fillShop();
    // A unit that was sold and then refunded contributes its purchase only once.
    expectFile(run("actionReportsTovOborot"), "products.txt");
}

TEST_P(YearlyReports, ProductsByGroupForOneSupplier)
{
    fillShop();
    // The fourth argument is the supplier code. The period is left empty, and the heading shows
    // the single fixture day as both start and end.
    const QStringList lines = reportLines(runText("actionReportsTovOborotR", {}, {}, QStringLiteral("MAN")));
    // Twelve lines: headers, one product row and the closing lines.
    ASSERT_EQ(lines.size(), 12) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("по обороту товара за период с 05.03.2026 по 05.03.2026"));
    EXPECT_EQ(lines[2], QStringLiteral("в разрезе групп товаров"));
    // In: two sold, one refunded and back on the shelf, one reserved; out: two sold less one refunded.
    EXPECT_EQ(lines[10],
        QStringLiteral("B200                  |FLT            |       3|    244,00|       1|    "
                       "312,00|       2|      0,00|Манн"));
}

INSTANTIATE_ENGINES(YearlyReports);
