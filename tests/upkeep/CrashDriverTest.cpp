/*
 * The driver and the child are the same binary. CrashDriver prepares a store for one action and
 * runs the action once uninterrupted to get the event total, duration and "after" fingerprints.
 * Then, for each chosen point, it copies or re-prepares the store, starts a killed child, reopens,
 * runs StoreCheck and classifies the result by fingerprint. After that it reruns the action and
 * requires the reference result. fingerprint hashes table content, optionally with the action's
 * files; runChild passes home, action and kill point through the environment and parses the
 * child's output.
 */
#include "demo/DemoShop.h"
#include "exchange/AmobImport.h"
#include "exchange/ExchangeFilesFixture.h"
#include "exchange/PriceImport.h"
#include "exchange/Xmag2Table.h"
#include "purchasing/IncomingInvoices.h"
#include "purchasing/SupplierOrders.h"
#include "sales/ClientOrders.h"
#include "shell/ActingUser.h"
#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "support/TestStore.h"
#include "upkeep/StoreCheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <sqlite3.h>

// The crash driver: a child process runs one user action on a copy of a prepared store and is killed
// (SIGKILL) at a chosen point; the driver then reopens the store and asks that the store's invariants hold,
// that the action is wholly there or wholly absent (imports: whole lines), and that running it again
// completes it. On SQLite the points are exact: before and after each statement the child's connection runs.
// On PostgreSQL the child is killed after a random delay.
//
// DETALIX_CRASH_POINTS=all tries every point of every action (the long run); a number N tries N per action.

