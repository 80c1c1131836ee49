#pragma once

#include <QString>
#include <functional>

class Store;
struct StoreConfig;

struct BackupResult
{
    QString file;
    qint64 bytes = 0;
};

struct RestoreResult
{
    // The store that was replaced, kept under a new name beside the restored one; empty when there was none.
    QString keptAside;
    int schemaVersion = 0;
};

struct CompactResult
{
    qint64 bytesBefore = 0; // SQLite: the file and its write-ahead log; 0 on PostgreSQL
    qint64 bytesAfter = 0;
    int tables = 0;         // PostgreSQL: tables vacuumed
};

// Backup, restore and compaction of the store. On SQLite the program does them itself; a PostgreSQL
// store is saved and restored by the server's own tools, and these operations say how.
class StoreBackup
{
public:
    // A consistent copy of the SQLite store taken while other workstations keep writing: the copy is one
    // snapshot of the store, written beside the target and renamed into place only once it is complete and
    // passes the engine's integrity check, so a failed backup never replaces an earlier one.
    // On PostgreSQL it refuses with pgDumpHint().
    static BackupResult backup(Store &store, const QString &targetFile);

    // Replaces the SQLite store named by the configuration with a copy of the backup. The backup must be
    // a store of this program (its tables, a schema version this program knows, a clean integrity check);
    // a store that any program still has open is refused. The old store is renamed, not deleted, and
    // only after the new copy is complete. On PostgreSQL it refuses with pgRestoreHint().
    // Programs that start opening the store meanwhile wait until the new file is in place;
    // `whileExcluded` runs while they are held off, just before the old file is set aside.
    static RestoreResult restore(const StoreConfig &config, const QString &backupFile,
                                 const std::function<void()> &whileExcluded = {});

    // VACUUM on a connection that has the store's own SQL functions (the case-insensitive indexes are
    // built on them, so a plain engine shell cannot rebuild them).
    static CompactResult compact(Store &store);

    static QString pgDumpHint(const StoreConfig &config, const QString &file);
    static QString pgRestoreHint(const StoreConfig &config, const QString &file);
    static QString inUseText();
};
