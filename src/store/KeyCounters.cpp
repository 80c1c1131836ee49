#include "store/KeyCounters.h"

#include "store/Dialect.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <optional>

namespace {

// Taken by whoever moves a counter by hand, so two transactions writing explicit keys at once cannot set a
// counter back below the other's key (setval itself is not transactional).
constexpr qint64 FollowLockKey = 0x44584b4559; // "DXKEY"

struct Counted
{
    const TableDef *table;
    const ColumnDef *column;
};

QList<Counted> countedColumns()
{
    QList<Counted> out;
    for (const TableDef &t : Schema::tables())
        for (const ColumnDef &c : t.columns)
            if (c.type == ColumnType::AutoInc)
                out << Counted{&t, &c};
    return out;
}

// "groups.EXPCODE": the dx_sequence row of a column outside the key on SQLite.
QString sqliteSequenceName(const Counted &c) { return c.table->name + QLatin1Char('.') + c.column->name; }

// SQLite numbers a key column by AUTOINCREMENT, which stays above every key ever written by itself; only
// the columns outside the key have a dx_sequence row, kept by the store's own triggers.
bool hasSqliteSequence(Store &store, const Counted &c)
{
    SqlQuery q(store, QStringLiteral("SELECT 1 FROM dx_sequence WHERE NAME = :n"));
    q.bind(QStringLiteral("n"), sqliteSequenceName(c)).exec();
    return q.next();
}

// The identity sequence of the column on PostgreSQL, schema-qualified as the catalogue gives it.
QString pgSequence(Store &store, const Counted &c)
{
    SqlQuery q(store, QStringLiteral("SELECT pg_get_serial_sequence(:t, :c)"));
    q.bind(QStringLiteral("t"), c.table->name.toLower())
        .bind(QStringLiteral("c"), c.column->name.toLower())
        .exec();
    const QString name = q.next() ? q.value(0).toString() : QString();
    if (name.isEmpty())
        throw StoreError(
            QStringLiteral("Не найден счетчик столбца %1.%2").arg(c.table->name, c.column->name));
    return name;
}

// The last number the counter handed out; nullopt where the engine keeps it itself.
std::optional<qint64> counterValue(Store &store, const Counted &c)
{
    if (store.engine() == Engine::Postgres) {
        SqlQuery q(store,
                   QStringLiteral("SELECT COALESCE(pg_sequence_last_value(CAST(:s AS regclass)), 0) AS V"));
        q.bind(QStringLiteral("s"), pgSequence(store, c)).exec();
        return q.next() ? q.value(0).toLongLong() : 0;
    }
    SqlQuery q(store, QStringLiteral("SELECT VALUE FROM dx_sequence WHERE NAME = :n"));
    q.bind(QStringLiteral("n"), sqliteSequenceName(c)).exec();
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

qint64 highestKey(Store &store, const Counted &c)
{
    const Dialect &d = store.dialect();
    SqlQuery q(
        store,
        QStringLiteral("SELECT MAX(%1) AS M FROM %2").arg(d.ident(c.column->name), d.ident(c.table->name)));
    q.exec();
    return q.next() ? q.value(0).toLongLong() : 0; // NULL, an empty table, reads as 0
}

// The column's counter when it stands below the column's highest value.
std::optional<KeyCounters::Lag> lagOf(Store &store, const Counted &c)
{
    const std::optional<qint64> counter = counterValue(store, c);
    if (!counter)
        return std::nullopt;
    const qint64 highest = highestKey(store, c);
    if (*counter >= highest)
        return std::nullopt;
    return KeyCounters::Lag{c.table->name, c.column->name, *counter, highest};
}

} // namespace

QStringList KeyCounters::followStatements(Store &store, const TableDef &table)
{
    QStringList out;
    const Dialect &d = store.dialect();
    for (const Counted &c : countedColumns()) {
        if (c.table->name != table.name)
            continue;
        const QString t = d.ident(table.name);
        const QString col = d.ident(c.column->name);
        const QString trigger = QStringLiteral("dx_follow_%1_%2").arg(table.name, c.column->name).toLower();
        if (store.engine() == Engine::Postgres) {
            // The WHEN clause keeps ordinary inserts (the key drawn from the counter) free of any call; only
            // a key above the counter runs the function.
            const QString seq = pgSequence(store, c);
            out << QStringLiteral(
                       "CREATE OR REPLACE FUNCTION dx_follow_key() RETURNS trigger LANGUAGE plpgsql AS $dx$ "
                       "DECLARE seq regclass := CAST(TG_ARGV[0] AS regclass); written bigint; "
                       "BEGIN "
                       "EXECUTE format('SELECT ($1).%I', TG_ARGV[1]) INTO written USING NEW; "
                       "PERFORM pg_advisory_xact_lock(%1); "
                       "IF written > COALESCE(pg_sequence_last_value(seq), 0) THEN "
                       "PERFORM setval(seq, written); END IF; "
                       "RETURN NULL; END $dx$")
                       .arg(FollowLockKey);
            out << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(trigger, t);
            out << QStringLiteral(
                       "CREATE TRIGGER %1 AFTER INSERT OR UPDATE OF %2 ON %3 FOR EACH ROW "
                       "WHEN (NEW.%2 > COALESCE(pg_sequence_last_value(CAST('%4' AS regclass)), 0)) "
                       "EXECUTE FUNCTION dx_follow_key('%4', '%5')")
                       .arg(trigger, col, t, seq, c.column->name.toLower());
        } else if (hasSqliteSequence(store, c)) {
            const QString seq = sqliteSequenceName(c);
            const QString body =
                QStringLiteral("WHEN NEW.%1 IS NOT NULL BEGIN UPDATE dx_sequence SET VALUE = "
                               "MAX(VALUE, NEW.%1) WHERE NAME = '%2'; END")
                    .arg(col, seq);
            out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_insert AFTER INSERT ON %2 %3")
                       .arg(trigger, t, body);
            out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_update AFTER UPDATE OF %2 ON %3 %4")
                       .arg(trigger, col, t, body);
        }
    }
    return out;
}

void KeyCounters::installAll(Store &store)
{
    for (const TableDef &t : Schema::tables())
        for (const QString &stmt : followStatements(store, t))
            store.execute(stmt);
    repair(store);
}

QList<KeyCounters::Lag> KeyCounters::behind(Store &store)
{
    QList<Lag> out;
    for (const Counted &c : countedColumns())
        if (const std::optional<Lag> lag = lagOf(store, c))
            out << *lag;
    return out;
}

QList<KeyCounters::Lag> KeyCounters::repair(Store &store)
{
    Transaction tx(store);
    if (store.engine() == Engine::Postgres)
        SqlQuery(store, QStringLiteral("SELECT pg_advisory_xact_lock(:k)"))
            .bind(QStringLiteral("k"), FollowLockKey)
            .exec();
    QList<Lag> moved;
    for (const Counted &c : countedColumns()) {
        const std::optional<Lag> lag = lagOf(store, c);
        if (!lag)
            continue;
        if (store.engine() == Engine::Postgres) {
            SqlQuery(store, QStringLiteral("SELECT setval(CAST(:s AS regclass), :v)"))
                .bind(QStringLiteral("s"), pgSequence(store, c))
                .bind(QStringLiteral("v"), lag->highest)
                .exec();
        } else {
            SqlQuery(store, QStringLiteral("UPDATE dx_sequence SET VALUE = MAX(VALUE, :v) WHERE NAME = :n"))
                .bind(QStringLiteral("v"), lag->highest)
                .bind(QStringLiteral("n"), sqliteSequenceName(c))
                .exec();
        }
        moved << *lag;
    }
    tx.commit();
    return moved;
}

QString KeyCounters::lagText(const Lag &lag)
{
    return QStringLiteral("счетчик ключа (%1) ниже наибольшего значения %2").arg(lag.counter).arg(lag.highest);
}
