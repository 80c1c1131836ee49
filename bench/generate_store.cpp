// Fills a SQLite store with data of realistic size and shape: cross references in families of
// interchangeable numbers, price rows of many suppliers over those numbers, and stock units in every state.
//
//   generate_store --home DIR [--cross 2000000] [--price 3000000] [--units 1000000]
//
// The program directory is created with an empty store first; the bulk rows then go in through SQLite's
// own interface in key order with the big tables' indexes dropped, and the indexes are built at the end.

#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/StoreSetup.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Any result other than OK, DONE or ROW becomes a StoreError naming `what` and the connection's
// last message. DONE and ROW must pass because sqlite3_step reports success with them. For a
// failed prepare, `what` is the SQL text itself.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw StoreError(QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// Holds one prepared statement for its whole scope, so each bulk block parses its INSERT once and
// then only rebinds and steps it for every row. The statement is finalized when the scope ends.
struct Stmt
{
    Stmt(sqlite3 *db, const char *sql) : db(db) { check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, sql); }
    ~Stmt() { sqlite3_finalize(s); }
    // Parameter indexes start at 1. An empty string binds NULL, not '', so the date columns of
    // units without a client end up NULL. SQLITE_TRANSIENT makes SQLite copy the bytes, which lets
    // callers pass temporaries such as "G" + std::to_string(g).
    void text(int i, const std::string &v)
    {
        if (v.empty())
            sqlite3_bind_null(s, i);
        else
            sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void integer(int i, qint64 v) { sqlite3_bind_int64(s, i, v); }
    // Resetting after each step readies the statement for the next row. Bindings survive a reset,
    // so each caller rebinds every parameter for each row to avoid leaking the previous row's
    // values.
    void step()
    {
        check(sqlite3_step(s), db, "insert");
        sqlite3_reset(s);
    }
    sqlite3 *db;
    sqlite3_stmt *s = nullptr;
};

// Pads to ten digits, e.g. 42 gives "0000000042". Family numbers start at 1, so crossNumber(0)
// matches no family.
std::string crossNumber(qint64 n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%010lld", static_cast<long long>(n));
    return buf;
}

// Part numbers look like what suppliers write: letters, digits, spaces, dashes and dots.
std::string partNumber(qint64 i)
{
    // The prefix comes from i % 12, the six-digit run from i / 12 and the suffix from i % 97. For
    // example, i = 25 gives "OC" + "000002" + "-25", that is "OC000002-25".
    static const char *prefixes[] = {"W ", "OC", "0 986 ", "GDB", "FDB", "DF", "LX", "C ", "6PK", "BKR", "22-", "09."};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%06lld-%02lld", prefixes[i % 12], static_cast<long long>(i / 12),
                  static_cast<long long>(i % 97));
    return buf;
}

