/*
 * Runs the fixed opening sequence of a store: connect, apply migrations, then one step per table
 * in array order, each reporting its progress text, handling the table's indexes and reading one
 * row. The Repair tables, cross and price, are rebuilt in one transaction when their primary index
 * is gone. After the cross step the highest cross number is read, and after the price step the
 * warehouse city labels, both into the returned OpeningResult. Any StoreError on the way is
 * rethrown with the failure prefix.
 */
#include "store/StoreOpening.h"

#include "store/Migrations.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

namespace {

// None does no index work, IfMissing creates all the table's indexes, Repair rebuilds the table
// when its primary index is gone and otherwise creates only the secondary ones.
enum class IndexRule { None, IfMissing, Repair };

struct Step
{
    const char *text;
    const char *table;
    IndexRule rule;
};

// This array's order is both the opening order and the order of stepTexts().
const Step steps[] = {
    {"Загрузка базы операций ...", "operation", IndexRule::None},
    {"Загрузка списка сотрудников ...", "salesman", IndexRule::IfMissing},
    {"Загрузка списка поставщиков ...", "supplier", IndexRule::IfMissing},
    {"Загрузка списка городов ...", "gorod", IndexRule::IfMissing},
    {"Загрузка списка складов ...", "sklady", IndexRule::IfMissing},
    {"Загрузка групп товаров ...", "groups", IndexRule::IfMissing},
    {"Загрузка скидок на товары ...", "discount", IndexRule::IfMissing},
    {"Загрузка справочника автомобилей ...", "carsdict", IndexRule::IfMissing},
    {"Загрузка списка автомобилей клиентов ...", "cars", IndexRule::IfMissing},
    {"Загрузка списка регионов ...", "region", IndexRule::IfMissing},
    {"Загрузка списка клиентов ...", "clients", IndexRule::IfMissing},
    {"Загрузка справочника кроссов ...", "cross", IndexRule::Repair},
    {"Загрузка прайс-листа ...", "price", IndexRule::Repair},
    {"Загрузка базы заказов ...", "preorder", IndexRule::IfMissing},
    {"Загрузка базы склада ...", "skltovar", IndexRule::IfMissing},
    {"Загрузка настроек программы ...", "settings", IndexRule::None},
    {"Загрузка приходных накладных ...", "prihnakl", IndexRule::IfMissing},
    {"Загрузка товара по приходу ...", "prihtovar", IndexRule::IfMissing},
    {"Загрузка возвратных накладных ...", "vozvnakl", IndexRule::IfMissing},
    {"Загрузка списка отосланных заказов ...", "sendorders", IndexRule::IfMissing},
    {"Загрузка списка особых групп ...", "egroups", IndexRule::IfMissing},
    {"Загрузка минимума склада ...", "minsklad", IndexRule::IfMissing},
    {"Загрузка списка замен групп ...", "xgroups", IndexRule::IfMissing},
};

// Any row returned by the dialect's catalogue query for the physical index name means the index
// exists.
bool indexExists(Store &store, const QString &table, const QString &index)
{
    SqlQuery q(store, store.dialect().indexExistsQuery());
    q.bind(QStringLiteral("name"), Schema::physicalIndexName(table, index)).exec();
    return q.next();
}

// With both flags false every index is created; primaryOnly keeps only the primary one,
// secondaryOnly all the others.
void createIndexes(Store &store, const TableDef &t, bool primaryOnly, bool secondaryOnly)
{
    for (const IndexDef &i : t.indexes) {
        if ((primaryOnly && !i.primary) || (secondaryOnly && i.primary))
            continue;
        store.execute(store.dialect().createIndex(t, i));
    }
}

// The table is rebuilt from a backup copy of its rows: renamed to <table>tmp, created anew with its primary
// index, the rows copied back (the first row of a duplicated key wins, as appending under a unique index
// does), then the secondary indexes. One transaction, so a failure leaves the table as it was.
void repair(Store &store, const TableDef &t)
{
    const Dialect &d = store.dialect();
    const QString backup = t.name + QStringLiteral("tmp");
    // If any statement below throws, including the backup error, the Transaction destructor rolls
    // everything back.
    Transaction tx(store);
    // A backup table left behind by an earlier failed run would block the rename.
    store.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(d.ident(backup)));
    try {
        store.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(d.ident(t.name), d.ident(backup)));
    } catch (const StoreError &) {
        // The engine's text is replaced by a message naming the backup table.
        throw StoreError(QStringLiteral("Unable to create backup file %1.db").arg(backup));
    }
    // Indexes travel with a renamed table; free their names for the new one.
    for (const IndexDef &i : t.indexes)
        store.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(Schema::physicalIndexName(t.name, i.name)));
    store.execute(d.createTable(t));
    createIndexes(store, t, true, false);
    QStringList cols;
    for (const ColumnDef &c : t.columns)
        cols << d.ident(c.name);
    const QString list = cols.join(QStringLiteral(", "));
    // WHERE 1 = 1 keeps SQLite from reading ON CONFLICT as part of the SELECT; since the primary
    // index already exists, a later row with a taken key is skipped.
    store.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE 1 = 1 ON CONFLICT DO NOTHING")
                      .arg(d.ident(t.name), list, d.ident(backup)));
    // The secondary indexes are built after the copy, over the finished rows.
    createIndexes(store, t, false, true);
    store.execute(QStringLiteral("DROP TABLE %1").arg(d.ident(backup)));
    tx.commit();
}

