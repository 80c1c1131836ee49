#include "ProgramFixture.h"

#include "apps/gui/Subsystems.h"
#include "catalogue/PriceTableModel.h"
#include "catalogue/cross/ui/CrossPanel.h"
#include "catalogue/cross/ui/CrossRowsEditor.h"
#include "catalogue/ui/GroupsDialog.h"
#include "catalogue/ui/SearchPanel.h"
#include "demo/DemoShop.h"
#include "exchange/ui/TFormImportUNI.h"
#include "purchasing/SupplierOrders.h"
#include "reporting/ui/ReportRunner.h"
#include "sales/CurrentClient.h"
#include "sales/ui/BasketPanel.h"
#include "sales/ui/ClientsOrdersPage.h"
#include "sales/ui/TformClients.h"
#include "shell/ui/TformMain.h"
#include "shell/ui/setup/TFormSetup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

bool inside(QWidget *w, QWidget *ancestor) { return w && ancestor && ancestor->isAncestorOf(w); }

// Runs `step` while the next modal dialog is open, then closes it.
void whileModal(std::function<void(QWidget *)> step)
{
    QTimer::singleShot(0, [step = std::move(step)] {
        QWidget *modal = QApplication::activeModalWidget();
        step(modal);
        if (modal)
            modal->close();
    });
}

} // namespace

class Wiring : public ProgramTest
{
protected:
    // Every action of this name anywhere in the main window and its panels.
    int actionsNamed(const QString &name)
    {
        int n = 0;
        for (QAction *a : main->findChildren<QAction *>())
            n += a->objectName() == name;
        return n;
    }
};

