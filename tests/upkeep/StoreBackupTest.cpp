/*
 * Covers StoreBackup's backup, restore and compact on SQLite and PostgreSQL stores, plus the CLI
 * commands that wrap them. addUnit writes one skltovar row and openFile opens a separate Store on
 * a given SQLite file. refusal turns a thrown StoreError into its message, so each refusal check
 * is a single expression. The tests check four things: a backup taken while another connection
 * writes is one consistent moment; backup and restore refuse bad targets and sources without
 * leaving temporary files; restore sets the old file aside and holds off openings until the new
 * file is in place; and compact shrinks the file while keeping the case-insensitive indexes
 * usable.
 */
#include "store/Counters.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "support/TestStore.h"
#include "upkeep/StoreBackup.h"
#include "upkeep/StoreCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace {

// A zero order writes STATE "S". A nonzero order writes "Z" and stores the number. For example,
// addUnit(s, "OC90", 7) writes STATE Z and ORDER_NR 7.
void addUnit(Store &store, const QString &part, qint64 order = 0)
{
    RowWriter::insert(store, QStringLiteral("skltovar"),
                      {{QStringLiteral("STATE"), order ? QStringLiteral("Z") : QStringLiteral("S")},
                       {QStringLiteral("SUPPLIER"), QStringLiteral("AD")},
                       {QStringLiteral("PARTNUMBER"), part},
                       {QStringLiteral("GROUPCODE"), QStringLiteral("FLT")},
                       {QStringLiteral("SO_SKLADA"), QStringLiteral("WH0")},
                       {QStringLiteral("ORDER_NR"), order}});
}

// Only sqliteFile is set on a default StoreConfig, and the store is opened before it is returned.
std::unique_ptr<Store> openFile(const QString &file)
{
    StoreConfig c;
    c.sqliteFile = file;
    auto s = std::make_unique<Store>(c);
    s->open();
    return s;
}

// The refusal's text, or empty when the call went through.
template <typename F>
QString refusal(F f)
{
    // Only StoreError is caught; any other exception escapes and fails the test.
    try {
        f();
    } catch (const StoreError &e) {
        return e.message();
    }
    // An empty result means the call succeeded, which is why callers test isEmpty().
    return {};
}

TEST(StoreBackup, CopyIsOneConsistentMomentWhileAnotherWorkstationWrites)
{
    TestStore db(Engine::Sqlite);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // Each order takes its number and writes its unit in one transaction: a copy taken half-way through
    // one would show a counter ahead of the units.
    std::thread writer([&] {
        // A second connection to the same store stands in for another workstation.
        auto other = db.connect();
        while (!stop) {
            Transaction tx(*other);
            addUnit(*other, QStringLiteral("OC90"), Counters::next(*other, Counter::Order));
            tx.commit();
            // The counter is bumped only after the commit, so it counts committed orders.
            ++written;
        }
    });
    // Waiting for 50 commits makes sure the backup overlaps ongoing writes.
    while (written < 50)
        std::this_thread::yield();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("copy.sqlite"));
    const BackupResult r = StoreBackup::backup(db.store(), file);
    // A commit can land after the backup's snapshot but before ++written runs, so the copy may
    // hold one more unit than this value, hence the +1 at 209.
    const int writtenAtEnd = written;
    stop = true;
    writer.join();

    EXPECT_EQ(r.file, file);
    EXPECT_EQ(r.bytes, QFileInfo(file).size());
    // Neither the staging file nor a WAL file may remain beside the finished copy.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".partial")));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    auto copy = openFile(file);
    const qint64 units = count(*copy, QStringLiteral("skltovar"));
    EXPECT_GE(units, 50);
    EXPECT_LE(units, writtenAtEnd + 1);
    // The Order counter matches the row count only if the copy caught no transaction half way
    // through.
    EXPECT_EQ(Counters::current(*copy, Counter::Order), units);
    EXPECT_TRUE(StoreCheck::run(*copy).ok());
}

TEST(StoreBackup, RefusesToOverwriteTheStoreAndLeavesNothingHalfWritten)
{
    TestStore db(Engine::Sqlite);
    // Backing up onto the live store's own file must be refused.
    EXPECT_FALSE(refusal([&] { StoreBackup::backup(db.store(), db.config().sqliteFile); }).isEmpty());
    QTemporaryDir dir;
    const QString missingDir = dir.filePath(QStringLiteral("no/such/copy.sqlite"));
    // A target in a directory that does not exist is refused, and no staging file is left behind.
    EXPECT_FALSE(refusal([&] { StoreBackup::backup(db.store(), missingDir); }).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missingDir + QStringLiteral(".partial")));
}

