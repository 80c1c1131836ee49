// Benchmark of the buying aids on SQLite.
//
//   buying_bench [--units N] [--parts N] [--prices N]
//
// Fills a fresh store with N stock units (default 1,000,000) spread over 200,000 groups, a supplier with
// `parts` price rows (default 100,000) among `prices` price rows in all (default 1,000,000), lost searches
// and replaced-by links, then measures:
//   - the order suggestions of that supplier (best of three; target under 2 s); baseline: one plain scan
//     of the units grouped by group, which the suggestions cannot do without;
//   - applying markup rules that change every price row (target under 10 s); baseline: one UPDATE of the
//     same rows by an SQL expression.
// Prints milliseconds and the ratio to the baseline of the same run.
#include "purchasing/OrderSuggestions.h"
#include "purchasing/PricePolicy.h"
#include "shell/ActingUser.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreSetup.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

const ActingUser user{QStringLiteral("bench"), QStringLiteral("A")};
const QDate today(2026, 12, 2);

// Wall-clock milliseconds; the process's processor time of the same span goes to `cpuMs` when given, since
// on a shared machine the wall clock also counts the time other programs held the cores.
double timed(const std::function<void()> &work, double *cpuMs = nullptr)
{
    QElapsedTimer t;
    const std::clock_t c = std::clock();
    t.start();
    work();
    if (cpuMs)
        *cpuMs = double(std::clock() - c) * 1000.0 / CLOCKS_PER_SEC;
    return t.nsecsElapsed() / 1e6;
}

void run(Store &store, const char *sql, qint64 n)
{
    SqlQuery q(store, QString::fromLatin1(sql));
    q.bind(QStringLiteral("n"), n).exec();
}

