/*
 * Defines commands for client payments and returns. The pay command pays the "to pay" basket in
 * cash on a new cheque, or by bank transfer on a given date. pay-cancel cancels the payment of one
 * line, found by cheque or by note and order. return takes back goods that were issued but unpaid,
 * paid in cash, or paid by bank. Cancel and return pass a confirmation callback from cliConfirm.
 * Both print a not-found message only when --yes was given, and both exit 1 on a false result.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "sales/ClientPayments.h"
#include "sales/ClientReturns.h"
#include "shell/Regional.h"
#include "store/StoreError.h"

namespace {

const CliCommand payCommand(
    "pay", "pay --user U --client ID (--cash | --bank --date D)",
    "оплатить корзину \"К оплате\" наличными (новый чек) или по безналичному расчету на дату",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const qint64 client = cliClient(ctx);
        const bool cash = ctx.args.has(QStringLiteral("cash"));
        // Exactly one of --cash and --bank is required. Both, or neither, make the two values
        // equal and throw.
        if (cash == ctx.args.has(QStringLiteral("bank")))
            throw UserError(QStringLiteral("Укажите --cash или --bank --date ДАТА"));
        // A cash payment defaults to today, while a bank payment requires --date.
        const QDate date = cash ? cliDate(ctx, "date", QDate::currentDate()) : cliDate(ctx, "date");
        // The basket as it is read now is what gets paid; a unit changed in between refuses the payment.
        const QList<qint64> shown = ClientPayments::basket(ctx.store(), client).recnos();
        // An empty basket is refused before any payment is attempted.
        if (shown.isEmpty())
            throw UserError(QStringLiteral("Корзина \"К оплате\" пуста"));
        const Payment p = cash ? ClientPayments::payCash(ctx.store(), user, client, shown, date)
                               : ClientPayments::payBank(ctx.store(), user, client, shown, date);
        // The fifth column is the cheque number for cash, or the comma-joined note numbers for
        // bank.
        ctx.out << "UNITS\tSUMMA_WO_NDS\tNDS\tSUMMA_W_NDS\t" << (cash ? "CHEQUE_NR" : "RASH_NAKL_NUM")
                << "\tD_OPLATY_CL\n"
                << p.units.size() << '\t' << Regional::formatMoney(p.net) << '\t' << Regional::formatMoney(p.vat)
                << '\t' << Regional::formatMoney(p.gross) << '\t'
                << (cash ? p.cheque : p.notes.join(QLatin1Char(','))) << '\t' << Regional::formatDate(p.date)
                << '\n';
        return 0;
    },
    {QStringLiteral("cash"), QStringLiteral("bank")});

const CliCommand payCancelCommand(
    "pay-cancel", "pay-cancel --user U --client ID (--cheque N | --note N --order N) --part P --date D [--yes]",
    "отменить оплату строки (только директор): товар возвращается в \"Получено\"",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const qint64 client = cliClient(ctx);
        const QString part = cliRequired(ctx, "part");
        const QDate date = cliDate(ctx, "date");
        const CliConfirm confirm = cliConfirm(ctx);
        bool done = false;
        // --cheque selects the cash cancellation. Otherwise the bank path needs both --note and
        // --order.
        if (ctx.args.has(QStringLiteral("cheque")))
            done = ClientPayments::cancelCash(ctx.store(), user, client, cliRequired(ctx, "cheque"), part, date,
                                              confirm);
        else
            done = ClientPayments::cancelBank(ctx.store(), user, client, cliRequired(ctx, "note"),
                                              cliInt(ctx, "order"), part, date, confirm);
        // With --yes a not-found message goes to ctx.err. Without it, a false result exits 1
        // silently.
        if (!done) {
            if (ctx.args.has(QStringLiteral("yes")))
                ctx.err << "Оплаченный товар не найден\n";
            return 1;
        }
        ctx.out << "Оплата отменена\n";
        return 0;
    },
    {QStringLiteral("yes")});

const CliCommand returnCommand(
    "return",
    "return --user U --client ID (--note N --part P --issued D --due D | --cheque N --part P | --bank-note N "
    "--order N --part P) [--yes]",
    "возврат товара клиентом: неоплаченного на склад, оплаченного наличными или по безналу",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const qint64 client = cliClient(ctx);
        const QString part = cliRequired(ctx, "part");
        const CliConfirm confirm = cliConfirm(ctx);
        const QDate today = QDate::currentDate();
        ReturnResult r;
        // The source is chosen in this order: --cheque, then --bank-note, then the issued note
        // with its issued and due dates.
        if (ctx.args.has(QStringLiteral("cheque")))
            r = ClientReturns::returnCash(ctx.store(), user, client, cliRequired(ctx, "cheque"), part, confirm, today);
        else if (ctx.args.has(QStringLiteral("bank-note")))
            r = ClientReturns::returnBank(ctx.store(), user, client, cliRequired(ctx, "bank-note"),
                                          cliInt(ctx, "order"), part, confirm, today);
        else
            r = ClientReturns::returnIssued(ctx.store(), user, client, cliRequired(ctx, "note"), part,
                                            cliDate(ctx, "issued"), cliDate(ctx, "due"), confirm);
        if (!r.done) {
            if (ctx.args.has(QStringLiteral("yes")))
                ctx.err << "Товар для возврата не найден\n";
            return 1;
        }
        // When the returned line was transport, the count is reported as transport charges
        // deleted. Otherwise the output counts the returned units, the refund rows and the new
        // stock rows.
        if (r.transport)
            ctx.out << "Удалено транспортных расходов: " << r.units.size() << '\n';
        else
            ctx.out << "Возвращено единиц: " << r.units.size() << "; строк возврата: " << r.refundRows.size()
                    << "; новых единиц на складе: " << r.stockRows.size() << '\n';
        return 0;
    },
    {QStringLiteral("yes")});

} // namespace
