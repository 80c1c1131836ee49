/*
 * Shows a list of OwnStockLine as a flat table model with the columns of the Column enum. setLines
 * replaces the whole list between a reset pair, and data() turns each line into display text, a
 * colour by unit state and right alignment for the count.
 */
#include "catalogue/OwnStockModel.h"

#include "shell/Regional.h"

#include <QColor>

void OwnStockModel::setLines(const QList<OwnStockLine> &lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

// A flat table: a valid parent has no children.
int OwnStockModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

int OwnStockModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant OwnStockModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index left over from before a reset.
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const OwnStockLine &l = m_lines.at(index.row());
    if (role == Qt::ForegroundRole) {
        // Only the states "P" and "R" are coloured; every other state keeps the view's default
        // colour.
        if (l.state == QLatin1String("P"))
            return QColor(Qt::darkGreen);
        if (l.state == QLatin1String("R"))
            return QColor(Qt::blue);
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == Count)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case PartNumber: return l.partNumber;
    case Name: return l.partName;
    case Count: return Regional::formatCount(l.count);
    case Where:
        // Old boxes of a replaced number, shown under the number that replaced it.
        return l.replacedBy.isEmpty() ? l.whereText()
                                      : l.whereText() + QStringLiteral(" (заменен на ") + l.replacedBy + QLatin1Char(')');
    case Client: return l.clientName;
    case Supplier: return l.supplierName;
    default: return {};
    }
}

QVariant OwnStockModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles follow the Column enum order; a section outside it gets an invalid QVariant.
    static const char *const titles[] = {"Код товара", "Наименование товара", "Кол-во", "Где ?", " Клиент/склад",
                                         "Поставщик"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}
