/*
 * Runs the income and daily-receipt reports on the SecondHalfReports shop. Each test first fills
 * it with fillShop, then either compares a whole report, byte for byte, with an expected file or
 * picks lines out of the text. Periods are given as fixed dates so that the refund netting and the
 * December sales fall inside or outside the range on purpose.
 */
#include "SecondHalfFixture.h"

using namespace ReportTest;

namespace {

class IncomeReports : public SecondHalfReports { };

// The December start takes in last year's sales, so a sale and its later refund both fall inside
// the period.
const QDate march1(2026, 3, 1), march5(2026, 3, 5), december1(2025, 12, 1);

} // namespace

TEST_P(IncomeReports, DailyReceiptsSplitCashAndBankAndTheirRefunds)
{
    fillShop();
    expectFile(run("actionReportsDay", march1, march5), "daily.txt");
}

TEST_P(IncomeReports, IncomeNetsARefundAgainstItsSaleAndDropsTransportLines)
{
    fillShop();
    expectFile(run("actionReportsDohodR", december1, march5), "income.txt");
}

TEST_P(IncomeReports, SpreadsheetFormIsTheSameReportUnpadded)
{
    fillShop();
    expectFile(run("actionReportsDohodRxls", december1, march5), "income_xls.txt");
}

TEST_P(IncomeReports, IncomeForOneSupplierListsOnlyItsUnits)
{
    fillShop();
    // Passing MAN as the supplier must keep only Манн's lines and leave Бош out.
    const QStringList lines
        = reportLines(runText("actionReportsDohodR", december1, march5, QStringLiteral("MAN")));
    EXPECT_EQ(lines.filter(QStringLiteral("|Манн")).size(), 3);
    EXPECT_TRUE(lines.filter(QStringLiteral("Бош")).isEmpty());
    // Two bank sales and one refund: 2 * 60 - 60 of income on 200 of purchase.
    EXPECT_TRUE(lines.contains(QStringLiteral("ИТОГО без НДС") + QString(50, u' ')
        + QStringLiteral("|    200,00|          |    260,00|     60,00|")))
        << lines.join(u'\n').toStdString();
}

// This run gives no dates, so the report uses its default period.
TEST_P(IncomeReports, SalesByMonthCountsNotesAndMonthsAcrossTheYearsEnd)
{
    fillShop();
    expectFile(run("actionReportsProdazha"), "sales_by_month.txt");
}

INSTANTIATE_ENGINES(IncomeReports);
