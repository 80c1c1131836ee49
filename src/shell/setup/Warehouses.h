#pragma once

#include <QList>
#include <QString>
#include <optional>

class Store;

// A supplier warehouse as the price grid shows it: the availability column of `price` it names and the
// city that labels that column.
struct WarehouseColumn
{
    QString id;          // "WH0" ... "WH8": the price column
    int number = 0;      // 0 ... 8
    bool configured = false; // a `sklady` row exists for it
    QString city;        // city name of the warehouse, empty when none
    int viewIndex = 0;

    // The column caption: the city, or the column name where no city is known.
    QString label() const { return city.isEmpty() ? id : city; }
    // The caption of its view action: "Склад " + city ("Склад WH3" while no warehouse is configured).
    QString actionCaption() const;
};

class Warehouses
{
public:
    // The nine warehouse columns in the order the price grid shows them: configured warehouses by
    // ascending VIEWINDEX (then ID), then the columns no warehouse names, by number. A VIEWINDEX that is
    // missing, duplicated or out of range therefore never hides or overlays a column.
    static QList<WarehouseColumn> layout(Store &store);
    // The warehouse named "WH" + number, or nothing when `sklady` has no such row.
    static std::optional<WarehouseColumn> find(Store &store, int number);
};
