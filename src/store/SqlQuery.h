#pragma once

#include "store/Money.h"
#include "store/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>

class Store;

// A prepared statement over a Store. Binding rules shared by every statement of the system:
// an empty string is stored as NULL and NUL characters are dropped from text, Money as integer
// ten-thousandths, dates as dates (ISO text on SQLite). Reading accessors look columns up without regard
// to letter case.
class SqlQuery
{
public:
    SqlQuery(Store &store, const QString &sql);

    SqlQuery &bind(const QString &name, const QVariant &value);
    SqlQuery &bind(const QString &name, const QString &value);
    SqlQuery &bind(const QString &name, const char *value);
    SqlQuery &bind(const QString &name, Money value);
    SqlQuery &bind(const QString &name, std::optional<Money> value);
    SqlQuery &bind(const QString &name, const QDate &value);
    SqlQuery &bind(const QString &name, const QDateTime &value);
    SqlQuery &bind(const QString &name, int value);
    SqlQuery &bind(const QString &name, qlonglong value);
    SqlQuery &bind(const QString &name, bool value);
    SqlQuery &bindNull(const QString &name);
    // Binds a value for a column of the given type: Money and QDate values are converted as their
    // own bind() does, everything else is bound as it is.
    SqlQuery &bindAs(const QString &name, ColumnType type, const QVariant &value);

    // Runs the statement; throws StoreError with the engine's message. Returns *this for chaining.
    SqlQuery &exec();
    bool next();
    int rowsAffected() const;

    QVariant value(int index) const;
    QVariant value(const QString &column) const;
    bool isNull(const QString &column) const;
    QString text(const QString &column) const;
    qlonglong integer(const QString &column) const;
    Money money(const QString &column) const;              // NULL reads as 0
    std::optional<Money> optMoney(const QString &column) const;
    QDate date(const QString &column) const;                // NULL reads as an invalid date
    QDateTime timestamp(const QString &column) const;
    bool logical(const QString &column) const;
    int columnCount() const;
    QString columnName(int index) const;

    QSqlQuery &raw() { return m_query; }

private:
    int indexOf(const QString &column) const;
    Store &m_store;
    QSqlQuery m_query;
    QString m_sql;
    // Column positions by lower-case name, read once per execution: asking the driver for the record
    // on every value read costs more than the read itself in long reports.
    mutable QHash<QString, int> m_columns;
};

// Store values of dates: "yyyy-MM-dd" on SQLite.
QDate dateFromStore(const QVariant &value);
QDateTime timestampFromStore(const QVariant &value);
