#pragma once

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <optional>

class SqlQuery;
class Store;

// A supplier warehouse that units can be ordered from: `sklady` with its ID checked against the price
// columns it names.
struct SupplierWarehouse
{
    QString id;      // "WH0" ... "WH8"
    int column = 0;  // 0 ... 8
    int srok = 0;    // delivery time in days
    int prioritet = 0;
    bool main = false;
};

// The live price row a unit is ordered against (retired rows are never found).
struct SourcePriceRow
{
    QString supplier;
    QString partNumber;
    QString groupCode;
    QString partName;
    QString crossNumber;
    Money roznica;
    std::array<int, 9> stock{}; // WH0 ... WH8, blank read as 0
};

// The client's side of a unit ordered from a supplier; a unit for the shop's own stock leaves it empty.
struct UnitOrderTerms
{
    qint64 client = 0;
    int discount = 0;
    Money retailPrice;  // PRICE_WO_NDS_ROZN
    Money clientPrice;  // PRICE_WO_NDS_CL
    QString manager;    // MANAGER of the unit; empty for stock orders
};

struct SourcedUnit
{
    qint64 recno = 0;
    QString warehouse;
    QDate delivery;
};

// Orders missing units from the suppliers' warehouses. Client orders and the minimum-stock run share it,
// so both choose warehouses the same way: the first by priority (1 and above) whose stock in the price
// row is above 0, else the main warehouse. Works inside the caller's transaction.
class OrderSourcing
{
public:
    // Reads `sklady` now; a warehouse that takes part with an ID outside WH0 ... WH8 is refused.
    OrderSourcing(Store &store, qint64 orderNr, const QDate &today, QString logManager);
    ~OrderSourcing();
    OrderSourcing(const OrderSourcing &) = delete;
    OrderSourcing &operator=(const OrderSourcing &) = delete;

    // The row as read by a query selecting SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, ROZNICA
    // and WH0 ... WH8.
    static SourcePriceRow readPriceRow(const SqlQuery &q);
    static std::optional<SourcePriceRow> priceRow(Store &store, const QString &supplier,
                                                  const QString &partNumber, const QString &groupCode);

    // Appends `count` units in "Z" for the row (PARTNAME as given), each with its warehouse, delivery
    // date and CROSSNUMBER, takes them off the row's stock (which may go below 0 at the main warehouse)
    // and logs "Add order" per unit. `row.stock` follows the decrements.
    QList<SourcedUnit> order(SourcePriceRow &row, const QString &partName, int count,
                             const UnitOrderTerms &terms);

    struct Request
    {
        SourcePriceRow *row;
        QString partName;
        int count = 0;
        UnitOrderTerms terms;
    };
    // order() for several rows at once, with one insert, one log statement and one stock update
    // whatever the number of rows and units; the result lists the units of each request in its place.
    QList<QList<SourcedUnit>> orderAll(const QList<Request> &requests);

    // The warehouse for the next unit of a row with this stock. Throws UserError(noMainText()) when the
    // main warehouse is needed and none is marked.
    const SupplierWarehouse &choose(const std::array<int, 9> &stock) const;

    const QList<SupplierWarehouse> &byPriority() const { return m_byPriority; }

    static QString noMainText();
    static QString badWarehouseText(const QString &id);
    // "WH3" -> 3; -1 for anything else.
    static int columnOf(const QString &id);

private:
    Store &m_store;
    qint64 m_orderNr;
    QDate m_today;
    QString m_logManager;
    QList<SupplierWarehouse> m_byPriority;
    std::optional<SupplierWarehouse> m_main;
};