namespace {

// The program directory the child works on; when it is unset, CrashChild.Run skips.
const char *const ChildEnv = "DETALIX_CRASH_CHILD";

// Fixed, so that the order files and dates of every run of one day compare byte for byte.
QDateTime fixedNow() { return QDateTime(QDate::currentDate(), QTime(10, 0)); }

const ActingUser Manager{QStringLiteral("ivanov"), QStringLiteral("M")};
const ActingUser Admin{QStringLiteral("Admin"), QStringLiteral("A")};

// --- the child -------------------------------------------------------------------------------------------

std::atomic<qint64> events{0};
// Events count from 1, so a kill point of 0 never matches and the child runs to the end.
qint64 killAt = 0;

// One event before a statement starts and one after it ends: "after COMMIT" is a point of its own, the
// moment between a commit and the file work that follows it.
int traceEvent(unsigned, void *, void *, void *)
{
    // SIGKILL cannot be caught, so the process ends inside SQLite's callback with no unwinding or
    // closing of the connection.
    if (++events == killAt)
        std::raise(SIGKILL);
    return 0;
}

void runAction(Store &store, const QString &action, const QString &home)
{
    const ProgramDir dir(home);
    if (action == QLatin1String("uni")) {
        // Small slices: a kill can fall between several commits of one load.
        const PriceImportResult r = ExchangeFiles::loadUni(store, dir.file(QStringLiteral("import/crash.uni")),
                                                           dir.file(QStringLiteral("errors.log")), 7);
        // An import reports failure in its result, and that is turned into StoreError so the child
        // fails.
        if (!r.error.isEmpty())
            throw StoreError(r.error);
    } else if (action == QLatin1String("order")) {
        // The first client above ID 0, leaving out the seeded client 0.
        const qint64 client = scalar(store, QStringLiteral("SELECT MIN(ID) FROM clients WHERE ID > 0")).toLongLong();
        ClientOrders::placeFromBasket(store, Manager, client, fixedNow().date());
    } else if (action == QLatin1String("invoice")) {
        SqlQuery q(store, QStringLiteral("SELECT PRIH_NAKL_TYPE, PRIH_NAKL_DATA, PRIH_NAKL_NUM FROM prihnakl "
                                         "WHERE SUPPLIERNUMBER = 'CRASH-1'"));
        q.exec();
        if (!q.next())
            throw StoreError(QStringLiteral("no invoice"));
        InvoiceKey key{q.text(QStringLiteral("PRIH_NAKL_TYPE")), q.date(QStringLiteral("PRIH_NAKL_DATA")),
                       q.text(QStringLiteral("PRIH_NAKL_NUM"))};
        // Finishes the open result set before the next queries on the same connection.
        q.raw().finish();
        // Part and group of the lowest-RECNO unit in state W, posted three times at 40 on the
        // CRASH-1 invoice that prepare created.
        const QString part = scalar(store, QStringLiteral("SELECT PARTNUMBER FROM skltovar WHERE STATE = 'W' ORDER BY RECNO"));
        const QString group = scalar(store, QStringLiteral("SELECT GROUPCODE FROM skltovar WHERE STATE = 'W' ORDER BY RECNO"));
        IncomingInvoices::postLine(store, Admin, key, {part, group, 3, Money::fromInt(40), std::nullopt});
    } else if (action == QLatin1String("amob")) {
        const AmobImportResult r = AmobImport::run(store, Admin.level, dir.file(QStringLiteral("import/xmag2.dbf")));
        if (!r.error.isEmpty())
            throw StoreError(r.error);
    } else if (action == QLatin1String("dispatch")) {
        SupplierOrders::dispatch(store, Admin, dir.file(QStringLiteral("orders")), fixedNow());
    } else {
        throw StoreError(QStringLiteral("unknown action ") + action);
    }
}

TEST(CrashChild, Run)
{
    const QString home = qEnvironmentVariable(ChildEnv);
    if (home.isEmpty())
        GTEST_SKIP() << "runs only as the child of the crash driver";
    // The kill point from the driver; it stays 0 for an uninterrupted run.
    killAt = qEnvironmentVariable("DETALIX_CRASH_KILL_AT").toLongLong();
    Store store(Config::load(ProgramDir(home).iniFile()).storeConfig(ProgramDir(home)));
    store.open();
    // On SQLite, every statement start and every profile (end) report calls traceEvent.
    // sqliteHandle gives no handle on PostgreSQL, so there only the delayed kill applies.
    if (sqlite3 *db = store.sqliteHandle())
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &traceEvent, nullptr);
    // The driver times its random kills from here, past the start of the process.
    std::printf("START\n");
    // Flushed at once, because the driver waits for START before it starts timing a random kill.
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    try {
        runAction(store, qEnvironmentVariable("DETALIX_CRASH_ACTION"), home);
    } catch (const StoreError &e) {
        // A thrown StoreError fails the child test, so the driver sees a non-zero exit.
        FAIL() << e.message().toStdString();
    }
    // Printed only when the child was not killed; runChild parses both lines.
    std::printf("EVENTS %lld\nACTION_MS %lld\n", static_cast<long long>(events.load()),
                static_cast<long long>(clock.elapsed()));
}

// --- preparing the stores --------------------------------------------------------------------------------

void writeUniList(const QString &path)
{
    // A header line and 30 item lines. For i = 7: group CG1, part CRASHPART007, prices 107 and
    // 157, last field 3.
    QStringList lines{QStringLiteral("UNIPRICE\tCRSH\tПоставщик аварийный\t01.12.2026\t100")};
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("CG%1\tCRASHPART%2\tДеталь %2\t%3\t%4\t%5")
                     .arg(i % 3)
                     .arg(i, 3, 10, QLatin1Char('0'))
                     .arg(100 + i)
                     .arg(150 + i)
                     .arg(i % 4);
    writeUni(path, lines);
}

