#pragma once

#include <QList>
#include <QString>

class Store;

struct CrossRow
{
    QString partNumber;
    QString shortNumber;
    QString crossNumber;
};

// The rows of one cross-reference number, as the cross panel and the conflict dialog edit them directly.
// The part number is the key; the store enforces the column widths. Each change is recorded in the
// row's history as `user`'s edit; putting a part into a group it was vetoed from is refused (UserError).
class CrossRows
{
public:
    static QList<CrossRow> ofNumber(Store &store, const QString &crossNumber);
    static void insert(Store &store, const CrossRow &row, const QString &user = {});
    // Rewrites the row whose part number was `key`.
    static void update(Store &store, const QString &key, const CrossRow &row, const QString &user = {});
    static void remove(Store &store, const QString &partNumber, const QString &user = {});
};
