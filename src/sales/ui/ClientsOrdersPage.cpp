/*
 * Implements the order page of the client window: a read-only table model over the current
 * client's order lines, and the page that fills it, searches it and runs the order actions on it.
 * reload() fetches the lines of m_ctx.client through ClientOrders and hands them to
 * OrderLinesModel::setLines along with today's date, which drives the overdue colouring. It then
 * puts the cursor back on the same row index, recomputes which actions are enabled and emits
 * currentLineChanged. Each action that gets past its own checks ends with reload(). Store errors
 * are caught and shown as warnings, so the grid is refilled even after a failed call.
 */
#include "sales/ui/ClientsOrdersPage.h"

#include "shell/ui/PageActions.h"

#include "sales/CurrentClient.h"
#include "sales/GoodsIssue.h"
#include "sales/ui/SalesRoadContext.h"
#include "sales/ui/TformSklMark.h"
#include "shell/Regional.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/KeptPlace.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QAction>
#include <QItemSelection>
#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column order of the grid; ColumnCount is one past the last column, so it must stay last because
// it is also the column count. The titles in headerData follow this order.
enum Column { ColDate, ColOrder, ColPart, ColName, ColDelivery, ColCount, ColState, ColSupplier, ColumnCount };

} // namespace

OrderLinesModel::OrderLinesModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// A model reset rather than row inserts, so views lose their current index and selection; this is
// why callers reselect a row afterwards. today is kept for data() to compare delivery dates
// against.
void OrderLinesModel::setLines(QList<OrderLine> lines, const QDate &today)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_today = today;
    endResetModel();
}

// A flat table: no index has child rows.
int OrderLinesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

int OrderLinesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant OrderLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // One title per Column, in the same order; a new column needs a title here too, or its header
    // falls back to the base class.
    static const QStringList titles{QStringLiteral("Дата"),          QStringLiteral("№ заказа"),
                                    QStringLiteral("Код товара"),    QStringLiteral("Наименование"),
                                    QStringLiteral("Поставка на ..."), QStringLiteral("Кол-во"),
                                    QStringLiteral("Статус"),        QStringLiteral("Поставщик")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size())
        return titles[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant OrderLinesModel::data(const QModelIndex &index, int role) const
{
    // The row check keeps a view that still holds an index from before a reset from reading past
    // m_lines.
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const OrderLine &l = m_lines[index.row()];
    // Colour precedence: state R wins over Z, which wins over a passed delivery, so an R line
    // whose delivery is overdue still shows maroon. A delivery counts only when StoreDates::isSet
    // accepts it, so a line without a delivery date never turns red.
    if (role == Qt::ForegroundRole) {
        if (l.state == QLatin1String("R"))
            return QBrush(QColor(128, 0, 0));
        if (l.state == QLatin1String("Z"))
            return QBrush(Qt::blue);
        if (StoreDates::isSet(l.delivery) && l.delivery < m_today)
            return QBrush(Qt::red);
        return {};
    }
    // Order number and count are right-aligned like numbers; other columns use the view's default
    // alignment.
    if (role == Qt::TextAlignmentRole && (index.column() == ColOrder || index.column() == ColCount))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColDate: return StoreDates::format(l.orderDate);
    case ColOrder: return QString::number(l.orderNr);
    case ColPart: return l.partNumber;
    case ColName: return l.partName;
    case ColDelivery: return StoreDates::format(l.delivery);
    case ColCount: return Regional::formatCount(l.count);
    case ColState: return l.state;
    case ColSupplier: return l.supplierName;
    default: return {};
    }
}

// Empty text matches nothing, so clearing the search box leaves the cursor where it is instead of
// jumping to the top.
int OrderLinesModel::find(const QString &typed, int from) const
{
    if (typed.isEmpty())
        return -1;
    // A negative from is clamped to 0. Example: part numbers "AB1", "X2", "ab3", typed "ab", from
    // 1 gives 2.
    for (int i = std::max(from, 0); i < m_lines.size(); ++i)
        if (m_lines[i].partNumber.startsWith(typed, Qt::CaseInsensitive))
            return i;
    return -1;
}

