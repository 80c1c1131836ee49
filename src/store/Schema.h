#pragma once

#include <QString>
#include <QStringList>
#include <vector>

enum class ColumnType { Text, Short, Long, AutoInc, Integer, Money, Float, Date, Timestamp, Logical, Memo };

struct ColumnDef
{
    QString name;      // as the tables define it (upper case, except the three columns of cross)
    ColumnType type;
    int width = 0;     // text width in characters; 0 for no limit
    bool required = false;
    QString label;     // caption grids and editors show; empty where the system defines none
    QString defaultValue; // SQL literal, or empty
    int minValue = -32768; // range of Short columns
    int maxValue = 32767;
};

struct IndexDef
{
    QString name;          // I_... as the tables name it; unique per table, not per store
    QStringList fields;
    bool primary = false;  // primary: unique and ordered; secondary: ignores letter case where folded
    QStringList folded = {}; // fields compared without regard to letter case (an index on the folded value)
};

struct TableDef
{
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;

    const ColumnDef *column(const QString &columnName) const; // letter case ignored
    const IndexDef *primaryIndex() const;
    QStringList columnNames() const;
};

// The declarative table definitions of the store: every table, column, label and index. The DDL, the
// width and range checks, the error messages naming a column and the labels views show all come from
// here, so one place decides what a column is.
class Schema
{
public:
    static const std::vector<TableDef> &tables();
    static const TableDef *table(const QString &name); // letter case ignored
    static const TableDef &require(const QString &name);
    // The caption of a column, or the column name where the system defines none.
    static QString label(const QString &table, const QString &column);
    // Physical name of an index in the store, where index names are shared by all tables.
    static QString physicalIndexName(const QString &table, const QString &index);
    // The availability columns of price, "WH0" ... "WH8"; a warehouse ID names one of them, and only these
    // may be pasted into a statement as a column name.
    static const QStringList &warehouseColumns();
};
