#include "apps/gui/SalesRoadWiring.h"

#include "documents/ReportProject.h"
#include "documents/ui/ReportPreview.h"
#include "sales/CurrentClient.h"
#include "sales/GoodsIssue.h"
#include "sales/ui/ClientsOrdersPage.h"
#include "sales/ui/IssuePages.h"
#include "sales/ui/PaymentPages.h"
#include "sales/ui/SalesRoadContext.h"
#include "sales/ui/TformClients.h"
#include "sales/ui/TformSklMark.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QAction>
#include <QTableView>

#include <QTabWidget>

std::unique_ptr<SalesRoadContext> installSalesRoad(TformClients &clients, Store &store, Dialogs &dialogs,
                                                   CurrentClient &client, ReportProject &reports)
{
    auto ctx = std::make_unique<SalesRoadContext>(SalesRoadContext{store, dialogs, client});
    TformClients *window = &clients;
    ctx->user = [window] { return window->user(); };
    ctx->print = [&store, &dialogs, &reports](QWidget *parent, const QString &report, const QVariantMap &keys) {
        ReportPreview::printDocument(parent, dialogs, store, reports, report, keys);
    };
    QAction *close = clients.closeAction();
    QList<SalesGridPage *> pages{new ToReceivePage(*ctx, close), new ReceivedPage(*ctx, close),
                                 new ToPayPage(*ctx, close),     new BankPaidPage(*ctx, close),
                                 new CashPaidPage(*ctx, close),  new ReturnsPage(*ctx, close)};
    const QStringList titles{QStringLiteral("К получению"),    QStringLiteral("Получено"),
                             QStringLiteral("К оплате"),       QStringLiteral("Оплочено (Б/Н)"),
                             QStringLiteral("Оплочено (Нал)"), QStringLiteral("Возвраты")};
    for (int i = 0; i < pages.size(); ++i)
        clients.setPage(titles[i], pages[i]);
    return ctx;
}

void wireOrderHandOver(ClientsOrdersPage &orders, SalesRoadContext &ctx)
{
    QAction *issueAll = orders.action(QStringLiteral("actionOrderVydat"));
    QAction *toReceive = orders.action(QStringLiteral("actionOrderVydatSelected"));
    if (!issueAll || !toReceive)
        return;
    ClientsOrdersPage *page = &orders;
    auto update = [page, issueAll, toReceive] {
        const std::optional<OrderLine> line = page->currentLine();
        issueAll->setEnabled(page->model()->rowCount() > 0);
        toReceive->setEnabled(line && line->count > 0 && line->state == QLatin1String("R"));
    };
    QObject::connect(page, &ClientsOrdersPage::currentLineChanged, page, update);
    QObject::connect(page->model(), &QAbstractItemModel::modelReset, page, update);
    QObject::connect(issueAll, &QAction::triggered, page, [page, &ctx] {
        try {
            GoodsIssue::issueReserved(ctx.store, ctx.user(), ctx.client.id(), page->today());
        } catch (const StoreError &e) {
            ctx.dialogs.warning(page, e.message());
        }
        page->reload();
        emit page->ordersChanged();
    });
    QObject::connect(toReceive, &QAction::triggered, page, [page, &ctx] {
        const std::optional<OrderLine> line = page->currentLine();
        if (!line)
            return;
        StockMarking::Selection s;
        s.mode = StockMarking::Mode::Receive;
        s.client = ctx.client.id();
        s.orderNr = line->orderNr;
        s.orderDate = line->orderDate;
        s.partNumber = line->partNumber;
        if (ctx.mark)
            ctx.mark(page, s);
        else
            TformSklMark::run(page, ctx, s);
        page->reload();
    });
    update();
}
