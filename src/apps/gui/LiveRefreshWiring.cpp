/*
 * Keeps open grids current with store changes. installLiveRefresh starts a ChangeFeed and returns
 * null when it cannot start. The feed's changed signal, for changes made elsewhere, refreshes the
 * search grids and the client window. changedHere, for this workstation's own commits, refreshes
 * only the search grids. The feed listens only while a GUI application is the active one.
 * refreshGrids decides, from the change topics, which grids read again.
 */
#include "apps/gui/LiveRefreshWiring.h"

#include "catalogue/ui/SearchPanel.h"
#include "sales/CurrentClient.h"
#include "sales/ui/ClientsOrdersPage.h"
#include "sales/ui/SalesGridPage.h"
#include "sales/ui/TformClients.h"
#include "store/ChangeFeed.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTabWidget>

void refreshGrids(const QSet<QString> &topics, SearchPanel *search, TformClients *clients, qint64 client)
{
    // The search grids re-read when the topics concern own stock or prices.
    if (search && (ChangeTopic::concerns(topics, ChangeTopic::ownStock())
                   || ChangeTopic::concerns(topics, ChangeTopic::prices())))
        search->refreshGrids();
    // Only the page in front reads its list; the others read theirs when they are shown.
    if (!clients || !clients->isVisible() || client == 0
        || !ChangeTopic::concerns(topics, ChangeTopic::client(client)))
        return;
    // Only a sales grid page or an orders page on the current tab refreshes; any other page is
    // left alone.
    QWidget *page = clients->tabs()->currentWidget();
    if (auto *grid = qobject_cast<SalesGridPage *>(page))
        grid->refresh();
    else if (auto *orders = qobject_cast<ClientsOrdersPage *>(page))
        orders->refresh();
}

ChangeFeed *installLiveRefresh(Store &store, QObject &owner, SearchPanel *search, TformClients *clients,
                               CurrentClient *client)
{
    auto *feed = new ChangeFeed(store, &owner);
    try {
        feed->start();
    } catch (const StoreError &e) {
        qWarning("Live refresh is off: %s", qUtf8Printable(e.message()));
        // Deleted at once, because its owner would otherwise keep a feed that never started.
        delete feed;
        return nullptr;
    }
    QObject::connect(feed, &ChangeFeed::changed, feed,
                     [search = QPointer<SearchPanel>(search), clients = QPointer<TformClients>(clients),
                      client = QPointer<CurrentClient>(client)](const QSet<QString> &topics) {
                         // Guarded pointers turn deleted windows into null, which refreshGrids
                         // skips. A missing current client gives id 0.
                         refreshGrids(topics, search, clients, client ? client->id() : 0);
                     });
    // What this workstation committed itself: the window that did it reloads, the search shows the stock
    // and prices it changed.
    QObject::connect(feed, &ChangeFeed::changedHere, feed,
                     [search = QPointer<SearchPanel>(search)](const QSet<QString> &topics) {
                         // No client window is passed: the window that made the commit reloads
                         // itself.
                         refreshGrids(topics, search, nullptr, 0);
                     });
    // Only a GUI application reports activation. Under a plain core application setActive is never
    // called.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::applicationStateChanged, feed,
                         [feed](Qt::ApplicationState state) { feed->setActive(state == Qt::ApplicationActive); });
    return feed;
}