// Builds the toolbar, grid and search row, then follows the current client. The two issue actions
// are created here only so they can be found by objectName; no handler is attached until
// wireHandOver.
ClientsOrdersPage::ClientsOrdersPage(ClientsContext &ctx, QAction *closeAction, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_toolBar(new QToolBar(this))
    , m_model(new OrderLinesModel(this))
    , m_grid(new QTableView(this))
    , m_search(new QLineEdit(this))
    , m_next(new QPushButton(QStringLiteral("дальше"), this))
{
    setObjectName(QStringLiteral("pageOrders"));
    m_toolBar->setObjectName(QStringLiteral("ToolBarOrders"));
    connect(addAction(QStringLiteral("actionOrderAdd"), QStringLiteral("Из корзины..."),
                      QStringLiteral("Добавить в заказ из корзины")),
            &QAction::triggered, this, &ClientsOrdersPage::actionOrderAddExecute);
    // Switched off until wireHandOver() gives them the issue of goods.
    addAction(QStringLiteral("actionOrderVydat"), QStringLiteral("Выдать всё"),
              QStringLiteral("Выдать клиенту всё, что пришло на данный момент"))
        ->setEnabled(false);
    addAction(QStringLiteral("actionOrderVydatSelected"), QStringLiteral("К получению"),
              QStringLiteral("Добавить указанный товар к выдаче клиенту"))
        ->setEnabled(false);
    connect(addAction(QStringLiteral("actionOrderDelete"), QStringLiteral("Удалить"),
                      QStringLiteral("Удалить (или вернуть на склад) из заказа")),
            &QAction::triggered, this, &ClientsOrdersPage::actionOrderDeleteExecute);
    connect(addAction(QStringLiteral("actionOrderZakaz"), QStringLiteral("Заказ"),
                      QStringLiteral("Печать текущего заказа")),
            &QAction::triggered, this, &ClientsOrdersPage::actionOrderZakazExecute);
    connect(addAction(QStringLiteral("actionOrderSchet"), QStringLiteral("Счет"),
                      QStringLiteral("Печать счет-фактуры на текущий заказ")),
            &QAction::triggered, this, &ClientsOrdersPage::actionOrderSchetExecute);
    m_toolBar->addSeparator();
    m_toolBar->addAction(closeAction);

    m_grid->setObjectName(QStringLiteral("DBGridOrders"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    new ColumnSizer(m_grid, {ColName, ColSupplier});
    // Connected to the selection model that setModel created for m_model, so this must come after
    // setModel; another setModel call would replace the selection model and drop this connection.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        updateActions();
        emit currentLineChanged();
    });
    // Double-click does what "К получению" does, but only while that action is enabled, so before
    // wireHandOver it does nothing.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        QAction *a = action(QStringLiteral("actionOrderVydatSelected"));
        if (a && a->isEnabled())
            a->trigger();
    });

    m_search->setObjectName(QStringLiteral("editSearchOrder"));
    m_next->setObjectName(QStringLiteral("btnSearchNext"));
    connect(m_search, &QLineEdit::textChanged, this, &ClientsOrdersPage::searchChanged);
    connect(m_next, &QPushButton::clicked, this, &ClientsOrdersPage::searchNext);
    auto *searchRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Поиск по номеру"), this);
    label->setBuddy(m_search);
    searchRow->addWidget(label);
    searchRow->addWidget(m_search);
    searchRow->addWidget(m_next);
    searchRow->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);

    // A client change is ignored while the page is hidden; showEvent reloads when the page is next
    // shown.
    connect(&m_ctx.client, &CurrentClient::changed, this, [this] {
        if (isVisible())
            reload();
    });
    // With no current line yet, delete and print start disabled.
    updateActions();
}

QAction *ClientsOrdersPage::addAction(const QString &name, const QString &caption, const QString &hint)
{
    // Puts the action on the toolbar and records it in m_actions, where action() finds it by name.
    return PageActions::add(this, m_toolBar, m_actions, name, caption, hint);
}

QAction *ClientsOrdersPage::action(const QString &name) const { return PageActions::find(m_actions, name); }

// The view's current row may be -1, or past the end right after a reset. The line is returned by
// value, so callers can keep it across a reload.
std::optional<OrderLine> ClientsOrdersPage::currentLine() const
{
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_model->lines().size())
        return std::nullopt;
    return m_model->lines()[row];
}

// Reloads before the base handler so every showing starts from fresh lines.
void ClientsOrdersPage::showEvent(QShowEvent *event)
{
    reload();
    QWidget::showEvent(event);
}

