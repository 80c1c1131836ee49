/*
 * Builds the program's panels and windows around the main window and keeps pointers to them.
 * prepare registers opening the report project at the shell's reports stage. install sets m_main
 * and builds search, basket, clients with the sales road, reports and exchange, then hands these
 * objects to the other wiring functions. The order matters: later steps use m_search, m_clients,
 * m_reportRunner and m_salesRoad made earlier. Each login passes the user to the panels and
 * creates the level-dependent settings and group windows. A filter on the main window deletes
 * those and the price import window when it closes.
 */
#include "Subsystems.h"

#include "OrdersWiring.h"
#include "apps/gui/PurchasingBooksWiring.h"
#include "apps/gui/ShellWiring.h"

#include "ExchangeFilesWiring.h"
#include "apps/gui/BarcodesWiring.h"
#include "apps/gui/CashDeskWiring.h"
#include "apps/gui/ChartsWiring.h"
#include "apps/gui/LiveRefreshWiring.h"
#include "apps/gui/LostDemandWiring.h"
#include "apps/gui/PurchasingWiring.h"
#include "apps/gui/SalesRoadWiring.h"
#include "catalogue/PriceTableModel.h"
#include "catalogue/cross/ui/CrossPanel.h"
#include "catalogue/ui/GroupsDialog.h"
#include "catalogue/ui/SearchPanel.h"
#include "documents/ui/ReportPreview.h"
#include "exchange/ui/TFormImportUNI.h"
#include "purchasing/ui/OrderSuggestionsWindow.h"
#include "purchasing/ui/PricePolicyPage.h"
#include "exchange/sheets/ui/TFormSheetPrice.h"
#include "reporting/ui/ReportRunner.h"
#include "reporting/ui/ReportViewer.h"
#include "reports/ReportCatalogue.h"
#include "reports/ui/ReportActions.h"
#include "sales/CurrentClient.h"
#include "sales/ui/BasketPanel.h"
#include "sales/ui/ClientsOrdersPage.h"
#include "sales/ui/SalesRoadContext.h"
#include "sales/ui/TformClients.h"
#include "shell/ActingUser.h"
#include "shell/ActionCatalog.h"
#include "shell/Session.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ShellApplication.h"
#include "shell/ui/TformMain.h"
#include "shell/ui/WindowManners.h"
#include "shell/ui/setup/DirectoryModel.h"
#include "shell/ui/setup/DirectoryPage.h"
#include "shell/ui/setup/TFormSetup.h"
#include "store/StoreError.h"

#include <QStatusBar>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

namespace {

// The settings window's opening actions and the page each one selects.
const std::pair<const char *, TFormSetup::Page> setupOpeners[] = {
    {"actSetup", TFormSetup::Common},       {"actionSupplier", TFormSetup::Suppliers},
    {"actionCars", TFormSetup::Cars},       {"actionUsers", TFormSetup::Users},
    {"actionSklady", TFormSetup::Warehouses}, {"actionRegion", TFormSetup::Regions},
    {"actSetup2", TFormSetup::Parameters},  {"actionOwners", TFormSetup::Owners},
};

// Copies the six fields the basket uses from a search row; used both for the current line and for
// inserting a row into the basket.
PriceLine priceLine(const PriceRow &row)
{
    return {row.supplier, row.partNumber, row.groupCode, row.supName, row.partName, row.roznica};
}

} // namespace

