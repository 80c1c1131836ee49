#pragma once

#include <QString>
#include <QStringList>

class Store;

struct RotationResult
{
    QString file;
    qint64 bytes = 0;
    // What the verification found, one line per step ("целостность: ok", "схема 6", "таблиц в копии: 42").
    QStringList verified;
    // Older backups deleted to keep the newest ones.
    QStringList removed;
};

// Dated backups into one directory that verify themselves and keep only the newest few, for a timer to
// run unattended. SQLite: the engine's online copy, checked for integrity and schema version. PostgreSQL:
// pg_dump of the store's schema in the custom format, checked by pg_restore reading its table of contents
// and, when asked, by a restore into a scratch database that must then pass the store's own check.
// A backup that fails verification is deleted and the run fails, so the rotation never drops a good
// backup in favour of a bad one.
class BackupRotation
{
public:
    // Names "detalix-YYYYMMDD-HHMMSS.sqlite" (or ".dump"); only these are rotated.
    static RotationResult run(Store &store, const QString &dir, int keep, bool verifyRestore = false);

    // Checks a backup file made by run(); throws UserError naming what is wrong. On PostgreSQL with
    // `restoreInto` set, restores into a scratch database on the store's server and checks it there.
    static QStringList verify(Store &store, const QString &file, bool restoreInto = false);

    // Deletes the rotated backups of the directory beyond the newest `keep`; returns the deleted files.
    static QStringList prune(const QString &dir, int keep);

    // The backup every upgrade of the schema is preceded by: written and verified like run()'s, named
    // "before-migration-vN-…" so that rotation never deletes it. Throws if it cannot be made: no upgrade
    // goes ahead without one.
    static QString beforeMigration(Store &store, const QString &dir, int fromVersion);

    // The directory backups go to when none is named: "backups" in the program directory.
    static QString defaultDir(const QString &programDir);
};
