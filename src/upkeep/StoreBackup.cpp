#include "upkeep/StoreBackup.h"

#include "store/Dialect.h"
#include "store/Migrations.h"
#include "store/RestoreFence.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// A connection through the engine's own interface, for the work the Qt driver does not offer (online
// backup, opening a file that must not be changed into a store by the opening itself).
class RawDb
{
public:
    RawDb(const QString &file, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw StoreError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), message));
        }
        // Our own expression indexes are checked and rebuilt through these functions.
        Store::registerSqliteFunctions(m_db);
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    sqlite3 *handle() const { return m_db; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    // The statement's rows, first column as text; throws StoreError with the engine's message.
    QStringList rows(const char *sql) const
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw StoreError(error());
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw StoreError(error());
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

qint64 sizeWithLog(const QString &file)
{
    return QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
}

// Data first, then the directory entry of a rename: a power cut must not leave a name pointing at pages
// that never reached the disk.
void syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void replaceFile(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw StoreError(QStringLiteral("Не удалось переименовать %1 в %2: %3")
                             .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                                  QString::fromLocal8Bit(std::strerror(errno))));
    syncPath(QFileInfo(to).absolutePath());
}

void removeWithLogs(const QString &file)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QString::fromLatin1(suffix));
}

// One self-contained file (no write-ahead log beside it) whose pages pass the engine's check.
void settleAndCheck(RawDb &db, const QString &what)
{
    db.rows("PRAGMA journal_mode=DELETE");
    const QStringList integrity = db.rows("PRAGMA integrity_check");
    if (integrity != QStringList{QStringLiteral("ok")})
        throw UserError(QStringLiteral("%1 повреждена: %2").arg(what, integrity.mid(0, 3).join(QStringLiteral("; "))));
}

// Not any SQLite file: the tables of this program and a schema it knows how to open.
int requireOurStore(RawDb &db, const QString &file)
{
    const QString name = QDir::toNativeSeparators(file);
    QStringList tables;
    try {
        tables = db.rows("SELECT lower(name) FROM sqlite_schema WHERE type = 'table'");
    } catch (const StoreError &e) {
        throw UserError(QStringLiteral("%1 не является базой данных программы: %2").arg(name, e.message()));
    }
    for (const char *needed : {"dx_schema", "settings", "skltovar", "price", "cross", "salesman"})
        if (!tables.contains(QString::fromLatin1(needed)))
            throw UserError(QStringLiteral("%1 не является базой данных программы: нет таблицы %2")
                                .arg(name, QString::fromLatin1(needed)));
    const QStringList version = db.rows("SELECT COALESCE(MAX(VERSION), 0) FROM dx_schema");
    const int v = version.isEmpty() ? 0 : version.first().toInt();
    if (v < 1 || v > Migrations::latestVersion())
        throw UserError(QStringLiteral("%1: версия схемы %2, программа знает версии 1 … %3")
                            .arg(name)
                            .arg(v)
                            .arg(Migrations::latestVersion()));
    return v;
}

// Every connection in write-ahead mode holds a read lock on one byte of the "-shm" file (the engine's
// dead-man switch) for as long as it is open, idle or not. An open-file-description lock conflicts with it
// even inside this process, and closing our descriptor releases only our own lock.
bool storeInUse(const QString &live)
{
    const int fd = ::open(QFile::encodeName(live + QStringLiteral("-shm")).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false; // no connection has used the store in write-ahead mode since it was last closed
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 128; // the dead-man switch: after the eight lock bytes at 120
    lock.l_len = 1;
    const bool busy = ::fcntl(fd, F_OFD_SETLK, &lock) != 0;
    ::close(fd);
    return busy;
}

QString connectionText(const StoreConfig &config)
{
    return config.pgConnection.isEmpty() ? QStringLiteral("СТРОКА_ПОДКЛЮЧЕНИЯ") : config.pgConnection;
}

} // namespace

QString StoreBackup::inUseText()
{
    return QStringLiteral("База данных используется: закройте программу на всех рабочих местах и повторите");
}

QString StoreBackup::pgDumpHint(const StoreConfig &config, const QString &file)
{
    return QStringLiteral("База данных на сервере PostgreSQL: резервную копию делает сам сервер, "
                          "рабочие места могут продолжать работу:\n  pg_dump --format=custom --file=\"%1\" "
                          "--dbname=\"%2\"")
        .arg(file, connectionText(config));
}

QString StoreBackup::pgRestoreHint(const StoreConfig &config, const QString &file)
{
    return QStringLiteral("База данных на сервере PostgreSQL: восстанавливает ее сам сервер, когда программа "
                          "закрыта на всех рабочих местах:\n  pg_restore --clean --if-exists --single-transaction "
                          "--dbname=\"%2\" \"%1\"")
        .arg(file, connectionText(config));
}

