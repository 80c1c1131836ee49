/*
 * Creates the context shared by the six issue, payment and return pages and fills its user, status
 * and print callables. It then builds the pages and adds them to the client window under their
 * titles, in order. The context goes back to the caller, which must keep it for as long as the
 * pages live, since every page is built on *ctx.
 */
#include "apps/gui/SalesRoadWiring.h"

#include "documents/ReportProject.h"
#include "documents/ui/ReportPreview.h"
#include "sales/CurrentClient.h"
#include "sales/ui/IssuePages.h"
#include "sales/ui/PaymentPages.h"
#include "sales/ui/SalesRoadContext.h"
#include "sales/ui/TformClients.h"
#include "shell/ui/Dialogs.h"

#include <QAction>
#include <QTabWidget>

std::unique_ptr<SalesRoadContext> installSalesRoad(TformClients &clients, Store &store, Dialogs &dialogs,
                                                   CurrentClient &client, ReportProject &reports,
                                                   std::function<void(const QString &)> status)
{
    auto ctx = std::make_unique<SalesRoadContext>(SalesRoadContext{store, dialogs, client});
    TformClients *window = &clients;
    // The user is read from the client window on each call, so pages see the current login without
    // being told of it.
    ctx->user = [window] { return window->user(); };
    ctx->status = std::move(status);
    // store, dialogs and reports are captured by reference and must outlive the context.
    ctx->print = [&store, &dialogs, &reports](QWidget *parent, const QString &report, const QVariantMap &keys) {
        ReportPreview::printDocument(parent, dialogs, store, reports, report, keys);
    };
    QAction *close = clients.closeAction();
    // Every page receives the client window's close action.
    QList<SalesGridPage *> pages{new ToReceivePage(*ctx, close), new ReceivedPage(*ctx, close),
                                 new ToPayPage(*ctx, close),     new BankPaidPage(*ctx, close),
                                 new CashPaidPage(*ctx, close),  new ReturnsPage(*ctx, close)};
    const QStringList titles{QStringLiteral("К получению"),    QStringLiteral("Получено"),
                             QStringLiteral("К оплате"),       QStringLiteral("Оплочено (Б/Н)"),
                             QStringLiteral("Оплочено (Нал)"), QStringLiteral("Возвраты")};
    // Pages and titles pair by index; both lists hold six entries, so a new page needs its title
    // at the same position.
    for (int i = 0; i < pages.size(); ++i)
        clients.setPage(titles[i], pages[i]);
    return ctx;
}
