#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Store;
struct TableDef;

// The counters behind the columns the store numbers itself (`skltovar`.`RECNO`, `clients`.`ID`,
// `groups`.`EXPCODE`, `sendorders`.`ID`): PostgreSQL's identity sequences and, on SQLite, the dx_sequence
// rows of columns outside the key (the key's AUTOINCREMENT already stays above every key ever written).
//
// A row written with an explicit key (the SQL console, a restore, an import) must carry the counter past
// it, or a later ordinary insert reaches that key and fails as a duplicate. Triggers on each such table do
// it inside the writing statement, whatever wrote the row; the check and the repair cover a counter that
// was set back by hand.
class KeyCounters
{
public:
    struct Lag
    {
        QString table;
        QString column;
        qint64 counter = 0; // the last number handed out
        qint64 highest = 0; // the column's highest value
    };

    // The statements that make the table's counters follow explicit keys; none for a table without one.
    // Safe to run again on a store that has them.
    static QStringList followStatements(Store &store, const TableDef &table);
    // Installs them for every table of the schema and moves every counter up to its column's highest key.
    static void installAll(Store &store);

    // The counters that stand below their column's highest key.
    static QList<Lag> behind(Store &store);
    // Moves each counter to at least its column's highest key, never back; returns the ones it moved.
    static QList<Lag> repair(Store &store);

    static QString lagText(const Lag &lag);
};
