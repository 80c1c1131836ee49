/*
 * Defines commands for client orders, for a supplier's minimum stock and for sending supplier
 * orders. Client orders can be placed from the user's basket, have a line deleted, or be listed.
 * Minimum stock can be set, deleted, listed or topped up by ordering. Sending writes order files
 * and moves units from Z to W. The file also registers two doc subcommands, order and invoice,
 * that print through one shared handler. Small helpers clamp whole-number options, check the R/Z/W
 * state letter and build the minimum-stock key from three required options.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "documents/ReportProject.h"
#include "purchasing/MinimumStock.h"
#include "purchasing/SupplierOrders.h"
#include "sales/ClientOrders.h"
#include "shell/ActingUser.h"
#include "shell/ProgramDir.h"
#include "shell/Regional.h"
#include "store/StoreError.h"

#include <QDateTime>

#include <algorithm>

namespace {

// The whole-number options of the minimum stock; what does not fit an int is out of range anyway.
int count(CliContext &ctx, const char *option)
{
    // The clamp keeps an out-of-range value out of range after conversion to int instead of
    // letting it wrap. For example, 10^12 becomes MaxCount + 1 and -5 becomes -1.
    return int(std::clamp<qint64>(cliInt(ctx, option), -1, MinimumStock::MaxCount + 1));
}

QString state(const QString &text)
{
    // The input is trimmed and uppercased first, so " r" is accepted as "R".
    const QString s = text.trimmed().toUpper();
    if (s != QLatin1String("R") && s != QLatin1String("Z") && s != QLatin1String("W"))
        throw UserError(QStringLiteral("--state: ожидается R, Z или W"));
    return s;
}

MinStockKey minStockKey(CliContext &ctx)
{
    // The values follow MinStockKey's field order: supplier, part, group.
    return {cliRequired(ctx, "supplier"), cliRequired(ctx, "part"), cliRequired(ctx, "group")};
}

const CliCommand orderPlace(
    "order-place", "order-place --user NAME --client ID",
    "оформить заказ клиента из корзины пользователя: свободный товар со склада резервируется (R), "
    "недостающий заказывается у поставщика (Z)",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const qint64 id = cliClient(ctx);
        const QDate today = QDate::currentDate();
        // An overdue payment only produces a warning; placing the order still goes ahead.
        if (ClientOrders::hasOverduePayment(ctx.store(), id, today))
            cliWarn(ctx, ClientOrders::overdueText());
        const PlacedOrder o = ClientOrders::placeFromBasket(ctx.store(), user, id, today);
        // Warnings from placement are printed before the order header and its unit table.
        for (const QString &w : o.warnings)
            cliWarn(ctx, w);
        ctx.out << "Заказ\t" << o.orderNr << "\t" << Regional::formatDate(o.orderDate) << "\n";
        ctx.out << "RECNO\tСтатус\tКод товара\tГруппа\tПоставщик\tСклад\tПоставка на\tЦена клиента\n";
        for (const PlacedUnit &u : o.units)
            ctx.out << u.recno << "\t" << u.state << "\t" << u.partNumber << "\t" << u.groupCode << "\t" << u.supplier
                    << "\t" << u.warehouse << "\t" << Regional::formatDate(u.delivery) << "\t"
                    << Regional::formatMoney(u.clientPrice) << "\n";
        return 0;
    });

const CliCommand orderDelete(
    "order-delete", "order-delete --user NAME --client ID --order N --date dd.MM.yyyy --part P --state R|Z|W [--yes]",
    "удалить строку заказа клиента: R возвращается на склад, Z и W удаляются",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const qint64 id = cliClient(ctx);
        const OrderLineKey key{cliInt(ctx, "order"), cliDate(ctx, "date"), cliRequired(ctx, "part"),
                               state(cliRequired(ctx, "state"))};
        // Counts how many units the client's current order lines show for this key. Zero means no
        // such line, and the command stops before anything changes. The same count is passed to
        // deleteLine and printed as the result.
        const int shown = ClientOrders::unitsShown(ClientOrders::lines(ctx.store(), id), key);
        if (shown == 0)
            throw UserError(QStringLiteral("В заказах клиента нет такой строки"));
        // A false result from deleteLine ends with exit code 1 and no output.
        if (!ClientOrders::deleteLine(ctx.store(), user, id, key, shown, cliConfirm(ctx)))
            return 1;
        // An R line is reported as returned to stock; Z and W lines are reported as deleted.
        ctx.out << (key.state == QLatin1String("R") ? "Возвращено на склад\t" : "Удалено\t") << shown << "\n";
        return 0;
    },
    {QStringLiteral("yes")});

const CliCommand ordersList(
    "orders", "orders --client ID", "строки страницы «Заказы» клиента",
    [](CliContext &ctx) {
        const qint64 id = cliClient(ctx);
        ctx.out << "Дата\t№ заказа\tКод товара\tНаименование\tПоставка на ...\tКол-во\tСтатус\tПоставщик\n";
        for (const OrderLine &l : ClientOrders::lines(ctx.store(), id))
            ctx.out << Regional::formatDate(l.orderDate) << "\t" << l.orderNr << "\t" << l.partNumber << "\t"
                    << l.partName << "\t" << Regional::formatDate(l.delivery) << "\t" << l.count << "\t" << l.state
                    << "\t" << l.supplierName << "\n";
        return 0;
    });

const CliCommand minstockSet(
    "minstock-set", "minstock-set --user NAME --supplier S --part P --group G --min N",
    "добавить товар в минимум склада поставщика или изменить его минимальное количество",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // --min goes through count, so a huge or very negative value reaches save clamped to -1 or
        // MaxCount + 1.
        MinimumStock::save(ctx.store(), user, minStockKey(ctx), count(ctx, "min"));
        return 0;
    });

const CliCommand minstockDelete(
    "minstock-delete", "minstock-delete --user NAME --supplier S --part P --group G [--yes]",
    "удалить товар из минимума склада",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const MinStockKey key = minStockKey(ctx);
        // The wrapper records whether remove asked for confirmation. If it never asked, the
        // command treats the row as absent from the minimum-stock list and throws.
        bool asked = false;
        const Confirm confirm = cliConfirm(ctx);
        const bool removed = MinimumStock::remove(ctx.store(), user, key, [&](const QString &q) {
            asked = true;
            return confirm(q);
        });
        if (!asked)
            throw UserError(QStringLiteral("Строки %1 (%2) нет в списке минимума склада").arg(key.partNumber, key.groupCode));
        // A declined or failed removal gives exit code 1.
        return removed ? 0 : 1;
    },
    {QStringLiteral("yes")});

const CliCommand minstockList(
    "minstock-list", "minstock-list --supplier S", "минимум склада поставщика",
    [](CliContext &ctx) {
        ctx.out << "Номер\tНаименование\tГруппа\tКол-во\n";
        for (const MinStockRow &r : MinimumStock::list(ctx.store(), cliRequired(ctx, "supplier")))
            ctx.out << r.partNumber << "\t" << r.partName << "\t" << r.groupCode << "\t" << r.minCount << "\n";
        return 0;
    });

const CliCommand minstockOrder(
    "minstock-order", "minstock-order --user NAME --supplier S",
    "«В заказ»: заказать у поставщика недостающее до минимума склада",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // The order for the missing quantity is dated today. Its warnings are printed before the
        // order number and the table of ordered parts.
        const ReplenishResult r =
            MinimumStock::replenish(ctx.store(), user, cliRequired(ctx, "supplier"), QDate::currentDate());
        for (const QString &w : r.warnings)
            cliWarn(ctx, w);
        ctx.out << "Заказ\t" << r.orderNr << "\n";
        ctx.out << "Номер\tГруппа\tНаименование\tЗаказано\n";
        for (const ReplenishedPart &p : r.parts)
            ctx.out << p.partNumber << "\t" << p.groupCode << "\t" << p.partName << "\t" << p.ordered << "\n";
        return 0;
    });

const CliCommand sendOrders(
    "send-orders", "send-orders --user NAME [--yes]",
    "«Заказы поставщикам»: файлы заказов в orders/, товар из Z переходит в W",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // Confirmation is asked before anything is written. Declining returns 1 with no files
        // sent.
        if (!cliConfirm(ctx)(SupplierOrders::question()))
            return 1;
        const DispatchResult r =
            SupplierOrders::dispatch(ctx.store(), user, ctx.home().ordersDir(), QDateTime::currentDateTime());
        // When there is nothing to send, the no-data text is printed and the command still
        // succeeds.
        if (r.orders.isEmpty()) {
            ctx.out << SupplierOrders::noDataText() << "\n";
            return 0;
        }
        ctx.out << "Файл\tПоставщик\tСтрок\tЕдиниц\n";
        for (const SentOrder &o : r.orders)
            ctx.out << o.file << "\t" << o.supplier << "\t" << o.lines << "\t" << o.units << "\n";
        return 0;
    },
    {QStringLiteral("yes")});

// The first positional is the subcommand name. "order" selects the OrderD report and any other
// value selects InvoiceD. The report keys are the client, order number and order date. In
// parameter mode the callback prints six named report parameters with their values.
int printOrderDocument(CliContext &ctx)
{
    const QString kind = ctx.args.positional(0);
    const QString report = kind == QLatin1String("order") ? QStringLiteral("OrderD") : QStringLiteral("InvoiceD");
    const QVariantMap keys{{QStringLiteral("iClientID"), cliClient(ctx)},
                           {QStringLiteral("iOrderNr"), cliInt(ctx, "order")},
                           {QStringLiteral("iOrderDt"), cliDate(ctx, "date")}};
    cliPrintDocument(ctx, report, keys, CliParams::InsteadOfPdf, [&ctx](const ReportProject &project) {
        for (const char *name : {"StringVariable2", "StringVariable1", "StringVariable", "InvoiceSummPropis",
                                 "StringVariable5", "StringVariable6"})
            ctx.out << name << "\t" << project.parameter(QString::fromLatin1(name)) << "\n";
    });
    return 0;
}

// Both subcommands register this same handler, which tells them apart by the positional.
const CliSubcommand orderDoc("doc", "order", "doc order --client ID --order N --date dd.MM.yyyy (--pdf FILE | --params)",
                             printOrderDocument, {QStringLiteral("params")});
const CliSubcommand invoiceDoc("doc", "invoice",
                               "doc invoice --client ID --order N --date dd.MM.yyyy (--pdf FILE | --params)",
                               printOrderDocument, {QStringLiteral("params")});

} // namespace
