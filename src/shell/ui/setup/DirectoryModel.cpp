#include "shell/ui/setup/DirectoryModel.h"

#include "shell/Regional.h"
#include "store/Money.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QSqlError>
#include <QSqlRecord>

DirectoryModel::DirectoryModel(Store &store, const QString &table, QObject *parent)
    : QSqlRelationalTableModel(parent, store.database())
    , m_store(store)
    , m_table(table)
{
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setJoinMode(QSqlRelationalTableModel::LeftJoin);
    setTable(storeName(table));
    const TableDef *t = Schema::table(table);
    for (int i = 0; i < record().count(); ++i)
        setHeaderData(i, Qt::Horizontal, Schema::label(table, record().fieldName(i)));
    if (t && t->primaryIndex() && column(t->primaryIndex()->fields.first()) >= 0)
        setSort(column(t->primaryIndex()->fields.first()), Qt::AscendingOrder);
}

QString DirectoryModel::storeName(const QString &name) const
{
    return m_store.engine() == Engine::Postgres ? name.toLower() : name;
}

int DirectoryModel::column(const QString &name) const
{
    const QSqlRecord r = record();
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QSqlRecord DirectoryModel::storeRecord(int row) const
{
    QSqlRecord r = record();
    for (int c = 0; c < r.count(); ++c)
        r.setValue(c, QSqlRelationalTableModel::data(index(row, c), Qt::EditRole));
    return r;
}

QString DirectoryModel::errorText() const
{
    const QSqlError e = lastError();
    const QString text = e.databaseText().trimmed().isEmpty() ? e.driverText() : e.databaseText();
    return Store::describeError(text.trimmed());
}

namespace {
const ColumnDef *columnDef(const QString &table, const QString &field)
{
    const TableDef *t = Schema::table(table);
    return t ? t->column(field) : nullptr;
}
} // namespace

QVariant DirectoryModel::data(const QModelIndex &index, int role) const
{
    const ColumnDef *c = columnDef(m_table, record().fieldName(index.column()));
    const bool related = relation(index.column()).isValid();
    if (c && !related && c->type == ColumnType::Logical) {
        if (role == Qt::CheckStateRole)
            return QSqlRelationalTableModel::data(index, Qt::EditRole).toBool() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return {};
    }
    if (c && !related && c->type == ColumnType::Money && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const QVariant raw = QSqlRelationalTableModel::data(index, Qt::EditRole);
        if (raw.isNull())
            return {};
        const Money m = Money::fromRaw(raw.toLongLong());
        return role == Qt::DisplayRole ? Regional::formatCurrency(m) : Regional::formatMoney(m, 2, false);
    }
    return QSqlRelationalTableModel::data(index, role);
}

bool DirectoryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QString field = record().fieldName(index.column());
    const ColumnDef *c = columnDef(m_table, field);
    const bool related = relation(index.column()).isValid();
    if (c && !related && c->type == ColumnType::Logical && role == Qt::CheckStateRole)
        return QSqlRelationalTableModel::setData(index, value.toInt() == Qt::Checked, Qt::EditRole);
    if (role != Qt::EditRole)
        return QSqlRelationalTableModel::setData(index, value, role);
    QVariant v = value;
    if (c && !related && c->type == ColumnType::Money) {
        QString text = value.toString().trimmed();
        text.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
        if (text.isEmpty())
            v = QVariant(QMetaType::fromType<qlonglong>());
        else if (const std::optional<Money> m = Money::tryParse(text))
            v = qlonglong(m->toStore().toLongLong());
        else
            return false;
    } else if (v.metaType().id() == QMetaType::QString) {
        QString text = v.toString();
        if (m_upper.contains(field, Qt::CaseInsensitive))
            text = text.toUpper();
        // The empty string is stored as blank (NULL), as everywhere in the store.
        v = text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    }
    return QSqlRelationalTableModel::setData(index, v, role);
}

Qt::ItemFlags DirectoryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QSqlRelationalTableModel::flags(index);
    const ColumnDef *c = columnDef(m_table, record().fieldName(index.column()));
    if (c && c->type == ColumnType::Logical && !relation(index.column()).isValid())
        f |= Qt::ItemIsUserCheckable;
    return f;
}
