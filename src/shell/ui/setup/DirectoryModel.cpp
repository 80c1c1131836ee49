/*
 * Edits one schema table in a grid, as a relational SQL model that holds changes until they are
 * submitted. The grid sees money as formatted text, yes/no columns as check boxes and relations as
 * names, while the store holds raw values. data() and setStoreData() convert between the two
 * forms. setData() and removeRows() turn m_raw on, so that the base class reads the store form
 * when it records a row to write or delete.
 */
#include "shell/ui/setup/DirectoryModel.h"

#include "shell/Regional.h"
#include "store/Money.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

DirectoryModel::DirectoryModel(Store &store, const QString &table, QObject *parent)
    : QSqlRelationalTableModel(parent, store.database())
    , m_store(store)
    , m_table(table)
{
    // Edits stay in the model until they are submitted. The left join keeps rows whose related
    // code has no match, which an inner join would drop.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setJoinMode(QSqlRelationalTableModel::LeftJoin);
    // PostgreSQL folds unquoted names to lower case, so there the table and field names are looked
    // up in that form.
    setTable(storeName(table));
    const TableDef *t = Schema::table(table);
    for (int i = 0; i < record().count(); ++i)
        setHeaderData(i, Qt::Horizontal, Schema::label(table, record().fieldName(i)));
    // Rows are sorted by the first field of the primary key, if that field is a column of the
    // table.
    if (t && t->primaryIndex() && column(t->primaryIndex()->fields.first()) >= 0)
        setSort(column(t->primaryIndex()->fields.first()), Qt::AscendingOrder);
    // Rows are written and deleted by their key where the table has one: the grid shows some columns in
    // another form than the store holds them, and a relation shows a name in place of its code.
    if (t && t->primaryIndex()) {
        QSqlIndex key(storeName(table), t->primaryIndex()->name);
        for (const QString &field : t->primaryIndex()->fields)
            if (const int c = column(field); c >= 0)
                key.append(record().field(c));
        // The key is set only when every key field was found. With a two-field key where one field
        // is missing, the count is 1 against 2, and the model keeps its default way of finding
        // rows.
        if (key.count() == t->primaryIndex()->fields.size())
            setPrimaryKey(key);
    }
}

bool DirectoryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The model remembers the row as the store holds it before the first change (what it is found by
    // when written), reading it through data().
    const QScopedValueRollback raw(m_raw, true);
    // The rollback restores m_raw on every return, including when setStoreData rejects the value.
    return setStoreData(index, value, role);
}

bool DirectoryModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Deleting also finds the row by its values, so the base class must read them unformatted here
    // too.
    const QScopedValueRollback raw(m_raw, true);
    return QSqlRelationalTableModel::removeRows(row, count, parent);
}

QString DirectoryModel::storeName(const QString &name) const
{
    return m_store.engine() == Engine::Postgres ? name.toLower() : name;
}

int DirectoryModel::column(const QString &name) const
{
    // Fields are matched without regard to case, since the store may give them in lower case.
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
    // The database's own message is preferred; the driver's text is used when the database gives
    // none.
    const QString text = e.databaseText().trimmed().isEmpty() ? e.driverText() : e.databaseText();
    return Store::describeError(text.trimmed());
}

namespace {
const ColumnDef *columnDef(const QString &table, const QString &field)
{
    const TableDef *t = Schema::table(table);
    return t ? t->column(field) : nullptr;
}

bool isNumber(ColumnType type)
{
    switch (type) {
    case ColumnType::Short:
    case ColumnType::Long:
    case ColumnType::AutoInc:
    case ColumnType::Integer:
    case ColumnType::Money:
    case ColumnType::Float: return true;
    default: return false;
    }
}
} // namespace

QList<int> DirectoryModel::textColumns() const
{
    // Codes and short texts (a warehouse ID, a bank's MFO) fit their content; a city's name is 15 wide.
    constexpr int shortestName = 15;
    QList<int> texts;
    for (int i = 0; i < record().count(); ++i) {
        const ColumnDef *c = columnDef(m_table, record().fieldName(i));
        // A column fits its content unless it shows a relation's name, holds a memo, or is text at
        // least 15 wide. A 10-wide code fits; a 15-wide name does not.
        if (relation(i).isValid() || (c && c->type == ColumnType::Memo)
            || (c && c->type == ColumnType::Text && c->width >= shortestName))
            texts << i;
    }
    return texts;
}

QVariant DirectoryModel::data(const QModelIndex &index, int role) const
{
    // In raw mode every role is answered by the base class, with no formatting.
    if (m_raw)
        return QSqlRelationalTableModel::data(index, role);
    const ColumnDef *c = columnDef(m_table, record().fieldName(index.column()));
    const bool related = relation(index.column()).isValid();
    if (role == Qt::TextAlignmentRole && c && !related && isNumber(c->type))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (c && !related && c->type == ColumnType::Logical) {
        if (role == Qt::CheckStateRole)
            return QSqlRelationalTableModel::data(index, Qt::EditRole).toBool() ? Qt::Checked : Qt::Unchecked;
        // A yes/no column shows only its check box; returning no text keeps the value from being
        // drawn beside it.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return {};
    }
    if (c && !related && c->type == ColumnType::Money && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const QVariant raw = QSqlRelationalTableModel::data(index, Qt::EditRole);
        if (raw.isNull())
            return {};
        const Money m = Money::fromRaw(raw.toLongLong());
        // Displayed money carries the currency format; for editing, it is formatted through
        // formatMoney with 2 decimals.
        return role == Qt::DisplayRole ? Regional::formatCurrency(m) : Regional::formatMoney(m, 2, false);
    }
    return QSqlRelationalTableModel::data(index, role);
}

bool DirectoryModel::setStoreData(const QModelIndex &index, const QVariant &value, int role)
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
        // Typed money is normalised before parsing: "1 234,50" becomes "1234.50".
        text.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
        // An empty entry stores a null integer. Text that Money cannot parse rejects the edit with
        // false and leaves the cell unchanged.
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
    // Only yes/no columns that are not relations become checkable; all other flags come from the
    // base class.
    if (c && c->type == ColumnType::Logical && !relation(index.column()).isValid())
        f |= Qt::ItemIsUserCheckable;
    return f;
}
