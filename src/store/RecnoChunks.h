#pragma once

#include "store/Schema.h"

#include <QList>
#include <QString>
#include <QVariant>

class SqlQuery;
class Store;

// A list of RECNO values bound as one parameter, whatever its length: one statement serves ten units
// or ten thousand, so an action costs the same round trips to a server either way. The list travels
// as one text value the engine unpacks (a JSON array on SQLite, an array literal on PostgreSQL).
class RecnoList
{
public:
    RecnoList(const Store &store, QList<qint64> recnos, QString name = QStringLiteral("rlist"));

    const QList<qint64> &recnos() const { return m_recnos; }
    qsizetype size() const { return m_recnos.size(); }
    bool isEmpty() const { return m_recnos.isEmpty(); }

    // "<column> IN (...)": true for the listed values; bind the list with bind().
    QString condition(const QString &column = QStringLiteral("RECNO")) const;
    // A SELECT giving one row per listed value in the column RECNO, for INSERT ... SELECT.
    QString rows() const;
    void bind(SqlQuery &query) const;

private:
    bool m_sqlite;
    QList<qint64> m_recnos;
    QString m_name;
};

// Rows of values bound as one parameter, for statements that write many rows with values of their own
// (a multi-row INSERT ... SELECT, an UPDATE ... FROM): a JSON array of arrays unpacked by the engine.
class BoundRows
{
public:
    struct Column
    {
        QString name;
        ColumnType type;
    };
    BoundRows(const Store &store, QList<Column> columns, QString name = QStringLiteral("vrows"));

    // One value per column, in column order; Money, QDate, numbers and text as SqlQuery binds them.
    void append(const QVariantList &values);
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    // "SELECT ... AS <name>, ..." over the bound rows, typed as the columns say.
    QString select() const;
    void bind(SqlQuery &query) const;

private:
    bool m_sqlite;
    QList<Column> m_columns;
    QString m_name;
    QByteArray m_json;
    qsizetype m_count = 0;
};

// A bound value where no column gives it a type (a SELECT list of INSERT ... SELECT): PostgreSQL would
// read it as text, so it is cast there; SQLite stores it as bound.
QString typedParameter(const Store &store, const QString &name, ColumnType type);
