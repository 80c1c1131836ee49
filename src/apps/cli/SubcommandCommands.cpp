/*
 * doc and export have no code of their own: both hand over to runKind, which runs the entry in
 * cliSubcommands() whose command equals theirs and whose kind equals the first positional
 * argument.
 */
#include "apps/cli/CliCommand.h"
#include "store/StoreError.h"

namespace {

// Scans the subcommand list once and runs the first entry that matches both command and kind. The
// kinds seen for this command are collected along the way, so the error can name them.
int runKind(const QString &command, CliContext &ctx)
{
    const QString kind = ctx.args.positional(0);
    QStringList known;
    for (const CliSubcommandInfo &k : cliSubcommands()) {
        if (k.command != command)
            continue;
        if (k.kind == kind)
            return k.run(ctx);
        known << k.kind;
    }
    // The sorted list gives a stable error text. An empty kind asks for one, and an unknown kind
    // is named in the message.
    known.sort();
    if (kind.isEmpty())
        throw UserError(QStringLiteral("Укажите вид: %1").arg(known.join(QStringLiteral(", "))));
    throw UserError(QStringLiteral("Неизвестный вид \"%1\"; известны: %2").arg(kind, known.join(QStringLiteral(", "))));
}

const CliCommand docCommand(
    "doc", "doc KIND КЛЮЧИ (--pdf FILE | --params)",
    "напечатать документ по его ключам в PDF или показать его параметры и итоги",
    [](CliContext &ctx) { return runKind(QStringLiteral("doc"), ctx); });

const CliCommand exportCommand(
    "export", "export ACTION [--from dd.MM.yyyy --to dd.MM.yyyy] [--invoice DOC] [--user NAME] [--yes]",
    "записать файл выгрузки действия ACTION и напечатать его путь",
    [](CliContext &ctx) { return runKind(QStringLiteral("export"), ctx); });

} // namespace