// m_client is parented to this object, so it lives exactly as long as Subsystems.
Subsystems::Subsystems(Dialogs &dialogs, QString executableDir, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_executableDir(std::move(executableDir))
    , m_client(new CurrentClient(this))
{
}

Subsystems::~Subsystems() = default;

SearchPanel *Subsystems::searchPanel() const { return m_search; }
BasketPanel *Subsystems::basketPanel() const { return m_basket; }
TformClients *Subsystems::clientsWindow() const { return m_clients; }
TFormSetup *Subsystems::setupWindow() const { return m_setup; }
TFormGroups *Subsystems::groupsWindow() const { return m_groups; }
CrossPanel *Subsystems::crossPanel() const { return m_cross; }
TFormImportUNI *Subsystems::priceImportWindow() const { return m_priceImport; }

void Subsystems::prepare(ShellApplication &shell)
{
    // Only registers the stage; the project opens later, when the shell reaches that stage with
    // its session.
    shell.setReportsStage([this](Session &session) { openReports(session); });
}

void Subsystems::openReports(Session &session)
{
    // Set before opening, so the save directory is in place even when the open fails.
    ReportPreview::setSaveDirectory(session.home.reportsDir());
    try {
        m_reports.open(ReportProject::locate(session.home.path(), m_executableDir));
    } catch (const StoreError &e) {
        // A StoreError leaves m_reports unopened and is shown with no parent window; the session
        // continues.
        m_dialogs.warning(nullptr, e.message());
    }
}

void Subsystems::install(TformMain &main)
{
    // Must come first: every install step below reads m_main.
    m_main = &main;
    // installBasket connects to m_search, installExchange uses m_search, and
    // installPurchasingBooks dereferences m_reportRunner made by installReports, so these calls
    // keep this order.
    installSearch();
    installBasket();
    installClients();
    installReports();
    installExchange();
    installPurchasingBooks(main, m_reports, *m_reportRunner);
    installShellWindows(main, m_executableDir);
    // The orders page is joined to the sales road only when the orders wiring returned one;
    // m_salesRoad was set in installClients.
    if (OrdersWiring *orders = installOrders(main, *m_clients, m_basket, m_reports); orders && orders->ordersPage())
        orders->ordersPage()->wireHandOver(*m_salesRoad);
    PurchasingWiring *purchasing = installPurchasing(main, m_dialogs, m_reports);
    installCashDesk(main);
    installLostDemand(main, *m_search);
    installOrderSuggestions(main);
    // Passes a null invoice window when no purchasing wiring was made.
    installBarcodes(main, *m_search, m_basket, purchasing ? purchasing->invoiceWindow() : nullptr);
    installLiveRefresh(*main.session().store, main, m_search, m_clients, m_client);
    installCharts(main);
    connect(&main, &TformMain::loggedIn, this, &Subsystems::loggedIn);
    // Lets eventFilter see the main window's close before the window handles it.
    main.installEventFilter(this);
}

bool Subsystems::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the main window ends the session and closes the store: the windows holding live queries on
    // it go first.
    if (watched == m_main && event->type() == QEvent::Close) {
        // The QPointer members are null once their windows are gone or were never made (no login
        // yet), and deleting null does nothing.
        delete m_setup;
        delete m_groups;
        delete m_priceImport;
    }
    // The event is never swallowed; the main window still receives the close.
    return QObject::eventFilter(watched, event);
}

void Subsystems::installSearch()
{
    TformMain &main = *m_main;
    // The panel reaches the main window's areas, actions and price menu only through this host.
    SearchPanel::Host host;
    host.searchArea = main.searchArea();
    host.ownStockArea = main.ownStockArea();
    host.priceArea = main.supplierPriceArea();
    host.action = [&main](const QString &name) { return main.action(name); };
    host.attach = [&main](const QString &name, std::function<void()> handler) {
        main.attach(name, std::move(handler));
    };
    host.priceMenu = main.priceContextMenu();
    m_search = new SearchPanel(*main.session().store, main.dialogs(), host, &main);

    // The main window keeps the view options and the history; the panel shows what they say.
    connect(&main, &TformMain::priceColumnVisibilityChanged, m_search, &SearchPanel::setColumnVisible);
    connect(&main, &TformMain::inStockFilterChanged, m_search, &SearchPanel::setInStockOnly);
    connect(&main, &TformMain::searchHistoryLoaded, m_search, &SearchPanel::setHistory);
    Session *session = &main.session();
    // The session is captured by pointer; every history change the panel reports overwrites
    // session->searchHistory.
    connect(m_search, &SearchPanel::historyChanged, this,
            [session](const QStringList &entries) { session->searchHistory = entries; });
}

void Subsystems::installBasket()
{
    TformMain &main = *m_main;
    Session &session = main.session();
    // The basket is parented to the basket area and also placed in its layout.
    m_basket = new BasketPanel(*session.store, main.dialogs(), *m_client, main.basketArea());
    main.basketArea()->layout()->addWidget(m_basket);
    // The basket's actions stand in the main window's tool bar band and context menu.
    m_basket->toolBar()->hide();
    m_basket->setContextMenu(main.basketContextMenu());
    // Each catalogued basket action name is passed to main.follow together with the basket's
    // action of that name.
    for (const QString &name : ActionCatalog::basketActions())
        main.follow(name, m_basket->action(name));

    connect(m_search, &SearchPanel::groupColumnToggled, m_basket, &BasketPanel::setGroupColumnVisible);
    // Selection moves, model resets and shown variants can all change the current price line; each
    // recomputes it in priceLineChanged.
    connect(m_search->priceView()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &Subsystems::priceLineChanged);
    connect(m_search->priceModel(), &QAbstractItemModel::modelReset, this, &Subsystems::priceLineChanged);
    connect(m_search, &SearchPanel::variantShown, this, &Subsystems::priceLineChanged);
    connect(m_search, &SearchPanel::basketRequested, m_basket,
            [this](const PriceRow &row) { m_basket->insertPrice(priceLine(row)); });
    SearchPanel *search = m_search;
    // Focusing and selecting the search text lets the next keystrokes replace the previous search.
    connect(m_basket, &BasketPanel::partSearchFocusRequested, search, [search] {
        search->searchBox()->setFocus();
        search->searchBox()->lineEdit()->selectAll();
    });
}

