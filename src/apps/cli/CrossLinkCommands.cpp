/*
 * Registers the command-line commands that read and change the replacement-group catalogue: the
 * history of a catalogue row, vetoes that keep a part out of a group, and supersessions of an old
 * part number by a new one. Each command is a CliCommand built at namespace scope from its name,
 * usage line, help text and a handler that gets the CliContext and returns the exit code. Handlers
 * that change data call cliUser first and pass the resulting ActingUser to the catalogue class,
 * which decides what that user may do. Part numbers are trimmed and uppercased before use, so
 * lookups do not depend on how a number was typed.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "catalogue/cross/CrossHistory.h"
#include "catalogue/cross/CrossVetoes.h"
#include "catalogue/cross/Supersessions.h"
#include "shell/Regional.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"

namespace {

// Trimmed and uppercased so that " abc-1 " and "ABC-1" name the same part; a missing or empty
// option throws from cliRequired.
QString part(CliContext &ctx, const char *option) { return cliRequired(ctx, option).trimmed().toUpper(); }

// True when at least one row of the catalogue table has this part code; only the first row is
// fetched. The table name is quoted because CROSS is an SQL keyword.
bool isPart(Store &store, const QString &number)
{
    SqlQuery q(store, QStringLiteral("SELECT 1 FROM \"cross\" WHERE PARTNUMBER = :p"));
    q.bind(QStringLiteral("p"), number).exec();
    return q.next();
}

const CliCommand historyCommand(
    "cross-history", "cross-history NUMBER",
    "история связи замен: откуда взялась строка справочника (NUMBER — код товара или номер замены группы)",
    [](CliContext &ctx) {
        // Normalised the same way as part(), but taken from the first positional argument.
        const QString number = ctx.args.positional(0).trimmed().toUpper();
        if (number.isEmpty())
            throw UserError(QStringLiteral("Не задан номер"));
        Store &store = ctx.store();
        // The number is first tried as a part code; only when it has no history and is not a part
        // in the table is it tried as a group's replacement number.
        QList<CrossLogEntry> entries = CrossHistory::ofPart(store, number);
        const bool known = isPart(store, number);
        if (entries.isEmpty() && !known)
            entries = CrossHistory::ofGroup(store, number);
        // The error is raised only when neither lookup found history and the number is not a part
        // code; a known part with an empty history still prints the header.
        if (entries.isEmpty() && !known && !isPart(store, number))
            throw UserError(QStringLiteral("Номер %1 не найден в справочнике замен").arg(number));
        ctx.out << "Изменено\tКод товара\tБыл\tСтал\tИсточник\tОткуда\tДата источника\tПользователь\n";
        for (const CrossLogEntry &e : entries)
            ctx.out << e.describe() << "\n";
        // Reached for a known part without log entries: the note goes to stderr and the exit code
        // stays 0, so stdout holds only the header.
        if (entries.isEmpty())
            ctx.err << CrossHistory::unknownOriginText() << "\n";
        return 0;
    });

const CliCommand vetoCommand("cross-veto",
                             "cross-veto --user NAME --part NUMBER --group CROSSNUMBER --reason TEXT",
                             "запретить связь: код товара не входит в группу замен; товар уходит из группы, "
                             "и импорт больше его не вернет "
                             "(директор, администратор)",
                             [](CliContext &ctx) {
                                 // The acting user is read before the other options, so the
                                 // password is asked even when a later option turns out to be
                                 // missing.
                                 const ActingUser user = cliUser(ctx);
                                 // Only the part is normalised; the group and reason reach
                                 // CrossVetoes as typed. The result is the group the part was
                                 // moved to, printed as the single output line.
                                 const QString target =
                                     CrossVetoes::veto(ctx.store(), user, part(ctx, "part"),
                                                       cliRequired(ctx, "group"), cliRequired(ctx, "reason"));
                                 ctx.out << "Перенесен в группу\t" << target << "\n";
                                 return 0;
                             });

const CliCommand liftCommand("cross-veto-lift",
                             "cross-veto-lift --user NAME --part NUMBER [--group CROSSNUMBER]",
                             "снять запрет связи (директор, администратор); товар остается в своей группе",
                             [](CliContext &ctx) {
                                 const ActingUser user = cliUser(ctx);
                                 // --group is optional and passed through as read, without
                                 // uppercasing; lift returns how many vetoes were removed, and 0
                                 // still exits 0.
                                 const int n = CrossVetoes::lift(ctx.store(), user, part(ctx, "part"),
                                                                 ctx.args.option(QStringLiteral("group")));
                                 ctx.out << "Снято запретов\t" << n << "\n";
                                 return 0;
                             });

const CliCommand vetoesCommand(
    "cross-vetoes", "cross-vetoes", "список запрещенных связей замен (через табуляцию)", [](CliContext &ctx) {
        // The veto time is printed as regional date and time joined by a space, so it stays one
        // tab-separated column.
        ctx.out << "Код товара\tГруппа\tПеренесен в\tПричина\tПользователь\tЗапрещено\n";
        for (const CrossVeto &v : CrossVetoes::all(ctx.store()))
            ctx.out << QStringList{v.partNumber,
                                   v.crossNumber,
                                   v.movedTo,
                                   v.reason,
                                   v.user,
                                   Regional::formatDate(v.vetoed.date()) + QLatin1Char(' ')
                                       + Regional::formatTime(v.vetoed.time())}
                           .join(QLatin1Char('\t'))
                    << "\n";
        return 0;
    });

const CliCommand supersedeCommand(
    "supersede", "supersede --user NAME --old NUMBER --new NUMBER [--date dd.MM.yyyy] [--source TEXT]",
    "внести замену номера: старый код товара заменен новым (цепочки без циклов)", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // --date defaults to today and --source is optional; nothing is printed on success.
        Supersessions::supersede(ctx.store(), user, part(ctx, "old"), part(ctx, "new"),
                                 cliDate(ctx, "date", QDate::currentDate()),
                                 ctx.args.option(QStringLiteral("source")));
        return 0;
    });

const CliCommand supersedeRemoveCommand(
    "supersede-remove", "supersede-remove --user NAME --old NUMBER",
    "снять замену номера: старый код товара больше не заменен новым (запись в истории связи)",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const QString old = part(ctx, "old");
        // remove answers false when the old number has no supersession, which becomes an error
        // naming the number.
        if (!Supersessions::remove(ctx.store(), user, old))
            throw UserError(QStringLiteral("Номер %1 не заменен").arg(old));
        return 0;
    });

const CliCommand supersessionsCommand(
    "supersessions", "supersessions [--part NUMBER]",
    "замены номеров (старый -> новый); с --part только цепочка через этот номер", [](CliContext &ctx) {
        Store &store = ctx.store();
        // With --part only the links touching that number are listed; an empty --part throws from
        // part() instead of listing everything.
        const QList<Supersession> links = ctx.args.has(QStringLiteral("part"))
            ? Supersessions::touching(store, part(ctx, "part"))
            : Supersessions::all(store);
        ctx.out << "Старый номер\tНовый номер\tДата замены\tИсточник\tПользователь\n";
        for (const Supersession &s : links)
            ctx.out << QStringList{s.oldPart, s.newPart, Regional::formatDate(s.date), s.source, s.user}.join(
                QLatin1Char('\t'))
                    << "\n";
        return 0;
    });

} // namespace
