/*
 * Adds two commands. "price-policy" dispatches on its first positional word to add, list, delete,
 * preview or apply markup rules through PricePolicy. "suggest" computes order suggestions for one
 * supplier and can then raise warehouse minimums or send an order. Each handler reads its options
 * through the shared cli helpers, which throw UserError on missing or malformed values, so a bad
 * option stops the command before the store call it feeds. Tables go to stdout as TAB-separated
 * lines. Counts and summaries go to stderr after stdout is flushed, so the two streams appear in
 * the order they were written.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "purchasing/OrderSuggestions.h"
#include "purchasing/PricePolicy.h"
#include "shell/Regional.h"
#include "store/StoreError.h"

namespace {

// Percentages and band limits in the regional form ("12,5"; "." accepted too), checked by the rule itself.
Money percentOption(CliContext &ctx, const char *option, std::optional<Money> defaultValue = std::nullopt)
{
    // Delegates to cliMoney, so a percentage is parsed exactly like any money option, and an
    // absent option with no default is rejected there.
    return cliMoney(ctx, option, defaultValue);
}

// Returns nullopt only when the option is missing altogether. A present option always goes to
// cliMoney without a default, so even an empty value ("--from" as the last argument) is parsed and
// checked.
std::optional<Money> optionalMoney(CliContext &ctx, const char *option)
{
    if (!ctx.args.has(QString::fromLatin1(option)))
        return std::nullopt;
    return cliMoney(ctx, option);
}

// Trimmed and upper-cased, so "abc " and "ABC" pick the same supplier. A missing option gives an
// empty string, which is passed on unchanged to PricePolicy.
QString supplierOption(CliContext &ctx)
{
    return ctx.args.option(QStringLiteral("supplier")).trimmed().toUpper();
}

// Money in the plain form with "," for the TAB-separated lines: scripts compare them as they are.
QString plain(Money m) { return m.toPlainString(2).replace(QLatin1Char('.'), QLatin1Char(',')); }

// Authenticates first, so a wrong password fails before any rule option is examined. It then fills
// one PriceRule and prints whatever PricePolicy::add returns after the "Правило" label.
int policyAdd(CliContext &ctx)
{
    const ActingUser user = cliUser(ctx);
    PriceRule rule;
    rule.supplier = cliRequired(ctx, "supplier");
    rule.group = ctx.args.option(QStringLiteral("group"));
    // Either bound may be absent, which leaves that side of the purchase-price band open.
    rule.from = optionalMoney(ctx, "from");
    rule.to = optionalMoney(ctx, "to");
    rule.markup = percentOption(ctx, "markup");
    // --markup has no default and is therefore required, while --floor falls back to a
    // default-constructed Money.
    rule.floor = percentOption(ctx, "floor", Money());
    // A missing --round hands an empty string to PriceRounding::parse. Any nullopt from the parser
    // is reported together with the accepted choices.
    const std::optional<PriceRounding> rounding =
        PriceRounding::parse(ctx.args.option(QStringLiteral("round")));
    if (!rounding)
        throw UserError(QStringLiteral("--round: ожидается %1").arg(PriceRounding::choicesText()));
    rule.rounding = *rounding;
    ctx.out << "Правило\t" << PricePolicy::add(ctx.store(), user, rule) << "\n";
    return 0;
}

int policyList(CliContext &ctx)
{
    // The ten header columns must stay in the same order as the fields joined for each row below.
    ctx.out << "№\tПоставщик\tГруппа\tВход от\tВход до\tНаценка, %\tМинимум, "
               "%\tОкругление\tПользователь\tИзменено\n";
    // The bounds use plain() with a comma; markup and floor go through Regional::formatMoney with
    // two decimals. An open bound prints as an empty field.
    for (const PriceRule &r : PricePolicy::list(ctx.store()))
        ctx.out << QStringList{QString::number(r.id),
                               r.supplier,
                               r.group,
                               r.from ? plain(*r.from) : QString(),
                               r.to ? plain(*r.to) : QString(),
                               Regional::formatMoney(r.markup, 2, false),
                               Regional::formatMoney(r.floor, 2, false),
                               r.rounding.text(),
                               r.user,
                               Regional::formatDate(r.changed.date())}
                       .join(QLatin1Char('\t'))
                << "\n";
    return 0;
}

int policyDelete(CliContext &ctx)
{
    const ActingUser user = cliUser(ctx);
    bool ok = false;
    // Index 1 because positional(0) is the action word "delete". A missing or non-numeric ID fails
    // toLongLong and is reported as no rule number.
    const qint64 id = ctx.args.positional(1).toLongLong(&ok);
    if (!ok)
        throw UserError(QStringLiteral("Укажите номер правила"));
    // A false result from remove is reported as an unknown rule number.
    if (!PricePolicy::remove(ctx.store(), user, id))
        throw UserError(QStringLiteral("Правило №%1 не найдено").arg(id));
    return 0;
}

int policyPreview(CliContext &ctx)
{
    // Counts, inside the callback, the rows currently below the minimum markup, while n is the
    // count preview itself returns.
    qint64 below = 0;
    const qint64 n = PricePolicy::preview(ctx.store(), supplierOption(ctx), [&](const PriceChange &c) {
        ctx.out << QStringList{c.supplier,        c.partNumber,       c.groupCode,
                               plain(c.purchase), plain(c.oldRetail), plain(c.newRetail)}
                       .join(QLatin1Char('\t'))
                << "\n";
        if (c.belowFloor)
            ++below;
    });
    // Flushing stdout before writing stderr keeps the summary after the table when both streams go
    // to the same terminal.
    ctx.out.flush();
    ctx.err << QStringLiteral("Изменится цен: %1; сейчас ниже минимальной наценки: %2").arg(n).arg(below)
            << "\n";
    return 0;
}

int policyApply(CliContext &ctx)
{
    const ActingUser user = cliUser(ctx);
    const QString supplier = supplierOption(ctx);
    // Without --yes, preview runs with a no-op callback only to count the rows. The question is
    // printed with the answer "Нет", in the same form cliConfirm uses, and the command exits with
    // 1 without calling apply.
    if (!ctx.args.has(QStringLiteral("yes"))) {
        const qint64 n = PricePolicy::preview(ctx.store(), supplier, [](const PriceChange &) {});
        ctx.out << QStringLiteral("Изменить розничные цены по наценкам (%1 строк)? Нет").arg(n) << "\n";
        return 1;
    }
    // Only this path changes retail prices. It prints how many changed and how many had been below
    // the floor.
    const PriceApplyResult r = PricePolicy::apply(ctx.store(), user, supplier);
    ctx.out << "Изменено цен\t" << r.changed << "\n";
    ctx.out << "Было ниже минимальной наценки\t" << r.belowFloor << "\n";
    return 0;
}

// The "yes" flag list matters for parsing. Without it, "apply --user A --yes --supplier S" would
// let --yes swallow "--supplier" as its value, and "S" would become a positional.
const CliCommand pricePolicyCommand(
    "price-policy",
    "price-policy add --user NAME --supplier S [--group G] [--from A] [--to B] --markup PCT [--floor PCT] "
    "[--round 0.10|0.50|1|5|,90] | list | delete --user NAME ID | preview [--supplier S] | "
    "apply --user NAME [--supplier S] --yes",
    "наценки: правила по поставщику, группе и диапазону цены закупки; preview печатает строки прайса, "
    "цена которых изменится (поставщик, код, группа, вход, старая и новая розница), apply их меняет "
    "(директор, администратор)",
    [](CliContext &ctx) {
        // A missing or unrecognised action word falls through to the error that lists the five
        // actions.
        const QString action = ctx.args.positional(0);
        if (action == QLatin1String("add"))
            return policyAdd(ctx);
        if (action == QLatin1String("list"))
            return policyList(ctx);
        if (action == QLatin1String("delete"))
            return policyDelete(ctx);
        if (action == QLatin1String("preview"))
            return policyPreview(ctx);
        if (action == QLatin1String("apply"))
            return policyApply(ctx);
        throw UserError(QStringLiteral("Укажите действие: add, list, delete, preview, apply"));
    },
    {QStringLiteral("yes")});

// The defaults are 90 days of history, 14 days of cover and today's date. The supplier is
// normalised like supplierOption, so it matches the stored code.
int suggest(CliContext &ctx)
{
    const ActingUser user = cliUser(ctx);
    SuggestionOptions o;
    o.supplier = cliRequired(ctx, "supplier").trimmed().toUpper();
    o.days = int(cliInt(ctx, "days", 90));
    o.cover = int(cliInt(ctx, "cover", 14));
    o.today = cliDate(ctx, "today", QDate::currentDate());
    QList<OrderSuggestion> lines = OrderSuggestions::compute(ctx.store(), user, o);
    const QStringList parts = ctx.args.options(QStringLiteral("part"));
    // --part may be repeated. Each value is trimmed and upper-cased, then every suggestion whose
    // part number is not listed is dropped.
    if (!parts.isEmpty()) {
        QStringList wanted;
        for (const QString &p : parts)
            wanted << p.trimmed().toUpper();
        // The filtered list is also what raiseMinimums and send receive, so --part limits what is
        // raised or ordered, not only what is printed.
        lines.removeIf([&wanted](const OrderSuggestion &s) { return !wanted.contains(s.partNumber); });
    }
    ctx.out << "Код товара\tГруппа\tНаименование\tПродано\tПоиски без продажи\tСвободно\tВ пути\tСрок, "
               "дн.\tСклад\t"
               "Нужно\tПредложено\tМинимум\n";
    // A negative minimum prints as an empty field rather than a number.
    for (const OrderSuggestion &s : std::as_const(lines))
        ctx.out << QStringList{s.partNumber,
                               s.groupCode,
                               s.partName,
                               QString::number(s.sold),
                               QString::number(s.lost),
                               QString::number(s.free),
                               QString::number(s.onTheWay),
                               QString::number(s.leadDays),
                               s.warehouse,
                               QString::number(s.target),
                               QString::number(s.suggested),
                               s.minimum < 0 ? QString() : QString::number(s.minimum)}
                       .join(QLatin1Char('\t'))
                << "\n";
    // When both switches are given, minimums are raised before the order is sent.
    if (ctx.args.has(QStringLiteral("raise"))) {
        const int n = OrderSuggestions::raiseMinimums(ctx.store(), user, o.supplier, lines);
        ctx.out.flush();
        ctx.err << QStringLiteral("Минимум склада поднят: %1").arg(n) << "\n";
    }
    if (ctx.args.has(QStringLiteral("order"))) {
        const ReplenishResult r = OrderSuggestions::send(ctx.store(), user, o.supplier, lines, o.today);
        ctx.out.flush();
        // Warnings are reported one by one before the order number and the unit total.
        for (const QString &w : r.warnings)
            cliWarn(ctx, cliOneLine(w));
        ctx.err << QStringLiteral("Заказ №%1: единиц %2").arg(r.orderNr).arg(r.units()) << "\n";
    }
    return 0;
}

const CliCommand suggestCommand(
    "suggest",
    "suggest --user NAME --supplier S [--days N] [--cover N] [--today dd.MM.yyyy] [--part NUMBER ...] "
    "[--order] "
    "[--raise]",
    "предложение заказа поставщику: продажи и поиски без продажи за N дней (90), свободный остаток группы "
    "замен, "
    "товар в пути, срок поставки; сколько заказать на --cover дней (14) после поставки. --order ставит "
    "предложенное в заказ на склад, --raise поднимает минимум склада (директор, администратор)",
    suggest, {QStringLiteral("order"), QStringLiteral("raise")});

} // namespace
