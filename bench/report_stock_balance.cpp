// Benchmark of the stock balance report ("Остаток на складе") on a generated SQLite store.
//
//   report_stock_balance [--home DIR] [--units N] [--dir DIR]
//
// Measures two stores: the large one is the store generate_store made in DIR (--home), or one of its own
// with N units (default 1,000,000); the small one has a tenth of the units. Stores of its own are kept in
// --dir (a temporary directory by default). For each store it runs the report's SQL in the sqlite3 shell
// (the baseline) and the report itself in a child process, best of three each. Prints the
// ratio report / baseline (the target is at most 1.5) and the child's peak memory for both sizes (which
// must not grow with the number of rows).
#include "reporting/ReportRun.h"
#include "reports/ReportCatalogue.h"
#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDriver>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <sqlite3.h>

namespace {

// The statement the report runs, with its states written as literals for the shell.
const char *const BaselineSql =
    "SELECT PARTNUMBER, PARTNAME, COUNT(*) AS KOLVO, SUM(PRICE_WO_NDS_VHOD) AS SUMMA FROM skltovar "
    "WHERE STATE IN ('S', 'R', 'B') GROUP BY PARTNUMBER, PARTNAME "
    "ORDER BY PARTNUMBER NULLS FIRST, PARTNAME NULLS FIRST";

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void generate(const QString &file, qint64 units)
{
    StoreConfig config{Engine::Sqlite, file, {}, true};
    Store store(config);
    store.open();
    StoreSetup::initialize(store, QStringLiteral("bench"));
    // Rows go in through the store's own connection, which knows the store's functions, with the C API
    // for speed.
    const QVariant handle = store.database().driver()->handle();
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.data());
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, "
                             "PRICE_WO_NDS_VHOD, CLIENT_NR) VALUES ('BOS', ?, 'GR1', ?, ?, ?, 0)",
                             -1, &st, nullptr),
          db, "prepare");
    // About half of all units are on hand; a part has twenty units on average.
    const char states[] = "SSSSRBKPTONYWZX";
    const qint64 parts = qMax<qint64>(1, units / 20);
    QRandomGenerator rnd(42);
    for (qint64 i = 0; i < units; ++i) {
        const qint64 part = rnd.bounded(parts);
        const QByteArray number = "PN" + QByteArray::number(part).rightJustified(7, '0');
        const QByteArray name = QStringLiteral("Деталь номер %1 для двигателя").arg(part).toUtf8();
        const char state = states[rnd.bounded(int(sizeof states - 1))];
        sqlite3_bind_text(st, 1, number.constData(), int(number.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, &state, 1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 4, 10000 + rnd.bounded(10000000));
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    check(sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr), db, "analyze");
    check(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db, "checkpoint");
}

double baselineMs(const QString &file)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {file, QString::fromLatin1(BaselineSql)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e6;
}

// The peak resident size of this program's own memory. (getrusage's figure would include the parent's
// memory at the fork that started it.)
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Child mode: runs the report once, prints "milliseconds peak-kB".
int runReport(const QString &file, const QString &reportsDir)
{
    StoreConfig config{Engine::Sqlite, file, {}, false};
    Store store(config);
    store.open();
    ReportEnvironment env;
    env.store = &store;
    env.reportsDir = reportsDir;
    env.vat = Vat::fromSettings(store);
    const ReportDef &def = *ReportCatalogue::find(QStringLiteral("actionReportsOst"));
    QElapsedTimer t;
    t.start();
    ReportEngine::run(env, def, ReportEngine::defaultParams(store, def, QDate::currentDate()));
    const double ms = t.nsecsElapsed() / 1e6;
    QTextStream(stdout) << ms << " " << peakRssKb() << " " << sqlite3_memory_highwater(0) / 1024 << "\n";
    return 0;
}

struct Measure
{
    double baseline = 1e18;
    double report = 1e18;
    long peakKb = 0;
    long sqliteKb = 0; // SQLite's own peak allocation
};

Measure measure(const QString &self, const QString &file, const QString &reportsDir)
{
    Measure m;
    for (int round = 0; round < 3; ++round) {
        m.baseline = qMin(m.baseline, baselineMs(file));
        QProcess p;
        p.start(self, {QStringLiteral("--run-report"), file, reportsDir});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "report failed: %s\n", p.readAllStandardError().constData());
            std::exit(1);
        }
        const QStringList out = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
        m.report = qMin(m.report, out.value(0).toDouble());
        m.peakKb = qMax(m.peakKb, out.value(1).toLong());
        m.sqliteKb = qMax(m.sqliteKb, out.value(2).trimmed().toLong());
    }
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--run-report"))
        return runReport(args.value(2), args.value(3));

    qint64 units = 1000000;
    QString dirPath, home;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--units"))
            units = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--dir"))
            dirPath = args[i + 1];
        else if (args[i] == QLatin1String("--home"))
            home = args[i + 1];
    }
    QTemporaryDir temp;
    if (dirPath.isEmpty())
        dirPath = temp.path();
    QDir dir(dirPath);
    dir.mkpath(QStringLiteral("reports"));

    // The large store: the one generate_store made (--home), else one of our own with `units` units.
    QString largeFile;
    if (!home.isEmpty()) {
        const ProgramDir programDir(home);
        largeFile = Config::load(programDir.iniFile()).storeConfig(programDir).sqliteFile;
        Store store(StoreConfig{Engine::Sqlite, largeFile, {}, false});
        store.open();
        SqlQuery q(store, QStringLiteral("SELECT COUNT(*) AS N FROM skltovar"));
        q.exec();
        units = q.next() ? q.integer(QStringLiteral("N")) : 0;
    }
    const auto ownStore = [&](qint64 n) {
        const QString file = dir.filePath(QStringLiteral("bench-%1.sqlite").arg(n));
        if (!QFile::exists(file)) {
            // Generated under a temporary name, so an interrupted run leaves no half-filled store behind.
            const QString part = file + QStringLiteral(".part");
            QFile::remove(part);
            generate(part, n);
            QFile::rename(part, file);
        }
        return file;
    };

    QTextStream out(stdout);
    out << "stock balance report, SQLite, best of 3 runs\n";
    out << "units\tsqlite3 shell ms\treport ms\tratio\tpeak RSS MB\tSQLite peak MB\n";
    Measure small, large;
    for (const qint64 n : {units / 10, units}) {
        const QString file = n == units && !largeFile.isEmpty() ? largeFile : ownStore(n);
        const Measure m = measure(app.applicationFilePath(), file, dir.filePath(QStringLiteral("reports")));
        out << n << "\t" << QString::number(m.baseline, 'f', 1) << "\t" << QString::number(m.report, 'f', 1)
            << "\t" << QString::number(m.report / m.baseline, 'f', 2) << "\t"
            << QString::number(m.peakKb / 1024.0, 'f', 1) << "\t"
            << QString::number(m.sqliteKb / 1024.0, 'f', 1) << "\n";
        out.flush();
        (n == units ? large : small) = m;
    }
    const double ratio = large.report / large.baseline;
    out << "time: report / sqlite3 = " << QString::number(ratio, 'f', 2) << " (target <= 1.50): "
        << (ratio <= 1.5 ? "met" : "NOT met") << "\n";
    out << "memory: peak " << QString::number(small.peakKb / 1024.0, 'f', 1) << " MB at " << units / 10
        << " units, " << QString::number(large.peakKb / 1024.0, 'f', 1) << " MB at " << units << " units\n";
    return 0;
}
