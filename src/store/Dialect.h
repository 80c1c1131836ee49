#pragma once

#include "store/Schema.h"

#include <QString>

enum class Engine { Sqlite, Postgres };

// The one place that knows how SQLite and PostgreSQL differ. Statement texts elsewhere are portable:
// upper-case column names unquoted, the reserved-word columns of settings ("ORDER", "ON", "OR") and the
// table "cross" quoted, values always bound.
class Dialect
{
public:
    explicit Dialect(Engine engine) : m_engine(engine) {}
    Engine engine() const { return m_engine; }

    // An identifier as it is spelled in DDL: upper case on SQLite (what the user sees in the console),
    // lower case on PostgreSQL (so unquoted upper-case names in statements fold onto it).
    QString ident(const QString &name) const;
    QString columnDdl(const QString &table, const ColumnDef &column) const;
    // The named CHECK constraints of a column (width of text, range of short numbers): name and clause.
    QList<QPair<QString, QString>> columnChecks(const QString &table, const ColumnDef &column) const;
    // The names every column check of the table may have had in any version of the schema.
    QStringList possibleCheckNames(const TableDef &table) const;
    QString createTable(const TableDef &table) const;
    QString createIndex(const TableDef &table, const IndexDef &index) const;
    // Extra statements a table needs after creation (sequence triggers for auto-increment non-key
    // columns on SQLite).
    QStringList afterCreateTable(const TableDef &table) const;

    // Letter-case folding that covers Cyrillic on both engines.
    QString fold(const QString &expression) const;
    // A statement returning one row when the named index exists (binds :name).
    QString indexExistsQuery() const;
    QString tableExistsQuery() const;
    // dateExpression + daysExpression days, as a date.
    QString addDays(const QString &dateExpression, const QString &daysExpression) const;

private:
    Engine m_engine;
};
