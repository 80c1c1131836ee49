/*
 * Implements one command that reports unmet demand: part numbers that were searched for in a
 * period and not bought, with their request counts. It can first delete search records older than
 * a given date. With only --purge-before, the command stops after deleting and prints nothing to
 * ctx.out.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "catalogue/LostDemand.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

namespace {

const CliCommand lostDemandCommand(
    "lost-demand",
    "lost-demand --user NAME --from dd.MM.yyyy [--to dd.MM.yyyy] [--kind notfound|nostock|notbought] "
    "[--purge-before dd.MM.yyyy]",
    "неудовлетворенный спрос за период: номера, которые искали и не купили, по числу запросов; "
    "--purge-before удаляет записи поисков до даты",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const bool purge = ctx.args.has(QStringLiteral("purge-before"));
        // The purge runs before the listing. Its count goes to ctx.err, so ctx.out carries only
        // the table.
        if (purge) {
            const int gone = LostDemand::purgeBefore(ctx.store(), user, cliDate(ctx, "purge-before"));
            ctx.err << QStringLiteral("Удалено записей: %1").arg(gone) << "\n";
            if (!ctx.args.has(QStringLiteral("from")))
                return 0;
        }
        std::optional<LostDemand::Kind> kind;
        // An unknown kind name gives an empty optional and throws. Without --kind the optional
        // stays empty and every kind is listed.
        if (ctx.args.has(QStringLiteral("kind"))) {
            kind = LostDemand::kindFromName(ctx.args.option(QStringLiteral("kind")));
            if (!kind)
                throw UserError(QStringLiteral("--kind: ожидается notfound, nostock или notbought"));
        }
        const QDate from = cliDate(ctx, "from");
        // The end of the period defaults to today; the start has no default.
        const QDate to = cliDate(ctx, "to", QDate::currentDate());
        ctx.out << "Номер\tВид\tКод замены\tНаименование\tЗапросов\tПоследний запрос\n";
        for (const LostDemand::Line &l : LostDemand::list(ctx.store(), user, from, to, kind))
            ctx.out << QStringList{l.number, LostDemand::kindCaption(l.kind), l.crossNumber, l.partName,
                                   QString::number(l.count), l.last.toString(QStringLiteral("dd.MM.yyyy HH:mm"))}
                           .join(QLatin1Char('\t'))
                    << "\n";
        return 0;
    });

} // namespace
