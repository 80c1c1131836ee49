/*
 * Keeps a store's schema at the latest numbered version. apply creates the dx_schema version table
 * when it is absent, reads the highest recorded version and refuses a store newer than the
 * program. For a store already past version 1 it calls the before-upgrade hook, then runs each
 * missing step from the migrations list in its own transaction and records that step's number. The
 * list is positional: entry n is version n, so latestVersion is its length. createTable is the one
 * path that builds a table from Schema, and refreshColumnChecks reuses it on SQLite to rebuild a
 * table with its rows.
 */
#include "store/Migrations.h"

#include "store/CrossLinkTables.h"
#include "store/KeyCounters.h"
#include "store/PriceRuleTable.h"
#include "store/PriceStorage.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <functional>
#include <optional>
#include <vector>

namespace {

// Runs a probe query that takes the name as :name and reports whether it returned any row. On
// PostgreSQL the name is lowercased first, because unquoted identifiers are stored folded to lower
// case there.
bool exists(Store &store, const QString &query, const QString &name)
{
    SqlQuery q(store, query);
    q.bind(QStringLiteral("name"), store.engine() == Engine::Postgres ? name.toLower() : name).exec();
    return q.next();
}

// Migration 1. On SQLite dx_sequence is made before the tables, because the counter statements
// that createTable runs for each table (followStatements) may use its rows.
void createAllTables(Store &store)
{
    if (store.engine() == Engine::Sqlite)
        store.execute(QStringLiteral("CREATE TABLE dx_sequence (NAME TEXT PRIMARY KEY, VALUE INTEGER NOT NULL)"));
    for (const TableDef &t : Schema::tables())
        Migrations::createTable(store, t.name);
}

// Document numbers pass 9999 ("%.4d" grows) and the counters behind them are 32-bit.
void widenDocumentNumbers(Store &store)
{
    // Rebuilding the checks of these tables lets their columns take the wider ranges now written
    // in Schema.
    for (const char *table : {"skltovar", "prihnakl", "prihtovar", "vozvnakl", "oplpostav", "buhrashod", "settings"})
        Migrations::refreshColumnChecks(store, QString::fromLatin1(table));
}

// Entry n-1 is migration n, and apply indexes the list by version. Reordering or removing an entry
// would change what the numbers already stored in dx_schema mean.
const std::vector<std::function<void(Store &)>> &migrations()
{
    static const std::vector<std::function<void(Store &)>> all = {
        createAllTables,      // 1
        widenDocumentNumbers, // 2
        [](Store &store) {    // 3: the record of zero-cost units re-attributed by invoice lines
            // Migration 1 builds every table Schema lists, so a store created after this table
            // joined Schema already has it. The existence test keeps the step from failing there;
            // steps 4, 6, 8 and 10 do the same.
            if (!exists(store, store.dialect().tableExistsQuery(), QStringLiteral("prihreattr")))
                Migrations::createTable(store, QStringLiteral("prihreattr"));
        },
        [](Store &store) {    // 4: the record of part searches behind the list of lost demand
            if (!exists(store, store.dialect().tableExistsQuery(), QStringLiteral("lostdemand")))
                Migrations::createTable(store, QStringLiteral("lostdemand"));
        },
        KeyCounters::installAll, // 5: counters follow rows written with an explicit key
        [](Store &store) {       // 6: the record of cash cheques sent to the fiscal register
            if (!exists(store, store.dialect().tableExistsQuery(), QStringLiteral("ekkacheque")))
                Migrations::createTable(store, QStringLiteral("ekkacheque"));
        },
        CrossLinkTables::install, // 7: where cross links came from, vetoed links, replaced-by chains
        [](Store &store) {       // 8: the mappings of suppliers' own price list layouts
            if (!exists(store, store.dialect().tableExistsQuery(), QStringLiteral("priceprofile")))
                Migrations::createTable(store, QStringLiteral("priceprofile"));
        },
        PriceRuleTable::install, // 9: the shop's markup rules
        [](Store &store) {       // 10: the barcodes of parts
            if (!exists(store, store.dialect().tableExistsQuery(), QStringLiteral("barcode")))
                Migrations::createTable(store, QStringLiteral("barcode"));
        },
        PriceStorage::install, // 11: room on the price table's pages for rewritten rows (PostgreSQL)
    };
    return all;
}

// A function-local static, so the hook exists on first use whatever the order of static
// initialisation; it stays empty until setBeforeUpgrade is called.
Migrations::BeforeUpgrade &beforeUpgrade()
{
    static Migrations::BeforeUpgrade hook;
    return hook;
}

} // namespace

void Migrations::setBeforeUpgrade(BeforeUpgrade hook) { beforeUpgrade() = std::move(hook); }

// With the eleven entries listed, this is 11.
int Migrations::latestVersion() { return int(migrations().size()); }

// MAX over every recorded row: a store with rows for versions 1 through 5 reports 5. A store
// without the table reports 0.
int Migrations::currentVersion(Store &store)
{
    if (!exists(store, store.dialect().tableExistsQuery(), QStringLiteral("dx_schema")))
        return 0;
    SqlQuery q(store, QStringLiteral("SELECT MAX(VERSION) AS V FROM dx_schema"));
    q.exec();
    return q.next() ? int(q.integer(QStringLiteral("V"))) : 0;
}

