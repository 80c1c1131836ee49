// Benchmark of every text report of the menu "Отчеты" on two generated SQLite stores: each report against
// its own SQL alone in the sqlite3 shell, and the report's peak memory on both stores.
//
//   report_all_bench --big HOME --small HOME [--rounds N] [--only ACTION,ACTION...]
//
// HOME is a program directory generate_store made (for example 1,000,000 units for --big and 100,000 for
// --small, with the cross and price tables in proportion). The first run completes each store with what
// the reports join and generate_store leaves out: clients with types and managers, users, the incoming
// invoices the units name, returns and payments to suppliers, a minimum stock list.
//
// Each report runs in a child process (so its peak memory is its own) on the day 30.09.2026, the period
// reports over all the store's sales (01.01.2024 to 30.09.2026), the reconciliation act for supplier S01.
// The child records the statements the report runs with their values filled in; the baseline is the
// sqlite3 shell running those statements with its output to /dev/null. Best of N rounds each (and of one
// more run of the report, the one that records); prints
// report / baseline (the target is at most 1.5) and the peak resident memory of the report's process on
// both stores, which must not grow with the number of units.
#include "reporting/ReportRun.h"
#include "reports/ReportCatalogue.h"
#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <sqlite3.h>

namespace {

const QDate Today(2026, 9, 30);
const QDate PeriodBegin(2024, 1, 1);

QString storeFile(const QString &home)
{
    const ProgramDir programDir(home);
    return Config::load(programDir.iniFile()).storeConfig(programDir).sqliteFile;
}

sqlite3 *handleOf(Store &store)
{
    const QVariant handle = store.database().driver()->handle();
    return *static_cast<sqlite3 *const *>(handle.data());
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", sql, error);
        std::exit(1);
    }
}

// Adds once what the reports join beyond the units generate_store writes.
void complete(const QString &file)
{
    Store store(StoreConfig{Engine::Sqlite, file, {}, false});
    store.open();
    sqlite3 *db = handleOf(store);
    {
        SqlQuery done(store, QStringLiteral("SELECT COUNT(*) AS N FROM salesman WHERE NAME = 'm1'"));
        done.exec();
        if (done.next() && done.integer(QStringLiteral("N")) > 0)
            return;
    }
    std::fprintf(stderr, "completing %s\n", qPrintable(file));
    exec(db, "BEGIN");
    // Five managers; clients of manager m0 have none that is a user.
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5)"
             " INSERT INTO salesman (NAME, FLN, PASS, LEVEL) SELECT 'm' || i, 'Менеджер ' || i, '-', 'M' FROM n");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
             " INSERT OR IGNORE INTO clients (ID, NAME, TYPE, SM_FLN, KREDIT, CONTACTER, PHONES, ADDRESS)"
             " SELECT i, 'Клиент ' || (i % 4000), CASE i % 5 WHEN 0 THEN 'Частное лицо' WHEN 1 THEN 'СТО'"
             " WHEN 2 THEN 'Магазин' WHEN 3 THEN 'Корпоративный' ELSE 'Партнер' END, 'm' || (i % 6), i % 30,"
             " 'Контакт ' || i, '044-000-00-00', 'Киев' FROM n");
    exec(db, "UPDATE skltovar SET PRIH_NAKL_SUPP = 'N' || PRIH_NAKL_NUM WHERE PRIH_NAKL_NUM IS NOT NULL");
    exec(db, "INSERT INTO prihnakl (PRIH_NAKL_TYPE, PRIH_NAKL_DATA, PRIH_NAKL_NUM, SUPPLIER, SUPPLIERNUMBER,"
             " SUMMA_WO_NDS, NDS, TRANSPRASH, OTSROCHKA)"
             " SELECT PRIH_NAKL_TYPE, PRIH_NAKL_DATA, PRIH_NAKL_NUM, MIN(SUPPLIER), MIN(PRIH_NAKL_SUPP),"
             " SUM(PRICE_WO_NDS_VHOD), SUM(PRICE_WO_NDS_VHOD) / 5, 0, 14 FROM skltovar"
             " WHERE PRIH_NAKL_NUM IS NOT NULL GROUP BY PRIH_NAKL_TYPE, PRIH_NAKL_DATA, PRIH_NAKL_NUM");
    // Per supplier fifty returns and fifty payments in each series.
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999)"
             " INSERT INTO vozvnakl (VOZV_NAKL_TYPE, VOZV_NAKL_NUM, VOZV_NAKL_DATA, SUPPLIER, SUMMA_WO_NDS, NDS)"
             " SELECT CASE i % 2 WHEN 0 THEN 'ВН' ELSE 'ВР' END, printf('%04d', i), date('2024-01-01', '+' || (i / 2) || ' days'),"
             " printf('S%02d', 1 + i % 20), 1000000 + i * 100, 200000 + i * 20 FROM n");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999)"
             " INSERT INTO oplpostav (SUPPLIER, DOC_TYPE, DOC_NUM, DOC_DATA, SUMMA_W_NDS, NOTE)"
             " SELECT printf('S%02d', 1 + i % 20), CASE i % 2 WHEN 0 THEN 'ОН' ELSE 'ОР' END, printf('%04d', i),"
             " date('2024-01-01', '+' || (i / 2) || ' days'), 50000000 + i * 100, 'платеж ' || i FROM n");
    exec(db, "INSERT OR IGNORE INTO minsklad (PARTNUMBER, GROUPCODE, SUPPLIER, PARTNAME, MINCOUNT)"
             " SELECT PARTNUMBER, GROUPCODE, SUPPLIER, MIN(PARTNAME), 3 FROM skltovar WHERE STATE = 'S'"
             " AND rowid % 10 = 0 GROUP BY PARTNUMBER, GROUPCODE, SUPPLIER");
    exec(db, "COMMIT");
    exec(db, "ANALYZE");
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

