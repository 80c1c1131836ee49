/*
 * Wraps a forward-only QSqlQuery prepared on a Store's connection. Every bind overload normalizes
 * its value into store form and ends in the QVariant overload. exec counts the statement with the
 * Store and runs it, and the typed readers find columns by name through a lower-case index built
 * lazily once per execution. Prepare and exec failures become StoreError carrying the text
 * Store::describeError makes of the engine message, and dateFromStore and timestampFromStore turn
 * a driver's native value or ISO text back into Qt values.
 */
#include "store/SqlQuery.h"

#include "store/Store.h"
#include "store/StoreError.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {

// The engine's own message is preferred; the driver text is used only when the database text is
// empty.
QString storeError(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return Store::describeError(text);
}

} // namespace

QDate dateFromStore(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // Text values are cut to their first ten characters, so the "yyyy-MM-dd" prefix of a stored
    // timestamp string also reads as its date.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QDateTime timestampFromStore(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    QString s = value.toString();
    // SQLite keeps timestamps as "yyyy-MM-dd HH:mm:ss"; turning the space into 'T' makes the text
    // parse as ISO.
    s.replace(QLatin1Char(' '), QLatin1Char('T'));
    return QDateTime::fromString(s, Qt::ISODate);
}

SqlQuery::SqlQuery(Store &store, const QString &sql)
    : m_store(store)
    , m_query(store.database())
    , m_sql(sql)
{
    // Rows are read once, in order, through next() only.
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw StoreError(storeError(m_query.lastError()));
}

SqlQuery &SqlQuery::bind(const QString &name, const QVariant &value)
{
    // Both "id" and ":id" name the same placeholder.
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    if (value.metaType().id() == QMetaType::QString) {
        // NUL characters are dropped: PostgreSQL keeps no NUL in text and its driver would cut the statement
        // at one, and SQLite would keep a value that no file, report or C-string reader shows whole.
        QString text = value.toString();
        if (text.contains(QChar(0)))
            text.remove(QChar(0));
        // The emptiness test runs after NULs are dropped, so text made only of NUL characters is
        // also stored as NULL.
        m_query.bindValue(key, text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text));
        return *this;
    }
    m_query.bindValue(key, value);
    return *this;
}

SqlQuery &SqlQuery::bind(const QString &name, const QString &value)
{
    // The empty string is stored as blank (NULL); readers rely on IS NULL.
    return bind(name, value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value));
}

SqlQuery &SqlQuery::bind(const QString &name, const char *value) { return bind(name, QString::fromUtf8(value)); }

SqlQuery &SqlQuery::bind(const QString &name, Money value) { return bind(name, value.toStore()); }

SqlQuery &SqlQuery::bind(const QString &name, std::optional<Money> value)
{
    // An absent amount binds a NULL typed as qlonglong.
    return value ? bind(name, *value) : bind(name, QVariant(QMetaType::fromType<qlonglong>()));
}

SqlQuery &SqlQuery::bind(const QString &name, const QDate &value)
{
    if (!value.isValid())
        return bind(name, QVariant(QMetaType::fromType<QString>()));
    // SQLite has no date type, so it gets ISO text; other engines get the native QDate.
    if (m_store.engine() == Engine::Sqlite)
        return bind(name, QVariant(value.toString(Qt::ISODate)));
    return bind(name, QVariant(value));
}

SqlQuery &SqlQuery::bind(const QString &name, const QDateTime &value)
{
    if (!value.isValid())
        return bind(name, QVariant(QMetaType::fromType<QString>()));
    if (m_store.engine() == Engine::Sqlite)
        return bind(name, QVariant(value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    return bind(name, QVariant(value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

SqlQuery &SqlQuery::bind(const QString &name, int value) { return bind(name, QVariant(value)); }
SqlQuery &SqlQuery::bind(const QString &name, qlonglong value) { return bind(name, QVariant(value)); }
SqlQuery &SqlQuery::bind(const QString &name, bool value) { return bind(name, QVariant(value)); }
SqlQuery &SqlQuery::bindNull(const QString &name) { return bind(name, QVariant(QMetaType::fromType<QString>())); }

SqlQuery &SqlQuery::bindAs(const QString &name, ColumnType type, const QVariant &value)
{
    // Money is detected whatever the column type. Date and Timestamp are converted only when the
    // variant already carries QDate or QDateTime, and anything else, such as a date given as a
    // string, takes bind(QVariant) with its NUL and empty-string rules.
    if (value.metaType() == QMetaType::fromType<Money>())
        return bind(name, value.value<Money>());
    if (type == ColumnType::Date && value.metaType().id() == QMetaType::QDate)
        return bind(name, value.toDate());
    if (type == ColumnType::Timestamp && value.metaType().id() == QMetaType::QDateTime)
        return bind(name, value.toDateTime());
    return bind(name, value);
}

SqlQuery &SqlQuery::exec()
{
    // The column index is rebuilt from the record of this execution on its first lookup.
    m_columns.clear();
    // The statement is counted before it runs, so failed statements are counted too.
    m_store.countStatement();
    if (!m_query.exec())
        throw StoreError(storeError(m_query.lastError()));
    return *this;
}

bool SqlQuery::next() { return m_query.next(); }
int SqlQuery::rowsAffected() const { return m_query.numRowsAffected(); }

int SqlQuery::indexOf(const QString &column) const
{
    if (m_columns.isEmpty()) {
        const QSqlRecord r = m_query.record();
        // Walking from the last column to the first lets the lowest position win for duplicate
        // names: with "id" at 0 and 3, 3 is inserted first and then replaced by 0.
        for (int i = r.count() - 1; i >= 0; --i)
            m_columns.insert(r.fieldName(i).toLower(), i);
    }
    const int i = m_columns.value(column.toLower(), -1);
    // An unknown name throws instead of yielding an invalid value.
    if (i < 0)
        throw StoreError(QStringLiteral("Нет столбца %1 в результате запроса").arg(column));
    return i;
}

QVariant SqlQuery::value(int index) const { return m_query.value(index); }
QVariant SqlQuery::value(const QString &column) const { return m_query.value(indexOf(column)); }
bool SqlQuery::isNull(const QString &column) const { return m_query.isNull(indexOf(column)); }
QString SqlQuery::text(const QString &column) const { return value(column).toString(); }
qlonglong SqlQuery::integer(const QString &column) const { return value(column).toLongLong(); }
Money SqlQuery::money(const QString &column) const { return optMoney(column).value_or(Money()); }
std::optional<Money> SqlQuery::optMoney(const QString &column) const { return Money::fromStore(value(column)); }
QDate SqlQuery::date(const QString &column) const { return dateFromStore(value(column)); }
QDateTime SqlQuery::timestamp(const QString &column) const { return timestampFromStore(value(column)); }

bool SqlQuery::logical(const QString &column) const
{
    const QVariant v = value(column);
    // A logical read as text is true only for "t", "true" or "1" in any case, so "f" or "" read
    // false; other types use QVariant::toBool.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        return s == QLatin1String("t") || s == QLatin1String("true") || s == QLatin1String("1");
    }
    return v.toBool();
}

// The driver's record is fetched on each call; it is not cached.
int SqlQuery::columnCount() const { return m_query.record().count(); }
QString SqlQuery::columnName(int index) const { return m_query.record().fieldName(index); }
