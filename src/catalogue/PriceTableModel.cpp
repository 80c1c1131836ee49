/*
 * Feeds a Qt view the rows of the price table: either the whole live list or the rows of one
 * cross-reference number, optionally only those in stock. setVariant, setInStockOnly and reload
 * reset the model and load one page. After that the view calls canFetchMore and fetchMore, and
 * findRow calls fetchMore itself, each appending the next page that fetchPage builds from the rows
 * already held. m_atEnd is set whenever a page comes back shorter than PageSize, and it stops
 * further fetching. The warehouse layout decides which of a row's nine availability counts each
 * warehouse column shows.
 */
#include "catalogue/PriceTableModel.h"

#include "catalogue/PartSearch.h"
#include "store/RetiredCross.h"

#include "shell/Regional.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

namespace {

// Built once when the translation unit is initialised and reused by every page query.
const QString Columns = PartSearch::priceColumns();

} // namespace

PriceTableModel::PriceTableModel(Store &store, QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
{
    // In the default layout, grid slot n shows warehouse n, labelled by the schema's n-th
    // warehouse column.
    for (int n = 0; n < 9; ++n) {
        WarehouseColumn w;
        w.id = Schema::warehouseColumns().at(n);
        w.number = n;
        m_warehouses << w;
    }
}

void PriceTableModel::setWarehouses(const QList<WarehouseColumn> &layout)
{
    // Exactly nine slots are needed because the grid has nine warehouse columns and each row nine
    // counts; a layout of any other size is ignored.
    if (layout.size() != 9)
        return;
    m_warehouses = layout;
    emit headerDataChanged(Qt::Horizontal, FirstWarehouse, FirstWarehouse + 8);
    // Only loaded rows are announced, since their warehouse cells show different counts after a
    // reorder.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, FirstWarehouse), index(int(m_rows.size()) - 1, FirstWarehouse + 8));
}

void PriceTableModel::setVariant(const QString &crossNumber)
{
    m_cross = crossNumber;
    reload();
}

void PriceTableModel::setInStockOnly(bool on)
{
    if (m_inStockOnly == on)
        return;
    m_inStockOnly = on;
    reload();
}

void PriceTableModel::reload()
{
    beginResetModel();
    // Rows are cleared before fetchPage so that it sees none and starts from the first page, with
    // no key condition and offset 0.
    m_rows.clear();
    m_atEnd = false;
    m_rows = fetchPage();
    // A full page may still be the last one; for example, exactly 200 matching rows leave m_atEnd
    // false until the next fetch returns nothing.
    m_atEnd = m_rows.size() < PageSize;
    endResetModel();
}

QList<PriceRow> PriceTableModel::fetchPage() const
{
    QString sql = QStringLiteral("SELECT %1 FROM price WHERE ").arg(Columns);
    const bool whole = m_cross.isEmpty();
    // When rows are already held, the next page continues after them: by key for the whole list,
    // by offset for one variant.
    const bool continuing = !m_rows.isEmpty();
    if (whole) {
        // Retired rows are never shown; the whole list is paged by its primary key.
        sql += QStringLiteral("(CROSSNUMBER IS NULL OR CROSSNUMBER <> :del)");
        // A row-value comparison on the same three columns as the ORDER BY, so each page starts
        // right after the last row held.
        if (continuing)
            sql += QStringLiteral(" AND (SUPPLIER, PARTNUMBER, GROUPCODE) > (:s, :p, :g)");
    } else {
        sql += QStringLiteral("CROSSNUMBER = :c");
    }
    if (m_inStockOnly)
        sql += QStringLiteral(" AND ") + PartSearch::inStockCondition();
    // A variant is ordered by price first, with the key columns breaking ties so that successive
    // offsets see the same order.
    sql += whole ? QStringLiteral(" ORDER BY SUPPLIER, PARTNUMBER, GROUPCODE LIMIT %1").arg(PageSize)
                 : QStringLiteral(" ORDER BY PRICE, SUPPLIER, PARTNUMBER, GROUPCODE LIMIT %1 OFFSET %2")
                       .arg(PageSize).arg(m_rows.size());
    SqlQuery q(m_store, sql);
    if (whole) {
        q.bind(QStringLiteral("del"), RetiredCross::number());
        if (continuing) {
            const PriceRow &last = m_rows.constLast();
            q.bind(QStringLiteral("s"), last.supplier).bind(QStringLiteral("p"), last.partNumber)
                .bind(QStringLiteral("g"), last.groupCode);
        }
    } else {
        q.bind(QStringLiteral("c"), m_cross);
    }
    q.exec();
    QList<PriceRow> page;
    page.reserve(PageSize);
    while (q.next())
        page << PartSearch::readPriceRow(q);
    return page;
}

int PriceTableModel::findRow(const QString &supplier, const QString &partNumber, const QString &group)
{
    // Scans the loaded rows and, on reaching their end, pulls one more page; returns -1 once the
    // data is exhausted or a fetch adds nothing.
    for (int i = 0;; ++i) {
        if (i == m_rows.size()) {
            if (m_atEnd)
                return -1;
            fetchMore({});
            if (i == m_rows.size())
                return -1;
        }
        const PriceRow &r = m_rows.at(i);
        if (r.supplier == supplier && r.partNumber == partNumber && r.groupCode == group)
            return i;
    }
}

int PriceTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int PriceTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PriceTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PriceRow &r = m_rows.at(index.row());
    const int c = index.column();
    if (role == Qt::TextAlignmentRole)
        return (c == Price || c == Roznica || (c >= FirstWarehouse && c < SupName))
            ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (c) {
    case PartNumber: return r.partNumber;
    case Group: return r.groupCode;
    case Name: return r.partName;
    case Price: return Regional::formatCurrency(r.price);
    case Roznica: return Regional::formatCurrency(r.roznica);
    case SupName: return r.supName;
    case PriceDate: return Regional::formatDate(r.priceDate);
    default:
        // The grid slot is mapped through the layout to the row's warehouse index, so slot 0 may
        // show wh[3].
        if (c >= FirstWarehouse && c < SupName)
            return Regional::formatCount(r.wh[size_t(m_warehouses.at(c - FirstWarehouse).number)]);
        return {};
    }
}

QVariant PriceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Header text for the fixed columns comes from the schema's labels for the price table's
    // columns.
    auto label = [](const char *column) { return Schema::label(QStringLiteral("price"), QString::fromLatin1(column)); };
    switch (section) {
    case PartNumber: return label("PARTNUMBER");
    case Group: return label("GROUPCODE");
    case Name: return label("PARTNAME");
    case Price: return label("PRICE");
    case Roznica: return label("ROZNICA");
    case SupName: return label("SUPNAME");
    case PriceDate: return label("PRICEDATA");
    default:
        if (section >= FirstWarehouse && section < SupName)
            return m_warehouses.at(section - FirstWarehouse).label();
        return {};
    }
}

bool PriceTableModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && !m_atEnd; }

void PriceTableModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    const QList<PriceRow> page = fetchPage();
    // Set even for an empty page, so an end that falls exactly on a page boundary makes
    // canFetchMore return false.
    m_atEnd = page.size() < PageSize;
    if (page.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size()) - 1);
    m_rows += page;
    endInsertRows();
}