// The peak resident size of this process.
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

int traceStatement(unsigned type, void *context, void *statement, void *)
{
    if (type == SQLITE_TRACE_STMT) {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
        if (sql) {
            static_cast<QByteArray *>(context)->append(sql).append(";\n");
            sqlite3_free(sql);
        }
    }
    return 0;
}

// Child mode: runs one report, writes the statements it ran to `sqlFile`, prints "milliseconds peak-kB".
int runReport(const QString &file, const QString &action, const QString &reportsDir, const QString &sqlFile)
{
    Store store(StoreConfig{Engine::Sqlite, file, {}, false});
    store.open();
    ReportEnvironment env;
    env.store = &store;
    env.reportsDir = reportsDir;
    env.vat = Vat::fromSettings(store);
    env.clock = [] { return QDateTime(Today, QTime(12, 0)); };
    const ReportDef &def = *ReportCatalogue::find(action);
    const QString supplier = action == QLatin1String("actionReportsSverkaP") ? QStringLiteral("S01") : QString();
    const ReportParams params = ReportEngine::defaultParams(store, def, Today, PeriodBegin, Today, {}, supplier);
    QByteArray statements;
    sqlite3_trace_v2(handleOf(store), SQLITE_TRACE_STMT, &traceStatement, &statements);
    QElapsedTimer t;
    t.start();
    ReportEngine::run(env, def, params);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_trace_v2(handleOf(store), 0, nullptr, nullptr);
    QFile out(sqlFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(statements) != statements.size())
        return 1;
    QTextStream(stdout) << ms << " " << peakRssKb() << "\n";
    return 0;
}

double shellMs(const QString &file, const QString &sqlFile)
{
    QProcess p;
    p.setStandardInputFile(sqlFile);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed on %s: %s\n", qPrintable(sqlFile), p.readAllStandardError().constData());
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e6;
}

struct Measure
{
    double baseline = 1e18;
    double report = 1e18;
    long peakKb = 0;
};

Measure measure(const QString &self, const QString &file, const QString &action, const QDir &work, int rounds)
{
    Measure m;
    const QString sqlFile = work.filePath(action + QStringLiteral(".sql"));
    // The first run records the statements; then each round runs the shell before the report, so neither
    // side always finds the pages the other just read.
    for (int round = 0; round <= rounds; ++round) {
        if (round > 0)
            m.baseline = qMin(m.baseline, shellMs(file, sqlFile));
        QProcess p;
        p.start(self, {QStringLiteral("--run-report"), file, action, work.filePath(QStringLiteral("reports")), sqlFile});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(action), p.readAllStandardError().constData());
            std::exit(1);
        }
        const QStringList out = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
        m.report = qMin(m.report, out.value(0).toDouble());
        m.peakKb = qMax(m.peakKb, out.value(1).trimmed().toLong());
    }
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--run-report"))
        return runReport(args.value(2), args.value(3), args.value(4), args.value(5));

    QString big, small;
    QStringList only;
    int rounds = 3;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--big"))
            big = args[i + 1];
        else if (args[i] == QLatin1String("--small"))
            small = args[i + 1];
        else if (args[i] == QLatin1String("--rounds"))
            rounds = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--only"))
            only = args[i + 1].split(QLatin1Char(','));
    }
    if (big.isEmpty() || small.isEmpty()) {
        std::fprintf(stderr, "usage: report_all_bench --big HOME --small HOME [--rounds N] [--only ACTION,...]\n");
        return 2;
    }
    const QString bigFile = storeFile(big), smallFile = storeFile(small);
    complete(bigFile);
    complete(smallFile);
    const auto units = [](const QString &file) {
        Store store(StoreConfig{Engine::Sqlite, file, {}, false});
        store.open();
        SqlQuery q(store, QStringLiteral("SELECT COUNT(*) AS N FROM skltovar"));
        q.exec();
        return q.next() ? q.integer(QStringLiteral("N")) : 0;
    };

    QTemporaryDir temp;
    QDir work(temp.path());
    work.mkpath(QStringLiteral("reports"));
    QTextStream out(stdout);
    out << "every report against its SQL in the sqlite3 shell, SQLite, best of " << rounds << "; units: "
        << units(smallFile) << " small, " << units(bigFile) << " big\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg(QStringLiteral("report"), -30)
               .arg(QStringLiteral("sql ms"), 9)
               .arg(QStringLiteral("report ms"), 10)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("small ratio"), 11)
               .arg(QStringLiteral("RSS MB small"), 12)
               .arg(QStringLiteral("RSS MB big"), 10);
    out.flush();
    int over = 0;
    for (const ReportDef &def : ReportCatalogue::all()) {
        if (!only.isEmpty() && !only.contains(def.action))
            continue;
        const Measure s = measure(app.applicationFilePath(), smallFile, def.action, work, rounds);
        const Measure b = measure(app.applicationFilePath(), bigFile, def.action, work, rounds);
        const double ratio = b.report / b.baseline;
        over += ratio > 1.5;
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(def.action, -30)
                   .arg(b.baseline, 9, 'f', 0)
                   .arg(b.report, 10, 'f', 0)
                   .arg(ratio, 6, 'f', 2)
                   .arg(s.report / s.baseline, 11, 'f', 2)
                   .arg(s.peakKb / 1024.0, 12, 'f', 1)
                   .arg(b.peakKb / 1024.0, 10, 'f', 1);
        out.flush();
    }
    out << "reports over 1.5 x their SQL: " << over << "\n";
    return 0;
}
