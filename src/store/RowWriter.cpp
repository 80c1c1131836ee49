/*
 * Inserts one row described as column/value pairs. The steps run in a fixed order. lastWins folds
 * repeated columns. insertText resolves each column against Schema, collects its definition and
 * names its parameter :p0, :p1 … by position. bindRow binds each value with that definition's
 * type, so it must get the same folded row and the list insertText filled. After a successful
 * insert into skltovar, change topics are announced.
 */
#include "store/RowWriter.h"

#include "store/ChangeFeed.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <algorithm>

namespace {

// A column named twice takes its last value, so callers can start from a base row and override it.
Row lastWins(const Row &row)
{
    // The first spelling and position of a name are kept, while its value is replaced, and names
    // compare without case. Example: (A,1),(b,2),(a,3) gives (A,3),(b,2).
    Row out;
    for (const auto &pair : row) {
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const auto &o) { return o.first.compare(pair.first, Qt::CaseInsensitive) == 0; });
        if (it != out.end())
            it->second = pair.second;
        else
            out.append(pair);
    }
    return out;
}

// An unknown column throws before any SQL is built. Names pass through the dialect's ident();
// values never enter the text, only positional parameters do.
QString insertText(Store &store, const TableDef &t, const Row &row, QList<const ColumnDef *> &columns)
{
    QStringList names, params;
    for (int i = 0; i < row.size(); ++i) {
        const ColumnDef *c = t.column(row[i].first);
        if (!c)
            throw StoreError(QStringLiteral("Неизвестный столбец %1.%2").arg(t.name, row[i].first));
        columns << c;
        names << store.dialect().ident(c->name);
        params << QStringLiteral(":p%1").arg(i);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(store.dialect().ident(t.name), names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

void bindRow(SqlQuery &q, const Row &row, const QList<const ColumnDef *> &columns)
{
    for (int i = 0; i < row.size(); ++i)
        q.bindAs(QStringLiteral("p%1").arg(i), columns[i]->type, row[i].second);
}

// A new unit shows in its client's grids and in the own stock of other workstations.
void announceUnit(Store &store, const TableDef &t, const Row &row)
{
    if (t.name.compare(QLatin1String("skltovar"), Qt::CaseInsensitive) != 0)
        return;
    // With no CLIENT_NR in the row the client topic is announced for 0, the value the schema gives
    // the shop's own stock.
    qint64 client = 0;
    for (const auto &[column, value] : row)
        if (column.compare(QLatin1String("CLIENT_NR"), Qt::CaseInsensitive) == 0)
            client = value.toLongLong();
    store.announce(ChangeTopic::ownStock());
    store.announce(ChangeTopic::client(client));
}

} // namespace

void RowWriter::insert(Store &store, const QString &table, const Row &input)
{
    const Row row = lastWins(input);
    const TableDef &t = Schema::require(table);
    QList<const ColumnDef *> columns;
    SqlQuery q(store, insertText(store, t, row, columns));
    bindRow(q, row, columns);
    q.exec();
    announceUnit(store, t, row);
}

qint64 RowWriter::insertReturning(Store &store, const QString &table, const Row &input, const QString &keyColumn)
{
    const Row row = lastWins(input);
    const TableDef &t = Schema::require(table);
    const ColumnDef *key = t.column(keyColumn);
    if (!key)
        throw StoreError(QStringLiteral("Неизвестный столбец %1.%2").arg(t.name, keyColumn));
    QList<const ColumnDef *> columns;
    SqlQuery q(store, insertText(store, t, row, columns) + QStringLiteral(" RETURNING ")
                          + store.dialect().ident(key->name));
    bindRow(q, row, columns);
    q.exec();
    // An insert that returns no row is reported as an error rather than yielding a key of 0.
    if (!q.next())
        throw StoreError(QStringLiteral("Не получено значение %1.%2").arg(t.name, keyColumn));
    const qint64 value = q.value(0).toLongLong();
    // Reads on past the single returned row, so the result is consumed to its end.
    q.next();
    announceUnit(store, t, row);
    return value;
}
