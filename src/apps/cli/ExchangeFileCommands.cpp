/*
 * Registers the file exchanges of the main window: three price list and group exports under
 * export, the UNIGROUP group and discount load, the stock load from the xmag2.dbf table and the
 * client load from a text file. Each command gets the acting user before touching the store; those
 * with a window question take the answer from cliConfirm and exit 1 without changes when it is No.
 * Counters go to stdout as tab-separated name and value lines, while warnings and per-line
 * problems go to stderr.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "exchange/AmobImport.h"
#include "exchange/ClientImport.h"
#include "exchange/GroupExchange.h"
#include "exchange/PriceListExport.h"
#include "shell/ActingUser.h"
#include "shell/ProgramDir.h"
#include "store/StoreError.h"

#include <QDate>
#include <QDir>

namespace {

// The price list exports and the group export: the window's question is answered by --yes; the path of
// the written file is printed.
int runExport(CliContext &ctx)
{
    // The subcommand name picks the export, since all three registrations share this handler.
    const QString kind = ctx.args.positional(0);
    const ActingUser user = cliUser(ctx);
    // User and confirmation are obtained before anything is written; a No returns 1.
    const CliConfirm confirm = cliConfirm(ctx);
    Store &store = ctx.store();
    ctx.home().createWorkingDirs();
    const QString dir = ctx.home().reportsDir();
    if (kind == QLatin1String("actExportGroup")) {
        if (!confirm(GroupExchange::exportQuestionText()))
            return 1;
        ctx.out << QDir::toNativeSeparators(GroupExchange::exportGroups(store, user.level, dir)) << "\n";
        return 0;
    }
    // Anything other than actExportUNI is taken as the client export; of the registrations below
    // only actExportClient reaches this line.
    const PriceListExport::Kind k =
        kind == QLatin1String("actExportUNI") ? PriceListExport::Kind::Uni : PriceListExport::Kind::Client;
    if (!confirm(PriceListExport::questionText()))
        return 1;
    // Today's date is passed as the export date.
    const PriceExportResult r = PriceListExport::run(store, user.level, k, dir, QDate::currentDate());
    // Missing groups and the skipped count go to stderr, so stdout carries only the written path
    // for a script to capture.
    for (const QString &code : r.missingGroups)
        ctx.err << PriceListExport::groupMissingText(code) << "\n";
    if (r.skipped)
        ctx.err << "Не выгружено строк: " << r.skipped << "\n";
    ctx.out << QDir::toNativeSeparators(r.path) << "\n";
    return 0;
}

const CliSubcommand exportUniCommand("export", "actExportUNI", "export --user NAME actExportUNI [--yes]", runExport,
                                     {QStringLiteral("yes")});
const CliSubcommand exportClientCommand("export", "actExportClient", "export --user NAME actExportClient [--yes]",
                                        runExport, {QStringLiteral("yes")});
const CliSubcommand exportGroupCommand("export", "actExportGroup", "export --user NAME actExportGroup [--yes]",
                                       runExport, {QStringLiteral("yes")});

const CliCommand importUngCommand(
    "import-ung", "import-ung --user NAME FILE [--yes]",
    "загрузить группы и скидки поставщика (UNIGROUP); ошибки строк пишутся в import/errors_g.log",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const CliConfirm confirm = cliConfirm(ctx);
        const QString file = ctx.args.positional(0);
        if (file.isEmpty())
            throw UserError(QStringLiteral("Не задан файл групп/скидок"));
        // The file header is read before asking, because the question text is built from it;
        // nothing is imported on No.
        const UngHeader header = GroupExchange::inspect(file);
        if (!confirm(GroupExchange::questionText(header)))
            return 1;
        // Working directories are created because the import writes its error log in the import
        // directory.
        ctx.home().createWorkingDirs();
        const UngImportResult r = GroupExchange::importFile(ctx.store(), user.level, file, ctx.home().importDir());
        if (r.supplierAdded)
            ctx.err << cliOneLine(r.supplierMessage()) << "\n";
        ctx.out << "Строк:\t" << r.lines << "\n";
        ctx.out << "Добавлено:\t" << r.added << "\n";
        ctx.out << "Изменено:\t" << r.updated << "\n";
        ctx.out << "Ошибок:\t" << r.errors << "\n";
        // The log path is built here from the import directory and the log's name, not taken from
        // the result.
        ctx.out << "Журнал ошибок:\t"
                << QDir::toNativeSeparators(QDir(ctx.home().importDir()).filePath(GroupExchange::errorLogName()))
                << "\n";
        return 0;
    },
    {QStringLiteral("yes")});

const CliCommand importAmobCommand(
    "import-amob", "import-amob --user NAME [FILE]",
    "принять остатки из таблицы xmag2.dbf (по умолчанию в import/) приходными накладными поставщика ELIT",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // Without a file argument the table is looked for in the import directory.
        QString file = ctx.args.positional(0);
        if (file.isEmpty())
            file = QDir(ctx.home().importDir()).filePath(AmobImport::tableFileName());
        const AmobImportResult r = AmobImport::run(ctx.store(), user.level, file);
        ctx.out << "Записей:\t" << r.records << "\n";
        ctx.out << "Загружено:\t" << r.imported << "\n";
        ctx.out << "Накладных:\t" << r.invoices << "\n";
        ctx.out << "Единиц товара:\t" << r.units << "\n";
        ctx.out << "Нет в прайсе:\t" << r.notInPrice << "\n";
        if (!r.error.isEmpty()) {
            // The counters are flushed before the error is thrown, so what was loaded is visible
            // ahead of the error text.
            ctx.out.flush();
            throw StoreError(cliOneLine(r.error));
        }
        ctx.out << AmobImport::doneText() << "\n";
        return 0;
    });

const CliCommand importClientsCommand(
    "import-clients", "import-clients --user NAME FILE",
    "добавить клиентов из текстового файла (Windows-1251, поля через TAB)", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const QString file = ctx.args.positional(0);
        if (file.isEmpty())
            throw UserError(QStringLiteral("Не задан файл клиентов"));
        const ClientImportResult r =
            ClientImport::run(ctx.store(), user, file, [&ctx](const QString &text, const QString &reason) {
                ctx.err << cliOneLine(text);
                if (!reason.isEmpty())
                    ctx.err << " (" << cliOneLine(reason) << ")";
                ctx.err << "\n";
            });
        ctx.out << "Строк:\t" << r.lines << "\n";
        ctx.out << "Добавлено:\t" << r.added << "\n";
        // Skipped and warned lines are printed as one number: 3 skipped and 2 warned give 5.
        ctx.out << "Пропущено:\t" << r.skipped + r.warned << "\n";
        ctx.out << ClientImport::doneText() << "\n";
        return 0;
    });

} // namespace
