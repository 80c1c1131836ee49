/*
 * Defines the maintenance commands: check, backup, restore, compact and repair-keys. backup and
 * restore copy SQLite database files directly, while on PostgreSQL they only print a pg_dump or
 * pg_restore hint to stderr and exit with 1. backup --dir is handed to cliRotatingBackup. check
 * turns StoreCheck's problems and summaries into output lines and its exit code, and compact and
 * repair-keys print what StoreBackup and KeyCounters changed.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "apps/cli/RotatingBackup.h"
#include "shell/Config.h"
#include "store/KeyCounters.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "upkeep/StoreBackup.h"
#include "upkeep/StoreCheck.h"

#include <QDir>
#include <QLocale>

namespace {

const CliCommand checkCommand(
    "check", "check [--quiet]",
    "проверить базу: целостность, номера документов и счетчики, состояния единиц, суммы накладных, кроссы, "
    "корзины; код 1 при найденных ошибках",
    [](CliContext &ctx) {
        // --quiet only silences the stage names on stderr; problems and the result still go to
        // stdout.
        const bool quiet = ctx.args.has(QStringLiteral("quiet"));
        const CheckResult r = StoreCheck::run(ctx.store(), [&](const QString &stage) {
            if (!quiet) {
                ctx.err << stage << "\n";
                ctx.err.flush();
            }
        });
        for (const CheckProblem &p : r.problems)
            ctx.out << p.line() << "\n";
        for (const CheckProblem &p : r.summaries)
            ctx.out << p.line() << "\n";
        // The printed count adds problems and summaries, so 2 problems and 1 summary print 3. Any
        // failed check exits with 1 for scripts to test.
        if (!r.ok()) {
            ctx.out << "Найдено ошибок: " << r.problems.size() + r.summaries.size() << "\n";
            return 1;
        }
        ctx.out << "ok: проверок " << r.checksRun << ", ошибок нет\n";
        return 0;
    },
    {QStringLiteral("quiet")});

QString fileArgument(CliContext &ctx)
{
    const QString file = ctx.args.positional(0);
    if (file.isEmpty())
        throw UserError(QStringLiteral("Укажите файл резервной копии"));
    return file;
}

QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::Russian).toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" МБ");
}

const CliCommand backupCommand(
    "backup", "backup FILE | backup --dir DIR [--keep N] [--verify-restore]",
    "резервная копия базы SQLite в FILE, пока рабочие места продолжают работу (для PostgreSQL - как сделать "
    "ее через pg_dump); с --dir - датированная копия в DIR (SQLite или pg_dump), проверенная, и только N "
    "новейших (по умолчанию 7)",
    [](CliContext &ctx) {
        // --dir is checked first, so with it any FILE argument is ignored.
        if (ctx.args.has(QStringLiteral("dir")))
            return cliRotatingBackup(ctx);
        const QString file = fileArgument(ctx);
        const StoreConfig config = ctx.config().storeConfig(ctx.home());
        // Exit code 1 tells a calling script that no backup file exists.
        if (config.engine == Engine::Postgres) {
            // Nothing was written: a script that keeps backups must not take this for one.
            ctx.err << StoreBackup::pgDumpHint(config, file) << "\n";
            return 1;
        }
        // The backup is taken from the open store.
        const BackupResult r = StoreBackup::backup(ctx.store(), file);
        ctx.out << "Резервная копия записана: " << QDir::toNativeSeparators(r.file) << " (" << megabytes(r.bytes) << ")\n";
        return 0;
    },
    {QStringLiteral("verify-restore")});

const CliCommand restoreCommand(
    "restore", "restore FILE [--yes]",
    "заменить базу SQLite резервной копией FILE (программа должна быть закрыта на всех рабочих местах; "
    "прежняя база сохраняется под другим именем)",
    [](CliContext &ctx) {
        const QString file = fileArgument(ctx);
        const StoreConfig config = ctx.config().storeConfig(ctx.home());
        if (config.engine == Engine::Postgres) {
            // As with backup, PostgreSQL gets only a hint and exit code 1, and no file is touched.
            ctx.err << StoreBackup::pgRestoreHint(config, file) << "\n";
            return 1;
        }
        const QString question = QStringLiteral("Заменить базу данных %1 резервной копией %2?")
                                     .arg(QDir::toNativeSeparators(config.sqliteFile), QDir::toNativeSeparators(file));
        // cliConfirm returns a callable that is asked the question. A refusal exits with 1 before
        // the database is changed.
        if (!cliConfirm(ctx)(question))
            return 1;
        // Restore works from the configuration, not from an open store, because it replaces the
        // database file itself.
        const RestoreResult r = StoreBackup::restore(config, file);
        ctx.out << "База данных восстановлена из " << QDir::toNativeSeparators(file) << " (схема " << r.schemaVersion
                << ")\n";
        // keptAside is empty when no earlier database was kept, and then no line is printed.
        if (!r.keptAside.isEmpty())
            ctx.out << "Прежняя база сохранена как " << QDir::toNativeSeparators(r.keptAside) << "\n";
        return 0;
    },
    {QStringLiteral("yes")});

const CliCommand compactCommand(
    "compact", "compact", "сжать базу данных (VACUUM с функциями программы; на PostgreSQL - VACUUM ANALYZE)",
    [](CliContext &ctx) {
        const CompactResult r = StoreBackup::compact(ctx.store());
        // PostgreSQL reports the number of tables vacuumed, while SQLite reports the file size
        // before and after.
        if (ctx.store().engine() == Engine::Postgres)
            ctx.out << "VACUUM ANALYZE выполнен, таблиц: " << r.tables << "\n";
        else
            ctx.out << "База сжата: " << megabytes(r.bytesBefore) << " -> " << megabytes(r.bytesAfter) << "\n";
        return 0;
    });

const CliCommand repairKeysCommand(
    "repair-keys", "repair-keys", "передвинуть счетчики ключей, отставшие от наибольшего ключа столбца",
    [](CliContext &ctx) {
        // Only lagging counters are returned, each printed as its old value and the column's
        // highest key it was moved to; the total count is printed even when it is zero.
        const QList<KeyCounters::Lag> lags = KeyCounters::repair(ctx.store());
        for (const KeyCounters::Lag &lag : lags)
            ctx.out << lag.table << " " << lag.column << ": " << lag.counter << " -> " << lag.highest << "\n";
        ctx.out << "Передвинуто счетчиков: " << lags.size() << "\n";
        return 0;
    });

} // namespace
