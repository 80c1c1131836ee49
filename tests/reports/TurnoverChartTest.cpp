/*
 * Checks that TurnoverChart::figures yields the same thirteen monthly turnover and income figures
 * as the yearly text reports, for the whole shop, one client and one supplier, and that it refuses
 * unknown keys with a UserError. It then checks the three users of those figures: the PNG writer,
 * the chart command of the command line and the ChartsWindow dialog. To compare the two sources as
 * strings, report lines are split on '|' into per-month cells, and chart money is formatted the
 * way the reports print it.
 */
#include "SecondHalfFixture.h"

#include "reports/TurnoverChart.h"
#include "reports/chart/ChartsWindow.h"
#include "reports/chart/TurnoverChartPicture.h"
#include "shell/Regional.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

using namespace ReportTest;

namespace {

// Uses the shared second-half fixture: fillShop() seeds the sales, fixedNow() pins the clock, and
// run/runText produce the yearly reports.
class TurnoverCharts : public SecondHalfReports { };

// The thirteen turnover and income cells of a yearly report line, as the report writes them.
struct Cells {
    // One entry per month in report order; both lists are filled together, so they always have
    // equal length.
    QStringList turnover, income;
};

// After leadColumns text columns, each month takes three cells: markup, turnover, income. With
// leadColumns 3, parts[3] is the first markup cell, parts[4] its turnover and parts[5] its income.
// The loop stops once a whole triple no longer fits, so a shorter tail after the last month is
// ignored.
Cells reportCells(const QString &line, int leadColumns)
{
    const QStringList parts = line.split(u'|');
    Cells c;
    for (int i = leadColumns; i + 2 < parts.size(); i += 3) {
        c.turnover << parts[i + 1].trimmed();
        c.income << parts[i + 2].trimmed();
    }
    return c;
}

// Prints two decimals with a comma, so 99.99 becomes "99,99". This matches the trimmed report
// cells; no thousands separator is added.
QString text(Money m) { return QString::number(m.toDouble(), 'f', 2).replace(u'.', u','); }

// Walks data.months and indexes turnover and income by the same position, so those two lists must
// be at least as long as months.
Cells chartCells(const TurnoverChartData &data)
{
    Cells c;
    for (int i = 0; i < data.months.size(); ++i) {
        c.turnover << text(data.turnover[i]);
        c.income << text(data.income[i]);
    }
    return c;
}

// Compares whole lists, so a missing month or an extra month fails as well as a wrong value.
void expectSame(const Cells &chart, const Cells &report)
{
    EXPECT_EQ(chart.turnover, report.turnover);
    EXPECT_EQ(chart.income, report.income);
}

} // namespace

TEST_P(TurnoverCharts, FiguresAreThoseOfTheYearlyReports)
{
    fillShop();
    // The chart's window ends at the fixture's fixed clock, so the months match the report
    // produced at the same moment.
    const QDate today = fixedNow().date();

    // The clients' report: three lines, the shop is their sum.
    const QStringList clients = reportLines(runText("actionReportsKlOborotGnc"));
    // Fifteen lines in all; the three client rows sit at indices 11 to 13, below the report's
    // header lines.
    ASSERT_EQ(clients.size(), 15);
    // The shop chart is expected to be the month-by-month sum of the three client rows,
    // accumulated here as Money to avoid rounding through text.
    QList<Money> turnover(13), income(13);
    for (int l = 11; l <= 13; ++l) {
        // Three text columns precede the months in the clients' report, so the month triples start
        // at index 3.
        const Cells c = reportCells(clients[l], 3);
        ASSERT_EQ(c.turnover.size(), 13) << clients[l].toStdString();
        for (int i = 0; i < 13; ++i) {
            turnover[i] += Money::parse(c.turnover[i]);
            income[i] += Money::parse(c.income[i]);
        }
    }
    // Shop scope takes no key and covers every client.
    const TurnoverChartData shop = TurnoverChart::figures(store(), today, ChartScope::Shop);
    ASSERT_EQ(shop.months.size(), 13);
    // The window is thirteen months inclusive, from the same month a year earlier up to the
    // current month, each given as its first day.
    EXPECT_EQ(shop.months.first(), QDate(2025, 3, 1));
    EXPECT_EQ(shop.months.last(), QDate(2026, 3, 1));
    EXPECT_EQ(shop.turnover, turnover);
    EXPECT_EQ(shop.income, income);

    // One client: the private Иванов, not his namesake workshop.
    expectSame(chartCells(TurnoverChart::figures(store(), today, ChartScope::Client,
                                                 QString::number(m_ivanovPrivate))),
               reportCells(clients[13], 3));

    // One supplier each of the two of the same name.
    const QStringList suppliers = reportLines(runText("actionReportsSupOborotGnc"));
    ASSERT_EQ(suppliers.size(), 15);
    // Supplier charts are keyed by supplier code. The two suppliers sharing one display name
    // therefore give separate figures, while the title shows only the display name.
    const TurnoverChartData man = TurnoverChart::figures(store(), today, ChartScope::Supplier, QStringLiteral("MAN"));
    const TurnoverChartData mn2 = TurnoverChart::figures(store(), today, ChartScope::Supplier, QStringLiteral("MN2"));
    EXPECT_EQ(man.title, QStringLiteral("Поставщик Манн"));
    expectSame(chartCells(man), reportCells(suppliers[12], 1));
    expectSame(chartCells(mn2), reportCells(suppliers[13], 1));
}

