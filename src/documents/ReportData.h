#pragma once

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class SqlQuery;

// The rows of one opened data-module query, as a report reads them. Values stay as the store
// delivers them (money as integer ten-thousandths); column lookups ignore letter case, since
// PostgreSQL reports lower-case names.
class ReportData
{
public:
    ReportData() = default;
    ReportData(QStringList columns, QList<QVariantList> rows);
    // Reads every row of an executed query.
    static ReportData fromQuery(SqlQuery &query);

    const QStringList &columns() const { return m_columns; }
    int rowCount() const { return int(m_rows.size()); }
    bool hasColumn(const QString &column) const { return indexOf(column) >= 0; }
    // An invalid QVariant for a row or column that does not exist.
    QVariant value(int row, const QString &column) const;
    QString text(int row, const QString &column) const;
    Money money(int row, const QString &column) const; // NULL and absent read as 0
    QDate date(int row, const QString &column) const;
    // Sum of a money column over all rows.
    Money sum(const QString &column) const;

private:
    int indexOf(const QString &column) const;
    QStringList m_columns;
    QList<QVariantList> m_rows;
};