TEST(StoreBackup, RestoreReplacesAClosedStoreAndKeepsTheOldOneAside)
{
    TestStore db(Engine::Sqlite);
    addUnit(db.store(), QStringLiteral("BEFORE"));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
    StoreBackup::backup(db.store(), copy);
    addUnit(db.store(), QStringLiteral("AFTER"));
    const QString live = db.config().sqliteFile;

    // Open on this workstation: refused, nothing changed.
    EXPECT_EQ(refusal([&] { StoreBackup::restore(db.config(), copy); }), StoreBackup::inUseText());
    EXPECT_EQ(count(db.store(), QStringLiteral("skltovar")), 2);
    EXPECT_FALSE(QFileInfo::exists(live + QStringLiteral(".restoring")));

    // Closing the only open connection is what lets the restore go ahead.
    db.store().close();
    const RestoreResult r = StoreBackup::restore(db.config(), copy);
    ASSERT_FALSE(r.keptAside.isEmpty());
    EXPECT_GT(r.schemaVersion, 0);
    auto restored = openFile(live);
    // Only the row written before the backup is present.
    EXPECT_EQ(scalar(*restored, QStringLiteral("SELECT PARTNUMBER FROM skltovar")), QStringLiteral("BEFORE"));
    EXPECT_TRUE(StoreCheck::run(*restored).ok());
    auto old = openFile(r.keptAside);
    // The set-aside file keeps the row added after the backup.
    EXPECT_EQ(count(*old, QStringLiteral("skltovar"), QStringLiteral("PARTNUMBER = 'AFTER'")), 1);
}

