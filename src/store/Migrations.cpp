#include "store/Migrations.h"

#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <functional>
#include <vector>

namespace {

bool exists(Store &store, const QString &query, const QString &name)
{
    SqlQuery q(store, query);
    q.bind(QStringLiteral("name"), store.engine() == Engine::Postgres ? name.toLower() : name).exec();
    return q.next();
}

void createAllTables(Store &store)
{
    if (store.engine() == Engine::Sqlite)
        store.execute(QStringLiteral("CREATE TABLE dx_sequence (NAME TEXT PRIMARY KEY, VALUE INTEGER NOT NULL)"));
    for (const TableDef &t : Schema::tables())
        Migrations::createTable(store, t.name);
}

const std::vector<std::function<void(Store &)>> &migrations()
{
    static const std::vector<std::function<void(Store &)>> all = {
        createAllTables, // 1
    };
    return all;
}

} // namespace

int Migrations::latestVersion() { return int(migrations().size()); }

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
    if (!exists(store, store.dialect().tableExistsQuery(), QStringLiteral("dx_schema")))
        store.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS dx_schema (VERSION INTEGER NOT NULL, "
                                     "APPLIED TEXT NOT NULL)"));
    const int current = currentVersion(store);
    if (current > latestVersion())
        throw StoreError(QStringLiteral("База данных создана более новой версией программы (схема %1, "
                                        "программа знает %2)")
                             .arg(current)
                             .arg(latestVersion()));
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

void Migrations::createTable(Store &store, const QString &table)
{
    const TableDef &t = Schema::require(table);
    store.execute(store.dialect().createTable(t));
    for (const QString &stmt : store.dialect().afterCreateTable(t))
        store.execute(stmt);
    for (const IndexDef &i : t.indexes)
        store.execute(store.dialect().createIndex(t, i));
}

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
