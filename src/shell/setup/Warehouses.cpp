/*
 * Builds the price grid's warehouse column order from the `sklady` table, joined to `gorod` for
 * each warehouse's city name, and answers lookups by column number. `layout` reads every row and
 * keeps those whose trimmed, upper-cased ID is one of the known column names. It sorts them, then
 * appends the columns no row names; `find` walks that result.
 */
#include "shell/setup/Warehouses.h"

#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

#include <algorithm>

QString WarehouseColumn::actionCaption() const
{
    return QStringLiteral("Склад ") + (configured ? city : id);
}

QList<WarehouseColumn> Warehouses::layout(Store &store)
{
    QList<WarehouseColumn> configured;
    SqlQuery q(store, QStringLiteral("SELECT k.ID, k.VIEWINDEX, g.GORODNAME FROM sklady k "
                                     "LEFT JOIN gorod g ON g.ID = k.GORODID"));
    q.exec();
    while (q.next()) {
        const QString id = q.text(QStringLiteral("ID")).trimmed().toUpper();
        // Only the nine known column names may name a column; other IDs are ignored.
        const int n = int(Schema::warehouseColumns().indexOf(id));
        // A second row naming a column already taken is skipped, so the first such row read wins.
        if (n < 0 || std::any_of(configured.begin(), configured.end(), [&](auto &w) { return w.number == n; }))
            continue;
        WarehouseColumn w;
        w.id = id;
        w.number = n;
        w.configured = true;
        w.city = q.text(QStringLiteral("GORODNAME"));
        w.viewIndex = int(q.integer(QStringLiteral("VIEWINDEX")));
        configured << w;
    }
    // Example: WH5 and WH1 both with VIEWINDEX 2 sort as WH1 then WH5, by column number.
    std::sort(configured.begin(), configured.end(), [](const WarehouseColumn &a, const WarehouseColumn &b) {
        return a.viewIndex != b.viewIndex ? a.viewIndex < b.viewIndex : a.number < b.number;
    });
    QList<WarehouseColumn> out = configured;
    // Each number no configured row took is appended in ascending order with its default name, no
    // city and `configured` left false.
    for (int n = 0; n < 9; ++n) {
        if (std::any_of(configured.begin(), configured.end(), [&](auto &w) { return w.number == n; }))
            continue;
        WarehouseColumn w;
        w.id = Schema::warehouseColumns().at(n);
        w.number = n;
        out << w;
    }
    return out;
}

std::optional<WarehouseColumn> Warehouses::find(Store &store, int number)
{
    for (const WarehouseColumn &w : layout(store))
        if (w.number == number && w.configured)
            return w;
    return std::nullopt;
}
