/*
 * Runs the reports built on the SecondHalfReports fixture first on a store holding only one
 * supplier, checking the closing lines that each one writes when it has no data. It also checks
 * the layout of an empty register and of the yearly reports. A second fixture runs reports through
 * the command line on the full shop from fillShop. There, a report fixed at today takes its day
 * from --to, and a report that needs a supplier fails without one. INSTANTIATE_ENGINES runs both
 * suites on each database engine.
 */
#include "SecondHalfFixture.h"

using namespace ReportTest;

namespace {

// A subclass only to give the empty-store tests a suite name of their own.
class SecondHalfOnEmptyStore : public SecondHalfReports { };

// Pairs a report's action name with a UTF-8 fragment that its decoded output must contain.
struct EmptyCase {
    const char *action;
    const char *tail; // the report's last lines on a store without documents and units
};

} // namespace

TEST_P(SecondHalfOnEmptyStore, EveryReportWritesItsEmptyForm)
{
    // Every case below passes BOS as its supplier, and parameter building throws UserError for an
    // unknown supplier code, so the row must exist.
    supplier(QStringLiteral("BOS"), QStringLiteral("Бош Украина"));
    const EmptyCase cases[] = {
        {"actionReportsDay",
            "Сформировано 05.03.2026 09:07:05\r\n\r\n\r\nНет данных за указанный период\r\n"},
        {"actionReportsDohodR",
            "ИТОГО с НДС                                                    |      0,00|"
            "          |      0,00|      0,00|\r\n=="},
        {"actionReportsDohodRxls",
            "ИТОГО с НДС|      0,00||      0,00|      0,00|\r\n=======================\r\n"},
        {"actionReportsProdazha", "|      |      |      |\r\n-----------------------------+-----"},
        {"actionReportsPrihNakl", "\r\n\r\nИТОГО по всем накладным (с НДС): 0,00 грн.\r\n"},
        {"actionReportsVozvNakl", "\r\n\r\nИТОГО по всем накладным (с НДС): 0,00 грн.\r\n"},
        {"actionReportsRashNakl", "Нет данных за указанный период\r\n"},
        {"actionReportsClients", "Нет данных за указанный период\r\n"},
        {"actionReportsKlOborotG", "|(без НДС)|(без НДС)\r\n"},
        {"actionReportsKlOborotGnc", "|(без НДС)|(без НДС)\r\n"},
        {"actionReportsSupOborotGnc", "|(без НДС)|(без НДС)\r\n"},
        {"actionReportsTovOborot", "Нет данных за указанный период\r\n"},
        {"actionReportsTovOborotR", "Нет данных за указанный период\r\n"},
        {"actionReportsBalansPostav1",
            "+----------\r\n Итого с НДС                 |      0,00|      0,00|      0,00|"
            "      0,00\r\n-----------------------------+"},
        {"actionReportsBalansPostav", "      0,00/      0,00\r\n-----------------------------+"},
        {"actionReportsSverkaP", "Головний бухгалтер __________________________\r\n"},
    };
    for (const EmptyCase &c : cases) {
        SCOPED_TRACE(c.action);
        // Empty dates and client type leave the values the report's dialog would start with.
        const QString text = runText(c.action, {}, {}, QStringLiteral("BOS"));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.tail))) << text.toStdString();
    }
    // The registers write one empty section; the yearly reports their headings and the closing ruler.
    const QString invoices = runText("actionReportsPrihNakl");
    EXPECT_TRUE(invoices.contains(QStringLiteral("Тип накладных: \r\n"))) << invoices.toStdString();
    EXPECT_TRUE(invoices.contains(QStringLiteral("ИТОГО по накладным  с НДС: 0,00 грн.")));
    const QStringList yearly = reportLines(runText("actionReportsKlOborotG"));
    // Twelve lines in all, and the last repeats line index 10, so the report closes with the same
    // ruler.
    EXPECT_EQ(yearly.size(), 12);
    EXPECT_EQ(yearly.last(), yearly[10]);
    const QStringList income = reportLines(runText("actionReportsDohodR"));
    // Line index 5 is the group heading, left without a value when no group applies.
    EXPECT_EQ(income[5], QStringLiteral("Группа товара: "));
}

INSTANTIATE_ENGINES(SecondHalfOnEmptyStore);

namespace {

class SecondHalfCommandLine : public SecondHalfReports {
protected:
    // Adds --home to every call, so the command line opens this test's store rather than a default
    // one.
    int cli(QStringList args, QString *out, QString *err)
    {
        args << QStringLiteral("--home") << db().home().path();
        return runCli(args, out, err);
    }
};

} // namespace

TEST_P(SecondHalfCommandLine, ReportsFixedAtTodayTakeToAsTheirDay)
{
    fillShop();
    QString out, err;
    // Only --to is given; the report is fixed at today, so 15.01.2026 becomes its day and the
    // heading shows the period 01.01.2025 to 31.01.2026.
    ASSERT_EQ(cli({QStringLiteral("report"), QStringLiteral("actionReportsKlOborotG"), QStringLiteral("--to"),
                      QStringLiteral("15.01.2026")},
                  &out, &err),
        0)
        << err.toStdString();
    // The command prints the written file's path on stdout; trimming drops the trailing line break
    // before the file is read.
    const QStringList lines = reportLines(decoded(readFile(out.trimmed())));
    EXPECT_EQ(lines[1], QStringLiteral("по оборотам клиентов за период с 01.01.2025 по 31.01.2026"));
    // Only the partner bought before February.
    EXPECT_EQ(lines.size(), 13) << lines.join(u'\n').toStdString();

    // The reconciliation report needs --supplier; its text names the shop's short name and the
    // supplier's name set by fillShop.
    ASSERT_EQ(cli({QStringLiteral("report"), QStringLiteral("actionReportsSverkaP"), QStringLiteral("--from"),
                      QStringLiteral("01.03.2026"), QStringLiteral("--to"), QStringLiteral("05.03.2026"),
                      QStringLiteral("--supplier"), QStringLiteral("MAN")},
                  &out, &err),
        0)
        << err.toStdString();
    EXPECT_TRUE(decoded(readFile(out.trimmed())).contains(QStringLiteral("між Детали Плюс та Манн\r\n")));
    // Without --supplier the command exits non-zero and the error text mentions the supplier.
    EXPECT_NE(cli({QStringLiteral("report"), QStringLiteral("actionReportsSverkaP")}, &out, &err), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("поставщик"))) << err.toStdString();
}

INSTANTIATE_ENGINES(SecondHalfCommandLine);
