/*
 * Builds SQL fragments that carry many values in one bound parameter. RecnoList sends a list of
 * keys and BoundRows a JSON array of row arrays; each pairs the SQL text it returns with a bind()
 * that fills the same placeholder name. The statement must be built from condition(), rows() or
 * select() and then bound with bind() on that same query, or the placeholder stays unset. Each
 * object reads the engine once at construction, and typedParameter adds the PostgreSQL cast a lone
 * parameter needs.
 */
#include "store/RecnoChunks.h"

#include "store/Money.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

// Only SQLite is tested for here; every other engine gets the PostgreSQL forms below.
RecnoList::RecnoList(const Store &store, QList<qint64> recnos, QString name)
    : m_sqlite(store.engine() == Engine::Sqlite)
    , m_recnos(std::move(recnos))
    , m_name(std::move(name))
{
}

QString RecnoList::condition(const QString &column) const
{
    // PostgreSQL plans "= ANY(array)" as an index scan on the key; SQLite builds a temporary index of the
    // unpacked list and probes the key for each value.
    if (m_sqlite)
        return QStringLiteral("%1 IN (SELECT value FROM json_each(:%2))").arg(column, m_name);
    // The cast turns the bound text literal, e.g. "{5,12}", into a BIGINT array the comparison can
    // use.
    return QStringLiteral("%1 = ANY(CAST(:%2 AS BIGINT[]))").arg(column, m_name);
}

// Both forms yield one row per element of the bound text, under the column name RECNO, so an
// INSERT ... SELECT can take it directly.
QString RecnoList::rows() const
{
    if (m_sqlite)
        return QStringLiteral("SELECT value AS RECNO FROM json_each(:%1)").arg(m_name);
    return QStringLiteral("SELECT unnest(CAST(:%1 AS BIGINT[])) AS RECNO").arg(m_name);
}

void RecnoList::bind(SqlQuery &query) const
{
    // Example: recnos 5 and 12 become "[5,12]" on SQLite and "{5,12}" on PostgreSQL; an empty list
    // gives "[]" or "{}", which unpack to no rows.
    QString text;
    // About eight characters per number plus the brackets; longer numbers only make the string
    // grow past this.
    text.reserve(m_recnos.size() * 8 + 2);
    text += m_sqlite ? QLatin1Char('[') : QLatin1Char('{');
    for (qsizetype i = 0; i < m_recnos.size(); ++i) {
        if (i)
            text += QLatin1Char(',');
        text += QString::number(m_recnos[i]);
    }
    text += m_sqlite ? QLatin1Char(']') : QLatin1Char('}');
    // Bound as a value, not through bind(QString): the empty list must stay a list, not become NULL.
    query.raw().bindValue(QLatin1Char(':') + m_name, text);
}

BoundRows::BoundRows(const Store &store, QList<Column> columns, QString name)
    : m_sqlite(store.engine() == Engine::Sqlite)
    , m_columns(std::move(columns))
    , m_name(std::move(name))
{
    // Only the opening bracket is kept here; bind() closes the array on a copy, so rows may still
    // be appended after a bind.
    m_json = "[";
}

// Values are read by column position: a list shorter than the columns yields invalid variants,
// which become JSON null, and extra values are ignored.
void BoundRows::append(const QVariantList &values)
{
    QJsonArray row;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const QVariant v = values.value(i);
        if (v.isNull() || !v.isValid()) {
            row.append(QJsonValue());
            continue;
        }
        switch (m_columns[i].type) {
        // A Money variant is converted with toStore(); any other variant is taken as already being
        // in stored units.
        case ColumnType::Money:
            // Ten-thousandths in a JSON number stay exact below 2^53, far beyond any price.
            row.append(QJsonValue(v.metaType() == QMetaType::fromType<Money>()
                                      ? v.value<Money>().toStore().toLongLong()
                                      : v.toLongLong()));
            break;
        case ColumnType::Date:
            // An invalid date becomes null rather than an empty string.
            row.append(v.toDate().isValid() ? QJsonValue(v.toDate().toString(Qt::ISODate)) : QJsonValue());
            break;
        case ColumnType::Text:
        case ColumnType::Memo: {
            // The empty string is stored as blank, as SqlQuery binds it.
            QString s = v.toString();
            // NUL characters are dropped before the emptiness test, so a string made only of them
            // also becomes null.
            s.remove(QChar(0));
            row.append(s.isEmpty() ? QJsonValue() : QJsonValue(s));
            break;
        }
        case ColumnType::Logical:
            row.append(QJsonValue(v.toBool()));
            break;
        case ColumnType::Float:
            row.append(QJsonValue(v.toDouble()));
            break;
        // Every remaining column type is sent as a 64-bit integer.
        default:
            row.append(QJsonValue(v.toLongLong()));
            break;
        }
    }
    // m_count both counts the rows and tells whether a comma must separate this row from the
    // previous one.
    if (m_count)
        m_json += ',';
    // Compact form keeps the bound text as short as the rows allow.
    m_json += QJsonDocument(row).toJson(QJsonDocument::Compact);
    ++m_count;
}