void Subsystems::priceLineChanged()
{
    // Either QPointer may be null, before construction or after destruction; then nothing is
    // updated.
    if (!m_basket || !m_search)
        return;
    const std::optional<PriceRow> row = m_search->currentPriceRow();
    // With no current row the basket gets nullopt and clears its current line.
    m_basket->setCurrentPriceLine(row ? std::optional<PriceLine>(priceLine(*row)) : std::nullopt);
}

void Subsystems::installClients()
{
    TformMain &main = *m_main;
    Session &session = main.session();
    ClientsWindowHooks hooks;
    hooks.pickGroup = [this](QWidget *parent) { return pickGroup(parent); };
    hooks.pickCarMake = [this](QWidget *parent) { return pickCarMake(parent); };
    hooks.showWait = [&main](const QString &text) { main.ShowWait(text); };
    hooks.hideWait = [&main] { main.HideWait(); };
    // The discount list the client window writes shows in the report viewer, as every text report.
    hooks.openFile = [&main](const QString &path) {
        ReportViewer::showFile(path, WindowManners::ownerWindow(&main));
    };
    hooks.notify = [&main](const QString &text) { main.statusBar()->showMessage(text); };
    // Built with an empty ActingUser; the real user comes later through loggedIn.
    m_clients = new TformClients(*session.store, main.dialogs(), *m_client, ActingUser{}, session.home.reportsDir(),
                                 std::move(hooks), &main);
    TformClients *clients = m_clients;
    // The returned context is kept in m_salesRoad, so it outlives the pages as they require.
    m_salesRoad = installSalesRoad(*clients, *session.store, main.dialogs(), *m_client, m_reports,
                                   [&main](const QString &text) { main.statusBar()->showMessage(text); });
    // The callable given with the window selects its first tab.
    main.setWindow(QStringLiteral("actionClients"), clients, TformMain::OpenMode::Modal, false,
                   [clients] { clients->tabs()->setCurrentIndex(0); });
}

void Subsystems::installReports()
{
    TformMain &main = *m_main;
    Session &session = main.session();
    ReportEnvironment env;
    // The runner gets a raw pointer; the session keeps ownership of the store.
    env.store = session.store.get();
    env.reportsDir = session.home.reportsDir();
    env.vat = Vat(session.values.ndsPercent);
    m_reportRunner = std::make_unique<ReportRunner>(env, main.dialogs(), &main);
    // m_reportWait is declared before m_reportRunner, so members destroy the runner first and the
    // wait object it points to outlives it.
    m_reportWait = std::make_unique<CallbackWait>([&main](const QString &text) { main.ShowWait(text); },
                                                  [&main] { main.HideWait(); });
    m_reportRunner->setWait(m_reportWait.get());
    ReportActions::wire([&main](const QString &name) { return main.action(name); }, *m_reportRunner);
    // The reports' own wiring connected the built ones; the gates still decide who sees them.
    for (const ReportDef &def : ReportCatalogue::all())
        if (def.isBuilt())
            main.adopt(def.action);
}

