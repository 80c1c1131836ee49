/*
 * Tests of the main window's gates, menus, session start and close, warehouse options, wait window
 * and window openers. Each test builds a session from a test store's home with Startup::run and a
 * TformMain on it with RecordingDialogs, then calls startSession with a user of some level before
 * checking actions, tool bars, the configuration or the log rows. The expected gate lists below
 * are combined per level, so a level's grant is a union of these lists. The MainWindow fixture
 * runs once per engine through INSTANTIATE_ENGINES; the other tests use SQLite alone.
 */
#include "ShellTestSupport.h"

#include "shell/ViewOptions.h"
#include "shell/ui/TformMain.h"
#include "shell/ui/WaitWindow.h"
#include "store/OperationLog.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Turns a list into a set, so that comparisons ignore order and duplicates.
QSet<QString> names(const QStringList &list) { return QSet<QString>(list.cbegin(), list.cend()); }

// The gates as the users of each level must see them, written out independently of the program's table.
const QStringList basketActions{"actionPreorderInsertPrice",  "actionPreorderEdit",
                                "actionPreorderEditDiscount", "actionPreorderDelete",
                                "actionPreorderClear",        "actionPreorderRefresh"};
// Granted to "M", "D" and "A"; it holds the basket actions, so the basket tool bar and panel show
// for exactly the levels given this list.
const QStringList forMDA
    = basketActions + QStringList{"actExportUNI",  "actExportClient",       "actImportUNG",  "actImportCross",
                                  "actSendOrders", "actionReportsPriceTxt", "actionCrossing"};
// Granted to "D" and "A" only; it holds the purchase price column option.
const QStringList forDA{"actionPriceFieldPrice", "actExportGroup", "actionReportsLostDemand",
                        "actionOrderSuggestions"};
// Granted to "B", "D" and "A"; it is the only list "B" receives.
const QStringList forBDA{"actionPostuplenie",         "actionVozvrat",
                         "actionOplPostav",           "actionBuhRashod",
                         "actExportPrihNakl",         "actExportPrihNaklShortR",
                         "actExportPrihNaklShortN",   "actExportRashNaklAll",
                         "actionReportsOst",          "actionReportsOstPolnyj",
                         "actionReportsDolgPostav",   "actionReportsDolgPostavSklad",
                         "actionReportsDohodR",       "actionReportsDohodRxls",
                         "actionReportsBalansPostav", "actionReportsPrihNakl",
                         "actionReportsRashNakl",     "actionReportsDay",
                         "actionReportsSverkaP",      "actionReportsGrOborot",
                         "actionReportsKlOborotS",    "actionReportsKlOborotG",
                         "actionReportsKlOborotGnc",  "actionReportsMnOborotG",
                         "actionReportsTovOborot",    "actionReportsSupOborotGnc",
                         "actionReportsTovOborotR",   "actionReportsCharts"};
// Granted to "A" alone.
const QStringList forA{"actImportFromAMOB", "actImportClients", "actSQLAdmin", "actionChangeGroup"};

// Encodes a menu's entries so that structure and order can be compared: "-" for a separator, ">"
// plus the title for a submenu, and the object name for any other action; leaf texts therefore
// play no part.
QStringList menuDump(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << QStringLiteral(">") + a->text();
        else
            out << a->objectName();
    }
    return out;
}