// The panels sit in the main window's areas and the main window's actions are the only ones of their
// names: the search panel and the basket follow them.
TEST_P(Wiring, PanelsLiveInTheMainWindowWithOneActionPerName)
{
    start(QStringLiteral("director"), QStringLiteral("D"));
    SearchPanel *search = subsystems->searchPanel();
    EXPECT_TRUE(inside(search->searchBox(), main->searchArea()));
    EXPECT_TRUE(inside(search->ownStockView(), main->ownStockArea()));
    EXPECT_TRUE(inside(search->priceView(), main->supplierPriceArea()));
    EXPECT_TRUE(inside(subsystems->basketPanel(), main->basketArea()));
    EXPECT_FALSE(search->isVisible()); // only its widgets show, in the main window's group boxes
    EXPECT_TRUE(search->searchBox()->isVisible());
    EXPECT_TRUE(subsystems->basketPanel()->isVisible());
    EXPECT_FALSE(subsystems->basketPanel()->toolBar()->isVisible()); // the main window's band stands for it

    QStringList names{"EditSearch", "actionPriceFieldPrice", "actionPriceFieldGroup", "actionPriceFilter",
                      "actionChangeGroup"};
    for (int n = 0; n <= 8; ++n)
        names << QStringLiteral("actionPriceFieldWH%1").arg(n);
    for (const QString &name : names) {
        EXPECT_EQ(actionsNamed(name), 1) << name.toStdString();
        EXPECT_TRUE(main->isAttached(name)) << name.toStdString();
    }
    for (const char *name : {"EditSearch", "actionPriceFilter", "actionPriceFieldGroup", "actSetup",
                             "actionClients", "actionGroups", "actionUsers", "actionOwners"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    EXPECT_FALSE(action("actionChangeGroup")->isVisible()); // administrators only

    // F7 puts the focus into the search box.
    main->activateWindow();
    search->priceView()->setFocus();
    action("EditSearch")->trigger();
    EXPECT_TRUE(search->searchBox()->hasFocus() || !main->isActiveWindow());
}

// A salesman's road: search a number with punctuation, take the cheapest offer into the basket through the
// main window's action, see the total; the history and the view options belong to the main window.
TEST_P(Wiring, SearchFeedsTheBasketThroughTheMainWindow)
{
    start(QStringLiteral("ivanov"), QStringLiteral("M"), [](Config &c) {
        c.setFlag(QStringLiteral("ShowPrice"), true);
        c.setFlag(QStringLiteral("ShowGroup"), true);
    });
    SearchPanel *search = subsystems->searchPanel();
    BasketPanel *basket = subsystems->basketPanel();
    // Restored by the main window at login: the group column shows in both grids, the purchase price never
    // for a manager, whatever the configuration said.
    EXPECT_FALSE(search->priceView()->isColumnHidden(PriceTableModel::Group));
    EXPECT_FALSE(basket->grid()->isColumnHidden(1));
    EXPECT_TRUE(search->priceView()->isColumnHidden(PriceTableModel::Price));
    EXPECT_FALSE(session->config.flag(QStringLiteral("ShowPrice")));

    // The demo salesman's basket holds a line; the main window's clear runs the basket's.
    ASSERT_FALSE(basket->view().lines.isEmpty());
    ASSERT_TRUE(action("actionPreorderClear")->isEnabled());
    action("actionPreorderClear")->trigger();
    EXPECT_TRUE(basket->view().lines.isEmpty());
    EXPECT_FALSE(action("actionPreorderClear")->isEnabled());
    QAction *insert = action("actionPreorderInsertPrice");
    EXPECT_FALSE(insert->isEnabled()); // no price row yet

    typeSearch(QStringLiteral("w712-75"));
    EXPECT_EQ(search->foundLabel()->text(), QStringLiteral("Ok"));
    ASSERT_EQ(search->priceModel()->rowCount(), 3);
    EXPECT_EQ(session->searchHistory.value(0), QStringLiteral("W71275"));
    ASSERT_TRUE(insert->isEnabled());

    basket->setNumberAsker([](QWidget *, const QString &, int, int, int) { return 2; });
    insert->trigger();
    ASSERT_EQ(basket->view().lines.size(), 1);
    const PriceRow cheapest = search->priceModel()->rowAt(0);
    EXPECT_EQ(basket->view().lines[0].partNumber, cheapest.partNumber);
    EXPECT_EQ(basket->view().lines[0].count, 2);
    EXPECT_EQ(basket->view().lines[0].retail, cheapest.roznica.roundedToKopecks());
    EXPECT_EQ(basket->view().total, basket->view().lines[0].sum);
    EXPECT_TRUE(action("actionPreorderEdit")->isEnabled());
    EXPECT_TRUE(action("actionPreorderClear")->isEnabled());

    // Enter on the price grid takes the current row; the second supplier's row is another line.
    search->priceView()->setCurrentIndex(search->priceModel()->index(1, 0));
    search->priceView()->setFocus();
    QTest::keyClick(search->priceView(), Qt::Key_Return);
    EXPECT_EQ(basket->view().lines.size(), 2);


    // The in-stock option of the main window filters the panel's grid and is stored by the main window.
    action("actionPriceFilter")->trigger();
    EXPECT_TRUE(search->priceModel()->inStockOnly());
    EXPECT_TRUE(session->config.flag(QStringLiteral("Exists")));
    action("actionPriceFieldGroup")->trigger();
    EXPECT_TRUE(search->priceView()->isColumnHidden(PriceTableModel::Group));
    EXPECT_TRUE(basket->grid()->isColumnHidden(1));
}

// An accountant has no basket: panel and actions hidden, Enter on the price grid adds nothing.
TEST_P(Wiring, AccountantSeesPricesButNoBasket)
{
    start(QStringLiteral("buh"), QStringLiteral("B"));
    EXPECT_FALSE(main->basketArea()->isVisible());
    EXPECT_FALSE(action("actionPreorderInsertPrice")->isVisible());
    SearchPanel *search = subsystems->searchPanel();
    typeSearch(QStringLiteral("W712/75"));
    ASSERT_GT(search->priceModel()->rowCount(), 0);
    EXPECT_FALSE(action("actionPreorderInsertPrice")->isEnabled());
    search->priceView()->setFocus();
    QTest::keyClick(search->priceView(), Qt::Key_Return);
    EXPECT_EQ(count(store(), QStringLiteral("preorder"), QStringLiteral("SALESMAN = 'buh'")), 0);
}

// The window openers: each settings action opens the one settings window on its page; the
// client window and the group directory open modally.
TEST_P(Wiring, OpenersShowTheirWindows)
{
    start(QStringLiteral("Admin"), QStringLiteral("A"));
    const std::pair<const char *, int> pages[] = {{"actSetup", 0},     {"actionSupplier", 1}, {"actionCars", 2},
                                                  {"actionUsers", 3},  {"actionSklady", 4},   {"actionRegion", 5},
                                                  {"actSetup2", 6},    {"actionOwners", 7}};
    for (const auto &[name, page] : pages) {
        int shown = -1;
        QWidget *window = nullptr;
        whileModal([&](QWidget *modal) {
            window = modal;
            if (auto *setup = qobject_cast<TFormSetup *>(modal))
                shown = setup->tabs()->currentIndex();
        });
        action(name)->trigger();
        EXPECT_EQ(window, subsystems->setupWindow()) << name;
        EXPECT_EQ(shown, page) << name;
    }
    QWidget *window = nullptr;
    whileModal([&](QWidget *modal) { window = modal; });
    action("actionClients")->trigger();
    EXPECT_EQ(window, subsystems->clientsWindow());
    EXPECT_EQ(subsystems->clientsWindow()->user().name, QStringLiteral("Admin"));
    window = nullptr;
    whileModal([&](QWidget *modal) { window = modal; });
    action("actionGroups")->trigger();
    EXPECT_EQ(window, subsystems->groupsWindow());
}

// The report project opens at its own start-up stage, between the titles and the regional settings.
TEST_P(Wiring, ReportProjectOpensAtItsStartupStage)
{
    start(QStringLiteral("director"), QStringLiteral("D"));
    EXPECT_TRUE(subsystems->reports().isOpen());
    EXPECT_TRUE(subsystems->reports().reportNames().contains(QStringLiteral("InvoiceD")));
    const qsizetype reports = stages.indexOf(QStringLiteral("Загрузка отчетов ..."));
    ASSERT_GT(reports, 0);
    EXPECT_LT(reports, stages.indexOf(QStringLiteral("Изменение локальных настроек ...")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The reports menu runs through the reports' own wiring, inside the gates: a built report writes its file
// and hands it to the desktop; a manager does not see the stock report.
TEST_P(Wiring, ReportActionsRunWithinTheGates)
{
    start(QStringLiteral("director"), QStringLiteral("D"));
    QStringList opened;
    subsystems->reportRunner()->setFileOpener([&opened](const QString &path) { opened << path; });
    ASSERT_TRUE(action("actionReportsOst")->isVisible());
    ASSERT_TRUE(action("actionReportsOst")->isEnabled());
    EXPECT_TRUE(action("actionReportsClients")->isEnabled());
    action("actionReportsOst")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0]).isFile());
    EXPECT_EQ(QFileInfo(opened[0]).dir().canonicalPath(), QDir(db().home().reportsDir()).canonicalPath());
    EXPECT_FALSE(main->waitWindow()); // hidden again

    main.reset();
    subsystems.reset();
    session.reset();
    start(QStringLiteral("ivanov"), QStringLiteral("M"));
    EXPECT_FALSE(action("actionReportsOst")->isVisible());
    EXPECT_FALSE(action("actionReportsOst")->isEnabled());
}

// The cross-reference panel fills " Замены " and follows the variant the search shows; its import and
// re-crossing and the price import run from the main window's actions, the only ones of their names.
TEST_P(Wiring, ExchangeWindowsAndTheCrossPanel)
{
    start(QStringLiteral("director"), QStringLiteral("D"));
    CrossPanel *cross = subsystems->crossPanel();
    EXPECT_TRUE(inside(cross, main->crossArea()));
    EXPECT_FALSE(main->crossArea()->isVisible());
    action("actionCross")->trigger();
    EXPECT_TRUE(cross->isVisible());
    typeSearch(QStringLiteral("oc 90"));
    EXPECT_EQ(cross->editor()->number().toStdString(), subsystems->searchPanel()->priceModel()->variant().toStdString());
    EXPECT_FALSE(cross->editor()->number().isEmpty());

    for (const char *name : {"actImportCross", "actionCrossing", "actImportUNI"}) {
        EXPECT_EQ(actionsNamed(QString::fromLatin1(name)), 1) << name;
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    }
    QWidget *window = nullptr;
    whileModal([&](QWidget *modal) { window = modal; });
    action("actImportUNI")->trigger();
    EXPECT_EQ(window, subsystems->priceImportWindow());

    // Re-crossing writes its log into the reports directory and hides the wait window again.
    action("actionCrossing")->trigger();
    EXPECT_TRUE(QFileInfo::exists(QDir(db().home().reportsDir()).filePath(QStringLiteral("cross_change.txt"))));
    EXPECT_FALSE(main->waitWindow());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.value(0).text.toStdString();
}

// The orders road from the windows: the basket becomes an order on the client's page "Заказы", the
// dispatch writes the order files and "Минимум склада" opens its window.
TEST_P(Wiring, OrdersRoadRunsFromTheWindows)
{
    start(QStringLiteral("ivanov"), QStringLiteral("M"));
    TformClients *clients = subsystems->clientsWindow();
    ASSERT_FALSE(clients->isPlaceholder(QStringLiteral("Заказы")));
    ClientsOrdersPage *page = clients->ordersPage();
    subsystems->currentClient()->setId(scalar(store(), QStringLiteral("SELECT MIN(ID) FROM clients WHERE ID > 0")).toLongLong());
    ASSERT_GT(count(store(), QStringLiteral("preorder"), QStringLiteral("SALESMAN = 'ivanov'")), 0);
    page->action(QStringLiteral("actionOrderAdd"))->trigger();
    auto said = [this](const char *kind) {
        QStringList texts;
        for (const auto &s : dialogs.shown)
            if (s.kind == QLatin1String(kind))
                texts << s.text;
        return texts;
    };
    EXPECT_TRUE(said("error").isEmpty()) << said("error").join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said("warning").isEmpty()) << said("warning").join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(store(), QStringLiteral("preorder"), QStringLiteral("SALESMAN = 'ivanov'")), 0);
    EXPECT_GT(page->model()->rowCount(), 0);
    EXPECT_TRUE(page->action(QStringLiteral("actionOrderVydat"))->isEnabled()); // issue of goods takes it up

    ASSERT_TRUE(action("actSendOrders")->isEnabled());
    action("actSendOrders")->trigger();
    ASSERT_GE(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[dialogs.shown.size() - 2].text, SupplierOrders::question());
    EXPECT_EQ(dialogs.shown.last().text, SupplierOrders::doneText());
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("STATE = 'Z'")), 0);
    // Every order row, the demo's included, names its file by the rule; the new ones are on disk.
    SqlQuery q(store(), QStringLiteral("SELECT ID, FILE, DATA FROM sendorders ORDER BY ID"));
    q.exec();
    int files = 0;
    while (q.next()) {
        const QString file = q.text(QStringLiteral("FILE"));
        EXPECT_EQ(file, SupplierOrders::fileName(q.timestamp(QStringLiteral("DATA")).date(), q.integer(QStringLiteral("ID"))));
        files += QFileInfo::exists(QDir(db().home().ordersDir()).filePath(file));
    }
    EXPECT_GE(files, 1);

    QWidget *window = nullptr;
    whileModal([&](QWidget *modal) { window = modal; });
    action("actionMinSklad")->trigger();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), QStringLiteral("TformMinSklad"));
}

INSTANTIATE_ENGINES(Wiring);
