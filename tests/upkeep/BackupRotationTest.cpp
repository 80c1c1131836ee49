/*
 * Tests BackupRotation on both engines. run writes a verified copy into a directory and keeps only
 * the newest N of its own copies, and verify rejects damaged or foreign files. A schema upgrade,
 * at CLI start-up or through Migrations::apply, must be preceded by a backup and refused without
 * one. The helpers add stock units, list files, turn a thrown StoreError into its message and
 * damage a file in place.
 */
#include "upkeep/BackupRotation.h"
#include "store/Migrations.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class BackupRotationTest : public EngineTest
{
protected:
    void addUnit(const QString &part)
    {
        // Units differ only in PARTNUMBER, so each copy differs from the last by one row.
        RowWriter::insert(store(), QStringLiteral("skltovar"),
                          {{QStringLiteral("STATE"), QStringLiteral("S")},
                           {QStringLiteral("SUPPLIER"), QStringLiteral("AD")},
                           {QStringLiteral("PARTNUMBER"), part},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("FLT")},
                           {QStringLiteral("SO_SKLADA"), QStringLiteral("WH0")}});
    }
};

QStringList filesIn(const QString &dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

// Returns the StoreError message, or an empty string when f returns normally; other exceptions
// pass through.
QString failure(const std::function<void()> &f)
{
    try {
        f();
    } catch (const StoreError &e) {
        return e.message();
    }
    return {};
}

// Overwrites a stretch in the middle of the file, where the data lies on both engines' formats.
void damage(const QString &file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_GT(size, 4096);
    // Writes min(size / 4, 65536) bytes from the middle: a 200 KiB file gets 50 KiB overwritten
    // starting at 100 KiB.
    f.seek(size / 2);
    f.write(QByteArray(int(std::min<qint64>(size / 4, 65536)), '\x5a'));
}

// Three runs with keep = 2, one new unit before each. Only the last two copies may remain, and
// notes.txt and the before-migration file are not rotated away.
TEST_P(BackupRotationTest, KeepsTheNewestVerifiedCopiesAndLeavesOtherFilesAlone)
{
    QTemporaryDir dir;
    QFile other(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    QFile before(dir.filePath(QStringLiteral("before-migration-v1-20260101-120000.sqlite")));
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.close();

    QStringList made;
    for (const char *part : {"FIRST", "SECOND", "THIRD"}) {
        addUnit(QString::fromLatin1(part));
        const RotationResult r = BackupRotation::run(store(), dir.path(), 2);
        EXPECT_TRUE(QFileInfo(r.file).isFile());
        EXPECT_FALSE(r.verified.isEmpty());
        made << QFileInfo(r.file).fileName();
    }
    // Several runs within one second get numbered names that still sort newest first.
    QStringList expected{made[1], made[2], QStringLiteral("before-migration-v1-20260101-120000.sqlite"),
                         QStringLiteral("notes.txt")};
    // Sorted because filesIn lists by name.
    expected.sort();
    EXPECT_EQ(filesIn(dir.path()), expected);

    // The newest copy is the store as it was last: restore it and look.
    const QString newest = QDir(dir.path()).filePath(made[2]);
    // On SQLite the copy is itself a store file, which opens and holds all three units; on
    // PostgreSQL it is checked through verify with the third argument set.
    if (engine() == Engine::Sqlite) {
        StoreConfig c;
        c.sqliteFile = newest;
        Store copy(c);
        copy.open();
        EXPECT_EQ(count(copy, QStringLiteral("skltovar")), 3);
    } else {
        EXPECT_FALSE(BackupRotation::verify(store(), newest, true).isEmpty());
    }
}

TEST_P(BackupRotationTest, ADamagedCopyFailsVerificationAndIsNeverKept)
{
    // 300 units make the copy larger than the 4096 bytes damage requires.
    for (int i = 0; i < 300; ++i)
        addUnit(QStringLiteral("P%1").arg(i));
    QTemporaryDir dir;
    const RotationResult r = BackupRotation::run(store(), dir.path(), 3);
    damage(r.file);
    EXPECT_FALSE(failure([&] { BackupRotation::verify(store(), r.file); }).isEmpty());

    QFile junk(dir.filePath(QStringLiteral("junk")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    // A file that is no backup at all must also fail verify.
    EXPECT_FALSE(failure([&] { BackupRotation::verify(store(), junk.fileName()); }).isEmpty());

    // keep = 0 is refused, and no .partial file may be left behind by any run.
    EXPECT_FALSE(failure([&] { BackupRotation::run(store(), dir.path(), 0); }).isEmpty());
    for (const QString &name : filesIn(dir.path()))
        EXPECT_FALSE(name.endsWith(QLatin1String(".partial"))) << name.toStdString();
}

// A store one schema version behind, as a program update finds it.
void setBack(Store &store)
{
    // Removing the row of the latest version makes currentVersion report one lower, so the next
    // open applies the last migration.
    SqlQuery(store, QStringLiteral("DELETE FROM dx_schema WHERE VERSION = :v"))
        .bind(QStringLiteral("v"), Migrations::latestVersion())
        .exec();
}

TEST_P(BackupRotationTest, AnUpgradeAtStartUpLeavesABackupOfTheOldStore)
{
    setBack(store());
    QString out, err;
    // The CLI open command upgrades the store and must leave exactly one file in the default
    // backup dir, named before-migration-v<old version>-.
    ASSERT_EQ(runCli({QStringLiteral("open"), QStringLiteral("--home"), db().home().path()}, &out, &err), 0)
        << err.toStdString();
    const QString backups = BackupRotation::defaultDir(db().home().path());
    const QStringList made = filesIn(backups);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(
        made.first().startsWith(QStringLiteral("before-migration-v%1-").arg(Migrations::latestVersion() - 1)))
        << made.first().toStdString();
    EXPECT_EQ(Migrations::currentVersion(store()), Migrations::latestVersion());

    // Once up to date, opening again writes nothing more.
    ASSERT_EQ(runCli({QStringLiteral("open"), QStringLiteral("--home"), db().home().path()}), 0);
    EXPECT_EQ(filesIn(backups).size(), 1);
}

TEST_P(BackupRotationTest, NoUpgradeWithoutItsBackup)
{
    setBack(store());
    QTemporaryDir blocked;
    // The backup target is a path that holds a file, so writing the backup there fails.
    const QString notADir = blocked.filePath(QStringLiteral("file"));
    QFile f(notADir);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Migrations::setBeforeUpgrade(
        [&](Store &s, int from) { BackupRotation::beforeMigration(s, notADir, from); });
    // apply must refuse with a message containing the Russian cancel text, and the version must
    // stay one behind.
    const QString refused = failure([&] { Migrations::apply(store()); });
    // The hook is shared state in Migrations, so it is cleared before any later test upgrades.
    Migrations::setBeforeUpgrade({});
    EXPECT_TRUE(refused.contains(QStringLiteral("отменено"))) << refused.toStdString();
    EXPECT_EQ(Migrations::currentVersion(store()), Migrations::latestVersion() - 1);
}

INSTANTIATE_ENGINES(BackupRotationTest);

} // namespace
