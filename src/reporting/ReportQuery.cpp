/*
 * Builds a report's SQL text piece by piece, collects the values to bind, then opens the statement
 * and reads rows by column name or position. The builders only append to m_text and the value
 * lists; nothing reaches the store until open(). open() binds the run's parameters, then the
 * explicit values and dates, executes the statement and caches the upper-cased column names. The
 * readers work only after open(), through q().
 */
#include "reporting/ReportQuery.h"

#include "reporting/ReportDef.h"
#include "store/BulkStatement.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/UnitState.h"

#include <QRegularExpression>

ReportQuery::ReportQuery(Store &store, const ReportParams &params, QDate today)
    : m_store(store)
    , m_params(params)
    , m_today(today)
{
}

ReportQuery::~ReportQuery() = default;
ReportQuery::ReportQuery(ReportQuery &&) noexcept = default;

ReportQuery &ReportQuery::add(const QString &text)
{
    m_text += text;
    return *this;
}

ReportQuery &ReportQuery::addStates(
    const QString &column, const UnitState::StateSet &states, const QString &prefix)
{
    // For example, prefix "st" with two letters appends the list of placeholders and binds st0 and
    // st1 to the letters in order. The names must not clash with other bindings in the same query.
    m_text += column + QStringLiteral(" IN (") + states.placeholders(prefix) + QLatin1Char(')');
    const QStringList letters = states.letters();
    for (int i = 0; i < letters.size(); ++i)
        m_values.append({prefix + QString::number(i), letters[i]});
    return *this;
}

ReportQuery &ReportQuery::addSupplierFilter(const QString &text)
{
    // Only the placeholder is appended here; open() binds its value because the text now names it.
    if (m_params.hasSupplier())
        m_text += text + QStringLiteral(":cSupplier");
    return *this;
}

ReportQuery &ReportQuery::addClientTypeFilter(const QString &text)
{
    if (m_params.hasClientType())
        m_text += text + QStringLiteral(":sClientType");
    return *this;
}

ReportQuery &ReportQuery::groupBy(const QString &columns)
{
    m_text += QStringLiteral(" GROUP BY ") + columns;
    return *this;
}

ReportQuery &ReportQuery::orderBy(const QString &columns)
{
    // Each key is trimmed, so "a,b" and "a , b" give the same clause.
    QStringList keys = columns.split(QLatin1Char(','));
    for (QString &k : keys)
        k = k.trimmed() + QStringLiteral(" NULLS FIRST");
    m_text += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    return *this;
}

ReportQuery &ReportQuery::bind(const QString &name, const QVariant &value)
{
    m_values.append({name, value});
    return *this;
}

ReportQuery &ReportQuery::bind(const QString &name, const QDate &value)
{
    m_dates.append({name, value});
    return *this;
}

ReportQuery &ReportQuery::bind(const QString &name, Money value) { return bind(name, value.toStore()); }

bool ReportQuery::mentions(const QString &name) const
{
    // The word boundary keeps ":dBegin" from matching inside a longer name such as ":dBeginX". Any
    // occurrence counts, including one inside a string literal.
    const QRegularExpression re(QStringLiteral(":%1\\b").arg(name));
    return re.match(m_text).hasMatch();
}

ReportQuery &ReportQuery::open()
{
    // Reports read long results a row at a time and use a few columns of each: the store's direct
    // statement converts only what is read.
    m_query = std::make_unique<BulkStatement>(m_store, m_text);
    // A blank date binds as a typed null. SQLite gets the date as ISO text; the other engine gets
    // a QDate.
    const auto bindDate = [this](const QString &name, const QDate &date) {
        if (!date.isValid())
            m_query->bind(name, QVariant(QMetaType::fromType<QString>()));
        else if (m_store.engine() == Engine::Sqlite)
            m_query->bind(name, date.toString(Qt::ISODate));
        else
            m_query->bind(name, date);
    };
    // Each run parameter is bound only when the text names it, so a query that never uses it gets
    // no binding for it.
    if (mentions(QStringLiteral("dBegin")))
        bindDate(QStringLiteral("dBegin"), m_params.begin);
    if (mentions(QStringLiteral("dEnd")))
        bindDate(QStringLiteral("dEnd"), m_params.end);
    if (mentions(QStringLiteral("dToday")))
        bindDate(QStringLiteral("dToday"), m_today);
    if (mentions(QStringLiteral("cSupplier")))
        m_query->bind(QStringLiteral("cSupplier"), m_params.supplier);
    if (mentions(QStringLiteral("sClientType")))
        m_query->bind(QStringLiteral("sClientType"), m_params.clientType);
    // Explicit values are bound after the run parameters. A value bound under one of those names
    // is therefore the last one bound to it.
    for (const auto &[name, value] : m_values)
        m_query->bind(name, value);
    for (const auto &[name, value] : m_dates)
        bindDate(name, value);
    m_query->exec();
    // Names are upper-cased once here, so that columnIndex compares against a single case.
    m_columns = m_query->columnNames();
    for (QString &name : m_columns)
        name = name.toUpper();
    return *this;
}

bool ReportQuery::next()
{
    return q().next();
}

BulkStatement &ReportQuery::q() const
{
    // Reading before open() ends up here as a StoreError, not as a null dereference.
    if (!m_query)
        throw StoreError(QStringLiteral("Запрос отчета не открыт"));
    return *m_query;
}

int ReportQuery::columnIndex(const QString &column) const
{
    // The names are kept upper case and reports write them so: the first loop finds them without folding.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == column)
            return i;
    // This runs only when the exact spelling missed. An unknown name throws, so it is never read
    // as null.
    const QString upper = column.toUpper();
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == upper)
            return i;
    throw StoreError(QStringLiteral("Нет столбца %1 в результате запроса").arg(column));
}

QVariant ReportQuery::value(int column) const { return q().value(column); }

QString ReportQuery::text(int column) const { return q().text(column); }

qlonglong ReportQuery::integer(int column) const
{
    qint64 v = 0;
    // The statement's integer accessor avoids building a QVariant. When it declines, the generic
    // value is converted instead.
    return q().integerAt(column, v) ? v : value(column).toLongLong();
}

Money ReportQuery::money(int column) const
{
    qint64 raw = 0;
    if (q().integerAt(column, raw))
        return Money::fromRaw(raw);
    // A value that does not convert gives a default Money and raises no error.
    return Money::fromStore(value(column)).value_or(Money());
}