void Migrations::apply(Store &store)
{
    // The version table has to exist before currentVersion reads it.
    if (!exists(store, store.dialect().tableExistsQuery(), QStringLiteral("dx_schema")))
        store.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS dx_schema (VERSION INTEGER NOT NULL, "
                                     "APPLIED TEXT NOT NULL)"));
    const int current = currentVersion(store);
    // A recorded version above the list length was written by newer code, so no step runs.
    if (current > latestVersion())
        throw StoreError(QStringLiteral("База данных создана более новой версией программы (схема %1, "
                                        "программа знает %2)")
                             .arg(current)
                             .arg(latestVersion()));
    // current >= 1 excludes a fresh store (0), and current < latestVersion excludes one already up
    // to date. The hook therefore runs only when a store in use is about to change, and an
    // exception from it leaves before any step's transaction starts.
    if (current >= 1 && current < latestVersion() && beforeUpgrade())
        beforeUpgrade()(store, current);
    // Example: current 4 and latest 11 run versions 5 through 11, calling entry v-1 for each. A
    // step and its dx_schema row share one transaction. If the step throws, commit is not reached,
    // while the steps before it are already committed.
    for (int v = current + 1; v <= latestVersion(); ++v) {
        Transaction tx(store);
        migrations()[std::size_t(v - 1)](store);
        SqlQuery(store, QStringLiteral("INSERT INTO dx_schema (VERSION, APPLIED) VALUES (:v, :at)"))
            .bind(QStringLiteral("v"), v)
            .bind(QStringLiteral("at"), QDateTime::currentDateTime().toString(Qt::ISODate))
            .exec();
        tx.commit();
    }
}

// The order is the table itself, then the dialect's additions, then the counter-following
// statements (none for a table without a self-numbered column), and last the indexes.
void Migrations::createTable(Store &store, const QString &table)
{
    const TableDef &t = Schema::require(table);
    store.execute(store.dialect().createTable(t));
    for (const QString &stmt : store.dialect().afterCreateTable(t))
        store.execute(stmt);
    for (const QString &stmt : KeyCounters::followStatements(store, t))
        store.execute(stmt);
    for (const IndexDef &i : t.indexes)
        store.execute(store.dialect().createIndex(t, i));
}

// A column unknown to Schema throws before any SQL runs. The WHERE 1 = 0 probe returns no rows but
// does expose the column names, which are compared case-insensitively. A column that is already
// present ends the call, so running it twice is harmless.
void Migrations::addColumnIfMissing(Store &store, const QString &table, const QString &column)
{
    const TableDef &t = Schema::require(table);
    const ColumnDef *c = t.column(column);
    if (!c)
        throw StoreError(QStringLiteral("Неизвестный столбец %1.%2").arg(table, column));
    SqlQuery probe(store, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(store.dialect().ident(t.name)));
    probe.exec();
    for (int i = 0; i < probe.columnCount(); ++i)
        if (probe.columnName(i).compare(column, Qt::CaseInsensitive) == 0)
            return;
    store.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                      .arg(store.dialect().ident(t.name), store.dialect().columnDdl(t.name, *c)));
}

// On PostgreSQL, every constraint name the dialect may have used is dropped (IF EXISTS lets absent
// ones pass), and then the current checks of each column are added.
void Migrations::refreshColumnChecks(Store &store, const QString &table)
{
    const TableDef &t = Schema::require(table);
    const Dialect &d = store.dialect();
    if (store.engine() == Engine::Postgres) {
        for (const QString &name : d.possibleCheckNames(t))
            store.execute(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT IF EXISTS %2").arg(d.ident(t.name), name));
        for (const ColumnDef &c : t.columns)
            for (const auto &[name, check] : d.columnChecks(t.name, c))
                store.execute(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3").arg(d.ident(t.name), name, check));
        return;
    }
    // SQLite cannot change a column's check in place: the rows move into a table made from the current
    // definition. The AUTOINCREMENT high-water mark goes along, so no number is given out twice.
    const QString old = t.name + QStringLiteral("_dx_old");
    std::optional<qint64> sequence;
    // sqlite_sequence exists only once some AUTOINCREMENT table has been created, so its presence
    // is checked before the read.
    if (exists(store, d.tableExistsQuery(), QStringLiteral("sqlite_sequence"))) {
        SqlQuery q(store, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = :name"));
        q.bind(QStringLiteral("name"), t.name).exec();
        if (q.next())
            sequence = q.value(0).toLongLong();
    }
    store.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(d.ident(t.name), d.ident(old)));
    // Indexes stay with the renamed table under their names, so they are dropped by physical name;
    // otherwise createTable would collide with them.
    for (const IndexDef &i : t.indexes)
        store.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(Schema::physicalIndexName(t.name, i.name)));
    createTable(store, t.name);
    QStringList cols;
    for (const ColumnDef &c : t.columns)
        cols << d.ident(c.name);
    // Only the columns Schema lists are copied, by name and in the same order on both sides. A
    // column of the old table that Schema lacks is not carried over.
    store.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                      .arg(d.ident(t.name), cols.join(QStringLiteral(", ")), d.ident(old)));
    store.execute(QStringLiteral("DROP TABLE %1").arg(d.ident(old)));
    // Copying rows with explicit keys raises seq to at least the highest copied key, and MAX keeps
    // the larger value. Example: rows up to 120 with a saved seq of 150 keep 150, so the numbers
    // 121 to 150 are never handed out.
    if (sequence)
        SqlQuery(store, QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, :seq) WHERE name = :name"))
            .bind(QStringLiteral("seq"), *sequence)
            .bind(QStringLiteral("name"), t.name)
            .exec();
}
