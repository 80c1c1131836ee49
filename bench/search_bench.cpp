// Part search on a store of realistic size: 2M cross-reference rows, 3M price rows, 1M stock units.
// Usage: search_bench [STORE_FILE] [--rows-scale N]  (the store is generated once and reused).
// Prints the median and 99th percentile of the search, against one indexed point lookup on `cross`
// measured in the same run, the same search with its row of lost demand recorded (as the main window
// does it, through the recorder's own connection, and written in place as the command line does), and
// the memory of the price grid model opened on the whole table. Then the same search once 5% of the numbers
// stand in replaced-by chains and 1% of the links are vetoed (added inside a transaction that is rolled back,
// so the generated store stays as it was for the next run).

#include "catalogue/LostDemand.h"
#include "catalogue/LostDemandRecorder.h"
#include "catalogue/PartSearch.h"
#include "catalogue/PriceTableModel.h"
#include "store/Migrations.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreSetup.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

QByteArray shortNumber(QRandomGenerator &rng)
{
    QByteArray s;
    const int len = 6 + int(rng.bounded(5));
    for (int i = 0; i < len; ++i)
        s += Alphabet[rng.bounded(36)];
    return s;
}

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The store's folding function, needed by the folded indexes of the tables written here.
void upper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray u = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                           sqlite3_value_bytes(argv[0])).toUpper().toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void exec(sqlite3 *db, const char *sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

// Generates straight through SQLite: one transaction, statements prepared once.
void generate(const QString &file, int crossRows, int priceRows, int units)
{
    {
        Store store({Engine::Sqlite, file, {}, true});
        store.open();
        StoreSetup::initialize(store, QStringLiteral("bench"));
    }
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    check(sqlite3_create_function(db, "dx_upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, upper, nullptr,
                                  nullptr), db, "dx_upper");
    exec(db, "PRAGMA synchronous=OFF");
    exec(db, "PRAGMA cache_size=-400000");
    exec(db, "BEGIN");
    QRandomGenerator rng(42);
    const int families = crossRows / 2;
    sqlite3_stmt *ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO \"CROSS\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) VALUES (?,?,?)",
                             -1, &ins, nullptr), db, "prepare cross");
    std::vector<QByteArray> numbers(static_cast<size_t>(crossRows));
    for (int i = 0; i < crossRows; ++i) {
        const QByteArray s = shortNumber(rng);
        numbers[size_t(i)] = s.left(3) + '-' + s.mid(3);
        const QByteArray cross = QByteArray::number(1 + i / 2).rightJustified(10, '0');
        sqlite3_bind_text(ins, 1, numbers[size_t(i)].constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, s.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, cross.constData(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(ins);
        if (rc == SQLITE_CONSTRAINT)
            numbers[size_t(i)].clear(); // a duplicate part number: skip it
        else
            check(rc, db, "insert cross");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    std::fprintf(stderr, "cross: %d rows\n", crossRows);

    check(sqlite3_prepare_v2(db, "INSERT INTO PRICE (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, PRICE, "
                                 "ROZNICA, WH0, WH1, WH2, WH3, WH4, WH5, WH6, WH7, WH8, SUPNAME, PRICEDATA) "
                                 "VALUES (?,?,?,'Деталь',?,?,?,?,?,?,?,0,0,0,0,0,'Поставщик','2024-01-01')",
                             -1, &ins, nullptr), db, "prepare price");
    for (int i = 0; i < priceRows; ++i) {
        const int family = i % families;
        const QByteArray &num = numbers[size_t(family * 2 + (i / families) % 2)];
        if (num.isEmpty())
            continue;
        const QByteArray supplier = "S" + QByteArray::number(i / families);
        const QByteArray cross = QByteArray::number(1 + family).rightJustified(10, '0');
        const qint64 price = 10000 * (1 + qint64(rng.bounded(5000)));
        sqlite3_bind_text(ins, 1, supplier.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, num.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, "GRP", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 4, cross.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, 5, price);
        sqlite3_bind_int64(ins, 6, price * 3 / 2);
        for (int w = 0; w < 4; ++w)
            sqlite3_bind_int(ins, 7 + w, int(rng.bounded(6)) - 1);
        const int rc = sqlite3_step(ins);
        if (rc != SQLITE_CONSTRAINT)
            check(rc, db, "insert price");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    std::fprintf(stderr, "price: %d rows\n", priceRows);

    check(sqlite3_prepare_v2(db, "INSERT INTO SKLTOVAR (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, "
                                 "CROSSNUMBER, CLIENT_NR) VALUES ('S0',?, 'GRP', 'Деталь', ?, ?, 0)",
                             -1, &ins, nullptr), db, "prepare units");
    static const char *states[] = {"Z", "W", "S", "R", "B", "P", "K", "T", "O", "N", "Y", "X"};
    for (int i = 0; i < units; ++i) {
        const int family = int(rng.bounded(families));
        const QByteArray cross = QByteArray::number(1 + family).rightJustified(10, '0');
        sqlite3_bind_text(ins, 1, numbers[size_t(family * 2)].constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, states[rng.bounded(12)], -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 3, cross.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(ins), db, "insert unit");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(db, "INSERT INTO SUPPLIER (SUPPLIER, NAME) VALUES ('S0', 'Поставщик')");
    exec(db, "COMMIT");
    exec(db, "ANALYZE");
    sqlite3_close(db);
    std::fprintf(stderr, "units: %d rows\n", units);
}

struct Stats
{
    double median, p99;
};

Stats stats(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

qint64 scalarCount(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT COUNT(*) AS N FROM lostdemand"));
    q.exec();
    return q.next() ? q.integer(QStringLiteral("N")) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString file = QStringLiteral("/tmp/detalix-search-bench.sqlite");
    double scale = 1.0;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--rows-scale") && i + 1 < argc)
            scale = QString::fromLocal8Bit(argv[++i]).toDouble();
        else
            file = a;
    }
    if (!QFileInfo::exists(file)) {
        QElapsedTimer t;
        t.start();
        generate(file, int(2000000 * scale), int(3000000 * scale), int(1000000 * scale));
        std::printf("generated %s in %.1f s\n", qPrintable(file), double(t.elapsed()) / 1000);
    }
    Store store({Engine::Sqlite, file, {}, false});
    store.open();
    Migrations::apply(store); // a store generated before the record of lost demand existed

    // Sample part numbers and six-character prefixes of existing short numbers.
    std::vector<QString> parts, prefixes;
    {
        SqlQuery q(store, QStringLiteral("SELECT PARTNUMBER, SHORTPARTNUMBER FROM \"cross\" WHERE rowid % 2011 = 0"));
        q.exec();
        while (q.next() && parts.size() < 1000) {
            parts.push_back(q.text(QStringLiteral("PARTNUMBER")));
            prefixes.push_back(q.text(QStringLiteral("SHORTPARTNUMBER")).left(6));
        }
    }
    QElapsedTimer t;
    auto time = [&](auto &&f) {
        t.start();
        f();
        return double(t.nsecsElapsed()) / 1000.0;
    };

    std::vector<double> lookup, search, recorded, inPlace, oneChar;
    LostDemandRecorder recorder(store.config());
    SqlQuery point(store, QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = :p"));
    // The variants alternate sample by sample, so all see the same cache and the same neighbours.
    for (int round = 0; round < 2; ++round) { // the first round warms the cache
        lookup.clear();
        search.clear();
        recorded.clear();
        inPlace.clear();
        for (size_t i = 0; i < parts.size(); ++i) {
            lookup.push_back(time([&] {
                point.bind(QStringLiteral("p"), parts[i]).exec();
                // Read to the end: a statement left mid-result keeps a read snapshot open on this connection,
                // and the writes that follow on it would then meet the recorder's newer rows as a busy store.
                while (point.next()) {
                }
            }));
            search.push_back(time([&] {
                const SearchResult r = PartSearch::find(store, prefixes[i]);
                if (r.found())
                    PartSearch::ownStock(store, r.variants.first());
            }));
            recorded.push_back(time([&] {
                const SearchResult r = PartSearch::find(store, prefixes[i]);
                recorder.record(LostDemand::searchOf(QStringLiteral("bench"), prefixes[i], r));
                if (r.found())
                    PartSearch::ownStock(store, r.variants.first());
            }));
            inPlace.push_back(time([&] {
                const SearchResult r = PartSearch::find(store, prefixes[i]);
                LostDemand::record(store, QStringLiteral("bench"), prefixes[i], r);
                if (r.found())
                    PartSearch::ownStock(store, r.variants.first());
            }));
        }
    }
    recorder.flush();
    const qint64 rows = scalarCount(store);
    for (int round = 0; round < 3; ++round)
        for (const char c : QByteArray(Alphabet))
            oneChar.push_back(time([&] {
                const SearchResult r = PartSearch::find(store, QString(QLatin1Char(c)));
                if (r.found())
                    PartSearch::ownStock(store, r.variants.first());
            }));
    const Stats l = stats(lookup), s = stats(search), o = stats(oneChar);
    std::printf("point lookup on cross:         median %8.1f us  p99 %8.1f us\n", l.median, l.p99);
    std::printf("search, 6 characters + stock:  median %8.1f us  p99 %8.1f us  (median %.1fx the lookup)\n",
                s.median, s.p99, s.median / l.median);
    const Stats rec = stats(recorded), in = stats(inPlace);
    std::printf("search + recorded (recorder):  median %8.1f us  p99 %8.1f us  (median %.2fx the search)\n",
                rec.median, rec.p99, rec.median / s.median);
    std::printf("search + recorded in place:    median %8.1f us  p99 %8.1f us  (median %.2fx the search; "
                "%lld rows recorded in all)\n",
                in.median, in.p99, in.median / s.median, rows);
    std::printf("search, 1 character (cap 31):  median %8.1f us  p99 %8.1f us  (median %.1fx the lookup)\n",
                o.median, o.p99, o.median / l.median);

    {
        // Numbers 3, 43, 83, ... (by row) are replaced by the number seven rows on: 2.5% old and 2.5% new
        // numbers, so 5% of the dictionary is in a chain. Every hundredth link is vetoed the way a director's
        // veto leaves it: the part in a group of its own, the veto naming the group it left.
        Transaction tx(store);
        const QDateTime now = QDateTime::currentDateTime();
        SqlQuery(store, QStringLiteral(
            "INSERT INTO crossreplace (OLDPART, OLDSHORT, NEWPART, REPLACED, SOURCE, USERNAME, ENTERED) "
            "SELECT a.PARTNUMBER, a.SHORTPARTNUMBER, b.PARTNUMBER, :d, 'bench', 'bench', :t "
            "FROM \"cross\" a JOIN \"cross\" b ON b.rowid = a.rowid + 7 WHERE a.rowid % 40 = 3"))
            .bind(QStringLiteral("d"), now.date())
            .bind(QStringLiteral("t"), now)
            .exec();
        SqlQuery(store, QStringLiteral(
            "INSERT INTO crossveto (PARTNUMBER, CROSSNUMBER, MOVEDTO, REASON, USERNAME, VETOED) "
            "SELECT PARTNUMBER, CROSSNUMBER, printf('9%09d', rowid), 'bench', 'bench', :t "
            "FROM \"cross\" WHERE rowid % 100 = 57"))
            .bind(QStringLiteral("t"), now)
            .exec();
        store.execute(QStringLiteral("UPDATE \"cross\" SET CROSSNUMBER = printf('9%09d', rowid) WHERE rowid % 100 = 57"));
        std::vector<double> chained;
        for (int round = 0; round < 2; ++round) {
            chained.clear();
            for (size_t i = 0; i < parts.size(); ++i) {
                chained.push_back(time([&] {
                    const SearchResult r = PartSearch::find(store, prefixes[i]);
                    if (r.found())
                        PartSearch::ownStock(store, r.variants.first());
                }));
            }
        }
        const Stats c = stats(chained);
        std::printf("search with 5%% chained, 1%% vetoed: median %8.1f us  p99 %8.1f us  (median %.2fx the search)\n",
                    c.median, c.p99, c.median / s.median);
    }

    const long before = rssKb();
    PriceTableModel model(store);
    const double open = time([&] { model.reload(); });
    const long after = rssKb();
    const int openedRows = model.rowCount();
    const double scroll = time([&] {
        for (int i = 0; i < 50 && model.canFetchMore({}); ++i)
            model.fetchMore({});
    });
    std::printf("price grid on the whole table: opened in %.1f us with %d rows, RSS +%ld kB; "
                "50 further pages in %.1f us, RSS +%ld kB in all\n",
                open, openedRows, after - before, scroll, rssKb() - before);
    return 0;
}
