/*
 * Makes timestamped store backups in one directory and deletes the oldest beyond a count. run()
 * stamps a stem with the local time and freshName() picks an unused path. makeVerified() writes to
 * a .partial file with pg_dump or StoreBackup, has verify() check it, and only then renames it.
 * prune() sorts the matching names newest first and removes the tail. SQLite copies are opened
 * read-only and checked for integrity and schema version; dumps are checked through pg_restore
 * and, if asked, a restore into a scratch database. beforeMigration() takes the same path under a
 * name prune() never matches.
 */
#include "upkeep/BackupRotation.h"

#include "store/Migrations.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "upkeep/StoreBackup.h"
#include "upkeep/StoreCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Matches only names made by run(): capture 1 is the date-time stamp, capture 2 the optional
// serial freshName() adds, capture 3 the extension; "before-migration-…" names never match, so
// prune() leaves them alone.
const QRegularExpression &rotatedName()
{
    static const QRegularExpression re(
        QStringLiteral("^detalix-(\\d{8}-\\d{6})(?:-(\\d+))?\\.(sqlite|dump)$"));
    return re;
}

// Postgres stores are saved as pg_dump custom-format files; any other engine gets a SQLite copy.
QString extension(const Store &store)
{
    return store.engine() == Engine::Postgres ? QStringLiteral(".dump") : QStringLiteral(".sqlite");
}

// A name no earlier backup of the same second has taken: "…-HHMMSS.ext", then "…-HHMMSS-2.ext" and on.
QString freshName(const QString &dir, const QString &stem, const QString &ext)
{
    const QDir d(dir);
    QString name = stem + ext;
    // A name counts as taken if either the final file or its in-progress .partial exists. Example:
    // with S.dump and S-2.dump present, S.dump fails, n=2 gives S-2.dump, which also fails, and
    // n=3 returns S-3.dump.
    for (int n = 2; QFileInfo::exists(d.filePath(name))
         || QFileInfo::exists(d.filePath(name + QStringLiteral(".partial")));
         ++n)
        name = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(ext);
    return d.filePath(name);
}

QString tool(const QString &name)
{
    // The program is looked up on PATH; an empty result means it is not installed.
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        throw UserError(QStringLiteral("Не найдена программа %1 (пакет postgresql-client)").arg(name));
    return path;
}

// Runs a PostgreSQL client program; its standard output, or UserError with the last lines it complained in.
QString runTool(const QString &name, const QStringList &args)
{
    QProcess p;
    p.start(tool(name), args);
    if (!p.waitForStarted())
        throw UserError(QStringLiteral("Не удалось запустить %1").arg(name));
    // Waits with no time limit, so a long dump is not cut off.
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QStringList lines =
            QString::fromUtf8(p.readAllStandardError()).trimmed().split(QLatin1Char('\n'));
        throw UserError(
            QStringLiteral("%1 завершился с ошибкой: %2")
                .arg(name, lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(QStringLiteral("; "))));
    }
    return out;
}

QString currentSchema(Store &store)
{
    // The schema the store's tables sit in on this connection; it limits pg_dump and filters the
    // pg_restore listing, and an empty answer is a StoreError.
    SqlQuery q(store, QStringLiteral("SELECT current_schema() AS S"));
    q.exec();
    if (!q.next() || q.text(QStringLiteral("S")).isEmpty())
        throw StoreError(QStringLiteral("Не удалось узнать схему базы данных"));
    return q.text(QStringLiteral("S"));
}