void openStep(Store &store, const Step &step)
{
    const TableDef &t = Schema::require(QString::fromLatin1(step.table));
    switch (step.rule) {
    case IndexRule::None:
        break;
    case IndexRule::IfMissing:
        createIndexes(store, t, false, false);
        break;
    case IndexRule::Repair:
        // If the primary index is present, only the secondary indexes are created; if it is
        // missing, the whole table is rebuilt.
        if (!indexExists(store, t.name, t.primaryIndex()->name))
            repair(store, t);
        else
            createIndexes(store, t, false, true);
        break;
    }
    // Reading one row proves the table is there and readable.
    SqlQuery probe(store, QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(store.dialect().ident(t.name)));
    probe.exec();
    // The row is discarded; only an engine error matters here.
    probe.next();
}

} // namespace

QString StoreOpening::failurePrefix()
{
    // Lines are separated by carriage returns; the engine's message follows the blank line.
    return QStringLiteral("Ошибка открытия баз данных.\rПродолжение работы невозможно.\r\r");
}

QStringList StoreOpening::stepTexts()
{
    QStringList texts;
    for (const Step &s : steps)
        texts << QString::fromUtf8(s.text);
    return texts;
}

OpeningResult StoreOpening::open(Store &store, const Progress &progress)
{
    OpeningResult result;
    try {
        store.open();
        Migrations::apply(store);
        for (const Step &step : steps) {
            if (progress)
                progress(QString::fromUtf8(step.text));
            openStep(store, step);
            // These reads are matched to their step by table name, so they run after that table's
            // indexes are in place.
            if (qstrcmp(step.table, "cross") == 0) {
                // MAX over the indexed column: no scan of the table.
                SqlQuery q(store, QStringLiteral("SELECT MAX(CROSSNUMBER) AS M FROM \"cross\""));
                q.exec();
                // On an empty table MAX is NULL; text that is not a number converts to 0 through
                // toLongLong.
                if (q.next())
                    result.highestCrossNumber = q.text(QStringLiteral("M")).toLongLong();
            } else if (qstrcmp(step.table, "price") == 0) {
                // The LEFT JOIN keeps warehouses whose GORODID matches no city row.
                SqlQuery q(store, QStringLiteral("SELECT s.ID, g.GORODNAME FROM sklady s "
                                                 "LEFT JOIN gorod g ON g.ID = s.GORODID"));
                q.exec();
                while (q.next()) {
                    // IDs are normalised before the lookup, so " wh3 " becomes "WH3"; IDs that are
                    // not price warehouse columns are ignored.
                    const QString id = q.text(QStringLiteral("ID")).trimmed().toUpper();
                    if (Schema::warehouseColumns().contains(id))
                        result.warehouseLabels.insert(id, q.text(QStringLiteral("GORODNAME")));
                }
            }
        }
    } catch (const StoreError &e) {
        // UserError derives from StoreError and gets the same prefix; other exception types pass
        // through unchanged.
        throw StoreError(failurePrefix() + e.message());
    }
    return result;
}

QString StoreOpening::warehouseLabel(const OpeningResult &result, const QString &column)
{
    // Falls back to the column name itself, so "WH5" with no warehouse row stays "WH5".
    return result.warehouseLabels.value(column, column);
}