// SQLite reads each field by position and keeps its JSON type; PostgreSQL's ->> yields text, so
// each field is cast to the column's SQL type. Example: column 0 PRICE of type Money gives
// "CAST(value ->> 0 AS BIGINT) AS PRICE".
QString BoundRows::select() const
{
    QStringList parts;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        if (m_sqlite) {
            // Example: column 2 NAME gives "json_extract(value, '$[2]') AS NAME"; the column name
            // enters the text unquoted.
            parts << QStringLiteral("json_extract(value, '$[%1]') AS %2").arg(i).arg(c.name);
            continue;
        }
        QString type;
        switch (c.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            type = QStringLiteral("TEXT");
            break;
        case ColumnType::Date:
            type = QStringLiteral("DATE");
            break;
        case ColumnType::Timestamp:
            type = QStringLiteral("TIMESTAMP");
            break;
        case ColumnType::Logical:
            type = QStringLiteral("BOOLEAN");
            break;
        case ColumnType::Float:
            type = QStringLiteral("DOUBLE PRECISION");
            break;
        case ColumnType::Money:
            type = QStringLiteral("BIGINT");
            break;
        default:
            type = QStringLiteral("BIGINT");
            break;
        }
        parts << QStringLiteral("CAST(value ->> %1 AS %2) AS %3").arg(i).arg(type, c.name);
    }
    if (m_sqlite)
        return QStringLiteral("SELECT %1 FROM json_each(:%2)").arg(parts.join(QStringLiteral(", ")), m_name);
    // The parameter is cast to JSON, and json_array_elements gives one row per appended row, each
    // a JSON array that value ->> indexes.
    return QStringLiteral("SELECT %1 FROM json_array_elements(CAST(:%2 AS JSON))")
        .arg(parts.join(QStringLiteral(", ")), m_name);
}

void BoundRows::bind(SqlQuery &query) const
{
    // With no rows appended this binds "[]", and the SELECT returns no rows.
    query.raw().bindValue(QLatin1Char(':') + m_name, QString::fromUtf8(m_json + ']'));
}

// SQLite gets the bare placeholder; PostgreSQL wraps it in a cast. Example: name "d" with type
// Date gives "CAST(:d AS DATE)".
QString typedParameter(const Store &store, const QString &name, ColumnType type)
{
    if (store.engine() == Engine::Sqlite)
        return QLatin1Char(':') + name;
    switch (type) {
    case ColumnType::Date:
        return QStringLiteral("CAST(:%1 AS DATE)").arg(name);
    case ColumnType::Timestamp:
        return QStringLiteral("CAST(:%1 AS TIMESTAMP)").arg(name);
    case ColumnType::Text:
    case ColumnType::Memo:
        return QStringLiteral("CAST(:%1 AS TEXT)").arg(name);
    case ColumnType::Logical:
        return QStringLiteral("CAST(:%1 AS BOOLEAN)").arg(name);
    case ColumnType::Float:
        return QStringLiteral("CAST(:%1 AS DOUBLE PRECISION)").arg(name);
    default:
        // Every other type, Money and the integer kinds among them, is cast to BIGINT.
        return QStringLiteral("CAST(:%1 AS BIGINT)").arg(name);
    }
}
