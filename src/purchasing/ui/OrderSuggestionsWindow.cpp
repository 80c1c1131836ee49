/*
 * Implements the reorder-suggestion dialog: pick a supplier, a sales period in days and the days
 * of stock to cover, then compute suggestions into m_lines and show them one row per line. Grid
 * row r always shows m_lines[r], and the check box in the part column marks which lines the two
 * send actions use. Ticking a row goes through itemChanged to updateActions, which enables those
 * actions only while a row is ticked. Both send actions finish by recomputing, so the grid
 * reflects the store after they run.
 */
#include "purchasing/ui/OrderSuggestionsWindow.h"

#include "shell/Regional.h"
#include "shell/Session.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/PageActions.h"
#include "shell/ui/ReadOnlyTable.h"
#include "shell/ui/TformMain.h"
#include "shell/ui/WindowManners.h"
#include "store/StoreError.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Column indices in the same order as the header captions given to readOnlyTable; Part also
// carries each row's check box.
enum Column
{
    Part,
    Name,
    Group,
    Sold,
    Lost,
    Free,
    OnTheWay,
    Lead,
    Target,
    Suggested,
    Minimum
};

} // namespace

// m_today starts as the construction date; installOrderSuggestions resets it through the callback
// it hands to setWindow.
OrderSuggestionsWindow::OrderSuggestionsWindow(Store &store, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("OrderSuggestionsWindow"));
    setWindowTitle(QStringLiteral("Предложение заказа"));
    resize(1100, 600);
    WindowManners::closeOnEscape(this, dialogs);

    QAction *refresh = addAction("actionSuggestRefresh", QStringLiteral("Рассчитать"),
                                 QStringLiteral("Рассчитать, что заказать у поставщика"));
    refresh->setShortcut(Qt::Key_F5);
    connect(refresh, &QAction::triggered, this, &OrderSuggestionsWindow::actionSuggestRefreshExecute);
    QAction *order = addAction("actionSuggestOrder", QStringLiteral("В заказ"),
                               QStringLiteral("Добавить отмеченное в заказ на склад"));
    connect(order, &QAction::triggered, this, &OrderSuggestionsWindow::actionSuggestOrderExecute);
    QAction *raise = addAction("actionSuggestRaiseMinimum", QStringLiteral("Поднять минимум"),
                               QStringLiteral("Сделать потребность отмеченных строк минимумом склада"));
    connect(raise, &QAction::triggered, this, &OrderSuggestionsWindow::actionSuggestRaiseMinimumExecute);

    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("supplierBox"));
    m_days = new QSpinBox(this);
    // The period is at least one day; the cover may be zero, which means nothing is held beyond
    // the delivery time.
    m_days->setRange(1, OrderSuggestions::MaxDays);
    m_days->setValue(90);
    m_cover = new QSpinBox(this);
    m_cover->setRange(0, OrderSuggestions::MaxDays);
    m_cover->setValue(14);

    auto button = [this](QAction *a) {
        auto *b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Поставщик"), this));
    top->addWidget(m_supplier, 1);
    top->addWidget(new QLabel(QStringLiteral("Продажи за, дн."), this));
    top->addWidget(m_days);
    top->addWidget(new QLabel(QStringLiteral("Запас после поставки, дн."), this));
    top->addWidget(m_cover);
    top->addWidget(button(refresh));

    // The second list holds the Name column and the third holds the count columns, both by the
    // enum's indices.
    m_grid =
        readOnlyTable(this, QStringLiteral("suggestionsGrid"),
                      {QStringLiteral("Код товара"), QStringLiteral("Наименование"), QStringLiteral("Группа"),
                       QStringLiteral("Продано"), QStringLiteral("Поиски без продажи"),
                       QStringLiteral("Свободно"), QStringLiteral("В пути"), QStringLiteral("Срок, дн."),
                       QStringLiteral("Нужно"), QStringLiteral("Заказать"), QStringLiteral("Минимум")},
                      {Name}, {Sold, Lost, Free, OnTheWay, Lead, Target, Suggested, Minimum});
    m_grid->setToolTip(
        QStringLiteral("Нужно: продажи и поиски без продажи за период, пересчитанные на срок "
                       "поставки и запас; заказать: нужно минус свободный остаток группы замен и "
                       "товар в пути"));
    // A changed check state changes what is ticked, so the send actions are re-evaluated on every
    // item change.
    connect(m_grid, &QTableWidget::itemChanged, this, [this] { updateActions(); });

    m_summary = new QLabel(this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(button(raise));
    bottom->addWidget(button(order));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    // No lines yet, so this leaves both send actions disabled.
    updateActions();
}

QAction *OrderSuggestionsWindow::addAction(const char *name, const QString &caption, const QString &hint)
{
    return PageActions::add(this, m_actions, QString::fromLatin1(name), caption, hint);
}

QAction *OrderSuggestionsWindow::action(const QString &name) const
{
    return PageActions::find(m_actions, name);
}

// Reloads suppliers on every show and restores the earlier one by code. If that supplier is gone,
// the first entry is chosen. If loading failed, the box stays empty and refresh then shows the
// no-supplier text.
void OrderSuggestionsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QString current = m_supplier->currentData().toString();
    m_supplier->clear();
    try {
        for (const MinStockSupplier &s : MinimumStock::suppliers(m_store))
            m_supplier->addItem(s.name.isEmpty() ? s.code : s.name, s.code);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
    }
    const int at = m_supplier->findData(current);
    m_supplier->setCurrentIndex(at >= 0 ? at : 0);
    m_grid->setFocus();
}

