/*
 * Runs the register reports, covering incoming, return and delivery notes and the client list, on
 * the SecondHalfReports shop filled by fillShop. Whole layouts are compared with expected files.
 * Supplier and client-type filters are checked line by line on the decoded text, down to the last
 * line that holds the grand total.
 */
#include "SecondHalfFixture.h"

using namespace ReportTest;

namespace {

class RegisterReports : public SecondHalfReports { };

const QDate march1(2026, 3, 1), march5(2026, 3, 5), december1(2025, 12, 1);

} // namespace

TEST_P(RegisterReports, IncomingInvoicesBySeriesAndSupplier)
{
    fillShop();
    expectFile(run("actionReportsPrihNakl", december1, march5), "incoming_invoices.txt");
}

TEST_P(RegisterReports, ReturnNotesForOneSupplier)
{
    fillShop();
    // Only the BOS return note must appear, with no "ВР" lines. The last line totals with VAT,
    // unlike the other registers.
    const QStringList lines
        = reportLines(runText("actionReportsVozvNakl", march1, march5, QStringLiteral("BOS")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ВН26-0001|04.03.2026|    120,00")))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("ВР")).isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("ИТОГО по всем накладным (с НДС): 120,00 грн."));
}

TEST_P(RegisterReports, DeliveryNotesSplitANoteByStateAndClientsOfOneName)
{
    fillShop();
    expectFile(run("actionReportsRashNakl", march1, march5), "delivery_notes.txt");
}

TEST_P(RegisterReports, DeliveryNotesOfOneClientType)
{
    fillShop();
    // The empty supplier argument leaves suppliers unfiltered while the client type is restricted
    // to Партнер.
    const QStringList lines
        = reportLines(runText("actionReportsRashNakl", december1, march5, {}, QStringLiteral("Партнер")));
    EXPECT_EQ(lines.filter(QStringLiteral("Автомир")).size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("Иванов")).isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("ИТОГО без НДС: 230,00 грн."));
}

TEST_P(RegisterReports, ClientListGroupsByTypeWithTurnoverAndDiscount)
{
    fillShop();
    expectFile(run("actionReportsClients", march1, march5), "clients.txt");
}

TEST_P(RegisterReports, ClientListForOneSupplierStillListsEveryClient)
{
    fillShop();
    // Line index 2 of the report is where the supplier filter is printed under the title.
    const QStringList lines
        = reportLines(runText("actionReportsClients", march1, march5, QStringLiteral("MAN")));
    EXPECT_EQ(lines[2], QStringLiteral("поставщик: Манн"));
    // The workshop's two bank sales and one refund: 260 of turnover on 300 of retail value.
    EXPECT_EQ(lines.filter(QStringLiteral("|     13,33|    260,00|")).size(), 3)
        << lines.join(u'\n').toStdString();
    // Clients without MAN sales stay in the list, which is what the test name means by "still
    // lists every client".
    EXPECT_EQ(lines.filter(QStringLiteral("Иванов")).size(), 2);
    EXPECT_EQ(lines.filter(QStringLiteral("Автомир")).size(), 1);
}

INSTANTIATE_ENGINES(RegisterReports);
