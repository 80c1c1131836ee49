// Price import benchmark: generates a realistic UNI price list and a store that already holds other
// suppliers' rows, then times (a) the first load, (b) a second load of the same file, (c) the baseline:
// the sqlite3 shell's .import of the same lines into an indexed table of the same shape (on PostgreSQL
// also psql's \copy of them into such a table), and (d) the retirement pass of a full reload over a
// supplier with many rows. Prints figures and ratios.
//
//   price_import_bench [--dir DIR] [--lines 1000000] [--cross 2000000] [--price 3000000]
//                      [--engine sqlite|postgres] [--connection STR] [--keep]
//                      [--slice LINES] [--reuse] [--only a|b] [--pg-options "-c NAME=VALUE ..."]
//
// --reuse keeps a copy of the filled SQLite store in DIR and starts from it on the next run (to profile the
// loads without waiting for the fill); --only stops after the named load.
#include "exchange/PriceImport.h"
#include "store/PgCopy.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/StoreSetup.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Sums user and system CPU time for the given target. RUSAGE_SELF covers this process;
// RUSAGE_CHILDREN covers only children that have finished and been waited for.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives the peak resident size in MB.
// Being a peak, it never falls during the run.
long peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Part numbers of the list: "AB-123456/7" style; the i-th one is known to cross when i % 10 < 3.
QByteArray listPart(qint64 i) { return "K" + QByteArray::number(i * 7 + 13) + "-" + QByteArray::number(i % 97) + "/L"; }
// Parts the list never contains: they start with "Z" where list parts start with "K". For i = 1
// this gives "Z4.1".
QByteArray otherPart(qint64 i) { return "Z" + QByteArray::number(i * 3 + 1) + "." + QByteArray::number(i % 89); }
// Keeps only digits and upper-case letters, so "K27-2/L" becomes "K272L".
QByteArray shortOf(const QByteArray &p)
{
    QByteArray s;
    for (char c : p)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
            s += c;
    return s;
}
// Left-pads with zeros to ten characters, so 5 becomes "0000000005". Longer numbers are kept
// whole.
QByteArray cross10(qint64 n) { return QByteArray::number(n).rightJustified(10, '0'); }

// Writes the benchmark's UNI list in windows-1251 with a fixed seed, so runs with the same line
// count produce the same file.
void writeUni(const QString &path, qint64 lines, const QByteArray &supplier)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QStringEncoder enc("windows-1251");
    const QByteArray names[] = {enc(QStringLiteral("Фильтр масляный")), enc(QStringLiteral("Колодки тормозные передние")),
                                enc(QStringLiteral("Ремень ГРМ")), enc(QStringLiteral("Свеча зажигания")),
                                enc(QStringLiteral("Амортизатор задний газовый"))};
    std::mt19937 rng(42);
    QByteArray buf;
    buf += "UNIPRICE\t" + supplier + "\t" + enc(QStringLiteral("Поставщик для замера")) + "\t01.12.2026\t100\r\n";
    for (qint64 i = 0; i < lines; ++i) {
        // Each line has a group cycling over 2000 values, a name with a numeric suffix, a price in
        // 100..1000099 and nine stock fields. For i = 2 the part is "K27-2/L".
        buf += "G" + QByteArray::number(i % 2000) + "\t" + listPart(i) + "\t" + names[i % 5] + " " + QByteArray::number(i % 1000)
            + "\t" + QByteArray::number(100 + rng() % 1000000);
        for (int s = 0; s < 9; ++s) {
            buf += '\t';
            // Four in ten stock fields get a value (0, 3, 6 or 9) and the rest stay empty, so the
            // import also meets blank columns.
            const unsigned r = rng() % 10;
            if (r < 4)
                buf += QByteArray::number(r * 3);
        }
        buf += "\r\n";
        // Flushes at 1 MiB so memory use does not grow with the line count.
        if (buf.size() > (1 << 20)) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
}

// Any result other than OK, DONE or ROW prints sqlite's message and ends the whole process with
// exit code 2.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
}