// Four records of two documents of the bound supplier, over parts the demo's price list has.
void writeAmobTable(Store &store, const QString &path)
{
    // The ELIT supplier is added only if absent.
    if (count(store, QStringLiteral("supplier"), QStringLiteral("SUPPLIER = 'ELIT'")) == 0)
        RowWriter::insert(store, QStringLiteral("supplier"), {{QStringLiteral("SUPPLIER"), QStringLiteral("ELIT")},
                                                              {QStringLiteral("NAME"), QStringLiteral("Элит")}});
    QList<QByteArray> parts;
    SqlQuery q(store, QStringLiteral("SELECT DISTINCT PARTNUMBER FROM price WHERE CROSSNUMBER <> '0000000000' "
                                     "ORDER BY PARTNUMBER"));
    q.exec();
    // The first four distinct parts that have a cross number, in sorted order, so each prepared
    // store yields the same records.
    while (q.next() && parts.size() < 4)
        parts << q.text(QStringLiteral("PARTNUMBER")).toUtf8();
    ASSERT_EQ(parts.size(), 4);
    const QByteArray supplier = AmobImport::supplierText().toUtf8();
    const char *counts[] = {"1", "2", "3", "4"};
    QList<Xmag2::Record> records;
    for (int i = 0; i < parts.size(); ++i)
        records << Xmag2::Record{i < 2 ? "501" : "502", "20261201", "N-77",        "20261215",
                                 supplier.constData(), parts[i].constData(), counts[i], "12.5"};
    Xmag2::writeTable(path, records);
}

void prepare(TestStore &db, const QString &action)
{
    Store &store = db.store();
    // Every action starts from the demo shop. dispatch then needs nothing more, while the other
    // actions add the file or rows they consume.
    DemoShop::fill(store, DemoShop::users(QStringLiteral("x")));
    const ProgramDir &dir = db.home();
    if (action == QLatin1String("uni")) {
        writeUniList(dir.file(QStringLiteral("import/crash.uni")));
    } else if (action == QLatin1String("order")) {
        // The basket is emptied first, so it holds exactly three lines for ivanov with counts 2, 3
        // and 4.
        store.execute(QStringLiteral("DELETE FROM preorder"));
        SqlQuery q(store, QStringLiteral("SELECT SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, ROZNICA FROM price "
                                         "WHERE CROSSNUMBER <> '0000000000' ORDER BY PARTNUMBER, SUPPLIER"));
        q.exec();
        for (int i = 0; i < 3 && q.next(); ++i)
            RowWriter::insert(store, QStringLiteral("preorder"),
                              {{QStringLiteral("SALESMAN"), Manager.name},
                               {QStringLiteral("SUPPLIER"), q.text(QStringLiteral("SUPPLIER"))},
                               {QStringLiteral("PARTNUMBER"), q.text(QStringLiteral("PARTNUMBER"))},
                               {QStringLiteral("GROUPCODE"), q.text(QStringLiteral("GROUPCODE"))},
                               {QStringLiteral("PARTNAME"), q.text(QStringLiteral("PARTNAME"))},
                               {QStringLiteral("PRICE_W_NDS_ROZN"), QVariant::fromValue(q.money(QStringLiteral("ROZNICA")))},
                               {QStringLiteral("PCOUNT"), i + 2}});
    } else if (action == QLatin1String("invoice")) {
        // The invoice is made for the supplier of the same W unit that runAction posts on, with
        // supplier number CRASH-1.
        const QString supplier = scalar(store, QStringLiteral("SELECT SUPPLIER FROM skltovar WHERE STATE = 'W' ORDER BY RECNO"));
        ASSERT_FALSE(supplier.isEmpty());
        IncomingInvoices::add(store, Admin, QStringLiteral("ПР"),
                              {fixedNow().date(), supplier, QStringLiteral("CRASH-1"), 10, Money(), Money()},
                              fixedNow().date());
    } else if (action == QLatin1String("amob")) {
        writeAmobTable(store, dir.file(QStringLiteral("import/xmag2.dbf")));
    }
}

// --- what the driver compares ----------------------------------------------------------------------------