// Owns a read-only sqlite3 handle on a backup file, closed by the destructor; copying is deleted
// so the handle is closed exactly once.
class SqliteFile
{
public:
    explicit SqliteFile(const QString &file)
    {
        const int rc =
            sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        if (rc != SQLITE_OK) {
            // sqlite3_open_v2 can hand back a handle even on failure; its message is then more
            // specific than the bare code's, and the handle must still be closed.
            const QString message =
                m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw UserError(QStringLiteral("Резервная копия %1 не открывается: %2")
                                .arg(QDir::toNativeSeparators(file), message));
        }
        // Our expression indexes are checked through our own functions.
        Store::registerSqliteFunctions(m_db);
    }
    ~SqliteFile() { sqlite3_close(m_db); }
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    // The first column of every row; an engine error (a page that is not a database page) is a fault of
    // the copy, not of the caller.
    QStringList rows(const char *sql, const QString &file) const
    {
        sqlite3_stmt *st = nullptr;
        QStringList out;
        // rc ends as SQLITE_DONE only when preparing and every step succeeded; a failed prepare or
        // a step error leaves another code and throws.
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        if (rc != SQLITE_DONE)
            throw UserError(
                QStringLiteral("Резервная копия %1 повреждена: %2")
                    .arg(QDir::toNativeSeparators(file), QString::fromUtf8(sqlite3_errmsg(m_db))));
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Passes only when integrity_check returns the single row "ok" and the highest dx_schema VERSION
// equals the live store's. At most the first three integrity complaints are quoted; the returned
// lines become RotationResult::verified.
QStringList verifySqlite(const QString &file, int expectedVersion)
{
    SqliteFile db(file);
    const QStringList integrity = db.rows("PRAGMA integrity_check", file);
    if (integrity != QStringList{QStringLiteral("ok")})
        throw UserError(
            QStringLiteral("Резервная копия %1 повреждена: %2")
                .arg(QDir::toNativeSeparators(file), integrity.mid(0, 3).join(QStringLiteral("; "))));
    const QStringList version = db.rows("SELECT COALESCE(MAX(VERSION), 0) FROM dx_schema", file);
    // An empty dx_schema table yields 0 through COALESCE, which never matches a real version.
    const int v = version.isEmpty() ? 0 : version.first().toInt();
    if (v != expectedVersion)
        throw UserError(QStringLiteral("Резервная копия %1: версия схемы %2, у базы данных %3")
                            .arg(QDir::toNativeSeparators(file))
                            .arg(v)
                            .arg(expectedVersion));
    return {QStringLiteral("целостность: ok"), QStringLiteral("схема %1").arg(v)};
}

// Quotes a libpq key=value value: backslashes are doubled, quotes get a backslash, and the whole
// is wrapped in single quotes.
QString quoteConnValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Restores the dump into a database made for it on the same server, opens it as a store and runs the
// store's own check there; the scratch database is dropped whatever happens.
QString restoreAndCheck(Store &store, const QString &file)
{
    // The suffix is a random 32-bit number as eight zero-padded hex digits, e.g. 255 gives
    // detalix_verify_000000ff. Being only letters and digits, it goes into statements unquoted.
    const QString scratch = QStringLiteral("detalix_verify_%1")
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    try {
        // Uses the same template, encoding and locale as a store database. A role without CREATEDB
        // fails here, and that is reported as a UserError.
        store.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                     "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                          .arg(scratch));
    } catch (const StoreError &e) {
        throw UserError(
            QStringLiteral("Проверка восстановлением невозможна: роль не может создать базу данных "
                           "(%1)")
                .arg(e.message()));
    }
    StoreConfig config = store.config();
    // The added dbname points the copy's connection at the scratch database instead of the
    // store's.
    config.pgConnection += QStringLiteral(" dbname=") + quoteConnValue(scratch);
    QString outcome;
    // Any failure is captured rather than thrown, so the scratch database is dropped first; it is
    // rethrown unchanged afterwards.
    std::exception_ptr failure;
    try {
        runTool(QStringLiteral("pg_restore"),
                {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                 QStringLiteral("--exit-on-error"), QStringLiteral("--dbname=") + config.pgConnection, file});
        // The restored Store lives only inside the try, so its session has ended before DROP
        // DATABASE, which PostgreSQL refuses while anyone is connected.
        Store restored(config);
        restored.open();
        if (Migrations::currentVersion(restored) != Migrations::currentVersion(store))
            throw UserError(QStringLiteral("Восстановленная копия: версия схемы %1, у базы данных %2")
                                .arg(Migrations::currentVersion(restored))
                                .arg(Migrations::currentVersion(store)));
        const CheckResult r = StoreCheck::run(restored);
        // Only the first problem the check reports goes into the message.
        if (!r.ok())
            throw UserError(
                QStringLiteral("Восстановленная копия не прошла проверку: %1").arg(r.problems.first().line()));
        outcome = QStringLiteral("восстановление и проверка: ok, проверок %1").arg(r.checksRun);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        store.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(scratch));
    } catch (const StoreError &) {
        // A scratch database left behind costs disk space only; the verdict stands.
    }
    if (failure)
        std::rethrow_exception(failure);
    return outcome;
}

// The listing must contain the data entry of dx_schema in the current schema, or the file is not
// this program's database there. Example: in a line "… TABLE DATA myschema dx_schema owner", DATA
// is at index at, TABLE at at-1, the schema at at+1 and the table at at+2.
QStringList verifyDump(Store &store, const QString &file, bool restoreInto)
{
    const QString schema = currentSchema(store);
    const QString listing = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file});
    int tables = 0;
    bool version = false;
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        // simplified() collapses runs of whitespace so that split gives single words.
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        const qsizetype at = words.indexOf(QStringLiteral("DATA"));
        // at < 1 also skips lines without DATA (indexOf gives -1) and lines that begin with it.
        if (at < 1 || words.value(at - 1) != QLatin1String("TABLE") || words.value(at + 1) != schema)
            continue;
        ++tables;
        version = version || words.value(at + 2) == QLatin1String("dx_schema");
    }
    if (!version)
        throw UserError(QStringLiteral("Резервная копия %1 не содержит базы данных программы в схеме %2")
                            .arg(QDir::toNativeSeparators(file), schema));
    // The table of contents sits at the head of the file; reading every data block through to a script
    // that goes nowhere finds a damaged or cut-off body as well.
    runTool(QStringLiteral("pg_restore"), {QStringLiteral("--file=/dev/null"), file});
    QStringList lines{QStringLiteral("pg_restore: таблиц в копии %1, данные читаются").arg(tables)};
    // Runs only when asked, since restoreAndCheck needs the right to create databases on the
    // server.
    if (restoreInto)
        lines << restoreAndCheck(store, file);
    return lines;
}