TEST_P(TurnoverCharts, UnknownSupplierOrClientIsRefused)
{
    const QDate today = fixedNow().date();
    // Returns the UserError message, or a marker text when nothing is thrown. A missing refusal
    // then fails as a text mismatch; any other exception type still escapes and fails the test.
    const auto refusal = [&](ChartScope scope, const QString &key) {
        try {
            TurnoverChart::figures(store(), today, scope, key);
        } catch (const UserError &e) {
            return e.message();
        }
        return QStringLiteral("(no refusal)");
    };
    EXPECT_EQ(refusal(ChartScope::Supplier, QStringLiteral("XXX")), TurnoverChart::unknownSupplierText("XXX"));
    EXPECT_EQ(refusal(ChartScope::Client, QStringLiteral("9999")), TurnoverChart::unknownClientText("9999"));
    // A key that is not a number is refused with the same unknown-client text as a numeric id that
    // does not exist.
    EXPECT_EQ(refusal(ChartScope::Client, QStringLiteral("abc")), TurnoverChart::unknownClientText("abc"));
}

TEST_P(TurnoverCharts, ThePictureIsAPngOfTheAskedSize)
{
    fillShop();
    // The temporary directory and the files written into it are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.png"));
    const TurnoverChartData data = TurnoverChart::figures(store(), fixedNow().date(), ChartScope::Shop);
    // The size is passed explicitly here, so the image must come out at exactly 800 by 400.
    TurnoverChartPicture::writePng(data, path, QSize(800, 400));
    QImage image(path, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(800, 400));
    // Something was drawn: not a blank white page.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Samples every fourth pixel in each direction: 800 x 400 gives 200 x 100 = 20000 samples.
    // More than 200 that are not pure white means a chart was actually drawn.
    int drawn = 0;
    for (int y = 0; y < rgb.height(); y += 4)
        for (int x = 0; x < rgb.width(); x += 4)
            drawn += rgb.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 200);

    // A directory that is not there: refused, nothing half-written.
    EXPECT_THROW(TurnoverChartPicture::writePng(data, dir.filePath(QStringLiteral("no/such/chart.png"))), StoreError);
}

TEST_P(TurnoverCharts, TheCommandWritesThePictureAndPrintsItsFigures)
{
    fillShop();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("man.png"));
    QString out, err;
    // --home points the command at the fixture's database, and --to fixes the last month of the
    // window. Exit code 0 means the figures were computed and the PNG was written.
    ASSERT_EQ(runCli({QStringLiteral("chart"), QStringLiteral("--supplier"), QStringLiteral("MAN"),
                      QStringLiteral("--to"), QStringLiteral("05.03.2026"), QStringLiteral("--png"), path,
                      QStringLiteral("--home"), db().home().path()},
                     &out, &err),
              0)
        << err.toStdString();
    // No size option is given, so the command writes at TurnoverChartPicture::DefaultSize.
    EXPECT_EQ(QImage(path, "PNG").size(), TurnoverChartPicture::DefaultSize);
    const QStringList lines = out.trimmed().split(u'\n');
    // One header line plus one tab-separated line per month: 1 + 13 = 14.
    ASSERT_EQ(lines.size(), 14) << out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Месяц\tОборот\tДоход"));
    // Months are labelled as month.year, and the last line is the month given by --to.
    EXPECT_TRUE(lines[13].startsWith(QStringLiteral("03.2026\t"))) << lines[13].toStdString();

    // Both at once is refused, and so is an unknown client; nothing is written.
    const QString other = dir.filePath(QStringLiteral("other.png"));
    // Giving --supplier and --client together is refused with exit code 1; no output stream is
    // asked for.
    EXPECT_EQ(runCli({QStringLiteral("chart"), QStringLiteral("--supplier"), QStringLiteral("MAN"),
                      QStringLiteral("--client"), QStringLiteral("1"), QStringLiteral("--png"), other,
                      QStringLiteral("--home"), db().home().path()},
                     nullptr, &err),
              1);
    EXPECT_EQ(runCli({QStringLiteral("chart"), QStringLiteral("--client"), QStringLiteral("9999"),
                      QStringLiteral("--png"), other, QStringLiteral("--home"), db().home().path()},
                     nullptr, &err),
              1);
    // The refusal on stderr is the same text that TurnoverChart::unknownClientText produces.
    EXPECT_TRUE(err.contains(TurnoverChart::unknownClientText(QStringLiteral("9999")))) << err.toStdString();
    // Neither refused run left the target file behind.
    EXPECT_FALSE(QFile::exists(other));
}