void fill(Store &store, qint64 units, qint64 parts, qint64 prices)
{
    Transaction tx(store);
    for (auto [id, srok, prio, main] : {std::tuple{"WH0", 1, 1, true}, std::tuple{"WH1", 3, 2, false}})
        RowWriter::insert(store, QStringLiteral("sklady"),
                          {{QStringLiteral("ID"), QString::fromLatin1(id)},
                           {QStringLiteral("SROK"), srok},
                           {QStringLiteral("PRIORITET"), prio},
                           {QStringLiteral("MAIN"), main}});
    for (const char *code : {"AVT", "BIG"})
        RowWriter::insert(store, QStringLiteral("supplier"),
                          {{QStringLiteral("SUPPLIER"), QString::fromLatin1(code)},
                           {QStringLiteral("NAME"), QString::fromLatin1(code)}});
    // The supplier's parts stand in groups 0 ... parts-1, the other supplier's rows fill up the price table.
    run(store,
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < :n) "
        "INSERT INTO price (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, PRICE, ROZNICA, WH0, "
        "WH1) "
        "SELECT 'AVT', 'P' || i, 'G' || (i % 50), 'Деталь', printf('%010d', i), (i % 5000 + 1) * 10000, "
        "(i % 5000 + 1) * 12000, 0, i % 3 FROM n",
        parts);
    run(store,
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < :n) "
        "INSERT INTO price (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, PRICE, ROZNICA, WH0, "
        "WH1) "
        "SELECT 'BIG', 'Q' || i, 'G' || (i % 50), 'Деталь', printf('%010d', i % 200000), (i % 7000 + 1) * "
        "10000, "
        "(i % 7000 + 1) * 12000, 1, 0 FROM n",
        std::max<qint64>(0, prices - parts));
    run(store,
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < :n) "
        "INSERT INTO \"cross\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) SELECT 'P' || i, 'P' || i, "
        "printf('%010d', i) FROM n",
        parts);
    // 5 % of the supplier's parts replaced by a part of the next group.
    run(store,
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 20 FROM n WHERE i + 20 < :n) "
        "INSERT INTO crossreplace (OLDPART, OLDSHORT, NEWPART, REPLACED, ENTERED) SELECT 'P' || i, 'P' || i, "
        "'P' || (i + 1), '2026-01-01', '2026-01-01 00:00:00' FROM n",
        parts - 1);
    // Units over 200,000 groups: sold into client orders in the last half year, free, ordered for stock.
    run(store,
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < :n) "
        "INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, CLIENT_NR, ORDER_DATA, "
        "CROSSNUMBER) "
        "SELECT 'AVT', 'P' || (i % 200000), 'G', 'Деталь', CASE i % 5 WHEN 0 THEN 'S' WHEN 1 THEN 'W' ELSE "
        "'N' END, "
        "CASE i % 5 WHEN 0 THEN 0 WHEN 1 THEN i % 2 ELSE 1 + i % 900 END, date('2026-12-02', '-' || (i % "
        "180) || ' days'), "
        "printf('%010d', i % 200000) FROM n",
        units);
    run(store,
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < :n) "
        "INSERT INTO lostdemand (SEARCHED, SEARCH_DAY, USERNAME, TYPED, SHORTNUMBER, CROSSNUMBER, OWNSTOCK) "
        "SELECT '2026-11-20 12:00:00', date('2026-12-02', '-' || (i % 120) || ' days'), 'bench', 'P' || (i % "
        "150000), "
        "'P' || (i % 150000), CASE WHEN i % 10 = 0 THEN NULL ELSE printf('%010d', i % 150000) END, 0 FROM n",
        units / 20);
    tx.commit();
    store.execute(QStringLiteral("ANALYZE"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 units = 1000000, parts = 100000, prices = 1000000;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--units"))
            units = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--parts"))
            parts = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--prices"))
            prices = args[i + 1].toLongLong();
    }
    QTemporaryDir dir;
    Store store(StoreConfig{Engine::Sqlite, dir.filePath(QStringLiteral("bench.sqlite")), {}, true});
    store.open();
    StoreSetup::initialize(store, QStringLiteral("bench"));
    const double filled = timed([&] { fill(store, units, parts, prices); });
    std::printf("SQLite: %lld units, %lld parts of the supplier, %lld price rows filled in %.1f s\n", units,
                parts, prices, filled / 1000.0);

    qsizetype lines = 0;
    double suggest = 1e18, suggestCpu = 1e18;
    for (int i = 0; i < 3; ++i) {
        double cpu = 0;
        const double ms = timed(
            [&] {
                lines = OrderSuggestions::compute(store, user, {QStringLiteral("AVT"), 90, 14, today}).size();
            },
            &cpu);
        suggest = std::min(suggest, ms);
        suggestCpu = std::min(suggestCpu, cpu);
    }
    const double scan = timed([&] {
        SqlQuery q(store, QStringLiteral("SELECT CROSSNUMBER, COUNT(*) FROM skltovar GROUP BY CROSSNUMBER"));
        q.exec();
        while (q.next()) {
        }
    });
    std::printf(
        "suggestions for %lld parts over %lld units (%lld lines): %.0f ms (processor %.0f ms); one grouped "
        "scan of the units: %.0f ms; ratio %.1f (target: under 2000 ms)\n",
        parts, units, qlonglong(lines), suggest, suggestCpu, scan, suggest / scan);

    for (const char *supplier : {"AVT", "BIG"}) {
        PriceRule r;
        r.supplier = QString::fromLatin1(supplier);
        r.markup = Money::fromInt(35);
        r.floor = Money::fromInt(10);
        r.rounding = *PriceRounding::parse(QStringLiteral(",90"));
        PricePolicy::add(store, user, r);
    }
    qint64 previewed = 0;
    const double preview =
        timed([&] { previewed = PricePolicy::preview(store, {}, [](const PriceChange &) {}); });
    std::printf("preview of the rules: %lld rows in %.0f ms\n", previewed, preview);
    PriceApplyResult applied;
    double applyCpu = 0;
    const double apply = timed([&] { applied = PricePolicy::apply(store, user, {}); }, &applyCpu);
    const double plain = timed([&] {
        Transaction tx(store);
        store.execute(QStringLiteral("UPDATE price SET ROZNICA = PRICE * 135 / 100"));
        tx.commit();
    });
    std::printf(
        "markup rules applied to %lld price rows: %.0f ms (processor %.0f ms); one UPDATE of them by an "
        "expression: %.0f ms; ratio %.1f (target: under 10000 ms)\n",
        qlonglong(applied.changed), apply, applyCpu, plain, apply / plain);
    return 0;
}
