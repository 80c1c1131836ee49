/*
 * Builds three modeless accounting windows as children of the main window, puts each behind its
 * main-window action, and hands all three the acting user at every login. One printer lambda sends
 * document printing through ReportPreview with the report project; the payments and expenses
 * windows also get the report runner for text reports. The windows exist from installation on, so
 * the login connection is the only place they receive a user.
 */
#include "apps/gui/PurchasingBooksWiring.h"

#include "documents/ui/ReportPreview.h"
#include "purchasing/ui/TformBuhRashod.h"
#include "purchasing/ui/TformOplPostav.h"
#include "purchasing/ui/TformVozv.h"
#include "shell/Session.h"
#include "shell/ui/TformMain.h"

void installPurchasingBooks(TformMain &main, ReportProject &project, ReportRunner &reports)
{
    Session &session = main.session();
    Store &store = *session.store;
    Dialogs &dialogs = main.dialogs();
    // Captures main, dialogs, store and project by reference, so all four must outlive every
    // window that keeps a copy of this printer.
    const auto printer = [&main, &dialogs, &store, &project](const QString &report, const QVariantMap &keys) {
        ReportPreview::printDocument(&main, dialogs, store, project, report, keys);
    };

    auto *vozv = new TformVozv(store, dialogs, session.home.reportsDir(), printer, &main);
    main.setWindow(QStringLiteral("actionVozvrat"), vozv, TformMain::OpenMode::Modeless, true);

    auto *payments = new TformOplPostav(store, dialogs, reports, printer, &main);
    main.setWindow(QStringLiteral("actionOplPostav"), payments, TformMain::OpenMode::Modeless, true,
                   [payments] { payments->loadSuppliers(); });

    auto *expenses = new TformBuhRashod(store, dialogs, reports, &main);
    main.setWindow(QStringLiteral("actionBuhRashod"), expenses, TformMain::OpenMode::Modeless, true,
                   [expenses] { expenses->loadChart(); });

    // The connection's context is vozv, so it ends when that window is destroyed; one handler
    // updates all three windows.
    QObject::connect(&main, &TformMain::loggedIn, vozv, [vozv, payments, expenses](const ActingUser &user) {
        vozv->setUser(user);
        payments->setUser(user);
        expenses->setUser(user);
    });
}