namespace {

// Answers every question with no, drops information messages, and collects warnings and errors
// into one list. Tests can then check what the user would have been told without a modal dialog
// blocking.
class NoDialogs : public Dialogs
{
public:
    QStringList warnings;
    bool question(QWidget *, const QString &) override { return false; }
    void information(QWidget *, const QString &) override { }
    void warning(QWidget *, const QString &text) override { warnings << text; }
    void error(QWidget *, const QString &text) override { warnings << text; }
};

} // namespace

TEST_P(TurnoverCharts, TheWindowShowsTheChosenSuppliersChartAndSavesIt)
{
    fillShop();
    NoDialogs dialogs;
    ChartsWindow window(store(), dialogs);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.png"));
    // Replaces the file-save dialog with a callback that always returns the temporary path.
    window.setSavePath([&path](QWidget *) { return path; });
    // The lists of suppliers and clients are loaded before show. The checks that follow expect the
    // shop chart to be drawn on opening.
    window.loadLists();
    window.show();
    // Opening draws the shop's chart at once, no empty frame waiting for "Показать".
    ASSERT_TRUE(window.figures().has_value());
    EXPECT_EQ(window.figures()->scope, ChartScope::Shop);
    EXPECT_TRUE(window.saveButton()->isEnabled());
    // In shop scope the who-box is disabled, because the shop needs no key.
    EXPECT_FALSE(window.whoBox()->isEnabled());
    const int lastMonth = int(window.figures()->months.size()) - 1;
    // The tooltip of a month ends with the income label, ": ", and that month's income in the
    // regional currency format.
    EXPECT_TRUE(TurnoverChartPicture::monthTip(*window.figures(), lastMonth)
                    .endsWith(TurnoverChartPicture::incomeName() + QStringLiteral(": ")
                              + Regional::formatCurrency(window.figures()->income.value(lastMonth))));

    // Index 1 switches the scope so that the who-box lists suppliers, as the lookups by supplier
    // code below rely on.
    window.scopeBox()->setCurrentIndex(1);
    // Two suppliers of one name stand apart by their code.
    ASSERT_GE(window.whoBox()->findText(QStringLiteral("Манн (MN2)")), 0);
    // Selects by item data, the supplier code, rather than by the visible text.
    window.whoBox()->setCurrentIndex(window.whoBox()->findData(QStringLiteral("MN2")));
    window.toDate()->setDate(fixedNow().date());
    window.showButton()->click();
    ASSERT_TRUE(window.figures().has_value()) << dialogs.warnings.join(u'\n').toStdString();
    const TurnoverChartData expected
        = TurnoverChart::figures(store(), fixedNow().date(), ChartScope::Supplier, QStringLiteral("MN2"));
    EXPECT_EQ(window.figures()->turnover, expected.turnover);
    EXPECT_EQ(window.figures()->income, expected.income);

    ASSERT_TRUE(window.saveButton()->isEnabled());
    window.saveButton()->click();
    EXPECT_EQ(QImage(path, "PNG").size(), TurnoverChartPicture::DefaultSize);

    // A name that is nobody's is a warning, and the chart stays.
    window.whoBox()->setEditText(QStringLiteral("Никто"));
    window.showButton()->click();
    // The only warning is the request to pick a supplier. The figures still carry the previous
    // supplier's key, so the old chart stays shown.
    EXPECT_EQ(dialogs.warnings, QStringList{QStringLiteral("Выберите поставщика")});
    EXPECT_EQ(window.figures()->key, QStringLiteral("MN2"));
}

INSTANTIATE_ENGINES(TurnoverCharts);