void ClientsOrdersPage::reload()
{
    // Keeps the row index, not the line: no current row (-1) becomes 0, and the index is later
    // clamped to the last line. Example: cursor on row 5, reload yields 3 lines, row 2 is
    // selected.
    const int keep = std::max(m_grid->currentIndex().row(), 0);
    QList<OrderLine> lines;
    try {
        // If the call throws, lines stays empty, so the grid is cleared instead of keeping the
        // previous client's lines.
        lines = ClientOrders::lines(m_ctx.store, m_ctx.client.id());
    } catch (const StoreError &e) {
        m_ctx.dialogs.warning(this, e.message());
    }
    m_model->setLines(lines, today());
    if (!lines.isEmpty())
        select(std::min(keep, int(lines.size()) - 1));
    updateActions();
    emit currentLineChanged();
}

// Unlike reload(), which keeps only the row index, this keeps the line. Before the reload,
// KeptPlace is given the current row's key; restore uses the same key function afterwards. The key
// joins order number, ISO order date, part number and state with tabs, the same fields as
// OrderLineKey. Actions and currentLineChanged are refreshed again because restore can change the
// current row after reload() has already reported one.
void ClientsOrdersPage::refresh()
{
    const auto key = [this](int row) {
        const OrderLine &l = m_model->lines().at(row);
        return QStringList{QString::number(l.orderNr), l.orderDate.toString(Qt::ISODate), l.partNumber, l.state}
            .join(u'\t');
    };
    const KeptPlace place(*m_grid, key);
    reload();
    place.restore(*m_grid, key);
    updateActions();
    emit currentLineChanged();
}

// Makes the row current and scrolls it into view; when the row actually changes, currentRowChanged
// runs updateActions.
void ClientsOrdersPage::select(int row)
{
    m_grid->setCurrentIndex(m_model->index(row, 0));
    m_grid->scrollTo(m_model->index(row, 0));
}

void ClientsOrdersPage::updateActions()
{
    const std::optional<OrderLine> line = currentLine();
    // A line with count 0 or less counts as no line, so delete and both print actions stay
    // disabled on it.
    const bool onLine = line && line->count > 0;
    for (const char *name : {"actionOrderDelete", "actionOrderZakaz", "actionOrderSchet"})
        action(QString::fromLatin1(name))->setEnabled(onLine);
}

// An overdue payment only warns; the order is still placed from the basket. Each warning from
// placing is shown in turn. Only when units were placed is the number announced, zero-padded to
// four digits (order 42 gives "0042"), and the new order selected after the reload. ordersChanged
// is emitted whether the call failed or not.
void ClientsOrdersPage::actionOrderAddExecute()
{
    const qint64 client = m_ctx.client.id();
    std::optional<PlacedOrder> placed;
    try {
        if (ClientOrders::hasOverduePayment(m_ctx.store, client, today()))
            m_ctx.dialogs.warning(this, ClientOrders::overdueText());
        const PlacedOrder order = ClientOrders::placeFromBasket(m_ctx.store, m_ctx.user, client, today());
        for (const QString &w : order.warnings)
            m_ctx.dialogs.warning(this, w);
        if (!order.units.isEmpty()) {
            m_ctx.notify(QStringLiteral("Заказ № %1 оформлен").arg(order.orderNr, 4, 10, QLatin1Char('0')));
            placed = order;
        }
    } catch (const StoreError &e) {
        m_ctx.dialogs.warning(this, e.message());
    }
    reload();
    if (placed)
        selectOrder(placed->orderNr, placed->orderDate);
    emit ordersChanged();
}

void ClientsOrdersPage::actionOrderDeleteExecute()
{
    const std::optional<OrderLine> line = currentLine();
    if (!line)
        return;
    // The line is identified by order number, date, part number and state. deleteLine also
    // receives unitsShown's result for the displayed lines, and it may ask the user questions
    // through the dialogs, getting their answers back.
    const OrderLineKey key{line->orderNr, line->orderDate, line->partNumber, line->state};
    try {
        ClientOrders::deleteLine(m_ctx.store, m_ctx.user, m_ctx.client.id(), key,
                                 ClientOrders::unitsShown(m_model->lines(), key),
                                 [this](const QString &q) { return m_ctx.dialogs.question(this, q); });
    } catch (const StoreError &e) {
        m_ctx.dialogs.warning(this, e.message());
    }
    // Reload and ordersChanged follow even after an error.
    reload();
    emit ordersChanged();
}