// Walks rows up to the shorter of m_lines and the grid, skipping rows without a part item, so a
// grid and list that briefly differ in length cannot index past either.
QList<OrderSuggestion> OrderSuggestionsWindow::tickedLines() const
{
    QList<OrderSuggestion> out;
    for (int r = 0; r < m_lines.size() && r < m_grid->rowCount(); ++r)
        if (m_grid->item(r, Part) && m_grid->item(r, Part)->checkState() == Qt::Checked)
            out << m_lines.at(r);
    return out;
}

void OrderSuggestionsWindow::updateActions()
{
    const bool any = !tickedLines().isEmpty();
    action(QStringLiteral("actionSuggestOrder"))->setEnabled(any);
    action(QStringLiteral("actionSuggestRaiseMinimum"))->setEnabled(any);
}

// Without a supplier code nothing is computed and the previous lines stay shown.
void OrderSuggestionsWindow::actionSuggestRefreshExecute()
{
    const QString supplier = m_supplier->currentData().toString();
    if (supplier.isEmpty()) {
        m_dialogs.information(this, MinimumStock::noSupplierText());
        return;
    }
    try {
        m_lines = OrderSuggestions::compute(m_store, m_user,
                                            {supplier, m_days->value(), m_cover->value(), m_today});
    } catch (const StoreError &e) {
        // On a store error the grid is emptied rather than left showing lines from the last
        // supplier.
        m_lines.clear();
        m_dialogs.warning(this, e.message());
    }
    // Filling fires itemChanged for every cell and check box; blocking it replaces that with the
    // one updateActions call at the end.
    const QSignalBlocker quiet(m_grid);
    m_grid->setRowCount(int(m_lines.size()));
    int toOrder = 0;
    for (int r = 0; r < m_lines.size(); ++r) {
        const OrderSuggestion &s = m_lines.at(r);
        fillTableRow(m_grid, r,
                     {s.partNumber, s.partName, s.groupCode, Regional::formatCount(s.sold),
                      Regional::formatCount(s.lost), Regional::formatCount(s.free),
                      Regional::formatCount(s.onTheWay),
                      s.warehouse.isEmpty() ? QStringLiteral("?") : Regional::formatCount(s.leadDays),
                      Regional::formatCount(s.target), Regional::formatCount(s.suggested),
                      s.minimum < 0 ? QString() : Regional::formatCount(s.minimum)});
        QTableWidgetItem *tick = m_grid->item(r, Part);
        tick->setFlags(tick->flags() | Qt::ItemIsUserCheckable);
        // Lines with something to order come ticked. Suggested values 5, 0 and 2 tick rows 1 and
        // 3, and the summary reads "Строк: 3, к заказу: 2".
        tick->setCheckState(s.suggested > 0 ? Qt::Checked : Qt::Unchecked);
        if (s.suggested > 0)
            ++toOrder;
    }
    m_summary->setText(QStringLiteral("Строк: %1, к заказу: %2")
                           .arg(Regional::formatCount(m_lines.size()), Regional::formatCount(toOrder)));
    if (!m_lines.isEmpty())
        m_grid->setCurrentCell(0, 0);
    updateActions();
}

// Sends the ticked lines into the supplier's stock order. Each returned warning gets its own
// message, and the done text appears only if some units went in. The recompute runs even after a
// failure.
void OrderSuggestionsWindow::actionSuggestOrderExecute()
{
    const QList<OrderSuggestion> ticked = tickedLines();
    if (ticked.isEmpty())
        return;
    try {
        const ReplenishResult r =
            OrderSuggestions::send(m_store, m_user, m_supplier->currentData().toString(), ticked, m_today);
        for (const QString &w : r.warnings)
            m_dialogs.warning(this, w);
        if (r.units() > 0)
            m_dialogs.information(this, MinimumStock::doneText());
    } catch (const StoreError &e) {
        m_dialogs.error(this, MinimumStock::failedText(e.message()));
    }
    actionSuggestRefreshExecute();
}

// Reports the count returned by raiseMinimums, then recomputes whether or not it succeeded.
void OrderSuggestionsWindow::actionSuggestRaiseMinimumExecute()
{
    const QList<OrderSuggestion> ticked = tickedLines();
    if (ticked.isEmpty())
        return;
    try {
        const int n =
            OrderSuggestions::raiseMinimums(m_store, m_user, m_supplier->currentData().toString(), ticked);
        m_dialogs.information(this, QStringLiteral("Минимум склада поднят для строк: %1").arg(n));
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    actionSuggestRefreshExecute();
}

// Builds the window once, owned by the main window. The callback given to setWindow sets its date
// to the current day, and each loggedIn signal hands it the new user.
void installOrderSuggestions(TformMain &main)
{
    auto *window = new OrderSuggestionsWindow(*main.session().store, main.dialogs(), &main);
    main.setWindow(QStringLiteral("actionOrderSuggestions"), window, TformMain::OpenMode::Modal, false,
                   [window] { window->setToday(QDate::currentDate()); });
    QObject::connect(&main, &TformMain::loggedIn, window,
                     [window](const ActingUser &user) { window->setUser(user); });
}
