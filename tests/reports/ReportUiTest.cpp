/*
 * Drives the report UI without a user: the date dialog's enabling rules, the values it hands over
 * and how Enter and Escape close it, then ReportRunner running catalogue reports from menu
 * actions. Message boxes, the wait window and the file opener are replaced by recorders that
 * append to string lists, so each test compares a recorded sequence with the expected one. A modal
 * dialog is driven by a zero-delay timer queued before it opens, which fires once the dialog's
 * event loop runs.
 */
#include "ReportTestSupport.h"
#include "reporting/Division.h"
#include "reporting/ui/ReportRunner.h"
#include "reporting/ui/TDateDlg.h"
#include "reports/ReportCatalogue.h"
#include "reports/ui/ReportActions.h"
#include "shell/ui/Dialogs.h"
#include "store/RowWriter.h"
#include "support/TestStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>

using namespace ReportTest;

namespace {

// Stands in for the message boxes: each call appends its kind and text to log, and question always
// answers yes, so no box blocks a test.
class RecordingDialogs : public Dialogs
{
public:
    bool question(QWidget *, const QString &text) override
    {
        log << QStringLiteral("question: ") + text;
        return true;
    }
    void information(QWidget *, const QString &text) override
    {
        log << QStringLiteral("information: ") + text;
    }
    void warning(QWidget *, const QString &text) override { log << QStringLiteral("warning: ") + text; }
    void error(QWidget *, const QString &text) override { log << QStringLiteral("error: ") + text; }
    QStringList log;
};

// Three suppliers as code and display name; the dialog's grid shows one row per entry.
const QList<SupplierEntry> suppliers = {{QStringLiteral("BOS"), QStringLiteral("Бош Украина")},
                                        {QStringLiteral("MAN"), QStringLiteral("Манн Фильтр")},
                                        {QStringLiteral("NGK"), QStringLiteral("НГК Свечи")}};

// Presses a key in the dialog once it is shown.
void pressWhenShown(TDateDlg &dlg, Qt::Key key, QWidget *focus = nullptr)
{
    // The timer fires only after ask starts the dialog's event loop; focus lets the key reach a
    // chosen child such as the end picker or the grid.
    QTimer::singleShot(0, &dlg, [&dlg, key, focus] {
        QWidget *target = focus ? focus : &dlg;
        if (focus)
            focus->setFocus();
        QTest::keyClick(target, key);
        // A dialog that did not close on the key would hang the test: close it so the test fails instead.
        if (dlg.isVisible())
            QTimer::singleShot(0, &dlg, [&dlg] { dlg.done(42); });
    });
}

} // namespace