// Finds a top-level menu by its visible title; the first match wins, and nullptr comes back when
// no title matches.
QMenu *topMenu(TformMain &w, const QString &title)
{
    for (QAction *a : w.menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// The name fills both of the first two fields of the user and the level goes in the third.
Login::User user(const QString &name, const QString &level) { return {name, name, level}; }

} // namespace

// Parameterized by engine; start returns a session the caller owns, built from the store's home
// and the build's version info.
class MainWindow : public EngineTest
{
protected:
    std::unique_ptr<Session> start() { return Startup::run(db().home(), VersionInfo::fromBuild()); }
    RecordingDialogs dialogs;
};

// Each level sees exactly the actions its gates grant; hidden actions are also disabled; the basket tool
// bar and panel follow the basket's gate.
TEST(MainWindowGates, EachLevelSeesExactlyItsActions)
{
    // Gates do not depend on the engine, so only SQLite is used here.
    TestStore db(Engine::Sqlite);
    struct Case
    {
        QString level;
        QStringList granted;
        bool basket;
    };
    // The empty level gets none of the gated actions, only those that no gate covers.
    const Case cases[] = {
        {"M", forMDA, true},
        {"B", forBDA, false},
        {"D", forMDA + forDA + forBDA, true},
        {"A", forMDA + forDA + forBDA + forA, true},
        {"", {}, false},
    };
    // Any action outside this union is ungated and is expected to be visible for every level.
    const QSet<QString> gated = names(forMDA + forDA + forBDA + forA);
    for (const Case &c : cases) {
        SCOPED_TRACE(("level '" + c.level + "'").toStdString());
        // Each case gets a fresh session and window, so an earlier startSession cannot leak its
        // state into the next one.
        auto session = Startup::run(db.home(), VersionInfo::fromBuild());
        RecordingDialogs dialogs;
        TformMain w(*session, dialogs);
        w.startSession(user(QStringLiteral("u"), c.level));
        // Expected is the ungated actions plus the level's grant; for "B" that is every ungated
        // action plus forBDA.
        QSet<QString> expected;
        for (QAction *a : w.allActions())
            if (!gated.contains(a->objectName()))
                expected << a->objectName();
        expected += names(c.granted);
        QSet<QString> visible;
        // Besides visibility, every action that a gate hides must also be disabled.
        for (QAction *a : w.allActions()) {
            if (a->isVisible())
                visible << a->objectName();
            else
                EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        }
        EXPECT_EQ(visible, expected);
        // isHidden is used rather than isVisible because the window is never shown, and Qt reports
        // every child of an unshown window as not visible.
        EXPECT_EQ(!w.toolBar(QStringLiteral("toolBarPreorder"))->isHidden(), c.basket);
        EXPECT_EQ(!w.basketArea()->isHidden(), c.basket);
        EXPECT_FALSE(w.toolBar(QStringLiteral("toolBarDirectories"))->isHidden());
        // Openers of windows that are not installed stay disabled even where the level allows them.
        EXPECT_FALSE(w.action(QStringLiteral("actionClients"))->isEnabled());
        // Exit stays usable for every level, even the empty one.
        EXPECT_TRUE(w.action(QStringLiteral("actExit"))->isEnabled());
    }
}

// The purchase price column never shows for "M" and "B", and restoring the option for them stores
// ShowPrice = false; "D" and "A" get what the configuration says.
TEST(MainWindowGates, PurchasePriceOnlyForDirectorAndAdmin)
{
    TestStore db(Engine::Sqlite);
    for (const QString level : {"M", "B", "D", "A"}) {
        SCOPED_TRACE(level.toStdString());
        auto session = Startup::run(db.home(), VersionInfo::fromBuild());
        // The flag is set before the window exists, so startSession restores the option from a
        // true value.
        session->config.setFlag(ConfigKey::ShowPrice, true);
        RecordingDialogs dialogs;
        TformMain w(*session, dialogs);
        // The spy is attached before startSession so that it catches the emissions made while the
        // options are restored.
        QSignalSpy columns(&w, &TformMain::priceColumnVisibilityChanged);
        w.startSession(user(QStringLiteral("u"), level));
        const bool may = level == "D" || level == "A";
        QAction *price = w.action(QStringLiteral("actionPriceFieldPrice"));
        EXPECT_EQ(price->isVisible(), may);
        EXPECT_EQ(price->isEnabled(), may);
        EXPECT_EQ(price->isChecked(), may);
        EXPECT_EQ(session->config.flag(ConfigKey::ShowPrice), may);
        bool seen = false;
        // Every emission for the "PRICE" column must carry the level's permission, and at least
        // one emission must occur.
        for (const QList<QVariant> &args : columns)
            if (args.at(0).toString() == QLatin1String("PRICE")) {
                EXPECT_EQ(args.at(1).toBool(), may);
                seen = true;
            }
        EXPECT_TRUE(seen);
    }
}

TEST(MainWindowMenus, TreeOrderSeparatorsAndKeys)
{
    TestStore db(Engine::Sqlite);
    auto session = Startup::run(db.home(), VersionInfo::fromBuild());
    RecordingDialogs dialogs;
    TformMain w(*session, dialogs);
    QStringList titles;
    for (QAction *a : w.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles,
              QStringList({"Операции", "Правка", "Вид", "Справочники", "Бухгалтерия", "Отчеты",
                           "Администрирование", "Настройки", "О программе"}));
    // The first three entries are submenus, followed by a separator and Exit.
    EXPECT_EQ(menuDump(topMenu(w, "Операции")),
              QStringList({">Загрузка", ">Выгрузка", ">Экспорт данных", "-", "actExit"}));
    EXPECT_EQ(menuDump(topMenu(w, "Правка")),
              QStringList({"EditUndo1", "-", "EditCut1", "EditCopy1", "EditPaste1", "EditDelete1", "-",
                           "EditSelectAll1", "-", "EditSearch"}));
    EXPECT_EQ(
        menuDump(topMenu(w, "Вид")),
        QStringList({"actionPriceFieldPrice", "actionPriceFieldGroup", ">Склад", "-", "actionPriceFilter"}));
    const QStringList reports = menuDump(topMenu(w, "Отчеты"));
    // Only relative positions are checked, so entries can be added elsewhere without breaking the
    // test: the separator must come directly before actionReporsProsrochPostavka, and the turnover
    // submenu directly after actionReportsClients.
    EXPECT_EQ(reports.indexOf("-"), reports.indexOf("actionReporsProsrochPostavka") - 1);
    EXPECT_EQ(reports.indexOf(">Обороты"), reports.indexOf("actionReportsClients") + 1);
    EXPECT_EQ(reports.at(reports.indexOf("actionReportsSverkaP") - 1), QStringLiteral("-"));
    // The first three entries are skipped; only the tail of the menu is fixed.
    EXPECT_EQ(menuDump(topMenu(w, "Бухгалтерия")).mid(3),
              QStringList({"actionBuhRashod", "-", "actionCash"}));

    QAction *clients = w.action(QStringLiteral("actionClients"));
    EXPECT_EQ(clients->text(), QStringLiteral("Клиенты"));
    EXPECT_EQ(clients->statusTip(), QStringLiteral("Просмотр справочника клиентов"));
    EXPECT_EQ(clients->toolTip(), clients->statusTip());
    EXPECT_EQ(clients->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(w.action(QStringLiteral("EditSearch"))->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(w.action(QStringLiteral("EditUndo1"))->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(w.action(QStringLiteral("actionPreorderClear"))->property("category").toString(),
              QStringLiteral("Корзина предварительного заказа"));
    EXPECT_EQ(w.statusPanel(1)->text(), QStringLiteral("Пользователь"));
    EXPECT_TRUE(w.crossArea()->isHidden());
    EXPECT_EQ(w.searchArea()->title(), QStringLiteral(" Поиск "));
}

// Login writes "Programm started", closing writes "Programm exited" and the configuration: user,
// history, options.
TEST_P(MainWindow, SessionStartAndCloseWriteLogAndConfiguration)
{
    // The session outlives the window's block, so the log, the store and the configuration can be
    // checked after the window is gone.
    auto session = start();
    {
        TformMain w(*session, dialogs);
        w.startSession(user(QStringLiteral("Admin"), QStringLiteral("A")));
        EXPECT_EQ(w.statusPanel(1)->text(), QStringLiteral("Admin"));
        EXPECT_EQ(logManagers(store(), OperationLog::programStarted()), QStringList({"Admin"}));
        session->searchHistory = QStringList({"AB1234", "0986452041"});
        w.action(QStringLiteral("actionPriceFilter"))->trigger();
        EXPECT_EQ(w.statusPanel(2)->text(), QStringLiteral("Наличие"));
        // Closing writes the exit log row and the configuration; once the block ends, the store is
        // expected to be closed.
        w.close();
    }
    EXPECT_EQ(logManagers(store(), OperationLog::programExited()), QStringList({"Admin"}));
    EXPECT_FALSE(session->store->isOpen());
    // The file is read back from disk, which proves that the values were written there and not
    // only held in memory.
    const Config ini = Config::load(db().home().iniFile());
    EXPECT_EQ(ini.appUser(), QStringLiteral("Admin"));
    EXPECT_EQ(ini.searchHistory(), QStringList({"AB1234", "0986452041"}));
    EXPECT_TRUE(ini.flag(ConfigKey::Exists));
    EXPECT_EQ(ini.netFilePath(), QStringLiteral("C:\\"));
    EXPECT_TRUE(ini.contains(ConfigKey::EKKA));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// A warehouse column can be shown only when `sklady` has that warehouse; its action then takes the
// city's name. Restoring at login executes each action once.
TEST_P(MainWindow, WarehouseOptionsFollowTheWarehouseTable)
{
    // Only WH2 gets a row with a city; WH5 has none, so its flag is set but cannot take effect.
    store().execute(QStringLiteral("INSERT INTO gorod (ID, GORODNAME) VALUES ('K', 'Киев')"));
    store().execute(QStringLiteral("INSERT INTO sklady (ID, SROK, PRIORITET, MAIN, VIEWINDEX, GORODID) "
                                   "VALUES ('WH2', 1, 1, TRUE, 0, 'K')"));
    auto session = start();
    session->config.setFlag(QStringLiteral("ShowWH2"), true);
    session->config.setFlag(QStringLiteral("ShowWH5"), true);
    TformMain w(*session, dialogs);
    QSignalSpy columns(&w, &TformMain::priceColumnVisibilityChanged);
    w.startSession(user(QStringLiteral("Admin"), QStringLiteral("A")));
    QAction *wh2 = w.action(ViewOptions::warehouseAction(2));
    QAction *wh5 = w.action(ViewOptions::warehouseAction(5));
    EXPECT_EQ(wh2->text(), QStringLiteral("Склад Киев"));
    EXPECT_TRUE(wh2->isChecked());
    EXPECT_FALSE(wh5->isChecked());
    // Without a row for the warehouse, the action's text falls back to the warehouse's own id.
    EXPECT_EQ(wh5->text(), QStringLiteral("Склад WH5"));
    QStringList shown;
    // Each emission becomes the column name plus its sign, for example "WH2+" when WH2 is shown.
    for (const QList<QVariant> &args : columns)
        shown << args.at(0).toString() + (args.at(1).toBool() ? "+" : "-");
    EXPECT_TRUE(shown.contains("WH2+"));
    EXPECT_FALSE(shown.contains("WH5+"));

    // Triggering the checked option switches it off and stores false in the configuration.
    wh2->trigger();
    EXPECT_FALSE(session->config.flag(QStringLiteral("ShowWH2")));
    // WH5 stays unchecked even after a trigger, because the warehouse table has no row for it.
    wh5->trigger();
    EXPECT_FALSE(wh5->isChecked());
    w.close();
}

INSTANTIATE_ENGINES(MainWindow);

// Only the administrator is warned that the database lies on a network file system.
TEST(MainWindowNetwork, AdministratorIsWarnedOnANetworkDrive)
{
    TestStore db(Engine::Sqlite);
    for (const QString level : {"A", "D"}) {
        auto session = Startup::run(db.home(), VersionInfo::fromBuild());
        RecordingDialogs dialogs;
        TformMain w(*session, dialogs);
        QString checked;
        // The stub reports a network drive and records the directory it was asked about; the
        // expected value is the home path with a trailing slash.
        w.setNetworkCheck([&](const QString &dir) {
            checked = dir;
            return true;
        });
        w.startSession(user(QStringLiteral("boss"), level));
        // Only the administrator gets a dialog, and its text starts with the user's name; a "D"
        // user sees nothing.
        if (level == "A") {
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("information"));
            EXPECT_TRUE(dialogs.shown[0].text.startsWith("Ув. boss! Внимание, Вы работаете в сети!"));
            EXPECT_EQ(checked, db.home().path() + "/");
        } else {
            EXPECT_TRUE(dialogs.shown.isEmpty());
        }
    }
}

TEST(MainWindowServices, WaitWindowAndEditActions)
{
    TestStore db(Engine::Sqlite);
    auto session = Startup::run(db.home(), VersionInfo::fromBuild());
    RecordingDialogs dialogs;
    TformMain w(*session, dialogs);
    w.startSession(user(QStringLiteral("Admin"), QStringLiteral("A")));

    // Setting the text before ShowWait creates no window, and a second HideWait then runs with no
    // window open.
    w.SetWaitText(QStringLiteral("nothing to set"));
    EXPECT_EQ(w.waitWindow(), nullptr);
    w.ShowWait(QStringLiteral("Загрузка ..."));
    ASSERT_NE(w.waitWindow(), nullptr);
    EXPECT_TRUE(w.waitWindow()->isVisible());
    EXPECT_EQ(w.waitWindow()->windowTitle(), QStringLiteral("Выполнение операции ..."));
    w.SetWaitText(QStringLiteral("строка 500"));
    EXPECT_EQ(w.waitWindow()->text(), QStringLiteral("строка 500"));
    w.HideWait();
    EXPECT_EQ(w.waitWindow(), nullptr);
    w.HideWait();

    // The standard edit actions work on the focused editor.
    auto *edit = new QLineEdit(QStringLiteral("AB-12"), w.searchArea());
    w.searchArea()->layout()->addWidget(edit);
    w.show();
    // The window must be active before the edit can take focus, and the edit actions act on
    // whichever widget has it.
    QApplication::setActiveWindow(&w);
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // Select all followed by delete empties the edit; undo then brings back "AB-12".
    w.action(QStringLiteral("EditSelectAll1"))->trigger();
    w.action(QStringLiteral("EditDelete1"))->trigger();
    EXPECT_EQ(edit->text(), QString());
    w.action(QStringLiteral("EditUndo1"))->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("AB-12"));

    // actionCross shows and hides the cross-reference panel.
    w.action(QStringLiteral("actionCross"))->trigger();
    EXPECT_TRUE(w.crossArea()->isVisible());
    w.action(QStringLiteral("actionCross"))->trigger();
    EXPECT_FALSE(w.crossArea()->isVisible());
    w.close();
}

// An opener shows its window once; while the window is visible nothing happens. Attaching a handler
// never uncovers what the level hides.
TEST(MainWindowOpeners, AttachedOpenersRespectVisibilityAndGates)
{
    TestStore db(Engine::Sqlite);
    for (const QString level : {"D", "A"}) {
        SCOPED_TRACE(level.toStdString());
        auto session = Startup::run(db.home(), VersionInfo::fromBuild());
        RecordingDialogs dialogs;
        TformMain w(*session, dialogs);
        w.startSession(user(QStringLiteral("u"), level));
        QWidget window;
        int openings = 0;
        // The opener counts how many times it is called; the action stays gated by the level.
        w.setWindow(QStringLiteral("actSQLAdmin"), &window, TformMain::OpenMode::Modeless, true,
                    [&] { ++openings; });
        QAction *a = w.action(QStringLiteral("actSQLAdmin"));
        EXPECT_EQ(a->isEnabled(), level == "A");
        EXPECT_EQ(a->isVisible(), level == "A");
        // The second trigger comes while the window is visible, so for "A" the opener runs only
        // once; for "D" the action is disabled, and a disabled QAction ignores trigger.
        a->trigger();
        a->trigger();
        EXPECT_EQ(openings, level == "A" ? 1 : 0);
        EXPECT_EQ(window.isVisible(), level == "A");
        // Once the window is hidden, a trigger opens it again, which brings the count to 2 for
        // "A".
        window.hide();
        a->trigger();
        EXPECT_EQ(openings, level == "A" ? 2 : 0);
        window.hide();
    }
}
