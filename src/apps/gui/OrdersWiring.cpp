/*
 * OrdersWiring is a QObject child of the main window and ties the ordering screens together. The
 * client orders page gets a print function that previews report documents, and the basket
 * recomputes when orders change. The minimum stock window is registered under actionMinSklad.
 * actSendOrders is attached to actSendOrdersExecute, and each login hands the user to the minimum
 * stock window.
 */
#include "OrdersWiring.h"

#include "documents/ui/ReportPreview.h"
#include "purchasing/SupplierOrders.h"
#include "purchasing/ui/TformMinSklad.h"
#include "sales/ui/BasketPanel.h"
#include "sales/ui/ClientsOrdersPage.h"
#include "sales/ui/TformClients.h"
#include "shell/ActingUser.h"
#include "shell/Session.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TformMain.h"
#include "store/StoreError.h"

#include <QDateTime>
#include <QDir>
#include <QStatusBar>

OrdersWiring::OrdersWiring(TformMain &main, TformClients &clients, BasketPanel *basket, ReportProject &reports)
    : QObject(&main)
    , m_main(main)
{
    setObjectName(QStringLiteral("OrdersWiring"));
    Session &session = main.session();
    Store &store = *session.store;

    m_page = clients.ordersPage();
    Dialogs &dialogs = main.dialogs();
    // dialogs, store and reports are captured by reference, so they must outlive the orders page.
    m_page->setPrint([&dialogs, &store, &reports](QWidget *parent, const QString &report, const QVariantMap &keys) {
        ReportPreview::printDocument(parent, dialogs, store, reports, report, keys);
    });
    // Without a basket panel order changes update nothing else.
    if (basket)
        connect(m_page, &ClientsOrdersPage::ordersChanged, basket, &BasketPanel::recompute);

    m_minSklad = new TformMinSklad(store, dialogs, &main);
    main.setWindow(QStringLiteral("actionMinSklad"), m_minSklad, TformMain::OpenMode::Modal);
    main.attach(QStringLiteral("actSendOrders"), [this] { actSendOrdersExecute(); });

    connect(&main, &TformMain::loggedIn, this, [this](const ActingUser &user) {
        m_minSklad->setUser(user);
    });
}

// Asks first, then dispatches orders as the logged-in user into the orders directory, stamped with
// the current time. Any written files are listed in the status bar.
void OrdersWiring::actSendOrdersExecute()
{
    Dialogs &dialogs = m_main.dialogs();
    Session &session = m_main.session();
    if (!dialogs.question(&m_main, SupplierOrders::question()))
        return;
    m_main.ShowWait(QStringLiteral("Формирование заказов поставщикам ..."));
    try {
        const DispatchResult r = SupplierOrders::dispatch(*session.store, {session.loginName(), session.level()},
                                                          session.home.ordersDir(), QDateTime::currentDateTime());
        m_main.HideWait();
        if (!r.orders.isEmpty()) {
            QStringList files;
            for (const SentOrder &o : r.orders)
                files << o.file;
            m_main.statusBar()->showMessage(QStringLiteral("Записаны файлы заказов в %1: %2")
                                                .arg(QDir::toNativeSeparators(session.home.ordersDir()),
                                                     files.join(QStringLiteral(", "))));
        }
        // An empty result is still a success, just with the "no data" text.
        dialogs.information(&m_main, r.orders.isEmpty() ? SupplierOrders::noDataText() : SupplierOrders::doneText());
    } catch (const StoreError &e) {
        // The wait window is hidden before the error so it does not cover it.
        m_main.HideWait();
        dialogs.error(&m_main, SupplierOrders::failedText(e.message()));
    }
}

// The returned object is owned by the main window.
OrdersWiring *installOrders(TformMain &main, TformClients &clients, BasketPanel *basket, ReportProject &reports)
{
    return new OrdersWiring(main, clients, basket, reports);
}
