#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class Store;

using Row = QList<QPair<QString, QVariant>>;

// Inserts a row given as column/value pairs. Column names are checked against the table definition
// before they enter the statement; values are bound by column type (Money, dates).
class RowWriter
{
public:
    static void insert(Store &store, const QString &table, const Row &row);
    // Inserts and returns the value the store assigned to the table's auto-increment key.
    static qint64 insertReturning(Store &store, const QString &table, const Row &row, const QString &keyColumn);
};