// Fills cross and price straight through the C API (the store's tables and indexes already exist).
void fillSqlite(const QString &file, qint64 lines, qint64 crossRows, qint64 priceRows)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db);
    // synchronous=OFF skips syncing to disk, and cache_size=-262144 asks for 256 MiB of page cache
    // (negative values are KiB). All rows then go in one transaction, committed at the end.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *c = nullptr, *p = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"cross\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) VALUES (?, ?, ?)", -1, &c, nullptr);
    // One prepared insert serves every price row. Only part, group, cross number and the two
    // prices are bound; the other columns are constants in the SQL.
    sqlite3_prepare_v2(db, "INSERT INTO price (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, PRICE, ROZNICA, "
                           "WH0, WH1, WH2, WH3, WH4, WH5, WH6, WH7, WH8, SUPNAME, DATA, PRICEDATA) VALUES "
                           "('OTH', ?, ?, 'Деталь', ?, ?, ?, 1, 0, 0, 2, 0, 0, 0, 0, 0, 'Другой', '2026-11-01 10:00:00', '2026-11-01')",
                       -1, &p, nullptr);
    // SQLITE_TRANSIENT makes sqlite copy the bytes, which is needed because the local QByteArrays
    // are destroyed after the call. The reset lets the statement run again for the next row.
    auto addCross = [&](const QByteArray &part, qint64 number) {
        const QByteArray s = shortOf(part), n = cross10(number);
        sqlite3_bind_text(c, 1, part.constData(), int(part.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(c, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(c, 3, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(c), db);
        sqlite3_reset(c);
    };
    qint64 added = 0;
    // Cross rows for list parts come first, only for i % 10 < 3. The value 1 + added / 2 gives
    // consecutive pairs one number: added 0 and 1 get 1, added 2 and 3 get 2.
    for (qint64 i = 0; i < lines && added < crossRows; ++i)
        if (i % 10 < 3) {
            addCross(listPart(i), 1 + added / 2);
            ++added;
        }
    // The remaining rows, up to crossRows, use parts that are outside the list.
    for (qint64 i = 0; added < crossRows; ++i, ++added)
        addCross(otherPart(i), 1 + added / 2);
    // Other suppliers' rows carry the parts of the dictionary that the list does not have.
    const qint64 known = qMin(lines * 3 / 10, crossRows);
    // Kept at least 1 so that i % others never divides by zero when list parts take up the whole
    // cross count.
    const qint64 others = qMax<qint64>(1, crossRows - known);
    for (qint64 i = 0; i < priceRows; ++i) {
        const QByteArray part = otherPart(i % others);
        // i / others grows each time the price rows wrap round the parts. With the default 3M rows
        // a part therefore appears with group "H0-..." and again with "H1-...".
        const QByteArray group = "H" + QByteArray::number(i / others) + "-" + QByteArray::number(i % 500);
        // With the defaults, known is 300000 and others is 1700000. Row 0 gets "Z1.0" and number 1
        // + 300000/2 = 150001, the number the cross loop gave "Z1.0" at added = 300000.
        const QByteArray n = cross10(1 + (known + i % others) / 2);
        sqlite3_bind_text(p, 1, part.constData(), int(part.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 2, group.constData(), int(group.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 3, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        // Prices cycle over 50000 values, with retail 200000 above the base.
        sqlite3_bind_int64(p, 4, 1000000 + i % 50000);
        sqlite3_bind_int64(p, 5, 1200000 + i % 50000);
        check(sqlite3_step(p), db);
        sqlite3_reset(p);
    }
    sqlite3_finalize(c);
    sqlite3_finalize(p);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // ANALYZE after the commit gives the query planner statistics for the new rows before the
    // timed loads.
    sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The same rows as fillSqlite, streamed with COPY; the tables' indexes are built after the rows, as a
// restored store has them.
void fillPostgres(Store &s, qint64 lines, qint64 crossRows, qint64 priceRows)
{
    const QStringList tables = {QStringLiteral("cross"), QStringLiteral("price")};
    // The larger maintenance memory serves the index builds that follow the copy.
    s.execute(QStringLiteral("SET maintenance_work_mem = '512MB'"));
    Transaction tx(s);
    for (const QString &table : tables)
        for (const IndexDef &index : Schema::require(table).indexes)
            s.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(Schema::physicalIndexName(table, index.name)));
    PgCopy copy(s);
    copy.begin(QStringLiteral("\"cross\""), {QStringLiteral("PARTNUMBER"), QStringLiteral("SHORTPARTNUMBER"), QStringLiteral("CROSSNUMBER")});
    qint64 added = 0;
    auto addCross = [&](const QByteArray &part) {
        // The cross number is taken from added before it is incremented, which gives the same
        // pairing as fillSqlite.
        copy.row({part, shortOf(part), cross10(1 + added / 2)});
        ++added;
    };
    for (qint64 i = 0; i < lines && added < crossRows; ++i)
        if (i % 10 < 3)
            addCross(listPart(i));
    for (qint64 i = 0; added < crossRows; ++i)
        addCross(otherPart(i));
    copy.end();
    const qint64 known = qMin(lines * 3 / 10, crossRows);
    const qint64 others = qMax<qint64>(1, crossRows - known);
    copy.begin(QStringLiteral("price"), QStringLiteral("SUPPLIER PARTNUMBER GROUPCODE PARTNAME CROSSNUMBER PRICE ROZNICA WH0 WH1 "
                                                       "WH2 WH3 WH4 WH5 WH6 WH7 WH8 SUPNAME DATA PRICEDATA").split(QLatin1Char(' ')));
    // Constant columns are built once as QVariants and reused for every row.
    const QVariant oth(QByteArrayLiteral("OTH")), name(QStringLiteral("Деталь").toUtf8()), supName(QStringLiteral("Другой").toUtf8());
    const QVariant data(QByteArrayLiteral("2026-11-01 10:00:00")), priceDate(QByteArrayLiteral("2026-11-01"));
    for (qint64 i = 0; i < priceRows; ++i) {
        copy.row({oth, otherPart(i % others), "H" + QByteArray::number(i / others) + "-" + QByteArray::number(i % 500), name,
                  cross10(1 + (known + i % others) / 2), 1000000 + i % 50000, 1200000 + i % 50000, 1, 0, 0, 2, 0, 0, 0, 0, 0,
                  supName, data, priceDate});
    }
    copy.end();
    for (const QString &table : tables)
        for (const IndexDef &index : Schema::require(table).indexes)
            s.execute(s.dialect().createIndex(Schema::require(table), index));
    tx.commit();
    // Runs after the commit, outside the transaction.
    s.execute(QStringLiteral("ANALYZE"));
}

// Listener for load: it marks when the import reports one state text, and it answers every cross
// question itself.
class TimingListener : public PriceImportListener
{
public:
    QElapsedTimer clock;
    qint64 retireStart = -1;
    // retireStart holds the clock reading when this text arrives, and load measures from it to the
    // end of the run. It stays -1 if the text never comes.
    void state(const QString &text) override
    {
        if (text == QStringLiteral("Удаление старых данных"))
            retireStart = clock.elapsed();
    }
    // Every cross question is answered New without a dialog and counted. A run therefore needs no
    // user, and print can show how many questions came.
    CrossAnswer askCross(const QString &, const QString &, const QStringList &) override
    {
        ++asked;
        return {CrossAnswer::New, {}};
    }
    int asked = 0;
};

// Per-load figures: wall and CPU seconds, the tail after the retirement mark, the import's result
// and the count of cross questions.
struct Run
{
    double seconds = 0;
    double cpu = 0;
    double retireSeconds = 0;
    PriceImportResult result;
    int asked = 0;
};

// Set once from --slice in main, before any load.
int sliceLines = 0; // 0: the import's default

// Uses a fixed supplier name and coefficient 1 instead of reading them from the file; full selects
// a full reload.
Run load(Store &store, const QString &file, const QString &log, bool full)
{
    TimingListener l;
    PriceImport import(store, l);
    PriceImportOptions o;
    o.file = file;
    o.supplierName = QStringLiteral("Поставщик для замера");
    o.coefficient = Money::fromInt(1);
    o.priceDate = QDate(2026, 12, 1);
    o.fullReload = full;
    o.errorLog = log;
    // A positive --slice overrides the import's own slice size; zero or a negative value leaves it
    // unchanged.
    if (sliceLines > 0)
        o.sliceLines = sliceLines;
    // The clock starts just before the run, so seconds covers only import.run and not the option
    // setup.
    l.clock.start();
    Run r;
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    r.result = import.run(o);
    r.cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
    r.seconds = l.clock.elapsed() / 1000.0;
    // The retirement figure is the time from the state text to the end of the run.
    if (l.retireStart >= 0)
        r.retireSeconds = (l.clock.elapsed() - l.retireStart) / 1000.0;
    r.asked = l.asked;
    // A load error is only reported; the figures are still returned and printed.
    if (!r.result.error.isEmpty())
        std::fprintf(stderr, "load error at line %lld: %s\n", r.result.errorLine, qPrintable(r.result.error));
    return r;
}

void print(const char *what, const Run &r)
{
    std::printf("%-34s %8.2f s (cpu %6.2f s)  lines %lld errors %lld examined %lld retired %lld dialogs %d  peak RSS %ld MB\n", what,
                r.seconds, r.cpu, r.result.counters.lines, r.result.counters.errors, r.result.counters.examined,
                r.result.counters.retired, r.asked, peakMb());
    // Flushing makes each result appear at once when output goes to a pipe or a file.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Returns the value after "--name", or the default if the flag is missing or is the last
    // argument.
    auto opt = [&](const QString &name, const QString &def) {
        const int i = args.indexOf(QStringLiteral("--") + name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
    };
    const qint64 lines = opt(QStringLiteral("lines"), QStringLiteral("1000000")).toLongLong();
    const qint64 crossRows = opt(QStringLiteral("cross"), QStringLiteral("2000000")).toLongLong();
    const qint64 priceRows = opt(QStringLiteral("price"), QStringLiteral("3000000")).toLongLong();
    sliceLines = opt(QStringLiteral("slice"), QStringLiteral("0")).toInt();
    // Any engine value other than "postgres" means SQLite.
    const bool pg = opt(QStringLiteral("engine"), QStringLiteral("sqlite")) == QLatin1String("postgres");
    QTemporaryDir tmp;
    const QString dir = opt(QStringLiteral("dir"), tmp.path());
    QDir().mkpath(dir);
    // With --keep, the temporary directory stays after the run (and, on PostgreSQL, so does the
    // schema).
    tmp.setAutoRemove(!args.contains(QStringLiteral("--keep")));

    QElapsedTimer t;
    t.start();
    const QString uni = QDir(dir).filePath(QStringLiteral("bench.uni"));
    writeUni(uni, lines, "BNCH");
    std::printf("generated %lld lines (%.1f MB) in %.1f s\n", lines, QFile(uni).size() / 1048576.0, t.elapsed() / 1000.0);

    StoreConfig config;
    if (pg) {
        config.engine = Engine::Postgres;
        // The connection string comes from --connection, or else from the DETALIX_TEST_PG
        // environment variable.
        config.pgConnection = opt(QStringLiteral("connection"), qEnvironmentVariable("DETALIX_TEST_PG"));
    } else {
        config.sqliteFile = QDir(dir).filePath(QStringLiteral("bench.sqlite"));
        // Removes an earlier store so the SQLite file starts fresh.
        QFile::remove(config.sqliteFile);
        config.create = true;
    }
    try {
        {
            // On PostgreSQL this short session recreates an empty dx_bench schema. The store
            // closes when the block ends, before later sessions add the search_path.
            Store s(config);
            s.open();
            if (pg) {
                s.execute(QStringLiteral("DROP SCHEMA IF EXISTS dx_bench CASCADE"));
                s.execute(QStringLiteral("CREATE SCHEMA dx_bench"));
            }
        }
        // --pg-options adds server settings for the bench's sessions, e.g. "-c log_min_duration_statement=0".
        if (pg)
            config.pgConnection += QStringLiteral(" options='-c search_path=dx_bench %1'").arg(opt(QStringLiteral("pg-options"), QString()));
        const QString filled = QDir(dir).filePath(QStringLiteral("filled.sqlite"));
        const bool reuse = !pg && args.contains(QStringLiteral("--reuse"));
        // Stale -wal and -shm files are removed before the copy so they are not applied to the
        // copied store.
        if (reuse && QFile::exists(filled)) {
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(config.sqliteFile + QLatin1String(suffix));
            QFile::copy(filled, config.sqliteFile);
            std::printf("reused the filled store %s\n", qPrintable(filled));
        } else {
            {
                // The store is initialized and closed before fillSqlite opens the same file
                // through the C API.
                Store s(config);
                s.open();
                StoreSetup::initialize(s, QStringLiteral("bench"));
            }
            t.restart();
            if (!pg) {
                fillSqlite(config.sqliteFile, lines, crossRows, priceRows);
                // With --reuse and no saved copy yet, the freshly filled store is saved for the
                // next run.
                if (reuse) {
                    QFile::remove(filled);
                    QFile::copy(config.sqliteFile, filled);
                }
            } else {
                Store s(config);
                s.open();
                fillPostgres(s, lines, crossRows, priceRows);
            }
            std::printf("filled %lld cross and %lld price rows in %.1f s\n", crossRows, priceRows, t.elapsed() / 1000.0);
        }

        // (c) The baseline: the sqlite3 shell imports the same lines into an indexed table of the same shape. It
        // runs right before and right after each load and each load is compared with the mean of the two, so
        // that the shared machine's changing speed falls on both sides of a ratio.
        // The filled store was just written: its gigabyte goes to disk now, not during the timed runs.
        ::sync();
        const QString baseDb = QDir(dir).filePath(QStringLiteral("baseline.sqlite"));
        // Runs the sqlite3 shell on baseDb with the commands as arguments, waits with no timeout
        // and prints up to 400 bytes of its stderr.
        auto shell = [&](const QStringList &commands) {
            QProcess sh;
            sh.start(QStringLiteral("sqlite3"), QStringList{baseDb} + commands);
            sh.waitForFinished(-1);
            const QByteArray shellErrors = sh.readAllStandardError();
            if (!shellErrors.isEmpty())
                std::fprintf(stderr, "sqlite3: %s\n", shellErrors.left(400).constData());
        };
        struct Timing
        {
            double seconds = 0, cpu = 0;
        };
        // Each baseline starts from a new file. Its table and unique index are created by a
        // separate, untimed shell.
        auto sqliteBaseline = [&](const char *label) {
            QFile::remove(baseDb);
            shell({QStringLiteral("CREATE TABLE uni (G TEXT, P TEXT, N TEXT, PR INTEGER, S0, S1, S2, S3, S4, S5, S6, S7, S8); "
                                  "CREATE UNIQUE INDEX I_UNI ON uni (P, G);")});
            t.restart();
            // The child CPU start is read after the create shell has been waited for, so only the
            // .import process is counted.
            const double childCpu0 = cpuSeconds(RUSAGE_CHILDREN);
            // --skip 1 leaves out the UNIPRICE header line, so only item lines are imported.
            shell({QStringLiteral(".mode tabs"), QStringLiteral(".import --skip 1 ") + uni + QStringLiteral(" uni")});
            Timing r{t.elapsed() / 1000.0, cpuSeconds(RUSAGE_CHILDREN) - childCpu0};
            QProcess countRows;
            countRows.start(QStringLiteral("sqlite3"), {baseDb, QStringLiteral("SELECT COUNT(*) FROM uni")});
            countRows.waitForFinished(-1);
            // The format string has no newline; the count printed by sqlite3 supplies it.
            std::printf("%-34s %8.2f s (cpu %6.2f s)  rows %s", label, r.seconds, r.cpu,
                        countRows.readAllStandardOutput().constData());
            return r;
        };
        const Timing baseA0 = sqliteBaseline("(c) baseline sqlite3 .import");

        // On PostgreSQL the baseline is psql's \copy of the same lines into such a table in the store's schema.
        double pgBaseline = 0;
        if (pg) {
            {
                Store s(config);
                s.open();
                s.execute(QStringLiteral("DROP TABLE IF EXISTS uni"));
                // Same shape as the sqlite3 table, with every stock column declared TEXT.
                s.execute(QStringLiteral("CREATE TABLE uni (G TEXT, P TEXT, N TEXT, PR INTEGER, S0 TEXT, S1 TEXT, S2 TEXT, "
                                         "S3 TEXT, S4 TEXT, S5 TEXT, S6 TEXT, S7 TEXT, S8 TEXT)"));
                s.execute(QStringLiteral("CREATE UNIQUE INDEX I_UNI ON uni (P, G)"));
            }
            QProcess psql;
            t.restart();
            // HEADER true skips the header line, and ENCODING 'WIN1251' gives the file's byte
            // encoding. The measured time includes starting psql.
            psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), config.pgConnection,
                                                QStringLiteral("-c"),
                                                QStringLiteral("\\copy uni FROM '%1' WITH (FORMAT text, HEADER true, "
                                                               "ENCODING 'WIN1251')").arg(uni)});
            psql.waitForFinished(-1);
            pgBaseline = t.elapsed() / 1000.0;
            const QByteArray psqlErrors = psql.readAllStandardError();
            // A nonzero exit or any stderr output is reported, but the run goes on.
            if (psql.exitCode() != 0 || !psqlErrors.isEmpty())
                std::fprintf(stderr, "psql: %s\n", psqlErrors.left(400).constData());
            Store s(config);
            s.open();
            SqlQuery rows(s, QStringLiteral("SELECT COUNT(*) AS N FROM uni"));
            rows.exec();
            // Prints -1 if the count query returns no row.
            std::printf("baseline rows: %lld\n", rows.next() ? rows.integer(QStringLiteral("N")) : -1);
            std::printf("%-34s %8.2f s\n", "(c) baseline psql \\copy", pgBaseline);
            // The table is dropped so it does not stay in the schema during the loads.
            s.execute(QStringLiteral("DROP TABLE uni"));
        }

        Store store(config);
        store.open();
        const QString log = QDir(dir).filePath(QStringLiteral("errors.log"));
        // (a) loads into the filled store without a full reload.
        const Run a = load(store, uni, log, false);
        print("(a) first load", a);
        const QString only = opt(QStringLiteral("only"), QString());
        if (only == QLatin1String("a"))
            return 0;
        // Measured between the two loads, this serves as the after-baseline for (a) and the
        // before-baseline for (b).
        const Timing baseAB = sqliteBaseline("(c) baseline after (a), before (b)");
        const Run b = load(store, uni, log, true);
        print("(b) second load (full reload)", b);
        const Timing baseB2 = sqliteBaseline("(c) baseline after (b)");
        // Each load against the mean of the baselines just before and just after it.
        const Timing baseA{(baseA0.seconds + baseAB.seconds) / 2, (baseA0.cpu + baseAB.cpu) / 2};
        const Timing baseB{(baseAB.seconds + baseB2.seconds) / 2, (baseAB.cpu + baseB2.cpu) / 2};
        // The retirement time comes from the listener's state mark during (b).
        std::printf("    of which retirement pass over %lld rows: %.2f s\n", b.result.counters.examined, b.retireSeconds);
        if (only == QLatin1String("b"))
            return 0;

        // (d) The retirement pass over the other suppliers' rows: a full reload of "OTH" with a short list.
        double retire = 0;
        qint64 retiredRows = 0, examinedRows = 0;
        // Skipped with --price 0, since the fill then gave OTH no rows.
        if (priceRows > 0) {
            const QString small = QDir(dir).filePath(QStringLiteral("small.uni"));
            // The short list uses "K" part numbers, while the filled OTH rows have "Z" ones. So no
            // part number in the list equals one of the filled rows.
            writeUni(small, 1000, "OTH");
            const Run d = load(store, small, log, true);
            print("(d) full reload of a 3M-row supplier", d);
            retire = d.retireSeconds;
            retiredRows = d.result.counters.retired;
            examinedRows = d.result.counters.examined;
        }
        std::printf("\nratios against the baselines around each load (%.2f s, %.2f s): first load %.2fx, second load %.2fx\n",
                    baseA.seconds, baseB.seconds, a.seconds / baseA.seconds, b.seconds / baseB.seconds);
        // Each ratio sets this process's CPU time for a load against the children's CPU time of
        // the sqlite3 .import runs around it.
        std::printf("cpu-time ratios (the machine is shared; cpu time is steadier): first load %.2fx, second load %.2fx\n",
                    a.cpu / baseA.cpu, b.cpu / baseB.cpu);
        // pgBaseline stays 0 on SQLite, so this line appears only on PostgreSQL.
        if (pgBaseline > 0)
            std::printf("ratios against the PostgreSQL baseline (%.2f s): first load %.2fx, second load %.2fx\n", pgBaseline,
                        a.seconds / pgBaseline, b.seconds / pgBaseline);
        if (retire > 0)
            std::printf("retirement pass: %lld rows examined, %lld retired in %.2f s\n", examinedRows, retiredRows, retire);
        std::printf("peak RSS: %ld MB\n", peakMb());
        // On PostgreSQL the bench schema is dropped unless --keep was given.
        if (pg && !args.contains(QStringLiteral("--keep")))
            store.execute(QStringLiteral("DROP SCHEMA dx_bench CASCADE"));
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