TEST(DateDlg, StartsWithAllClientsAndAllSuppliersAndItsCaptions)
{
    TDateDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Введите  значение"));
    // Six client-type entries, all clients first; the supplier grid stays disabled while the
    // all-suppliers box is checked.
    ASSERT_EQ(dlg.cbAddOn->count(), 6);
    EXPECT_EQ(dlg.cbAddOn->currentText(), QStringLiteral("Все клиенты"));
    EXPECT_EQ(dlg.cbAddOn->itemText(5), QStringLiteral("Партнер"));
    EXPECT_TRUE(dlg.checkAddOn->isChecked());
    EXPECT_EQ(dlg.checkAddOn->text(), QStringLiteral("Все поставщики"));
    EXPECT_FALSE(dlg.dbgridAddOn->isEnabled());
    EXPECT_EQ(dlg.findChild<QDateEdit *>(QStringLiteral("DateTimePickerB")), dlg.DateTimePickerB);
    dlg.setSuppliers(suppliers);
    // Loading suppliers fills the grid's model with one row each under a single supplier column.
    EXPECT_EQ(
        dlg.dbgridAddOn->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Поставщик"));
    EXPECT_EQ(dlg.dbgridAddOn->model()->rowCount(), 3);
}

TEST(DateDlg, EnablingRulesOfEachShapeAndTheCheckBoxClick)
{
    const QDate today(2026, 3, 15);
    // Each case gives the expected begin date and which controls are enabled or checked; the end
    // date is today in every case.
    struct Case
    {
        const char *name;
        DialogSetup setup;
        QDate begin;
        bool dates, clientType, checked, checkEnabled, grid;
    };
    // Month-to-date with the box unchecked and the grid enabled, so one supplier must be chosen.
    DialogSetup oneSupplier = DialogSetup::monthToDate(false, false);
    oneSupplier.allSuppliersChecked = false;
    oneSupplier.gridEnabled = true;
    const Case cases[] = {
        {"supplier only", DialogSetup::supplierOnly(), today, false, false, true, true, false},
        {"turnover", DialogSetup::monthToDate(true, true), QDate(2026, 3, 1), true, true, true, true, false},
        {"managers", DialogSetup::monthToDate(false, false), QDate(2026, 3, 1), true, false, true, false,
            false},
        {"reconciliation", oneSupplier, QDate(2026, 3, 1), true, false, false, false, true},
    };
    TDateDlg dlg;
    dlg.setSuppliers(suppliers);
    for (const Case &c : cases) {
        // The same dialog is reused, so each case also checks that prepare overrides what the
        // previous case left.
        dlg.prepare(c.setup, today);
        EXPECT_EQ(dlg.DateTimePickerB->date(), c.begin) << c.name;
        EXPECT_EQ(dlg.DateTimePickerE->date(), today) << c.name;
        EXPECT_EQ(dlg.DateTimePickerB->isEnabled(), c.dates) << c.name;
        EXPECT_EQ(dlg.DateTimePickerE->isEnabled(), c.dates) << c.name;
        EXPECT_EQ(dlg.cbAddOn->isEnabled(), c.clientType) << c.name;
        EXPECT_EQ(dlg.checkAddOn->isChecked(), c.checked) << c.name;
        EXPECT_EQ(dlg.checkAddOn->isEnabled(), c.checkEnabled) << c.name;
        EXPECT_EQ(dlg.dbgridAddOn->isEnabled(), c.grid) << c.name;
    }

    dlg.prepare(DialogSetup::supplierOnly(), today);
    dlg.show();
    // Click on the box itself: the widget may be wider than its box and caption.
    const QPoint box(6, dlg.checkAddOn->height() / 2);
    QTest::mouseClick(dlg.checkAddOn, Qt::LeftButton, {}, box);
    // Unchecking enables the supplier grid; checking again disables it.
    EXPECT_FALSE(dlg.checkAddOn->isChecked());
    EXPECT_TRUE(dlg.dbgridAddOn->isEnabled());
    QTest::mouseClick(dlg.checkAddOn, Qt::LeftButton, {}, box);
    EXPECT_TRUE(dlg.checkAddOn->isChecked());
    EXPECT_FALSE(dlg.dbgridAddOn->isEnabled());
}

TEST(DateDlg, ValuesFilterOnlyByWhatIsEnabled)
{
    const QDate today(2026, 3, 15);
    TDateDlg dlg;
    dlg.setSuppliers(suppliers);
    dlg.prepare(DialogSetup::monthToDate(true, true), today);
    dlg.cbAddOn->setCurrentText(QStringLiteral("СТО"));
    ASSERT_TRUE(dlg.selectSupplier(QStringLiteral("MAN")));
    ReportParams p = dlg.values();
    EXPECT_EQ(p.begin, QDate(2026, 3, 1));
    EXPECT_EQ(p.end, today);
    EXPECT_EQ(p.clientType, QStringLiteral("СТО"));
    EXPECT_FALSE(p.hasSupplier()); // the box is checked: all suppliers

    // With the box unchecked, values take the grid's current supplier, both code and name.
    dlg.checkAddOn->click();
    p = dlg.values();
    EXPECT_EQ(p.supplier, QStringLiteral("MAN"));
    EXPECT_EQ(p.supplierName, QStringLiteral("Манн Фильтр"));

    // A report with the list disabled never filters by client type, whatever it shows.
    dlg.prepare(DialogSetup::supplierOnly(), today);
    EXPECT_FALSE(dlg.values().hasClientType());
    // Index 0 is the all-clients entry, which gives no client-type filter even where the list is
    // enabled.
    dlg.cbAddOn->setCurrentIndex(0);
    dlg.prepare(DialogSetup::monthToDate(true, true), today);
    EXPECT_FALSE(dlg.values().hasClientType());

    // Reloading the suppliers keeps the current one.
    dlg.setSuppliers({suppliers[2], suppliers[1]});
    // prepare checked the box again, so one click unchecks it, and the supplier comes from the
    // reloaded grid, where MAN is now the second row.
    dlg.checkAddOn->click();
    EXPECT_EQ(dlg.values().supplier, QStringLiteral("MAN"));
}

TEST(DateDlg, EnterAndEscapeCloseItAndBothGoOnWithTheValuesShown)
{
    const QDate today(2026, 3, 15);
    TDateDlg dlg;
    dlg.setSuppliers(suppliers);

    dlg.prepare(DialogSetup::supplierOnly(), today);
    pressWhenShown(dlg, Qt::Key_Escape);
    // ask returns the shown values even after a reject; the supplier-only setup leaves begin at
    // today.
    ReportParams p = dlg.ask();
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    EXPECT_EQ(p.begin, today);
    // The pickers are enabled again once the dialog closed.
    EXPECT_TRUE(dlg.DateTimePickerB->isEnabled());
    EXPECT_TRUE(dlg.DateTimePickerE->isEnabled());

    dlg.prepare(DialogSetup::monthToDate(false, true), today);
    // Return pressed inside the end picker accepts the dialog rather than staying in the picker.
    pressWhenShown(dlg, Qt::Key_Return, dlg.DateTimePickerE);
    p = dlg.ask();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(p.begin, QDate(2026, 3, 1));

    dlg.prepare(DialogSetup::supplierOnly(), today);
    dlg.checkAddOn->click();
    // Enter in the grid accepts too, and with the box unchecked the chosen row becomes the
    // supplier.
    pressWhenShown(dlg, Qt::Key_Enter, dlg.dbgridAddOn);
    p = dlg.ask();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_TRUE(p.hasSupplier());
}

namespace {

class ReportRunnerTest : public ::testing::Test
{
protected:
    // Each test gets a fresh SQLite store, VAT 20 % and the fixed clock; the wait window and the
    // file opener only record into events, so no window or file viewer appears.
    void SetUp() override
    {
        db = std::make_unique<TestStore>(Engine::Sqlite);
        runner =
            std::make_unique<ReportRunner>(environment(db->store(), db->home().reportsDir(), 20), dialogs);
        wait = std::make_unique<CallbackWait>(
            [this](const QString &t) { events << QStringLiteral("show ") + t; },
            [this] { events << QStringLiteral("hide"); });
        runner->setWait(wait.get());
        runner->setFileOpener([this](const QString &path) { events << QStringLiteral("open ") + path; });
        // One action per catalogue entry, named after its action and parented to owner, stands in
        // for the main window's menu actions.
        for (const ReportDef &d : ReportCatalogue::all()) {
            auto *a = new QAction(&owner);
            a->setObjectName(d.action);
            a->setText(d.menuText);
            actions[d.action] = a;
        }
    }

    ReportActions::ActionLookup lookup()
    {
        // count is checked first so an unknown name gives nullptr instead of inserting an empty
        // entry into the map.
        return [this](const QString &name) { return actions.count(name) ? actions[name] : nullptr; };
    }

    QString reportPath() const
    {
        return QDir(db->home().reportsDir()).filePath(QStringLiteral("report.txt"));
    }

    std::unique_ptr<TestStore> db;
    RecordingDialogs dialogs;
    // Declared after db and dialogs, so it is destroyed before them.
    std::unique_ptr<ReportRunner> runner;
    std::unique_ptr<CallbackWait> wait;
    QStringList events;
    // Parent of every action, deleting them when the fixture ends; actions only holds the
    // pointers.
    QObject owner;
    std::map<QString, QAction *> actions;
};

} // namespace

TEST_F(ReportRunnerTest, TheMenuActionWritesTheFileUnderTheWaitWindowAndOpensIt)
{
    // One unit row gives the stock report a line to print.
    RowWriter::insert(db->store(), QStringLiteral("skltovar"),
        Row {{QStringLiteral("PARTNUMBER"), QStringLiteral("A100")}, {QStringLiteral("STATE"), "S"}});
    int built = 0;
    for (const ReportDef &def : ReportCatalogue::all())
        built += def.isBuilt() ? 1 : 0;
    // wire returns how many actions it connected, which must equal the number of built reports.
    EXPECT_EQ(ReportActions::wire(lookup(), *runner), built);
    QAction *ost = actions[QStringLiteral("actionReportsOst")];
    EXPECT_EQ(ost->statusTip(), QStringLiteral("Отчет по остатку товара на складе"));
    // An action is enabled exactly when its report is built.
    for (const ReportDef &def : ReportCatalogue::all())
        EXPECT_EQ(actions[def.action]->isEnabled(), def.isBuilt()) << def.action.toStdString();
    EXPECT_TRUE(actions[QStringLiteral("actionReportsSverkaP")]->isEnabled());

    ost->trigger();
    // The wait window is hidden before the file is opened, and a successful run shows no message.
    EXPECT_EQ(events, QStringList({QStringLiteral("show Формирование отчета"), QStringLiteral("hide"),
                                   QStringLiteral("open ") + reportPath()}));
    EXPECT_TRUE(dialogs.log.isEmpty()) << dialogs.log.join(QLatin1Char('\n')).toStdString();
    // The file is Windows-1251 text, so it is decoded before searching for the numbered line with
    // A100.
    EXPECT_TRUE(decoded(readFile(reportPath())).contains(QStringLiteral("     1|A100  ")));
}

TEST_F(ReportRunnerTest, AnErrorHidesTheWaitWindowShowsItsTextAndOpensNothing)
{
    // A directory is created at the path the report would write, so creating the file fails.
    ASSERT_TRUE(QDir().mkpath(reportPath()));
    const QString result = runner->run(*ReportCatalogue::find(QStringLiteral("actionReportsOst")));
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(events, QStringList({QStringLiteral("show Формирование отчета"), QStringLiteral("hide")}));
    ASSERT_EQ(dialogs.log.size(), 1);
    // The error text puts a carriage return between the message and the path.
    EXPECT_TRUE(dialogs.log[0].startsWith(QStringLiteral("error: Не могу создать файл:\r") + reportPath()))
        << dialogs.log[0].toStdString();
}

TEST_F(ReportRunnerTest, AReportMarkedToWarnShowsAWarningAndStillOpensWhatItWrote)
{
    ReportDef def;
    def.action = QStringLiteral("actionTest");
    def.caption = QStringLiteral("Тест");
    def.fileName = QStringLiteral("reporttest.txt");
    // With warnOnError the failing query becomes a warning: run returns empty text, yet the file
    // is still opened.
    def.warnOnError = true;
    def.body = [](ReportRun &run) {
        run.out().line(QStringLiteral("ОТЧЕТ"));
        run.query().add(QStringLiteral("SELECT NOSUCHCOLUMN FROM skltovar")).open();
    };
    EXPECT_TRUE(runner->run(def).isEmpty());
    const QString path = QDir(db->home().reportsDir()).filePath(def.fileName);
    EXPECT_EQ(events, QStringList({QStringLiteral("show Формирование отчета"), QStringLiteral("hide"),
                                   QStringLiteral("open ") + path}));
    ASSERT_EQ(dialogs.log.size(), 1);
    EXPECT_TRUE(dialogs.log[0].startsWith(QStringLiteral("warning: "))) << dialogs.log[0].toStdString();
    // The file holds exactly the one line written before the query failed, ended with CR LF.
    EXPECT_EQ(readFile(path), QByteArray("\xCE\xD2\xD7\xC5\xD2\r\n"));
}

TEST_F(ReportRunnerTest, ADivisionByZeroEndsTheReportLikeADatabaseError)
{
    ReportDef def;
    def.action = QStringLiteral("actionTest");
    def.fileName = QStringLiteral("reporttest.txt");
    def.body = [](ReportRun &run) {
        run.out().line(QStringLiteral("ОТЧЕТ"));
        // 0/0 throws inside the body; the runner shows it as an error and, unlike the warning
        // case, opens no file.
        run.out().line(ReportFormat::f(u"%6.2f", Division::divide(Money(), Money())));
    };
    EXPECT_TRUE(runner->run(def).isEmpty());
    EXPECT_EQ(dialogs.log, QStringList({QStringLiteral("error: Деление на ноль")}));
    EXPECT_EQ(events, QStringList({QStringLiteral("show Формирование отчета"), QStringLiteral("hide")}));
    EXPECT_EQ(readFile(QDir(db->home().reportsDir()).filePath(def.fileName)),
        QByteArray("\xCE\xD2\xD7\xC5\xD2\r\n"));

    // A programming slip in a report (a directive that does not fit) reaches the user as an error too.
    def.body = [](ReportRun &run) { run.out().line(ReportFormat::f(u"%d", "text")); };
    dialogs.log.clear();
    // The std::invalid_argument from f is shown as an error whose text starts with the offending
    // format.
    EXPECT_TRUE(runner->run(def).isEmpty());
    ASSERT_EQ(dialogs.log.size(), 1);
    EXPECT_TRUE(dialogs.log[0].startsWith(QStringLiteral("error: Format \"%d\"")))
        << dialogs.log[0].toStdString();
}

TEST_F(ReportRunnerTest, AReportWithADialogRunsWithTheValuesShownEvenAfterCancel)
{
    // A single supplier row gives the dialog's grid MAN to offer once the box is unchecked.
    RowWriter::insert(db->store(), QStringLiteral("supplier"),
        Row {{QStringLiteral("SUPPLIER"), QStringLiteral("MAN")},
            {QStringLiteral("NAME"), QStringLiteral("Манн")}});
    ReportParams seen;
    ReportDef def;
    def.action = QStringLiteral("actionTest");
    def.fileName = QStringLiteral("reporttest.txt");
    def.dialog = DialogSetup::monthToDate(false, true);
    def.body = [&seen](ReportRun &run) {
        seen = run.params();
        run.out().line(run.beginText() + QLatin1Char(' ') + run.endText());
    };
    // The timer acts on the runner's own dialog once it opens: it changes the begin date, unchecks
    // the box and cancels.
    TDateDlg &dlg = runner->dateDialog();
    QTimer::singleShot(0, &dlg, [&dlg] {
        dlg.DateTimePickerB->setDate(QDate(2026, 2, 1));
        dlg.checkAddOn->click();
        dlg.reject();
    });
    // Cancelling does not stop the report: it runs with the dates and supplier left in the dialog,
    // the end date coming from the fixed clock.
    EXPECT_FALSE(runner->run(def).isEmpty());
    EXPECT_EQ(seen.begin, QDate(2026, 2, 1));
    EXPECT_EQ(seen.end, fixedNow().date());
    EXPECT_EQ(seen.supplier, QStringLiteral("MAN"));
    EXPECT_EQ(readFile(QDir(db->home().reportsDir()).filePath(def.fileName)),
        QByteArray("01.02.2026 05.03.2026\r\n"));
}

TEST_F(ReportRunnerTest, TheReportsMenuFollowsTheCatalogueOrderWithSeparatorsAndTheTurnoverSubmenu)
{
    QMenu menu;
    ReportActions::fillMenu(&menu, lookup());
    QStringList top;
    QMenu *turnover = nullptr;
    // Separators become "-", a submenu entry its text and other actions their object names, so the
    // list mirrors the menu order.
    for (QAction *a : menu.actions()) {
        if (a->isSeparator())
            top << QStringLiteral("-");
        else if (a->menu()) {
            top << a->text();
            turnover = a->menu();
        } else
            top << a->objectName();
    }
    EXPECT_EQ(top,
        QStringList({"actionReportsOst", "actionReporsReserved", "actionReportsOstPolnyj",
            "actionReporsPostavka", "actionReportsRetTovar", "actionReportsPriceTxt", "-",
            "actionReporsProsrochPostavka", "actionReportsClientDolg", "actionReportsProsrochPlat",
            "actionReportsDolgPostav", "actionReportsDolgPostavSklad", "-", "actionReportsClients", "Обороты",
            "actionReportsDay", "actionReportsDohodR", "actionReportsDohodRxls", "actionReportsBalansPostav1",
            "actionReportsBalansPostav", "actionReportsProdazha", "actionReportsPrihNakl",
            "actionReportsRashNakl", "actionReportsVozvNakl", "-", "actionReportsSverkaP"}));
    // The turnover reports appear only in the submenu, in this order.
    ASSERT_NE(turnover, nullptr);
    QStringList sub;
    for (QAction *a : turnover->actions())
        sub << a->objectName();
    EXPECT_EQ(sub,
        QStringList({"actionReportsGrOborot", "actionReportsKlOborotS", "actionReportsKlOborot",
            "actionReportsKlOborotG", "actionReportsKlOborotGnc", "actionReportsMnOborotG",
            "actionReportsTovOborot", "actionReportsTovOborotR", "actionReportsSupOborotGnc"}));
    // The action text keeps its ampersand mnemonic marker.
    EXPECT_EQ(actions[QStringLiteral("actionReportsPriceTxt")]->text(), QStringLiteral("Прайс-лист (&txt)"));
}