// A workstation that starts opening the store while the restore replaces it works on the restored store,
// not on the old file the restore sets aside, and leaves that old file as it was.
TEST(StoreBackup, AnOpeningDuringARestoreWaitsForTheNewFile)
{
    TestStore db(Engine::Sqlite);
    addUnit(db.store(), QStringLiteral("BEFORE"));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
    StoreBackup::backup(db.store(), copy);
    addUnit(db.store(), QStringLiteral("AFTER"));
    db.store().close();
    const QString live = db.config().sqliteFile;

    QString seen, failed;
    std::thread opener;
    // The third argument runs while the restore is in progress. The opener thread is declared
    // outside the lambda so it outlives the callback and can be joined at 278.
    const RestoreResult r = StoreBackup::restore(db.config(), copy, [&] {
        opener = std::thread([&] {
            try {
                // This opening is expected to wait until the restored file is in place, so it sees
                // only BEFORE.
                auto s = openFile(live);
                seen = scalar(*s, QStringLiteral("SELECT GROUP_CONCAT(PARTNUMBER) FROM skltovar"));
                // This write lands in the restored store, as checked at 282.
                addUnit(*s, QStringLiteral("LATER"));
            } catch (const StoreError &e) {
                failed = e.message();
            }
        });
        // Long enough for the opening to reach the store's file, were it not held off.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    opener.join();
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    EXPECT_EQ(seen, QStringLiteral("BEFORE"));
    auto restored = openFile(live);
    EXPECT_EQ(count(*restored, QStringLiteral("skltovar"), QStringLiteral("PARTNUMBER = 'LATER'")), 1);
    EXPECT_TRUE(StoreCheck::run(*restored).ok());
    auto old = openFile(r.keptAside);
    // The old file still has its two rows and no LATER.
    EXPECT_EQ(count(*old, QStringLiteral("skltovar")), 2);
}

TEST(StoreBackup, RestoreRefusesFilesThatAreNotOurStore)
{
    TestStore db(Engine::Sqlite);
    addUnit(db.store(), QStringLiteral("KEEP"));
    db.store().close();
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' make a file that is not SQLite at all.
        f.write(QByteArray(8192, 'x'));
    }
    const QString foreign = dir.filePath(QStringLiteral("foreign.sqlite"));
    {
        // A valid SQLite database that lacks the store's tables.
        sqlite3 *raw = nullptr;
        sqlite3_open(QFile::encodeName(foreign).constData(), &raw);
        sqlite3_exec(raw, "CREATE TABLE t (a)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    // Three sources are checked: a plain text file, a foreign database and a path that does not
    // exist.
    for (const QString &file : {text, foreign, dir.filePath(QStringLiteral("missing.sqlite"))}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(refusal([&] { StoreBackup::restore(db.config(), file); }).isEmpty());
    }
    // For the foreign database, the message names the table it lacks.
    EXPECT_TRUE(refusal([&] { StoreBackup::restore(db.config(), foreign); }).contains(QStringLiteral("нет таблицы")));
    // Every refusal left the live store as it was.
    auto store = openFile(db.config().sqliteFile);
    EXPECT_EQ(count(*store, QStringLiteral("skltovar"), QStringLiteral("PARTNUMBER = 'KEEP'")), 1);
}

TEST(StoreBackup, CompactShrinksTheFileAndRebuildsOurIndexes)
{
    TestStore db(Engine::Sqlite);
    Store &store = db.store();
    {
        Transaction tx(store);
        for (int i = 0; i < 3000; ++i)
            addUnit(store, QStringLiteral("ДЕТАЛЬ-%1").arg(i));
        tx.commit();
    }
    // Keeps only the first 10 rows, leaving most pages free for compact to reclaim.
    store.execute(QStringLiteral("DELETE FROM skltovar WHERE RECNO > 10"));
    // The checkpoint folds the WAL into the main file, so the plain connection below and
    // bytesBefore both see the current state.
    store.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));

    // The engine alone cannot rebuild the case-insensitive indexes.
    sqlite3 *plain = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db.config().sqliteFile).constData(), &plain), SQLITE_OK);
    // A connection without the store's own functions is expected to fail VACUUM.
    EXPECT_NE(sqlite3_exec(plain, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(plain);

    const CompactResult r = StoreBackup::compact(store);
    EXPECT_LT(r.bytesAfter, r.bytesBefore);
    EXPECT_EQ(scalar(store, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // dx_upper on both sides makes "деталь-5" match the stored "ДЕТАЛЬ-5"; "ДЕТАЛЬ-50" and similar
    // rows were deleted, and they would not be equal anyway.
    SqlQuery q(store, QStringLiteral("SELECT COUNT(*) AS N FROM skltovar WHERE dx_upper(PARTNUMBER) = dx_upper(:p)"));
    q.bind(QStringLiteral("p"), QStringLiteral("деталь-5")).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("N")), 1);
}

TEST(StoreBackup, PostgresNamesTheServerToolsAndVacuums)
{
    if (!TestStore::postgresAvailable())
        GTEST_SKIP() << "DETALIX_TEST_PG not set";
    TestStore db(Engine::Postgres);
    // On PostgreSQL, backup and restore are refused with messages naming the server tools pg_dump
    // and pg_restore.
    EXPECT_TRUE(refusal([&] { StoreBackup::backup(db.store(), QStringLiteral("/tmp/x.dump")); }).contains(QStringLiteral("pg_dump")));
    EXPECT_TRUE(refusal([&] { StoreBackup::restore(db.config(), QStringLiteral("/tmp/x.dump")); }).contains(QStringLiteral("pg_restore")));
    // Compact on PostgreSQL reports how many tables it vacuumed, more than 20 here.
    EXPECT_GT(StoreBackup::compact(db.store()).tables, 20);
}

TEST(StoreBackup, CommandsFromTheReadme)
{
    TestStore db(Engine::Sqlite);
    addUnit(db.store(), QStringLiteral("BEFORE"));
    QTemporaryDir dir;
    const QString home = db.home().path();
    const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
    QString out, err;
    ASSERT_EQ(runCli({QStringLiteral("backup"), copy, QStringLiteral("--home"), home}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Резервная копия записана")));
    addUnit(db.store(), QStringLiteral("AFTER"));
    db.store().close();

    // Without --yes the question is printed and nothing changes.
    EXPECT_EQ(runCli({QStringLiteral("restore"), copy, QStringLiteral("--home"), home}, &out, &err), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("Нет")));
    ASSERT_EQ(runCli({QStringLiteral("restore"), copy, QStringLiteral("--yes"), QStringLiteral("--home"), home}, &out, &err), 0)
        << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Прежняя база сохранена как")));
    ASSERT_EQ(runCli({QStringLiteral("compact"), QStringLiteral("--home"), home}, &out, &err), 0) << err.toStdString();
    ASSERT_EQ(runCli({QStringLiteral("check"), QStringLiteral("--quiet"), QStringLiteral("--home"), home}, &out, &err), 0)
        << out.toStdString();
    ASSERT_EQ(runCli({QStringLiteral("sql"), QStringLiteral("--home"), home, QStringLiteral("SELECT PARTNUMBER FROM skltovar")},
                     &out, &err),
              0);
    // The row added after the backup is gone after the restore and the compact.
    EXPECT_FALSE(out.contains(QStringLiteral("AFTER")));
}

} // namespace
