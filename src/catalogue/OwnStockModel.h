#pragma once

#include "catalogue/PartSearch.h"

#include <QAbstractTableModel>

// The own-stock grid of a variant: units grouped by part, state, client and supplier. Units at partners
// are drawn green and reserved units blue.
class OwnStockModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { PartNumber, Name, Count, Where, Client, Supplier, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void setLines(const QList<OwnStockLine> &lines);
    const QList<OwnStockLine> &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<OwnStockLine> m_lines;
};
