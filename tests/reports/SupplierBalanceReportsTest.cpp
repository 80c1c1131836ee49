#include "SecondHalfFixture.h"

#include "store/StoreError.h"

using namespace ReportTest;

namespace {

class SupplierBalanceReports : public SecondHalfReports { };

const QDate march1(2026, 3, 1), march5(2026, 3, 5);

} // namespace

TEST_P(SupplierBalanceReports, ShortBalanceLeavesSettledSuppliersOut)
{
    fillShop();
    expectFile(run("actionReportsBalansPostav1"), "balance.txt");
}

TEST_P(SupplierBalanceReports, DetailedBalanceShowsEverySeriesWithTransport)
{
    fillShop();
    const QStringList lines = reportLines(runText("actionReportsBalansPostav"));
    ASSERT_EQ(lines.size(), 14) << lines.join(u'\n').toStdString();
    // Received 565 (transport 25 of it), 400 of goods still in the shop, 120 returned, 200 paid.
    EXPECT_EQ(lines[8],
        QStringLiteral("Бош Украина                  |    565,00|      0,00|    480,00|      0,00|    "
                       "120,00|      0,00|    200,00|      0,00|   -235,00/     30,00|      0,00/"
                       "      0,00"));
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("Манн                         |      0,00|    600,00|")));
    EXPECT_TRUE(lines[10].startsWith(
        QStringLiteral("Манн                         |     48,00|      0,00|     48,00|")));
    EXPECT_TRUE(lines[12].startsWith(
        QStringLiteral(" Итого с НДС                 |    613,00|    600,00|    528,00|")))
        << lines[12].toStdString();
}

TEST_P(SupplierBalanceReports, ReconciliationActListsTheSuppliersDocuments)
{
    fillShop();
    expectFile(
        run("actionReportsSverkaP", QDate(2025, 12, 1), march5, QStringLiteral("BOS")), "reconciliation.txt");
}

// Over all time the act's debit, credit and returns are the balance's received, paid and returned, so
// that the act's net equals the debt plus the goods still in the shop.
TEST_P(SupplierBalanceReports, ReconciliationActAgreesWithTheBalance)
{
    fillShop();
    const QStringList act
        = reportLines(runText("actionReportsSverkaP", QDate(2000, 1, 1), march5, QStringLiteral("BOS")));
    const QStringList turnover = act.filter(QStringLiteral("Обороти за період"));
    ASSERT_EQ(turnover.size(), 1);
    const QStringList balance
        = reportLines(runText("actionReportsBalansPostav")).filter(QStringLiteral("Бош"));
    ASSERT_EQ(balance.size(), 1);
    const QStringList b = balance[0].split(u'|');
    const QStringList a = turnover[0].split(u'|');
    EXPECT_EQ(a[1], b[1]); // debit = received
    EXPECT_EQ(a[2], b[7]); // credit = paid
    EXPECT_EQ(a[3], b[5]); // returns = returned
}

TEST_P(SupplierBalanceReports, ReconciliationActNeedsASupplier)
{
    fillShop();
    EXPECT_THROW(run("actionReportsSverkaP", march1, march5), UserError);
}

INSTANTIATE_ENGINES(SupplierBalanceReports);