// Keeps ASCII digits and capitals, upper-cases lower-case ASCII letters and drops everything else.
// For example, "OC000002-25" becomes "OC00000225" and "0 986 000001-13" becomes "098600000113".
std::string shortNumber(const std::string &part)
{
    std::string s;
    for (char c : part)
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            s += c;
        else if (c >= 'a' && c <= 'z')
            s += char(c - 32);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Reads the value after the flag. If the flag is missing or comes last, it returns `def`.
    // Index 0, the program name, is never taken as a flag. A value that is not a number parses as
    // 0.
    auto option = [&](const QString &name, qint64 def) {
        const int i = int(args.indexOf(name));
        return i > 0 && i + 1 < args.size() ? args[i + 1].toLongLong() : def;
    };
    const int homeIndex = int(args.indexOf(QStringLiteral("--home")));
    if (homeIndex < 0 || homeIndex + 1 >= args.size()) {
        std::fprintf(stderr, "usage: generate_store --home DIR [--cross N] [--price N] [--units N]\n");
        return 2;
    }
    const qint64 nCross = option(QStringLiteral("--cross"), 2000000);
    const qint64 nPrice = option(QStringLiteral("--price"), 3000000);
    const qint64 nUnits = option(QStringLiteral("--units"), 1000000);
    QElapsedTimer timer;
    timer.start();
    try {
        ProgramDir home(args[homeIndex + 1]);
        home.createWorkingDirs();
        Config config;
        config.setValue(QStringLiteral("Engine"), QStringLiteral("sqlite"));
        config.save(home.iniFile());
        StoreConfig sc = config.storeConfig(home);
        sc.create = true;
        // These three tables get millions of rows. Their indexes are dropped before the load and
        // rebuilt once at the end, so SQLite does not maintain them row by row.
        const QStringList bulkTables = {QStringLiteral("cross"), QStringLiteral("price"), QStringLiteral("skltovar")};
        {
            // This block ends the Store's lifetime before the raw connection below opens the same
            // file. The Store creates the file and the schema, then drops each schema index of the
            // bulk tables by its physical name.
            Store store(sc);
            store.open();
            StoreSetup::initialize(store, QStringLiteral("admin"));
            for (const QString &t : bulkTables)
                for (const IndexDef &i : Schema::require(t).indexes)
                    store.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(Schema::physicalIndexName(t, i.name)));
        }

        sqlite3 *db = nullptr;
        check(sqlite3_open(sc.sqliteFile.toUtf8().constData(), &db), db, "open");
        Store::registerSqliteFunctions(db);
        // synchronous=OFF skips syncing to disk. A negative cache_size is in KiB, so this gives
        // roughly 400 MB of cache. BEGIN opens the one transaction that every insert shares until
        // the COMMIT after the units.
        check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; PRAGMA cache_size=-400000; BEGIN", nullptr,
                           nullptr, nullptr),
              db, "pragma");
        // A fixed seed makes runs with the same counts produce the same data.
        QRandomGenerator rng(20261212);

        // 20 suppliers with 100 groups each, 9 warehouses in 5 cities.
        {
            // Suppliers S01 to S20 each get groups G0 to G99, with discount 10 + g % 30 in the
            // range 10..39. For example, g = 35 gives 15.
            Stmt sup(db, "INSERT INTO supplier (SUPPLIER, NAME, SHOW) VALUES (?, ?, 1)");
            Stmt grp(db, "INSERT INTO groups (CODE, SUPPLIER, NAME, DISCOUNT) VALUES (?, ?, ?, ?)");
            for (int s = 1; s <= 20; ++s) {
                char code[8];
                std::snprintf(code, sizeof code, "S%02d", s);
                sup.text(1, code);
                sup.text(2, std::string("Поставщик ") + code);
                sup.step();
                for (int g = 0; g < 100; ++g) {
                    grp.text(1, "G" + std::to_string(g));
                    grp.text(2, code);
                    grp.text(3, "Группа " + std::to_string(g));
                    grp.integer(4, 10 + g % 30);
                    grp.step();
                }
            }
            Stmt city(db, "INSERT INTO gorod (ID, GORODNAME) VALUES (?, ?)");
            const char *cities[] = {"Киев", "Харьков", "Одесса", "Днепр", "Львов"};
            for (int c = 0; c < 5; ++c) {
                city.text(1, "C" + std::to_string(c));
                city.text(2, cities[c]);
                city.step();
            }
            Stmt wh(db, "INSERT INTO sklady (ID, SROK, PRIORITET, MAIN, VIEWINDEX, GORODID) VALUES (?, ?, ?, ?, ?, ?)");
            // Warehouses WH0 to WH8 get terms 1..4 and priorities 1..9. Only WH0 is main. City C(w
            // % 5) puts WH0 and WH5 in C0. Their IDs match the WH0..WH8 stock columns filled in
            // price.
            for (int w = 0; w < 9; ++w) {
                wh.text(1, "WH" + std::to_string(w));
                wh.integer(2, 1 + w % 4);
                wh.integer(3, w + 1);
                wh.integer(4, w == 0);
                wh.integer(5, w);
                wh.text(6, "C" + std::to_string(w % 5));
                wh.step();
            }
        }

        // Families of 1 to 5 interchangeable numbers share a cross number.
        std::vector<qint64> crossOf(static_cast<std::size_t>(nCross));
        // When `left` runs out, a new family starts with 1 + bounded(5), i.e. 1..5 members. For
        // example, draws of 3 then 1 map rows 0..2 to 1 and row 3 to 2. The last family may be cut
        // short, and `cross` ends as the number of families.
        qint64 cross = 0;
        {
            qint64 left = 0;
            for (qint64 i = 0; i < nCross; ++i) {
                if (left == 0) {
                    ++cross;
                    left = 1 + rng.bounded(5);
                }
                --left;
                crossOf[std::size_t(i)] = cross;
            }
        }
        {
            // Cross rows go in index order, so part i carries the family number crossOf[i].
            Stmt ins(db, "INSERT INTO \"cross\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) VALUES (?, ?, ?)");
            for (qint64 i = 0; i < nCross; ++i) {
                const std::string pn = partNumber(i);
                ins.text(1, pn);
                ins.text(2, shortNumber(pn));
                ins.text(3, crossNumber(crossOf[std::size_t(i)]));
                ins.step();
            }
            std::fprintf(stderr, "cross: %lld rows, %lld numbers, %.1f s\n", static_cast<long long>(nCross),
                         static_cast<long long>(cross), double(timer.elapsed()) / 1000);
        }

        // Each supplier lists a share of the numbers; a few rows are retired.
        {
            Stmt ins(db, "INSERT INTO price (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, PRICE, ROZNICA, "
                         "WH0, WH1, WH2, WH3, WH4, WH5, WH6, WH7, WH8, SUPNAME, DATA, PRICEDATA) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            for (qint64 r = 0; r < nPrice; ++r) {
                // The fixed stride scatters price rows over the parts; with defaults, r = 1 lands
                // on part 7919. Once r reaches nCross, the parts start to repeat.
                const qint64 part = (r * 7919) % nCross;
                // Rows that come back to the same part belong to another supplier, so keys never repeat.
                const int supplier = 1 + int((r + r / nCross) % 20);
                char code[8];
                std::snprintf(code, sizeof code, "S%02d", supplier);
                const qint64 priceRaw = (5 + qint64(rng.bounded(50000))) * 100; // 0.05 .. 500 hryvnias in kopecks
                ins.text(1, code);
                ins.text(2, partNumber(part));
                ins.text(3, "G" + std::to_string(part % 100));
                ins.text(4, "Деталь " + std::to_string(part));
                // Every 200th row (r = 0, 200, 400 and so on) gets the all-zero number instead of
                // its family's.
                ins.text(5, r % 200 == 0 ? std::string("0000000000") : crossNumber(crossOf[std::size_t(part)]));
                ins.integer(6, priceRaw);
                // The retail price is 1.5 times the purchase price. priceRaw is a multiple of 100,
                // so the division is exact, e.g. 500 gives 750.
                ins.integer(7, priceRaw * 3 / 2);
                for (int w = 0; w < 9; ++w)
                    ins.integer(8 + w, rng.bounded(10) < 6 ? 0 : qint64(rng.bounded(40)));
                ins.text(17, std::string("Поставщик ") + code);
                ins.text(18, "2026-12-01 08:00:00");
                ins.text(19, "2026-12-01");
                ins.step();
            }
            std::fprintf(stderr, "price: %lld rows, %.1f s\n", static_cast<long long>(nPrice), double(timer.elapsed()) / 1000);
        }

        // Units in every state, most of them long sold.
        {
            Stmt ins(db, "INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, SO_SKLADA, "
                         "PRICE_WO_NDS_VHOD, PRICE_WO_NDS_ROZN, PRICE_WO_NDS_CL, CLIENT_NR, CLIENT_DISCOUNT, ORDER_NR, "
                         "ORDER_DATA, D_OPLATY_CL, D_POLUCHENIA_CL, PRIH_NAKL_TYPE, PRIH_NAKL_NUM, PRIH_NAKL_DATA, "
                         "CROSSNUMBER, RASH_NAKL_NUM) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            // The 23 letters give the state by u % 23: O six times, N five times, S three times,
            // and R, B, K, P, T, Z, W, X, Y once each.
            const char *states = "OOOOOONNNNNSSSRBKPTZWXY";
            for (qint64 u = 0; u < nUnits; ++u) {
                // Units use their own stride over the parts, and their cross number follows the
                // same family table as cross and price.
                const qint64 part = (u * 104729) % nCross;
                const char state = states[u % 23];
                const qint64 vhod = (5 + qint64(rng.bounded(50000))) * 100;
                // Only units not in S, X or Z get client data; the others get zeros and NULL
                // dates.
                const bool client = state != 'S' && state != 'X' && state != 'Z';
                char code[8];
                // The supplier cycles S01..S20 by u % 20, regardless of which supplier's price row
                // lists the part.
                std::snprintf(code, sizeof code, "S%02d", 1 + int(u % 20));
                // Dates repeat every 1000 consecutive days from a fixed first day. They are
                // written as ISO yyyy-MM-dd text.
                const QDate day = QDate(2024, 1, 1).addDays(u % 1000);
                const std::string date = day.toString(Qt::ISODate).toStdString();
                ins.text(1, code);
                ins.text(2, partNumber(part));
                ins.text(3, "G" + std::to_string(part % 100));
                ins.text(4, "Деталь " + std::to_string(part));
                ins.text(5, std::string(1, state));
                ins.text(6, "WH" + std::to_string(u % 9));
                ins.integer(7, vhod);
                ins.integer(8, vhod * 5 / 4);
                ins.integer(9, client ? vhod * 6 / 5 : 0);
                ins.integer(10, client ? 1 + qint64(u % 5000) : 0);
                ins.integer(11, client ? qint64(u % 15) : 0);
                // Client units get order number 1 + u / 3, so u = 0, 1, 2 would share order 1 and
                // u = 3 starts order 2.
                ins.integer(12, client ? 1 + u / 3 : 0);
                ins.text(13, client ? date : std::string());
                // Only units in state O, N or Y get a payment date.
                ins.text(14, (state == 'O' || state == 'N' || state == 'Y') ? date : std::string());
                ins.text(15, client ? date : std::string());
                ins.text(16, "ПР");
                ins.text(17, std::to_string(1000 + u % 9000));
                ins.text(18, date);
                ins.text(19, crossNumber(crossOf[std::size_t(part)]));
                ins.text(20, client ? std::to_string(1000 + u % 9000) : std::string());
                ins.step();
            }
            std::fprintf(stderr, "skltovar: %lld rows, %.1f s\n", static_cast<long long>(nUnits), double(timer.elapsed()) / 1000);
        }
        // A single commit writes all three bulk tables together.
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        sqlite3_close(db);

        // The reopened Store builds each schema-defined index through its dialect. Building them
        // on full tables is the point of the drop above. ANALYZE then gathers planner statistics
        // on the finished data.
        Store store(sc);
        store.open();
        for (const QString &t : bulkTables)
            for (const IndexDef &i : Schema::require(t).indexes)
                store.execute(store.dialect().createIndex(Schema::require(t), i));
        store.execute(QStringLiteral("ANALYZE"));
        std::fprintf(stderr, "indexes built, %.1f s in all\n", double(timer.elapsed()) / 1000);
    } catch (const StoreError &e) {
        std::fprintf(stderr, "generate_store: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
