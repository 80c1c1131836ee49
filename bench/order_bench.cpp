// Benchmark of the orders road on a store of many units.
//
//   order_bench [--units N] [--pg CONNECTION]
//
// Fills a fresh store (SQLite in a temporary directory, or a schema of its own on PostgreSQL) with N
// stock units (default 1,000,000) of sold and issued parts, then measures, best of five:
//   - placing an order from a 100-line basket, half the lines found free on stock, half ordered from
//     the supplier; baseline: the same number of unit and log rows written plainly in one transaction;
//   - dispatching 10,000 "Z" units of 20 suppliers into order files; baseline: one UPDATE of the same
//     units plus writing the same files.
// Prints milliseconds and the ratio to the baseline of the same run.
#include "purchasing/SupplierOrders.h"
#include "sales/ClientOrders.h"
#include "sales/PreorderBasket.h"
#include "shell/ActingUser.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreSetup.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <functional>

namespace {

// The acting user for every call. main also registers it as a salesman, with its name and level.
const ActingUser user{QStringLiteral("bench"), QStringLiteral("A")};

// Runs `prepare` outside the timing and `work` inside it, `runs` times, and returns the fastest
// run in ms. The minimum keeps the run least disturbed by other load. With runs = 0 the result
// stays 1e18.
double best(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    double bestMs = 1e18;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        bestMs = std::min(bestMs, t.nsecsElapsed() / 1e6);
    }
    return bestMs;
}