void Subsystems::installExchange()
{
    TformMain &main = *m_main;
    Session &session = main.session();

    // The cross-reference panel fills the main window's group " Замены " and lists the shown variant.
    m_cross = new CrossPanel(*session.store, main.dialogs(), session.home.importDir(), session.home.reportsDir(),
                             main.crossArea());
    // No title and no frame of its own, so the main window's group box alone frames it.
    m_cross->setTitle(QString());
    m_cross->setFlat(true);
    main.crossArea()->layout()->addWidget(m_cross);
    // Its import and re-crossing run from the main window's actions of those names, the only ones.
    delete m_cross->actImportCross;
    m_cross->actImportCross = nullptr;
    delete m_cross->actionCrossing;
    m_cross->actionCrossing = nullptr;
    CrossPanel *cross = m_cross;
    main.attach(QStringLiteral("actImportCross"), [cross] { cross->actImportCrossExecute(); });
    main.attach(QStringLiteral("actionCrossing"), [cross] { cross->actionCrossingExecute(); });
    connect(m_search, &SearchPanel::variantShown, m_cross, &CrossPanel::showNumber);
    // An empty text hides the wait window; any other text shows it.
    connect(m_cross, &CrossPanel::waitText, &main, [&main](const QString &text) {
        if (text.isEmpty())
            main.HideWait();
        else
            main.ShowWait(text);
    });
    SearchPanel *search = m_search;
    // Shared by cross changes, both price imports and exchange files; a failed reload shows an
    // error yet still runs priceLineChanged, so the basket follows what the model now holds.
    auto reloadPrices = [this, search] {
        try {
            search->priceModel()->reload();
        } catch (const StoreError &e) {
            m_dialogs.error(m_main, e.message());
        }
        priceLineChanged();
    };
    connect(m_cross, &CrossPanel::crossChanged, search, reloadPrices);

    m_priceImport = new TFormImportUNI(*session.store, main.dialogs(), session.home.importDir(), &main);
    main.setWindow(QStringLiteral("actImportUNI"), m_priceImport, TformMain::OpenMode::Modal);
    connect(m_priceImport, &TFormImportUNI::priceChanged, search, reloadPrices);
    auto *sheetPrice = new TFormSheetPrice(*session.store, main.dialogs(), session.home.importDir(), &main);
    main.setWindow(QStringLiteral("actImportSheetPrice"), sheetPrice, TformMain::OpenMode::Modal);
    connect(sheetPrice, &TFormSheetPrice::priceChanged, search, reloadPrices);
    installExchangeFiles(main, {{}, reloadPrices});
}

void Subsystems::loggedIn(const ActingUser &user)
{
    TformMain &main = *m_main;
    Session &session = main.session();
    m_search->setUser(user);
    m_cross->setUser(user);
    m_basket->setUser(user);
    m_clients->setUser(user);

    // A settings window is built for this user's rights at each login, then wired to the search
    // panel's warehouse list.
    m_setup = new TFormSetup(*session.store, user, main.dialogs(), &main);
    connect(m_setup, &TFormSetup::warehousesChanged, m_search, &SearchPanel::refreshWarehouses);
    addPricePolicyPage(*m_setup, *session.store, user, main.dialogs());
    // All eight opener actions show the same settings window; for example actionCars opens it on
    // TFormSetup::Cars.
    for (const auto &[name, page] : setupOpeners) {
        TFormSetup *setup = m_setup;
        // Copied to an int so the lambda captures a plain value for setPage.
        const int p = page;
        main.setWindow(QString::fromLatin1(name), setup, TformMain::OpenMode::Modal, false,
                       [setup, p] { setup->setPage(p); });
    }

    m_groups = new TFormGroups(*session.store, user.level, main.dialogs(), &main);
    TFormGroups *groups = m_groups;
    // The callable given with the group window clears its supplier filter.
    main.setWindow(QStringLiteral("actionGroups"), groups, TformMain::OpenMode::Modal, false, [groups] {
        groups->setSupplierFilter(QString());
    });
}

std::optional<PickedGroup> Subsystems::pickGroup(QWidget *parent)
{
    // Before install there is no main window and so no store to pick from.
    if (!m_main)
        return std::nullopt;
    // The group directory; the group it stands on when it closes is the one picked.
    TFormGroups dialog(*m_main->session().store, m_main->session().level(), m_dialogs, parent);
    dialog.exec();
    // A dialog closed while still editing yields no pick.
    if (dialog.editing())
        return std::nullopt;
    const std::optional<GroupInfo> g = dialog.currentGroup();
    if (!g)
        return std::nullopt;
    return PickedGroup{g->code, g->supplier, g->name};
}

std::optional<QString> Subsystems::pickCarMake(QWidget *)
{
    // No settings window exists before the first login, so nothing can be picked.
    if (!m_setup)
        return std::nullopt;
    // The settings window on its car makes page; its previous page comes back afterwards.
    const int previous = m_setup->tabs()->currentIndex();
    // Only an accepted page gives a make; cancelling or closing returns nullopt.
    const int result = m_setup->openPage(TFormSetup::Cars);
    std::optional<QString> make;
    if (result == QDialog::Accepted) {
        DirectoryPage *page = m_setup->directoryPage(TFormSetup::Cars);
        const QModelIndex current = page->grid()->currentIndex();
        if (current.isValid()) {
            // The make is read from column CARSNAME of the current row; an empty name counts as no
            // pick.
            const QString name
                = page->model()->index(current.row(), page->model()->column(QStringLiteral("CARSNAME"))).data().toString();
            if (!name.isEmpty())
                make = name;
        }
    }
    // The previous tab comes back on every path, accepted or not.
    m_setup->setPage(previous);
    return make;
}