// Ignores whether the file existed or could be deleted.
void remove(const QString &file) { QFile::remove(file); }

// Writes the backup under a temporary name, verifies it and only then gives it its own name, so that a
// file with a backup's name is always a verified one.
RotationResult makeVerified(Store &store, const QString &target, bool verifyRestore)
{
    const QString partial = target + QStringLiteral(".partial");
    RotationResult r;
    try {
        if (store.engine() == Engine::Postgres) {
            // Clears any file at the partial path before pg_dump writes it.
            remove(partial);
            runTool(QStringLiteral("pg_dump"),
                    {QStringLiteral("--format=custom"), QStringLiteral("--schema=") + currentSchema(store),
                     QStringLiteral("--file=") + partial,
                     QStringLiteral("--dbname=") + store.config().pgConnection});
        } else {
            StoreBackup::backup(store, partial);
        }
        // verify() throws on any problem, so the rename is reached only by a backup that passed.
        r.verified = BackupRotation::verify(store, partial, verifyRestore);
        if (!QFile::rename(partial, target))
            throw StoreError(QStringLiteral("Не удалось переименовать %1 в %2")
                                 .arg(QDir::toNativeSeparators(partial), QDir::toNativeSeparators(target)));
    } catch (...) {
        // On any failure the partial file is deleted and the exception propagates, so no
        // unverified file remains.
        remove(partial);
        throw;
    }
    r.file = target;
    r.bytes = QFileInfo(target).size();
    return r;
}

void makeDir(const QString &dir)
{
    // An empty path is refused. mkpath also succeeds on an existing directory, so repeated runs
    // pass.
    if (dir.isEmpty())
        throw UserError(QStringLiteral("Укажите каталог резервных копий"));
    if (!QDir().mkpath(dir))
        throw UserError(QStringLiteral("Не удалось создать каталог %1").arg(QDir::toNativeSeparators(dir)));
}

} // namespace

QString BackupRotation::defaultDir(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("backups"));
}

QStringList BackupRotation::verify(Store &store, const QString &file, bool restoreInto)
{
    // Which checks apply depends on the live store's engine: SQLite files are compared with its
    // schema version, dumps with its current schema.
    if (!QFileInfo(file).isFile())
        throw UserError(
            QStringLiteral("Файл резервной копии не найден: %1").arg(QDir::toNativeSeparators(file)));
    if (store.engine() == Engine::Postgres)
        return verifyDump(store, file, restoreInto);
    return verifySqlite(file, Migrations::currentVersion(store));
}

RotationResult BackupRotation::run(Store &store, const QString &dir, int keep, bool verifyRestore)
{
    // keep below 1 is refused, because prune would then delete the backup just made.
    if (keep < 1)
        throw UserError(QStringLiteral("--keep: нужно хранить хотя бы одну копию"));
    makeDir(dir);
    // Local time to the second; freshName() adds a serial when the same second is already taken.
    const QString stem =
        QStringLiteral("detalix-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    RotationResult r = makeVerified(store, freshName(dir, stem, extension(store)), verifyRestore);
    // Pruning comes only after the new backup is verified and renamed; a failed run throws before
    // this, so the older backups stay.
    r.removed = prune(dir, keep);
    return r;
}

QStringList BackupRotation::prune(const QString &dir, int keep)
{
    struct Found
    {
        QString stamp;
        int serial;
        QString path;
    };
    QList<Found> found;
    const QDir d(dir);
    for (const QString &name : d.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = rotatedName().match(name);
        if (m.hasMatch())
            found.append(
                {m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), d.filePath(name)});
    }
    // Newest first: the fixed-width stamps sort by time when compared as text. Within one second a
    // higher serial is newer, and a name without one counts as serial 1. Both extensions compete
    // in one list.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.serial > b.serial;
    });
    QStringList removed;
    // Entries from index keep onward are deleted. Files that cannot be removed stay and are not
    // reported, and a list of keep or fewer entries removes nothing.
    for (qsizetype i = keep; i < found.size(); ++i)
        if (QFile::remove(found[i].path))
            removed << found[i].path;
    return removed;
}

QString BackupRotation::beforeMigration(Store &store, const QString &dir, int fromVersion)
{
    try {
        makeDir(dir);
        const QString stem =
            QStringLiteral("before-migration-v%1-%2")
                .arg(fromVersion)
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        // No restore check is made here.
        return makeVerified(store, freshName(dir, stem, extension(store)), false).file;
    } catch (const StoreError &e) {
        throw StoreError(QStringLiteral("Обновление базы данных до версии %1 отменено: не удалось сделать "
                                        "резервную копию в %2: %3")
                             .arg(Migrations::latestVersion())
                             .arg(QDir::toNativeSeparators(dir), e.message()));
    }
}