// Fills everything in one transaction. WH0 is the main warehouse with a term of 1 and WH1 has a
// term of 3. The single client's ID is read back later through MAX(ID).
void fill(Store &store, qint64 units)
{
    Transaction tx(store);
    store.execute(QStringLiteral("UPDATE settings SET NDS = 20, NAMESHORT = 'Bench', ZKPO = '1'"));
    RowWriter::insert(store, QStringLiteral("sklady"),
                      {{QStringLiteral("ID"), QStringLiteral("WH0")}, {QStringLiteral("SROK"), 1},
                       {QStringLiteral("PRIORITET"), 1}, {QStringLiteral("MAIN"), true}});
    RowWriter::insert(store, QStringLiteral("sklady"),
                      {{QStringLiteral("ID"), QStringLiteral("WH1")}, {QStringLiteral("SROK"), 3},
                       {QStringLiteral("PRIORITET"), 2}, {QStringLiteral("MAIN"), false}});
    RowWriter::insert(store, QStringLiteral("clients"),
                      {{QStringLiteral("NAME"), QStringLiteral("Клиент")}, {QStringLiteral("TYPE"), QStringLiteral("СТО")}});
    // Background: parts B000000 ... of 20 suppliers, sold, issued and on stock.
    SqlQuery q(store, QStringLiteral(
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :iUnits) "
                          "INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, CLIENT_NR, ORDER_NR) "
                          "SELECT 'S' || (i % 20), 'B' || (i % 200000), 'G', 'Деталь', "
                          "CASE i % 4 WHEN 0 THEN 'O' WHEN 1 THEN 'N' WHEN 2 THEN 'K' ELSE 'S' END, 1, i % 50000 FROM n"));
    q.bind(QStringLiteral("iUnits"), units).exec();
    // This inserts 100 AVT parts P0000..P0099, all sharing one cross number. Their WH1 stock
    // cycles 0, 1, 2.
    for (int i = 0; i < 100; ++i)
        RowWriter::insert(store, QStringLiteral("price"),
                          {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                           {QStringLiteral("PARTNUMBER"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("G")}, {QStringLiteral("PARTNAME"), QStringLiteral("Деталь")},
                           {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000001")},
                           {QStringLiteral("ROZNICA"), qlonglong(1000000)}, {QStringLiteral("WH1"), i % 3}});
    tx.commit();
}

// Before each timed placing, this fills the basket with each of the 100 parts once. It also puts
// one free S unit on stock for every even part, 50 in all, so half the lines can be found on
// stock.
void prepareOrder(Store &store)
{
    Transaction tx(store);
    for (int i = 0; i < 100; ++i) {
        const QString part = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
        PreorderBasket::add(store, user, {QStringLiteral("AVT"), part, QStringLiteral("G"), QStringLiteral("AVT"),
                                          QStringLiteral("Деталь"), Money::fromInt(100)},
                            1);
        if (i % 2 == 0)
            RowWriter::insert(store, QStringLiteral("skltovar"),
                              {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")}, {QStringLiteral("PARTNUMBER"), part},
                               {QStringLiteral("GROUPCODE"), QStringLiteral("G")}, {QStringLiteral("STATE"), QStringLiteral("S")}});
    }
    tx.commit();
}

// The order baseline writes `rows` units and `rows` log rows through two statements prepared once,
// inside one transaction. With 100, that is 200 inserts.
void plainWrites(Store &store, int rows)
{
    Transaction tx(store);
    SqlQuery unit(store, QStringLiteral("INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, STATE, CLIENT_NR) "
                                        "VALUES ('AVT', :p, 'G', 'X', 1)"));
    SqlQuery log(store, QStringLiteral("INSERT INTO operation (MANAGER, OPERATION, PART_ID) VALUES ('bench', 'x', :r)"));
    for (int i = 0; i < rows; ++i) {
        unit.bind(QStringLiteral("p"), QStringLiteral("X%1").arg(i)).exec();
        log.bind(QStringLiteral("r"), i).exec();
    }
    tx.commit();
}

// Since 2000 is a multiple of 20, part Zk always belongs to supplier S(k % 20). So 10,000 units
// give each supplier 100 distinct parts of 5 units each, which is what the baseline's 20 files of
// 100 lines mirror.
void makeZ(Store &store, int units)
{
    SqlQuery q(store, QStringLiteral(
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :iUnits) "
                          "INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, STATE, CLIENT_NR) "
                          "SELECT 'S' || (i % 20), 'Z' || (i % 2000), 'G', 'Z', 0 FROM n"));
    q.bind(QStringLiteral("iUnits"), units).exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 units = 1000000;
    QString pg;
    // Flags take the next argument as their value, and unknown arguments are skipped. A
    // non-numeric --units gives 0.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--units"))
            units = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--pg"))
            pg = args[i + 1];
    }
    QTemporaryDir dir;
    StoreConfig config;
    QString schema;
    if (pg.isEmpty()) {
        config = StoreConfig{Engine::Sqlite, dir.filePath(QStringLiteral("bench.sqlite")), {}, true};
    } else {
        // The schema name is b_ plus 16 hex digits of a fresh UUID. Id128 prints the UUID without
        // braces or dashes, so the name is a plain identifier. The libpq `options` setting makes
        // that schema the search path of every bench connection.
        schema = QStringLiteral("b_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        Store admin(StoreConfig{Engine::Postgres, {}, pg});
        admin.open();
        admin.execute(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        config = StoreConfig{Engine::Postgres, {}, pg + QStringLiteral(" options='-c search_path=%1'").arg(schema)};
    }
    int rc = 0;
    {
        // This scope ends the bench Store before the admin connection drops the schema.
        Store store(config);
        store.open();
        StoreSetup::initialize(store, QStringLiteral("bench"));
        RowWriter::insert(store, QStringLiteral("salesman"),
                          {{QStringLiteral("NAME"), user.name}, {QStringLiteral("FLN"), user.name},
                           {QStringLiteral("PASS"), QStringLiteral("-")}, {QStringLiteral("LEVEL"), user.level}});
        QElapsedTimer t;
        t.start();
        fill(store, units);
        // Only PostgreSQL gets fresh planner statistics after the fill here.
        if (store.engine() == Engine::Postgres)
            store.execute(QStringLiteral("ANALYZE"));
        std::printf("%s: %lld units filled in %.1f s\n", pg.isEmpty() ? "SQLite" : "PostgreSQL", units,
                    t.elapsed() / 1000.0);

        qint64 client = 0;
        {
            SqlQuery c(store, QStringLiteral("SELECT MAX(ID) FROM clients"));
            c.exec();
            c.next();
            client = c.value(0).toLongLong();
        }
        int placed = 0;
        // `placed` keeps the unit count of the last run only.
        const double order = best(5, [&] { prepareOrder(store); }, [&] {
            placed = int(ClientOrders::placeFromBasket(store, user, client, QDate::currentDate()).units.size());
        });
        // The baseline needs no preparation; each run writes 100 unit rows and 100 log rows.
        const double plain = best(5, [] {}, [&] { plainWrites(store, 100); });
        std::printf("order from a 100-line basket (%d units, half reserved): %.1f ms; plain writes of as many rows: "
                    "%.1f ms; ratio %.1f (target: under 100 ms)\n",
                    placed, order, plain, order / plain);

        const QString orders = dir.filePath(QStringLiteral("orders"));
        QDir().mkpath(orders);
        int sent = 0;
        const double dispatch = best(
            3,
            [&] {
                store.execute(QStringLiteral("DELETE FROM skltovar WHERE STATE IN ('Z', 'W')"));
                makeZ(store, 10000);
                for (const QString &f : QDir(orders).entryList(QDir::Files))
                    QFile::remove(QDir(orders).filePath(f));
            },
            [&] { sent = SupplierOrders::dispatch(store, user, orders, QDateTime::currentDateTime()).units(); });
        // This prepares like the dispatch but leaves the directory alone. Its base*.txt files are
        // overwritten, since WriteOnly on a QFile truncates.
        const double baseline = best(
            3,
            [&] {
                store.execute(QStringLiteral("DELETE FROM skltovar WHERE STATE IN ('Z', 'W')"));
                makeZ(store, 10000);
            },
            [&] {
                Transaction tx(store);
                store.execute(QStringLiteral("UPDATE skltovar SET STATE = 'W' WHERE STATE = 'Z'"));
                for (int s = 0; s < 20; ++s) {
                    QFile f(QDir(orders).filePath(QStringLiteral("base%1.txt").arg(s)));
                    f.open(QIODevice::WriteOnly);
                    // Each line is the part padded to 23 characters, then "25", spaces and CRLF.
                    for (int p = 0; p < 100; ++p)
                        f.write(QStringLiteral("Z%1").arg(p).leftJustified(23).toLatin1() + "25     \r\n");
                }
                tx.commit();
            });
        std::printf("dispatch of %d units: %.1f ms; one UPDATE and the same files: %.1f ms; ratio %.1f "
                    "(target: under 2 s)\n",
                    sent, dispatch, baseline, dispatch / baseline);
        // The results are printed first. The exit code is 1 if fewer than all 100 basket lines
        // were placed or not all 10,000 units were sent.
        if (placed != 100 || sent != 10000)
            rc = 1;
    }
    // Only the PostgreSQL mode made a schema. CASCADE drops it together with every table the bench
    // created in it.
    if (!schema.isEmpty()) {
        Store admin(StoreConfig{Engine::Postgres, {}, pg});
        admin.open();
        admin.execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    }
    return rc;
}
