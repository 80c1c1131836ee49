/*
 * Shows the console's open result in a table view and reads its rows page by page. reset() takes
 * the console's open result and fetches its first page; after that the view calls canFetchMore()
 * and fetchMore() as it scrolls. Each page is limited by MaxRows, and reading stops there with
 * truncated() set. fetched() follows every reset and every attempt to read, and fetchFailed()
 * reports a read that failed.
 */
#include "shell/SqlConsoleModel.h"

#include "shell/Regional.h"
#include "shell/SqlConsole.h"
#include "store/StoreError.h"

#include <QLocale>

SqlConsoleModel::SqlConsoleModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void SqlConsoleModel::reset(SqlConsole *console)
{
    beginResetModel();
    // A console without an open result gives an empty grid.
    m_console = console && console->isOpen() ? console : nullptr;
    m_columns = m_console ? m_console->columns() : QStringList();
    m_rows.clear();
    m_truncated = false;
    endResetModel();
    // The first page comes in right away; with nothing to read, fetched() is still sent so
    // listeners update.
    if (canFetchMore())
        fetchMore();
    else
        emit fetched();
}

int SqlConsoleModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int SqlConsoleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SqlConsoleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // value() gives an invalid QVariant for a column that a row lacks.
    const QVariant &v = m_rows.at(index.row()).value(index.column());
    if (role == Qt::TextAlignmentRole) {
        // Only numeric values are aligned right, judged by their stored type.
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double: return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return {};
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (v.isNull())
        return {};
    // A view would show a real number to six digits only; the console shows what the store holds.
    if (role == Qt::DisplayRole && v.metaType().id() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)
            .replace(QLatin1Char('.'), Regional::decimalSeparator());
    return v;
}

QVariant SqlConsoleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_columns.value(section);
    // Row headers count from 1.
    return section + 1;
}

bool SqlConsoleModel::canFetchMore(const QModelIndex &parent) const
{
    // Reading stops at the end of the result, when the console closes it, or at the bound.
    return !parent.isValid() && m_console && m_console->isOpen() && !m_console->atEnd() && !m_truncated;
}

void SqlConsoleModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QList<QVariantList> page;
    try {
        // Each read is limited to what the bound still allows; for example with 19 900 rows held
        // it asks for 100.
        page = m_console->fetch(std::min<int>(PageRows, MaxRows - int(m_rows.size())));
    } catch (const StoreError &e) {
        // A failed result is closed so canFetchMore() turns false.
        m_console->close();
        emit fetchFailed(e.message());
        emit fetched();
        return;
    }
    // For example 20 000 rows held with more still in the result sets the flag and stops reading.
    m_truncated = m_rows.size() + page.size() >= MaxRows && !m_console->atEnd();
    if (!page.isEmpty()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
        m_rows.append(page);
        endInsertRows();
    }
    emit fetched();
}
