/*
 * Registers the command-line sales commands: showing and editing a user's preorder basket, listing
 * clients and their group discounts, setting discounts for one group or for all groups, writing
 * discount printouts and exports to the reports directory, and deleting a client. Each command is
 * a static CliCommand whose lambda reads its options through the CliSupport helpers, calls the
 * matching sales module with ctx.store() and usually the acting user, and writes tab-separated
 * text to ctx.out. The commands that change the basket end by printing the whole basket, so a
 * script sees the result of each step. Problems found here are reported by throwing UserError.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "sales/ClientDiscounts.h"
#include "sales/Clients.h"
#include "sales/DiscountFiles.h"
#include "sales/PreorderBasket.h"
#include "shell/ActingUser.h"
#include "shell/ProgramDir.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <QDateTime>
#include <climits>

namespace {

// Reads an integer option through cliInt, which works in qint64, and narrows it to int. A value
// outside int range, such as 3000000000, is refused with a UserError instead of being truncated. A
// given defaultValue is widened and passed on as cliInt's default.
int number(CliContext &ctx, const char *option, std::optional<int> defaultValue = std::nullopt)
{
    const qint64 v = cliInt(ctx, option, defaultValue ? std::optional<qint64>(*defaultValue) : std::nullopt);
    if (v < INT_MIN || v > INT_MAX)
        throw UserError(QStringLiteral("--%1: ожидается целое число").arg(QString::fromLatin1(option)));
    return int(v);
}

// With needed false, an absent --client gives 0 without calling cliClient, so the basket commands
// run without --client ask for the view of client 0. With needed true, the default, the option
// always goes through cliClient.
qint64 clientOption(CliContext &ctx, bool needed = true)
{
    if (!needed && !ctx.args.has(QStringLiteral("client")))
        return 0;
    return cliClient(ctx);
}

BasketKey lineKey(CliContext &ctx)
{
    // The braces fill BasketKey's members in declaration order, so this option order has to match
    // it.
    return {cliRequired(ctx, "part"), cliRequired(ctx, "group"), cliRequired(ctx, "supplier")};
}

// Prints the basket priced for the given client as a header row, one tab-separated row per line
// and a total row. The retail price uses toPlainString's default precision, while price and sum
// use 4 digits. A line without a discount gets an empty DISCOUNT cell.
void printBasket(CliContext &ctx, const ActingUser &user, qint64 client)
{
    const BasketView v = PreorderBasket::view(ctx.store(), user, client);
    ctx.out << "SUPPLIER\tPARTNUMBER\tGROUPCODE\tPARTNAME\tPRICE_W_NDS_ROZN\tDISCOUNT\tPRICE\tPCOUNT\tSUMMA\n";
    for (const BasketLine &l : v.lines)
        ctx.out << l.supplier << '\t' << l.partNumber << '\t' << l.groupCode << '\t' << l.partName << '\t'
                << l.retail.toPlainString() << '\t' << (l.discount ? QString::number(*l.discount) : QString()) << '\t'
                << l.price.toPlainString(4) << '\t' << l.count << '\t' << l.sum.toPlainString(4) << '\n';
    ctx.out << "Всего с НДС\t" << v.total.toPlainString() << '\n';
}

const CliCommand basketCommand(
    "basket", "basket --user NAME [--client ID]",
    "показать корзину пользователя с ценами клиента (пароль: DETALIX_PASSWORD или ввод)", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        printBasket(ctx, user, clientOption(ctx, false));
        return 0;
    });

const CliCommand basketAddCommand(
    "basket-add", "basket-add --user NAME --supplier CODE --part NUMBER --group CODE [--count N] [--client ID]",
    "положить строку прайс-листа в корзину (количество 1 ... 10000, по умолчанию 1)", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const BasketKey key = lineKey(ctx);
        // The line is added only if it exists in the price list. All three key fields select the
        // row, and its names and retail price are taken from the database, not from the command
        // line.
        SqlQuery q(ctx.store(), QStringLiteral("SELECT SUPPLIER, PARTNUMBER, GROUPCODE, SUPNAME, PARTNAME, ROZNICA "
                                               "FROM price WHERE SUPPLIER = :s AND PARTNUMBER = :p AND GROUPCODE = :g"));
        q.bind(QStringLiteral("s"), key.supplier).bind(QStringLiteral("p"), key.partNumber).bind(QStringLiteral("g"), key.groupCode).exec();
        if (!q.next())
            throw UserError(QStringLiteral("В прайс-листе нет строки %1 %2 %3").arg(key.supplier, key.partNumber, key.groupCode));
        const PriceLine line{q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("PARTNUMBER")),
                             q.text(QStringLiteral("GROUPCODE")), q.text(QStringLiteral("SUPNAME")),
                             q.text(QStringLiteral("PARTNAME")), q.money(QStringLiteral("ROZNICA"))};
        // The count defaults to 1 when --count is absent. This command checks only that the value
        // fits in an int.
        PreorderBasket::add(ctx.store(), user, line, number(ctx, "count", 1));
        printBasket(ctx, user, clientOption(ctx, false));
        return 0;
    });

const CliCommand basketCountCommand(
    "basket-count", "basket-count --user NAME --supplier CODE --part NUMBER --group CODE --count N [--client ID]",
    "изменить количество в строке корзины", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // --count has no default here, so it has to be given.
        PreorderBasket::setCount(ctx.store(), user, lineKey(ctx), number(ctx, "count"));
        printBasket(ctx, user, clientOption(ctx, false));
        return 0;
    });

const CliCommand basketDeleteCommand(
    "basket-delete", "basket-delete --user NAME --supplier CODE --part NUMBER --group CODE [--client ID]",
    "удалить строку корзины", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const BasketKey key = lineKey(ctx);
        // Membership is checked first so that deleting a line that is not in the basket fails with
        // its part number instead of passing silently.
        if (!PreorderBasket::contains(ctx.store(), user, key))
            throw UserError(QStringLiteral("Строки %1 нет в корзине").arg(key.partNumber));
        PreorderBasket::remove(ctx.store(), user, key);
        printBasket(ctx, user, clientOption(ctx, false));
        return 0;
    });

const CliCommand basketClearCommand(
    "basket-clear", "basket-clear --user NAME", "очистить корзину пользователя", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // Prints the number of removed lines that clear returns. The emptied basket is not shown.
        ctx.out << "Удалено строк: " << PreorderBasket::clear(ctx.store(), user) << '\n';
        return 0;
    });

const CliCommand basketDiscountCommand(
    "basket-discount",
    "basket-discount --user NAME --client ID --supplier CODE --part NUMBER --group CODE --discount N [--yes]",
    "изменить скидку клиента на группу строки корзины (0 удаляет скидку; --yes подтверждает удаление)",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // The client is required here because the discount belongs to a client. The same client is
        // then used to price the printed basket.
        const qint64 client = clientOption(ctx);
        // cliConfirm reads --yes, which is declared as a flag below. By the help text it confirms
        // removal when the new discount is 0.
        PreorderBasket::setDiscount(ctx.store(), user, client, lineKey(ctx), number(ctx, "discount"), cliConfirm(ctx));
        printBasket(ctx, user, client);
        return 0;
    },
    {QStringLiteral("yes")});

const CliCommand clientsCommand(
    "clients", "clients [--type KIND] [--by-number]", "список клиентов (номер, название, тип)", [](CliContext &ctx) {
        // --type is passed through as given. --by-number switches the order from name to number
        // and is declared as a flag, so it takes no value.
        const auto list = Clients::list(ctx.store(), ctx.args.option(QStringLiteral("type")),
                                        ctx.args.has(QStringLiteral("by-number")) ? ClientOrder::ByNumber
                                                                                  : ClientOrder::ByName);
        ctx.out << "ID\tNAME\tTYPE\n";
        for (const ClientRecord &c : list)
            ctx.out << c.id.value_or(0) << '\t' << c.name << '\t' << c.type << '\n';
        return 0;
    },
    {QStringLiteral("by-number")});

const CliCommand discountsCommand(
    "discounts", "discounts --client ID", "скидки клиента по группам", [](CliContext &ctx) {
        ctx.out << "CODE\tSUPPLIER\tNAME\tDISCOUNT\n";
        for (const DiscountRow &r : ClientDiscounts::list(ctx.store(), clientOption(ctx)))
            ctx.out << r.code << '\t' << r.supplier << '\t' << r.name << '\t' << r.discount << '\n';
        return 0;
    });

const CliCommand discountSetCommand(
    "discount-set", "discount-set --user NAME --client ID --group CODE --supplier CODE --discount N",
    "задать скидку клиента на группу (не выше предела; директору можно выше)", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const qint64 client = clientOption(ctx);
        const DiscountKey key{client, cliRequired(ctx, "group"), cliRequired(ctx, "supplier")};
        // The group has to exist for this supplier before a discount can be saved for it.
        const GroupDiscountInfo g = ClientDiscounts::group(ctx.store(), key.code, key.supplier);
        if (!g.found)
            throw UserError(QStringLiteral("Группа %1 поставщика %2 не найдена").arg(key.code, key.supplier));
        // An existing discount keeps its own name and passes its key to save as the row to
        // replace. Otherwise the group's name is used, and nullopt marks a new row.
        const auto existing = ClientDiscounts::find(ctx.store(), key);
        DiscountRow row{client, key.code, key.supplier, existing ? existing->name : g.name, number(ctx, "discount"), {}};
        ClientDiscounts::save(ctx.store(), user, row, existing ? std::optional<DiscountKey>(key) : std::nullopt);
        ctx.out << "Скидка " << row.discount << "% на группу " << key.code << " сохранена\n";
        return 0;
    });

const CliCommand discountAllCommand(
    "discount-all", "discount-all --user NAME --client ID --koef N [--supplier CODE]",
    "скидки клиента на все группы: (скидка макс * КОЭФ) / 100", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // By the help text each discount is (maximum discount * koef) / 100, so a maximum of 20
        // with --koef 50 gives 10.
        const auto r = ClientDiscounts::addForAllGroups(ctx.store(), user, clientOption(ctx), number(ctx, "koef"),
                                                         ctx.args.option(QStringLiteral("supplier")));
        ctx.out << "Сохранено скидок: " << r.stored << '\n';
        for (const QString &e : r.errors)
            ctx.err << e << '\n';
        // After the stored count and every error message on ctx.err, the exit code is 1 if any
        // group failed, so a script can detect a partial failure.
        return r.failed == 0 ? 0 : 1;
    });

const CliCommand discountPrintCommand(
    "discount-print", "discount-print --client ID", "записать перечень скидок клиента в reports/discount.txt",
    [](CliContext &ctx) {
        // The current time is taken here and passed in. The command prints the path that
        // writePrintout returns.
        ctx.out << DiscountFiles::writePrintout(ctx.store(), ctx.home().reportsDir(), clientOption(ctx),
                                                QDateTime::currentDateTime())
                << '\n';
        return 0;
    });

const CliCommand discountExportCommand(
    "discount-export", "discount-export --client ID", "выгрузить скидки клиента в файл групп/скидок (.ung)",
    [](CliContext &ctx) {
        ctx.out << DiscountFiles::writeExport(ctx.store(), ctx.home().reportsDir(), clientOption(ctx),
                                              QDate::currentDate())
                << '\n';
        return 0;
    });

const CliCommand clientDeleteCommand(
    "client-delete", "client-delete --user NAME --client ID [--yes]",
    "удалить клиента (только администратор; клиент 0 не удаляется)", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const qint64 id = clientOption(ctx);
        // remove returning false becomes a UserError. Client 0 gets its own message because the
        // help says it is never deleted.
        if (!Clients::remove(ctx.store(), user, id, cliConfirm(ctx)))
            throw UserError(id == 0 ? QStringLiteral("Клиент №0 (склад магазина) не удаляется")
                                    : QStringLiteral("Клиент не удален"));
        ctx.out << "Клиент №" << id << " удален\n";
        return 0;
    },
    {QStringLiteral("yes")});

} // namespace
