#pragma once

#include "catalogue/PartSearch.h"
#include "shell/setup/Warehouses.h"

#include <QAbstractTableModel>
#include <QList>

class Store;

// The suppliers' price grid over `price`. Rows are fetched a page at a time as the view scrolls (keyset
// paging on the primary key for the whole table, on the price order for one variant), so a table of
// millions of rows opens at once and holds only what was shown.
class PriceTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Grid columns: part number, group, name, purchase price, retail price, nine warehouse slots, supplier
    // name, price list date.
    enum Column { PartNumber, Group, Name, Price, Roznica, FirstWarehouse, SupName = FirstWarehouse + 9, PriceDate,
                  ColumnCount };
    static constexpr int PageSize = 200;

    explicit PriceTableModel(Store &store, QObject *parent = nullptr);

    // The warehouse slots in grid order (Warehouses::layout).
    void setWarehouses(const QList<WarehouseColumn> &layout);
    const QList<WarehouseColumn> &warehouses() const { return m_warehouses; }
    // Shows one variant (cheapest first) or, with an empty number, the whole live price list.
    void setVariant(const QString &crossNumber);
    void setInStockOnly(bool on);
    bool inStockOnly() const { return m_inStockOnly; }
    const QString &variant() const { return m_cross; }
    void reload();

    const PriceRow &rowAt(int row) const { return m_rows.at(row); }
    int loadedRows() const { return int(m_rows.size()); }
    // The row of a product among the variant's rows (fetching further pages as needed), or -1.
    int findRow(const QString &supplier, const QString &partNumber, const QString &group);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QList<PriceRow> fetchPage() const;
    Store &m_store;
    QList<WarehouseColumn> m_warehouses;
    QString m_cross;
    bool m_inStockOnly = false;
    QList<PriceRow> m_rows;
    bool m_atEnd = false;
};
