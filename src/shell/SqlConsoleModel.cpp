#include "shell/SqlConsoleModel.h"

#include "shell/SqlConsole.h"
#include "store/StoreError.h"

SqlConsoleModel::SqlConsoleModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void SqlConsoleModel::reset(SqlConsole *console)
{
    beginResetModel();
    m_console = console && console->isOpen() ? console : nullptr;
    m_columns = m_console ? m_console->columns() : QStringList();
    m_rows.clear();
    m_truncated = false;
    endResetModel();
    if (canFetchMore())
        fetchMore();
}

int SqlConsoleModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int SqlConsoleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SqlConsoleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant &v = m_rows.at(index.row()).value(index.column());
    return v.isNull() ? QVariant() : v;
}

QVariant SqlConsoleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_columns.value(section);
    return section + 1;
}

bool SqlConsoleModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_console && m_console->isOpen() && !m_console->atEnd() && !m_truncated;
}

void SqlConsoleModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QList<QVariantList> page;
    try {
        page = m_console->fetch(std::min<int>(PageRows, MaxRows - int(m_rows.size())));
    } catch (const StoreError &e) {
        m_console->close();
        emit fetchFailed(e.message());
        return;
    }
    if (!page.isEmpty()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
        m_rows.append(page);
        endInsertRows();
    }
    if (m_rows.size() >= MaxRows && !m_console->atEnd())
        m_truncated = true;
}