BackupResult StoreBackup::backup(Store &store, const QString &targetFile)
{
    if (store.engine() != Engine::Sqlite)
        throw UserError(pgDumpHint(store.config(), targetFile));
    const QFileInfo target(targetFile);
    if (target.exists() && target.canonicalFilePath() == QFileInfo(store.config().sqliteFile).canonicalFilePath())
        throw UserError(QStringLiteral("Резервная копия не может заменить саму базу данных"));
    sqlite3 *source = store.sqliteHandle();
    if (!source)
        throw StoreError(QStringLiteral("База данных не открыта"));

    const QString partial = target.absoluteFilePath() + QStringLiteral(".partial");
    removeWithLogs(partial);
    try {
        {
            RawDb copy(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            // The whole store in one step: one read snapshot of the write-ahead log, so writers on other
            // workstations carry on and the copy is the store as it stood at one moment. Copying in
            // slices would restart after every foreign commit and might never finish on a busy store.
            sqlite3_backup *b = sqlite3_backup_init(copy.handle(), "main", source, "main");
            if (!b)
                throw StoreError(copy.error());
            int rc;
            while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(50);
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE)
                throw StoreError(QStringLiteral("Резервная копия не создана: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
            settleAndCheck(copy, QStringLiteral("Резервная копия"));
        }
        syncPath(partial);
        replaceFile(partial, target.absoluteFilePath());
    } catch (...) {
        removeWithLogs(partial);
        throw;
    }
    return {target.absoluteFilePath(), QFileInfo(target.absoluteFilePath()).size()};
}

RestoreResult StoreBackup::restore(const StoreConfig &config, const QString &backupFile,
                                   const std::function<void()> &whileExcluded)
{
    if (config.engine != Engine::Sqlite)
        throw UserError(pgRestoreHint(config, backupFile));
    if (!QFileInfo(backupFile).isFile())
        throw UserError(QStringLiteral("Файл резервной копии не найден: %1").arg(QDir::toNativeSeparators(backupFile)));
    const QString live = QFileInfo(config.sqliteFile).absoluteFilePath();
    if (QFileInfo(backupFile).canonicalFilePath() == QFileInfo(live).canonicalFilePath())
        throw UserError(QStringLiteral("Резервная копия и база данных - один и тот же файл"));

    // The copy is made and checked beside the store first, so that the store is touched only once a
    // complete, sound replacement is on the same disk.
    const QString candidate = live + QStringLiteral(".restoring");
    removeWithLogs(candidate);
    RestoreResult result;
    try {
        if (!QFile::copy(backupFile, candidate))
            throw StoreError(QStringLiteral("Не удалось скопировать %1 в %2")
                                 .arg(QDir::toNativeSeparators(backupFile), QDir::toNativeSeparators(candidate)));
        QFile::setPermissions(candidate, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        {
            RawDb db(candidate, SQLITE_OPEN_READWRITE);
            result.schemaVersion = requireOurStore(db, backupFile);
            settleAndCheck(db, QStringLiteral("Резервная копия"));
            // Back to the store's own mode, in which every open connection can be seen by the next restore.
            db.rows("PRAGMA journal_mode=WAL");
        }
        for (const char *suffix : {"-wal", "-shm"})
            QFile::remove(candidate + QString::fromLatin1(suffix));
        syncPath(candidate);

        // From the check that nobody has the store open until the new file stands in its place, openings
        // wait: one that slipped in between would keep working on the old file.
        std::optional<RestoreFence> fence;
        try {
            fence.emplace(live, RestoreFence::Side::Restore, 10000);
        } catch (const StoreError &) {
            throw UserError(inUseText());
        }
        std::unique_ptr<RawDb> guard;
        if (QFileInfo::exists(live)) {
            if (storeInUse(live))
                throw UserError(inUseText());
            guard = std::make_unique<RawDb>(live, SQLITE_OPEN_READWRITE);
            sqlite3_busy_timeout(guard->handle(), 0);
            // Leaving write-ahead mode needs the only connection to the file: any workstation, report or
            // shell that has the store open makes it fail. Once out of it, an exclusive lock held to the end
            // keeps newcomers waiting until the new file is in place.
            try {
                if (guard->rows("PRAGMA journal_mode=DELETE") != QStringList{QStringLiteral("delete")})
                    throw UserError(inUseText());
                guard->rows("PRAGMA locking_mode=EXCLUSIVE");
                guard->rows("BEGIN EXCLUSIVE");
                guard->rows("COMMIT");
            } catch (const UserError &) {
                throw;
            } catch (const StoreError &) {
                throw UserError(inUseText());
            }
            if (whileExcluded)
                whileExcluded();
            result.keptAside = live + QStringLiteral(".before-restore-")
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            replaceFile(live, result.keptAside);
        }
        try {
            replaceFile(candidate, live);
        } catch (...) {
            if (!result.keptAside.isEmpty())
                replaceFile(result.keptAside, live);
            throw;
        }
    } catch (...) {
        removeWithLogs(candidate);
        throw;
    }
    return result;
}

CompactResult StoreBackup::compact(Store &store)
{
    CompactResult r;
    if (store.engine() == Engine::Postgres) {
        for (const TableDef &t : Schema::tables()) {
            store.execute(QStringLiteral("VACUUM ANALYZE %1").arg(store.dialect().ident(t.name)));
            ++r.tables;
        }
        return r;
    }
    const QString file = store.config().sqliteFile;
    r.bytesBefore = sizeWithLog(file);
    if (store.inTransaction())
        throw StoreError(QStringLiteral("Сжатие базы невозможно внутри транзакции"));
    store.execute(QStringLiteral("VACUUM"));
    // The rewritten pages pass through the log; moving them into the file lets the log shrink to nothing.
    store.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    r.bytesAfter = sizeWithLog(file);
    return r;
}