// Does nothing without a current line or without a handler from setPrint. The keys are the client
// id plus the current line's order number and order date.
void ClientsOrdersPage::print(const QString &report)
{
    const std::optional<OrderLine> line = currentLine();
    if (!line || !m_print)
        return;
    m_print(this, report,
            {{QStringLiteral("iClientID"), m_ctx.client.id()},
             {QStringLiteral("iOrderNr"), line->orderNr},
             {QStringLiteral("iOrderDt"), line->orderDate}});
    reload();
}

void ClientsOrdersPage::actionOrderZakazExecute() { print(QStringLiteral("OrderD")); }

void ClientsOrdersPage::actionOrderSchetExecute() { print(QStringLiteral("InvoiceD")); }

// Each change of the text jumps to the first match from the top; with no match, the cursor stays
// put.
void ClientsOrdersPage::searchChanged()
{
    const int row = m_model->find(m_search->text());
    if (row >= 0)
        select(row);
}

// Searches after the current row without wrapping, so past the last match the button does nothing.
// With no current row (-1) the search starts at 0.
void ClientsOrdersPage::searchNext()
{
    const int row = m_model->find(m_search->text(), m_grid->currentIndex().row() + 1);
    if (row >= 0)
        select(row);
}

// Takes up the two issue actions. update enables "Выдать всё" whenever the grid has any line, and
// "К получению" only on a line with count > 0 and state R. It runs on both currentLineChanged and
// modelReset, so a reset that leaves the cursor in place still updates them. ctx is captured by
// reference in the handlers, so it must outlive this page.
void ClientsOrdersPage::wireHandOver(SalesRoadContext &ctx)
{
    QAction *issueAll = action(QStringLiteral("actionOrderVydat"));
    QAction *toReceive = action(QStringLiteral("actionOrderVydatSelected"));
    ClientsOrdersPage *page = this;
    auto update = [page, issueAll, toReceive] {
        const std::optional<OrderLine> line = page->currentLine();
        issueAll->setEnabled(page->model()->rowCount() > 0);
        toReceive->setEnabled(line && line->count > 0 && line->state == QLatin1String("R"));
    };
    QObject::connect(page, &ClientsOrdersPage::currentLineChanged, page, update);
    QObject::connect(page->model(), &QAbstractItemModel::modelReset, page, update);
    QObject::connect(issueAll, &QAction::triggered, page, [page, &ctx] {
        try {
            // Reserved units of the client go on a delivery note dated today(); the note number is
            // announced only when units were issued.
            const IssuedNote note = GoodsIssue::issueReserved(ctx.store, ctx.user(), ctx.client.id(), page->today());
            if (!note.units.isEmpty())
                ctx.notify(QStringLiteral("Расходная накладная %1").arg(note.note.number));
        } catch (const StoreError &e) {
            ctx.dialogs.warning(page, e.message());
        }
        page->reload();
        emit page->ordersChanged();
    });
    QObject::connect(toReceive, &QAction::triggered, page, [page, &ctx] {
        const std::optional<OrderLine> line = page->currentLine();
        if (!line)
            return;
        // Opens marking in Receive mode for the current line's order and part. A ctx.mark handler,
        // when set, is used instead of the TformSklMark window. Afterwards the page reloads, but
        // ordersChanged is not emitted.
        StockMarking::Selection s;
        s.mode = StockMarking::Mode::Receive;
        s.client = ctx.client.id();
        s.orderNr = line->orderNr;
        s.orderDate = line->orderDate;
        s.partNumber = line->partNumber;
        if (ctx.mark)
            ctx.mark(page, s);
        else
            TformSklMark::run(page, ctx, s);
        page->reload();
    });
    // Sets the enabled state now instead of waiting for the next cursor move.
    update();
}

void ClientsOrdersPage::selectOrder(qint64 orderNr, const QDate &orderDate)
{
    // The lines just made are what the salesman looks at next.
    QItemSelection lines;
    // Every row with the same order number and date is selected across all columns, with the first
    // one made current.
    int first = -1;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const OrderLine &line = m_model->lines().at(r);
        if (line.orderNr != orderNr || line.orderDate != orderDate)
            continue;
        if (first < 0)
            first = r;
        lines.select(m_model->index(r, 0), m_model->index(r, m_model->columnCount() - 1));
    }
    if (first < 0)
        return;
    // setCurrentIndex comes first because it selects only that row; ClearAndSelect then replaces
    // that with the whole order.
    m_grid->setCurrentIndex(m_model->index(first, 0));
    m_grid->selectionModel()->select(lines, QItemSelectionModel::ClearAndSelect);
    m_grid->scrollTo(m_model->index(first, 0));
}
