/*
 * Registers the commands that load supplier data without the window: a UNIPRICE price list, the
 * building of the cross exchange table from a text file, the import of that table and the
 * recrossing of stock, receipts and price lists. The core import classes ask their questions
 * through listener interfaces; CliPriceListener and CliCrossListener give every question the same
 * answer, chosen once from --on-known-short or --on-conflict. Both imports validate that answer
 * option before opening the store, and the import or reports directory is created before a default
 * log, table or journal path inside it is used.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "catalogue/cross/CrossExchangeFile.h"
#include "catalogue/cross/CrossImport.h"
#include "catalogue/cross/CrossMerge.h"
#include "catalogue/cross/Recrossing.h"
#include "exchange/PriceImport.h"
#include "shell/ProgramDir.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QFileInfo>
#include <cstdio>

namespace {

// The cross dialog's answer for a headless load: the same choice for every new part whose short number
// is already known. "add" takes the first (lowest) number, which the dialog shows as current.
class CliPriceListener : public PriceImportListener
{
public:
    // The answer kind is fixed for the whole load.
    explicit CliPriceListener(CrossAnswer::Kind kind) : m_kind(kind) {}
    // The short and full numbers of the question are ignored; for Add the first offered number is
    // returned, or an empty string when none is offered, and every other kind carries no number.
    CrossAnswer askCross(const QString &, const QString &, const QStringList &numbers) override
    {
        return CrossAnswer{m_kind, m_kind == CrossAnswer::Add ? numbers.value(0) : QString()};
    }

private:
    CrossAnswer::Kind m_kind;
};

// Maps the option text to an answer; matching is case-sensitive, "stop" maps to Abort, and any
// other text throws.
CrossAnswer::Kind knownShortAnswer(const QString &value)
{
    if (value == QLatin1String("add"))
        return CrossAnswer::Add;
    if (value == QLatin1String("new"))
        return CrossAnswer::New;
    if (value == QLatin1String("skip"))
        return CrossAnswer::Skip;
    if (value == QLatin1String("stop"))
        return CrossAnswer::Abort;
    throw UserError(QStringLiteral("--on-known-short: ожидается add, new, skip или stop"));
}

const CliCommand importUniCommand(
    "import-uni", "import-uni FILE [--coefficient K] [--date dd.MM.yyyy] [--full] [--on-known-short add|new|skip|stop]",
    "загрузить прайс-лист поставщика формата UNIPRICE; ошибки строк пишутся в import/errors.log",
    [](CliContext &ctx) {
        const QString file = ctx.args.positional(0);
        if (file.isEmpty())
            throw UserError(QStringLiteral("Не задан файл прайс-листа"));
        // Parsed before the file is inspected, so a bad --on-known-short fails before any reading.
        const CrossAnswer::Kind answer =
            knownShortAnswer(ctx.args.option(QStringLiteral("on-known-short"), QStringLiteral("stop")));
        Store &store = ctx.store();
        // The file's header supplies the defaults: supplier name, coefficient and price date; the
        // options below override only what they name.
        const UniFileInfo info = PriceImport::inspect(store, file);

        PriceImportOptions o;
        o.file = file;
        o.supplierName = info.header.name;
        o.coefficient = info.coefficient;
        if (ctx.args.has(QStringLiteral("coefficient")))
            o.coefficient = Money::parse(ctx.args.option(QStringLiteral("coefficient")));
        // Date order: --date, else the file's date when valid, else today; a --date that does not
        // parse is rejected rather than falling back.
        o.priceDate = info.priceDate.isValid() ? info.priceDate : QDate::currentDate();
        if (ctx.args.has(QStringLiteral("date"))) {
            o.priceDate = StoreDates::parse(ctx.args.option(QStringLiteral("date")));
            if (!o.priceDate.isValid())
                throw UserError(QStringLiteral("--date: ожидается дата дд.ММ.гггг"));
        }
        o.fullReload = ctx.args.has(QStringLiteral("full"));
        // mkpath does nothing when the directory exists; it must exist before the error log path
        // inside it is handed to the import.
        QDir().mkpath(ctx.home().importDir());
        o.errorLog = QDir(ctx.home().importDir()).filePath(QStringLiteral("errors.log"));

        CliPriceListener listener(answer);
        PriceImport import(store, listener);
        const PriceImportResult r = import.run(o);
        cliReportPriceImport(ctx, r, o.errorLog);
        return 0;
    },
    {QStringLiteral("full")});

const CliCommand makeCrossDbCommand(
    "make-cross-db", "make-cross-db TEXTFILE [--out FILE] [--cp1251]",
    "создать таблицу обмена кроссов cross.db (по умолчанию в import/) из текста «номер группы<TAB>код товара"
    "[<TAB>короткий номер]» в UTF-8 (или Windows-1251 с --cp1251)",
    [](CliContext &ctx) {
        const QString source = ctx.args.positional(0);
        // An empty name and a file that cannot be opened give the same error text.
        QFile f(source);
        if (source.isEmpty() || !f.open(QIODevice::ReadOnly))
            throw UserError(QStringLiteral("Не могу найти указанный файл: ") + source);
        // The whole file is read at once and decoded as UTF-8, or as Windows-1251 with --cp1251.
        const QByteArray bytes = f.readAll();
        QString text;
        if (ctx.args.has(QStringLiteral("cp1251"))) {
            QStringDecoder dec("windows-1251");
            text = dec(bytes);
        } else {
            text = QString::fromUtf8(bytes);
        }
        QString out = ctx.args.option(QStringLiteral("out"));
        // Without --out the table goes to the import directory under the exchange file's standard
        // name, the same path import-cross reads by default.
        if (out.isEmpty()) {
            ctx.home().createWorkingDirs();
            out = QDir(ctx.home().importDir()).filePath(CrossExchangeFile::fileName());
        }
        // Lines are split on LF only, so a CR from CRLF files stays at the end of each line passed
        // to CrossExchangeFile::build; the count printed is what build returns.
        const int n = CrossExchangeFile::build(out, text.split(QLatin1Char('\n')));
        ctx.out << "Записано строк: " << n << " в " << QDir::toNativeSeparators(out) << "\n";
        return 0;
    },
    {QStringLiteral("cp1251")});

// The conflict dialog's answer for a headless cross import.
class CliCrossListener : public CrossImportListener
{
public:
    // The store is kept only for merge mode, which merges groups itself.
    CliCrossListener(Store &store, QString mode) : m_store(store), m_mode(std::move(mode)) {}
    CrossDecision conflict(const CrossConflict &c) override
    {
        if (m_mode == QLatin1String("merge")) {
            // With fewer than two collected numbers there is nothing to merge, so it adds to the
            // first one, empty when none was collected.
            if (c.collected.size() < 2)
                return {CrossDecision::Add, c.collected.value(0)};
            try {
                // All collected groups are merged into one and the part is added to the merged
                // number.
                return {CrossDecision::Add, CrossMerge::merge(m_store, c.collected)};
            } catch (const UserError &e) {
                // A veto keeps these groups apart: the group waits in the exchange table for a person.
                std::fputs((cliOneLine(e.message()) + QLatin1Char('\n')).toUtf8().constData(), stderr);
                return {CrossDecision::Skip, {}};
            }
        }
        if (m_mode == QLatin1String("add"))
            return {CrossDecision::Add, c.collected.value(0)};
        if (m_mode == QLatin1String("new"))
            return {CrossDecision::New, {}};
        if (m_mode == QLatin1String("skip"))
            return {CrossDecision::Skip, {}};
        // Reached only for "stop", the one remaining value the command accepts; it returns a
        // default-constructed decision.
        return {};
    }

private:
    Store &m_store;
    QString m_mode;
};

const CliCommand importCrossCommand(
    "import-cross", "import-cross --user NAME [--file FILE] [--on-conflict add|new|skip|merge|stop]",
    "импорт кроссов из таблицы обмена import/cross.db; ответ на вопрос о конфликте задает --on-conflict "
    "(по умолчанию stop)",
    [](CliContext &ctx) {
        // The mode is validated before cliUser, so a wrong value fails before the password is
        // asked.
        const QString mode = ctx.args.option(QStringLiteral("on-conflict"), QStringLiteral("stop"));
        if (!QStringList{QStringLiteral("add"), QStringLiteral("new"), QStringLiteral("skip"), QStringLiteral("merge"),
                         QStringLiteral("stop")}.contains(mode))
            throw UserError(QStringLiteral("--on-conflict: ожидается add, new, skip, merge или stop"));
        const ActingUser user = cliUser(ctx);
        const QString file = ctx.args.option(QStringLiteral("file"),
                                             QDir(ctx.home().importDir()).filePath(CrossExchangeFile::fileName()));
        Store &store = ctx.store();
        CliCrossListener listener(store, mode);
        // Only the user's level reaches CrossImport.
        const CrossImportResult r = CrossImport(store, user.level, listener).run(file);
        ctx.out << "Обработано групп:\t" << r.groups << "\n";
        ctx.out << "Добавлено номеров:\t" << r.added << "\n";
        ctx.out << "Пропущено групп:\t" << r.skipped << "\n";
        // Each vetoed line follows the counters on stdout; a stopped import is reported but still
        // exits 0.
        for (const QString &line : r.vetoed)
            ctx.out << line << "\n";
        if (r.stopped)
            ctx.out << "Импорт остановлен\n";
        return 0;
    });

const CliCommand recrossCommand(
    "recross", "recross --user NAME", "кроссировка товара: выровнять номера замен склада, прихода и прайсов по справочнику "
                          "(журнал reports/cross_change.txt)",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // The reports directory must exist because the recrossing journal is written there.
        ctx.home().createWorkingDirs();
        const RecrossingResult r = Recrossing::run(ctx.store(), user.level, ctx.home().reportsDir());
        ctx.out << "Этап 1:\t" << r.stage1 << "\nЭтап 2:\t" << r.stage2 << "\nЖурнал:\t"
                << QDir::toNativeSeparators(r.logFile) << "\n";
        return 0;
    });

} // namespace
