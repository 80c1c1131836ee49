/*
 * Checks the debt and delivery reports on the shared fixture shop, whose day is 05.03.2026, and
 * the command line that runs a report by its action name. Each test runs one report, decodes its
 * text and looks for exact bar-separated lines ending in CR LF, so a change in a column's width or
 * padding breaks the match. The command-line tests pass the fixture's home so that the report is
 * written into its reports folder, where the test reads the file back.
 */
#include "ReportFixture.h"

using namespace ReportTest;

namespace {

class DebtReports : public ReportFixtureTest
{
};

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

// Of the fixture's units on order, the pads of the first Иванов expected on 01.03 are late on
// 05.03, and the filter of СТО Мотор has no expected date and counts as late too. The pads
// expected on 10.03 and the unit still to order must not appear.
TEST_P(DebtReports, LateDeliveriesListPassedAndNeverSetExpectedDates)
{
    const QString text = run("actionReporsProsrochPostavka");
    EXPECT_TRUE(text.contains(u("Иванов И.И.                             |0986494               |Колодки тормозные "
                                "передние дисковые ATE X|  1       \r\n")))
        << text.toStdString();
    // The client name is padded to 40 characters, the part number to 22 and the part name to 40.
    EXPECT_TRUE(text.contains(u("СТО Мотор                               |0451103316            |Фильтр масляный  "
                                "                       |  1       \r\n")));
    // Due on 10.03: not late; the unit to order is not ordered yet.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 3 + 3 + 2 + 1) << text.toStdString();
}

// Takes the issued, unpaid units of the fixture against its day 05.03.2026. Due 04.03 gives 1 day
// and due 01.03 gives 4 days. The filter of СТО Мотор has no due date, so its day count is the gap
// from 30.12.1899.
TEST_P(DebtReports, OverduePaymentsCountDaysPastDueAndTreatANeverSetDueDateAsTheEarliestDay)
{
    const QString text = run("actionReportsProsrochPlat");
    EXPECT_TRUE(text.contains(u("|0451103316            |Фильтр масляный                         |  1       |    "
                                "100,00|    100,00 |04.03.2026|   1\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u("|  1       |    400,00|    400,00 |01.03.2026|   4\r\n")));
    // The never-set due date reads as 30.12.1899.
    const qint64 days = QDate(1899, 12, 30).daysTo(fixedNow().date());
    EXPECT_TRUE(text.contains(u("|  1       |     95,00|     95,00 |          |%1\r\n").arg(days)));
    // Due on 10.03: not overdue.
    EXPECT_FALSE(text.contains(u("10.03.2026")));
    // The grand total is 100 + 400 + 95 + 25 (the transport line) = 620 without VAT, and 20 % of
    // that is 124, giving 744.
    EXPECT_TRUE(text.contains(QString(154, QLatin1Char('=')) + u("\r\n\r\nИТОГО без НДС: 620,00 грн.\r\n"
                                                               "          НДС: 124,00 грн.\r\n"
                                                               "  ВСЕГО с НДС: 744,00 грн.\r\n")));
}

// Passing MAN as the supplier must leave out every BOS unit. The total of 225 is three purchases
// of 75, because all MAN units are booked through invoice 0003 at 75.
TEST_P(DebtReports, SupplierDebtCountsEachUnitOnceThroughItsOwnInvoice)
{
    const QString man = run("actionReportsDolgPostav", u("MAN"));
    EXPECT_FALSE(man.contains(u("Бош Украина"))) << man.toStdString();
    EXPECT_TRUE(man.contains(u("ИТОГО без НДС: 225,00 грн.\r\n"))) << man.toStdString();
}

// The own-stock units with a purchase price are 80 + 80 + 82 + 75 = 317, and 20 % VAT makes
// 380,40. The pads booked at 0.009 drop out. Client units such as those of Иванов are not listed.
TEST_P(DebtReports, StockDebtListsOnlyTheShopsOwnUnitsWithAPurchasePrice)
{
    const QString text = run("actionReportsDolgPostavSklad");
    EXPECT_FALSE(text.contains(u("0986494"))) << "a unit at 0.009 owes nothing: " << text.toStdString();
    EXPECT_FALSE(text.contains(u("Иванов")));
    // Both filters come from BOS invoice "A-17" of 10.02.2026 and differ only in the deferral of
    // their own invoice, 14 or 30 days. Each must therefore have its own line.
    EXPECT_TRUE(text.contains(u("Бош Украина                  |10.02.2026| 14|A-17                  |0451103316  "
                                "          |Фильтр масляный                         |     1 |       80,00|Склад")));
    EXPECT_TRUE(text.contains(u("Бош Украина                  |10.02.2026| 30|A-17                  |0451103316  "
                                "          |Фильтр масляный                         |     1 |       80,00|Склад")));
    EXPECT_TRUE(text.contains(u("ИТОГО без НДС: 317,00 грн.\r\n          НДС: 63,40 грн.\r\n"
                                "  ВСЕГО с НДС: 380,40 грн.\r\n")))
        << text.toStdString();
}

INSTANTIATE_ENGINES(DebtReports);

namespace {

// Runs the application's "report" subcommand against the fixture's store. The test's own home is
// appended so the CLI reads the fixture data. The return value is the exit code, and `err`
// receives the error output.
class ReportCommandLine : public ReportFixtureTest
{
protected:
    int cli(QStringList args, QString *err)
    {
        args << QStringLiteral("--home") << db().home().path();
        return runCli(QStringList{QStringLiteral("report")} + args, nullptr, err);
    }
};

} // namespace

// With --to 01.03.2026 the report's day becomes that date. The pads expected on 01.03 are then not
// yet late, but the unit with no expected date is.
TEST_P(ReportCommandLine, AReportOnTodayTakesToAsItsDay)
{
    QString err;
    ASSERT_EQ(cli({u("actionReporsProsrochPostavka"), u("--to"), u("01.03.2026")}, &err), 0) << err.toStdString();
    const QString text = decoded(readFile(db().home().reportsDir() + u("/reportwp.txt")));
    EXPECT_TRUE(text.contains(u("по просроченной поставке товара на 01.03.2026 "))) << text.toStdString();
    // Expected on 01.03 is not late on that day; a date never set is.
    EXPECT_FALSE(text.contains(u("0986494"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("СТО Мотор")));
}

// Each case gives the option the run must name in its error output, or nullptr when the command
// has to succeed.
TEST_P(ReportCommandLine, OptionsTheReportsDialogDisablesAreRefused)
{
    struct Case
    {
        QStringList args;
        const char *refused; // nullptr: accepted
    };
    const Case cases[] = {
        {{u("actionReportsOst"), u("--from"), u("01.03.2026")}, "--from"},
        {{u("actionReportsDolgPostav"), u("--from"), u("01.03.2026")}, "--from"},
        {{u("actionReportsRetTovar"), u("--client-type"), u("СТО")}, "--client-type"},
        {{u("actionReportsMnOborotG"), u("--supplier"), u("MAN")}, "--supplier"},
        {{u("actionReporsReserved"), u("--supplier"), u("MAN")}, "--supplier"},
        {{u("actionReportsDolgPostav"), u("--supplier"), u("MAN"), u("--to"), u("04.03.2026")}, nullptr},
        {{u("actionReportsKlOborotS"), u("--from"), u("01.03.2026"), u("--to"), u("05.03.2026"),
          u("--client-type"), u("СТО"), u("--supplier"), u("BOS")},
         nullptr},
    };
    // A refused option must both give a non-zero exit code and name itself in `err`. An accepted
    // case prints its arguments and errors on failure.
    for (const Case &c : cases) {
        QString err;
        const int code = cli(c.args, &err);
        if (c.refused) {
            EXPECT_NE(code, 0) << c.args.join(u(" ")).toStdString();
            EXPECT_TRUE(err.contains(QString::fromLatin1(c.refused))) << err.toStdString();
        } else {
            EXPECT_EQ(code, 0) << c.args.join(u(" ")).toStdString() << ": " << err.toStdString();
        }
    }
}

INSTANTIATE_ENGINES(ReportCommandLine);