// The content of every table and of the files the action writes. On PostgreSQL a killed transaction still
// uses up sequence values, so numbers the store generates are left out there.
std::string fingerprint(Store &store, const QString &home, const QString &action, bool withFiles = true)
{
    // Hashes every table's rows, each value as text followed by a 0x1f separator so "ab","c"
    // differs from "a","bc". Rows are ordered by all selected columns, so the result depends on
    // content and not on physical order.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const bool pg = store.engine() == Engine::Postgres;
    for (const TableDef &t : Schema::tables()) {
        QStringList cols;
        for (const ColumnDef &c : t.columns) {
            // Left out on both engines.
            if (c.type == ColumnType::Timestamp || c.name == QLatin1String("PASS"))
                continue; // the import's and the log's clock; salted password hashes
            if (pg && (c.type == ColumnType::AutoInc || c.name == QLatin1String("PART_ID") || c.name == QLatin1String("FILE")))
                continue;
            cols << store.dialect().ident(c.name);
        }
        QStringList order;
        // ORDER BY 1, 2, …, n, positional over every selected column.
        for (int i = 1; i <= cols.size(); ++i)
            order << QString::number(i);
        SqlQuery q(store, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(cols.join(QStringLiteral(", ")), store.dialect().ident(t.name), order.join(QStringLiteral(", "))));
        q.exec();
        hash.addData(t.name.toUtf8());
        while (q.next())
            for (int i = 0; i < cols.size(); ++i)
                hash.addData((q.value(i).toString() + QLatin1Char('\x1f')).toUtf8());
    }
    QStringList files;
    // With withFiles false the store-only fingerprint is returned, which tells a complete store
    // apart from one whose after-commit file work is missing.
    if (!withFiles)
        return hash.result().toHex().left(16).toStdString();
    // Order files take part only on SQLite; for dispatch on PostgreSQL the fingerprint is store
    // content alone.
    if (action == QLatin1String("dispatch") && !pg)
        for (const QFileInfo &f : QDir(home + QStringLiteral("/orders")).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            files << f.absoluteFilePath();
    if (action == QLatin1String("amob"))
        files << home + QStringLiteral("/import/xmag2.dbf");
    for (const QString &path : files) {
        QFile f(path);
        // A missing file gives empty content, so only its name enters the hash.
        f.open(QIODevice::ReadOnly);
        hash.addData(QFileInfo(path).fileName().toUtf8());
        hash.addData(f.readAll());
    }
    // The first 16 hex digits (64 bits) of the SHA-256.
    return hash.result().toHex().left(16).toStdString();
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    // Recreates directories and files under to with the same relative paths. QFile::copy does not
    // overwrite, so to must be new.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

// killed is a crash exit (the SIGKILL); ok is a normal exit with code 0. events and actionMs stay
// 0 when the child died before printing them.
struct ChildRun
{
    bool killed = false;
    bool ok = false;
    qint64 events = 0;
    qint64 actionMs = 0;
    QString output;
};

// With killAfterMs < 0 only the kill point can stop the child. Otherwise the driver waits for
// START and kills the child if it has not finished within killAfterMs.
ChildRun runChild(const QString &home, const QString &action, qint64 killPoint, int killAfterMs = -1)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildEnv), home);
    env.insert(QStringLiteral("DETALIX_CRASH_ACTION"), action);
    env.insert(QStringLiteral("DETALIX_CRASH_KILL_AT"), QString::number(killPoint));
    p.setProcessEnvironment(env);
    // Output and errors are merged so both gtest messages and the EVENTS lines land in one buffer.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Reruns this very test binary, limited to CrashChild.Run.
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CrashChild.Run")});
    p.waitForStarted();
    if (killAfterMs >= 0) {
        QByteArray seen;
        while (!seen.contains("START") && p.waitForReadyRead(60000))
            seen = p.peek(p.bytesAvailable());
        if (!p.waitForFinished(killAfterMs))
            p.kill();
    }
    // Up to two minutes for the child to end, whether it was killed or runs on its own.
    p.waitForFinished(120000);
    ChildRun r;
    r.output = QString::fromUtf8(p.readAll());
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.ok = !r.killed && p.exitCode() == 0;
    const qsizetype at = r.output.indexOf(QStringLiteral("EVENTS "));
    if (at >= 0)
        r.events = r.output.mid(at + 7).section(QLatin1Char('\n'), 0, 0).toLongLong();
    const qsizetype ms = r.output.indexOf(QStringLiteral("ACTION_MS "));
    if (ms >= 0)
        r.actionMs = r.output.mid(ms + 10).section(QLatin1Char('\n'), 0, 0).toLongLong();
    return r;
}

