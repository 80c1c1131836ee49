/*
 * Holds a query's column names and all its rows in memory, read once by fromQuery. Every lookup
 * goes through a case-insensitive column search, and the typed readers convert the stored value on
 * demand.
 */
#include "documents/ReportData.h"

#include "store/SqlQuery.h"

ReportData::ReportData(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::move(columns))
    , m_rows(std::move(rows))
{
}

// Column names are taken before stepping, and each row gets exactly one value per column, in
// column order.
ReportData ReportData::fromQuery(SqlQuery &query)
{
    QStringList columns;
    for (int i = 0; i < query.columnCount(); ++i)
        columns << query.columnName(i);
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << query.value(i);
        rows << row;
    }
    return ReportData(columns, rows);
}

// Linear and case-insensitive. With duplicate names, the first column wins.
int ReportData::indexOf(const QString &column) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ReportData::value(int row, const QString &column) const
{
    const int c = indexOf(column);
    if (c < 0 || row < 0 || row >= m_rows.size())
        return {};
    // QList::value gives an invalid QVariant if a row is shorter than the column list.
    return m_rows[row].value(c);
}

QString ReportData::text(int row, const QString &column) const
{
    return value(row, column).toString();
}

Money ReportData::money(int row, const QString &column) const
{
    // A value that fromStore cannot convert yields a zero Money.
    return Money::fromStore(value(row, column)).value_or(Money());
}

QDate ReportData::date(int row, const QString &column) const
{
    return dateFromStore(value(row, column));
}

// Absent columns and empty results sum to zero.
Money ReportData::sum(const QString &column) const
{
    Money total;
    for (int r = 0; r < rowCount(); ++r)
        total += money(r, column);
    return total;
}