// StoreCheck's problem lines joined; an empty string means the store passed.
QString checkLines(Store &store)
{
    const CheckResult r = StoreCheck::run(store);
    QStringList out;
    for (const CheckProblem &p : r.problems)
        out << p.line();
    return out.join(QLatin1Char('\n'));
}

// Whole-action operations leave the store as before or as after; the imports commit as they go and are
// judged by their lines and by the second run.
bool isAtomic(const QString &action) { return action != QLatin1String("uni") && action != QLatin1String("amob"); }

QList<qint64> pointsToTry(qint64 total, int wanted)
{
    QList<qint64> points;
    // All events 1..total when wanted is 0 or at least total.
    if (wanted <= 0 || wanted >= total) {
        for (qint64 k = 1; k <= total; ++k)
            points << k;
        return points;
    }
    // Spread over the run, plus the last events, where the commits and the file work are.
    for (int i = 0; i < wanted - 3; ++i)
        points << 1 + (total - 1) * i / qMax(1, wanted - 4);
    for (qint64 k = qMax<qint64>(1, total - 2); k <= total; ++k)
        points << k;
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

int pointsWanted(Engine engine)
{
    const QString setting = qEnvironmentVariable("DETALIX_CRASH_POINTS");
    // "all" means every point on SQLite (0) and 25 random delays on PostgreSQL.
    if (setting == QLatin1String("all"))
        return engine == Engine::Sqlite ? 0 : 25;
    if (!setting.isEmpty())
        return setting.toInt();
    // With no setting, 10 points on SQLite and one delay on PostgreSQL.
    return engine == Engine::Sqlite ? 10 : 1;
}

class CrashDriver : public ::testing::TestWithParam<std::tuple<Engine, const char *>>
{
};

TEST_P(CrashDriver, KilledActionLeavesASoundStoreAndCompletesOnTheSecondRun)
{
    const Engine engine = std::get<0>(GetParam());
    const QString action = QString::fromLatin1(std::get<1>(GetParam()));
    if (engine == Engine::Postgres && !TestStore::postgresAvailable())
        GTEST_SKIP() << "DETALIX_TEST_PG not set";

    // SQLite: one prepared store copied for each run. PostgreSQL: a fresh schema each time.
    auto prepared = [&] {
        auto db = std::make_unique<TestStore>(engine);
        prepare(*db, action);
        return db;
    };
    // templ supplies the "before" fingerprints, and on SQLite its directory is the source of every
    // copy, which is why its store is closed here.
    auto templ = prepared();
    // prepare's ASSERTs record a fatal failure without throwing, so the test stops here if one
    // fired.
    if (HasFatalFailure())
        return;
    const std::string before = fingerprint(templ->store(), templ->home().path(), action);
    const std::string storeBefore = fingerprint(templ->store(), templ->home().path(), action, false);
    if (engine == Engine::Sqlite)
        templ->store().close();

    QTemporaryDir scratch;
    int runNo = 0;
    // PostgreSQL: a newly prepared schema per run, with the preparing connection closed. SQLite:
    // templ's directory copied into a new numbered scratch folder.
    auto freshCopy = [&](std::unique_ptr<TestStore> &owner) {
        if (engine == Engine::Postgres) {
            owner = prepared();
            owner->store().close();
            return owner->home().path();
        }
        const QString home = scratch.filePath(QString::number(++runNo));
        copyTree(templ->home().path(), home);
        return home;
    };
    auto open = [&](const QString &home) {
        auto s = std::make_unique<Store>(Config::load(ProgramDir(home).iniFile()).storeConfig(ProgramDir(home)));
        s->open();
        return s;
    };

    std::unique_ptr<TestStore> refOwner;
    const QString refHome = freshCopy(refOwner);
    // The uninterrupted reference run. Its duration plus 1 keeps the random bound above 0.
    const ChildRun reference = runChild(refHome, action, 0);
    const qint64 referenceMs = reference.actionMs + 1;
    ASSERT_TRUE(reference.ok) << reference.output.toStdString();
    std::string after, storeAfter;
    {
        auto s = open(refHome);
        after = fingerprint(*s, refHome, action);
        storeAfter = fingerprint(*s, refHome, action, false);
        ASSERT_EQ(checkLines(*s), QString());
    }
    // If the action changed nothing, every kill point would pass without proving anything.
    ASSERT_NE(after, before) << "the action changed nothing";

    // On PostgreSQL the list holds pointsWanted zeros: the point is unused and the delay does the
    // kill.
    const QList<qint64> points = engine == Engine::Sqlite ? pointsToTry(reference.events, pointsWanted(engine))
                                                          : QList<qint64>(pointsWanted(engine), 0);
    int tried = 0, wholeBefore = 0, wholeAfter = 0, partial = 0;
    for (qint64 point : points) {
        std::unique_ptr<TestStore> owner;
        const QString home = freshCopy(owner);
        // A delay drawn from [0, referenceMs) on PostgreSQL; -1 on SQLite, where the kill point
        // decides.
        const int delay = engine == Engine::Postgres ? int(QRandomGenerator::global()->bounded(qMax<qint64>(1, referenceMs))) : -1;
        const ChildRun killed = runChild(home, action, point, delay);
        SCOPED_TRACE(QStringLiteral("%1: kill point %2 of %3, delay %4 ms").arg(action).arg(point).arg(reference.events).arg(delay).toStdString());
        // A child that finished before the kill is fine if it succeeded; one that neither
        // succeeded nor was killed fails.
        if (!killed.killed && !killed.ok)
            ADD_FAILURE() << killed.output.toStdString();
        ++tried;
        std::string state, storeState;
        {
            auto s = open(home);
            EXPECT_EQ(checkLines(*s), QString());
            state = fingerprint(*s, home, action);
            storeState = fingerprint(*s, home, action, false);
        }
        // Already complete, files included: nothing to rerun.
        if (state == after) {
            ++wholeAfter;
            continue;
        }
        // The files that follow a commit (order files) are finished by the next run.
        if (storeState == storeBefore)
            ++wholeBefore;
        else if (storeState == storeAfter)
            ++wholeAfter;
        else
            ++partial;
        // For order, invoice and dispatch the store must be wholly before or wholly after; the
        // imports may stop between commits.
        if (isAtomic(action)) {
            EXPECT_TRUE(storeState == storeBefore || storeState == storeAfter) << "the action is half there";
        }
        // The rerun must succeed, pass StoreCheck and reach exactly the reference fingerprint,
        // files included.
        const ChildRun again = runChild(home, action, 0);
        EXPECT_TRUE(again.ok) << again.output.toStdString();
        auto s = open(home);
        EXPECT_EQ(checkLines(*s), QString());
        EXPECT_EQ(fingerprint(*s, home, action), after) << "the second run did not complete the action";
    }
    // Summary of how the kill points fell, printed for the long runs.
    std::printf("[crash] %s %s: %s, %d kill points tried: %d before, %d after, %d partly done\n",
                engine == Engine::Sqlite ? "SQLite" : "PostgreSQL", qPrintable(action),
                engine == Engine::Sqlite ? qPrintable(QStringLiteral("%1 statement events").arg(reference.events))
                                         : qPrintable(QStringLiteral("random delays up to %1 ms").arg(referenceMs)),
                tried, wholeBefore, wholeAfter, partial);
}

std::string crashName(const ::testing::TestParamInfo<std::tuple<Engine, const char *>> &info)
{
    return std::string(std::get<0>(info.param) == Engine::Sqlite ? "SQLite_" : "PostgreSQL_") + std::get<1>(info.param);
}

// Ten cases, two engines times five actions, named like SQLite_uni.
INSTANTIATE_TEST_SUITE_P(Actions, CrashDriver,
                         ::testing::Combine(::testing::Values(Engine::Sqlite, Engine::Postgres),
                                            ::testing::Values("uni", "order", "invoice", "amob", "dispatch")),
                         crashName);

} // namespace
