/*
 * Keeps, per supplier, a list of parts with minimum counts, and orders from the supplier whatever
 * is missing. The supplier tree drives everything: its hidden second column holds the code that
 * supplier() returns, and reload() reads that supplier's rows through MinimumStock into m_rows and
 * the grid together. A Mode value set by setMode() decides which actions and inputs are enabled.
 * Add and Edit share the entry fields below the grid, and the picks table that lookUpPart() fills
 * supplies the part and group a new row is saved with. Each store call catches StoreError and
 * reports it through Dialogs.
 */
#include "purchasing/ui/TformMinSklad.h"

#include "shell/Regional.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ReadOnlyTable.h"
#include "shell/ui/WindowManners.h"
#include "store/StoreError.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// setMode(Mode::Browse) near the end looks up actions by name and calls them without a null check,
// so every addAction call must come before it.
TformMinSklad::TformMinSklad(Store &store, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_toolBar(new QToolBar(this))
    , m_suppliers(new QTreeWidget(this))
    , m_grid(readOnlyTable(this, QStringLiteral("DBGridMinSklad"),
                           {QStringLiteral("Номер"), QStringLiteral("Наименование"), QStringLiteral("Группа"),
                            QStringLiteral("Кол-во")},
                           {1}, {3}))
    , m_part(new QLineEdit(this))
    , m_count(new QSpinBox(this))
    , m_picks(readOnlyTable(this, QStringLiteral("DBGridPrice"),
                            {QStringLiteral("Наименование"), QStringLiteral("Код группы")}, {0}))
{
    setObjectName(QStringLiteral("TformMinSklad"));
    setWindowTitle(QStringLiteral("Минимум склада"));
    setModal(true);
    m_toolBar->setObjectName(QStringLiteral("ToolBarMinSklad"));
    connect(addAction(QStringLiteral("actionMinSkladAdd"), QStringLiteral("Добавить"),
                      QStringLiteral("Добавить номер в список минимального заказа")),
            &QAction::triggered, this, &TformMinSklad::actionMinSkladAddExecute);
    connect(addAction(QStringLiteral("actionMinSkladEdit"), QStringLiteral("Изменить")), &QAction::triggered, this,
            &TformMinSklad::actionMinSkladEditExecute);
    connect(addAction(QStringLiteral("actionMinSkladDelete"), QStringLiteral("Удалить")), &QAction::triggered, this,
            &TformMinSklad::actionMinSkladDeleteExecute);
    connect(addAction(QStringLiteral("actionMinSkladPost"), QStringLiteral("Сохранить")), &QAction::triggered, this,
            &TformMinSklad::actionMinSkladPostExecute);
    connect(addAction(QStringLiteral("actionMinSkladCancel"), QStringLiteral("Отменить")), &QAction::triggered, this,
            &TformMinSklad::actionMinSkladCancelExecute);
    m_toolBar->addSeparator();
    connect(addAction(QStringLiteral("actionMinSkladOrder"), QStringLiteral("В заказ"),
                      QStringLiteral("Добавить в заказ на склад")),
            &QAction::triggered, this, &TformMinSklad::actionMinSkladOrderExecute);
    m_toolBar->addSeparator();
    connect(addAction(QStringLiteral("actionMinSkladClose"), QStringLiteral("Закрыть")), &QAction::triggered, this,
            &QDialog::close);

    m_suppliers->setObjectName(QStringLiteral("lvMinSklad"));
    m_suppliers->setColumnCount(2);
    m_suppliers->setHeaderLabels({QStringLiteral("Поставщик"), QString()});
    // The hidden column holds the supplier code; column 0 is only the label shown.
    m_suppliers->setColumnHidden(1, true);
    m_suppliers->setRootIsDecorated(false);
    m_suppliers->setMaximumWidth(220);
    new ColumnSizer(m_suppliers, {0});
    // A click reloads even when the current item does not change, so clicking the chosen supplier
    // again re-reads its rows.
    connect(m_suppliers, &QTreeWidget::itemClicked, this, [this] { reload(); });
    // Selection changes reload only while the dialog is shown and in Browse mode, so filling the
    // tree in the constructor reads no rows.
    connect(m_suppliers, &QTreeWidget::currentItemChanged, this, [this] {
        if (isVisible() && !isEditing())
            reload();
    });

    m_part->setObjectName(QStringLiteral("editPartNumber"));
    // Enter in this field is caught by eventFilter() and runs the part lookup.
    m_part->setMaxLength(22);
    m_part->installEventFilter(this);
    m_count->setObjectName(QStringLiteral("editMinCount"));
    m_count->setRange(0, MinimumStock::MaxCount);
    m_picks->setMaximumHeight(110);

    auto *entry = new QFormLayout;
    entry->addRow(QStringLiteral("Товар"), m_part);
    entry->addRow(QStringLiteral("Количество"), m_count);
    entry->addRow(m_picks);
    auto *right = new QVBoxLayout;
    right->addWidget(m_grid, 1);
    right->addLayout(entry);
    auto *body = new QHBoxLayout;
    body->addWidget(m_suppliers);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addLayout(body, 1);
    resize(820, 560);

    fillSuppliers();
    setMode(Mode::Browse);
    // closeOnEscape gets isEditing() and the cancel action, so it can tell an entry in progress
    // from plain browsing.
    WindowManners::closeOnEscape(this, m_dialogs, [this] { return isEditing(); },
                                 [this] { actionMinSkladCancelExecute(); });
}

// Each action is kept in m_actions under its object name for action() to find. The tooltip falls
// back to the caption when there is no hint: "Изменить" shows itself as its tooltip.
QAction *TformMinSklad::addAction(const QString &name, const QString &caption, const QString &hint)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setStatusTip(hint);
    a->setToolTip(hint.isEmpty() ? caption : hint);
    m_toolBar->addAction(a);
    m_actions << a;
    return a;
}

// Linear search by object name; returns null for an unknown name.
QAction *TformMinSklad::action(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// The label is the name, or the code when the name is empty. On a store error the tree stays empty
// after the warning.
void TformMinSklad::fillSuppliers()
{
    m_suppliers->clear();
    try {
        for (const MinStockSupplier &s : MinimumStock::suppliers(m_store))
            m_suppliers->addTopLevelItem(new QTreeWidgetItem(QStringList{s.name.isEmpty() ? s.code : s.name, s.code}));
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
}

// An empty string means no supplier is chosen; Add, Order and reload() all test for it.
QString TformMinSklad::supplier() const
{
    const QTreeWidgetItem *item = m_suppliers->currentItem();
    return item ? item->text(1) : QString();
}

// The loop does not stop at a match, so with duplicate codes the last one becomes current.
// reload() runs even when nothing matched and re-reads whatever supplier is current.
void TformMinSklad::selectSupplier(const QString &code)
{
    for (int i = 0; i < m_suppliers->topLevelItemCount(); ++i)
        if (m_suppliers->topLevelItem(i)->text(1) == code)
            m_suppliers->setCurrentItem(m_suppliers->topLevelItem(i));
    reload();
}

// Every showing starts in Browse, which drops any unsaved entry, and re-reads the chosen
// supplier's rows.
void TformMinSklad::showEvent(QShowEvent *event)
{
    setMode(Mode::Browse);
    if (!supplier().isEmpty())
        reload();
    QDialog::showEvent(event);
}

// Enter with only spaces does nothing. The event always goes on to the base filter, so the line
// edit still receives it.
bool TformMinSklad::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_part && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_part->text().trimmed().isEmpty())
            lookUpPart();
    }
    return QDialog::eventFilter(watched, event);
}

void TformMinSklad::reload()
{
    // keep is the current row, or 0 when none is selected. With row 3 current and 2 rows left
    // after the read, min(3, 1) selects row 1, the last row.
    const int keep = std::max(m_grid->currentRow(), 0);
    m_rows.clear();
    if (!supplier().isEmpty()) {
        // A failed read leaves m_rows empty, so the grid shows no rows.
        try {
            m_rows = MinimumStock::list(m_store, supplier());
        } catch (const StoreError &e) {
            m_dialogs.warning(this, e.message());
        }
    }
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i)
        fillTableRow(m_grid, i, {m_rows[i].partNumber, m_rows[i].partName, m_rows[i].groupCode,
                                 Regional::formatCount(m_rows[i].minCount)});
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(std::min(keep, int(m_rows.size()) - 1), 0);
    // Returning to Browse also clears the entry fields and the picks.
    setMode(Mode::Browse);
}

// m_rows and the grid rows are filled together in reload(), so the grid row indexes m_rows
// directly. Returns nullopt when no row is selected.
std::optional<MinStockRow> TformMinSklad::currentRow() const
{
    const int r = m_grid->currentRow();
    if (r < 0 || r >= m_rows.size())
        return std::nullopt;
    return m_rows[r];
}

// Post and Cancel are open only while editing, and the other four actions only in Browse. The part
// field and picks are open only in Add, because Edit changes just the count of an existing row.
// The grid and the supplier tree are locked while editing, so the row and the supplier cannot
// change under the entry.
void TformMinSklad::setMode(Mode mode)
{
    m_mode = mode;
    const bool editing = mode != Mode::Browse;
    action(QStringLiteral("actionMinSkladPost"))->setEnabled(editing);
    action(QStringLiteral("actionMinSkladCancel"))->setEnabled(editing);
    for (const char *name : {"actionMinSkladAdd", "actionMinSkladEdit", "actionMinSkladDelete", "actionMinSkladOrder"})
        action(QString::fromLatin1(name))->setEnabled(!editing);
    m_part->setEnabled(mode == Mode::Add);
    m_count->setEnabled(editing);
    m_picks->setEnabled(mode == Mode::Add);
    m_grid->setEnabled(!editing);
    m_suppliers->setEnabled(!editing);
    if (!editing) {
        m_part->clear();
        m_count->setValue(0);
        m_pickRows.clear();
        m_picks->setRowCount(0);
    }
}

// Searches the current supplier's parts by the typed text. A store error also ends in the
// not-found warning, because m_pickRows stays empty. On success the first pick is selected and
// focus moves to the count.
void TformMinSklad::lookUpPart()
{
    m_pickRows.clear();
    try {
        m_pickRows = MinimumStock::picks(m_store, supplier(), m_part->text());
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    m_picks->setRowCount(int(m_pickRows.size()));
    for (int i = 0; i < m_pickRows.size(); ++i)
        fillTableRow(m_picks, i, {m_pickRows[i].partName, m_pickRows[i].groupCode});
    if (m_pickRows.isEmpty()) {
        m_dialogs.warning(this, MinimumStock::partNotFoundText());
        return;
    }
    m_picks->setCurrentCell(0, 0);
    m_count->setFocus();
}

void TformMinSklad::actionMinSkladAddExecute()
{
    // A new row needs a supplier, because save() takes the supplier code.
    if (supplier().isEmpty()) {
        m_dialogs.information(this, MinimumStock::noSupplierText());
        return;
    }
    setMode(Mode::Add);
    m_part->setFocus();
}

// Fills the entry from the selected row and runs the lookup so the part's picks show. It then
// selects the pick whose group code matches the row's. Post in Edit uses the row's key, not the
// pick.
void TformMinSklad::actionMinSkladEditExecute()
{
    const std::optional<MinStockRow> row = currentRow();
    if (!row)
        return;
    setMode(Mode::Edit);
    m_part->setText(row->partNumber);
    m_count->setValue(row->minCount);
    lookUpPart();
    for (int i = 0; i < m_pickRows.size(); ++i)
        if (m_pickRows[i].groupCode == row->groupCode)
            m_picks->setCurrentCell(i, 0);
    m_count->setFocus();
}

void TformMinSklad::actionMinSkladPostExecute()
{
    try {
        // Edit changes only the count under the current row's key. Add saves the supplier together
        // with the selected pick's part number and group.
        if (m_mode == Mode::Edit) {
            const std::optional<MinStockRow> row = currentRow();
            if (!row)
                throw UserError(MinimumStock::notInPriceListText());
            MinimumStock::setMinimum(m_store, m_user, row->key(), m_count->value());
        } else {
            const int pick = m_picks->currentRow();
            if (pick < 0 || pick >= m_pickRows.size())
                throw UserError(MinimumStock::notInPriceListText());
            MinimumStock::save(m_store, m_user,
                               {supplier(), m_pickRows[pick].partNumber, m_pickRows[pick].groupCode},
                               m_count->value());
        }
    } catch (const StoreError &e) {
        // The row stays in edit so that the user can mend it.
        m_dialogs.warning(this, QStringLiteral("Невозможно сохранить изменения:\r") + e.message());
        return;
    }
    // Only a successful save reloads, which returns to Browse.
    reload();
}

void TformMinSklad::actionMinSkladCancelExecute() { setMode(Mode::Browse); }

void TformMinSklad::actionMinSkladDeleteExecute()
{
    const std::optional<MinStockRow> row = currentRow();
    if (!row)
        return;
    try {
        // remove() receives a question callback so that it can ask the user itself. reload() runs
        // afterwards whether the row was deleted, kept or the call failed.
        MinimumStock::remove(m_store, m_user, row->key(), [this](const QString &q) { return m_dialogs.question(this, q); });
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    reload();
}

void TformMinSklad::actionMinSkladOrderExecute()
{
    if (supplier().isEmpty()) {
        m_dialogs.information(this, MinimumStock::noSupplierText());
        return;
    }
    try {
        // today() is the date given to setToday(), or the current date when none is valid. Each
        // warning is shown on its own before the done message.
        const ReplenishResult r = MinimumStock::replenish(m_store, m_user, supplier(), today());
        for (const QString &w : r.warnings)
            m_dialogs.warning(this, w);
        m_dialogs.information(this, MinimumStock::doneText());
    } catch (const StoreError &e) {
        m_dialogs.error(this, MinimumStock::failedText(e.message()));
    }
    // The grid is reloaded after success and after failure alike.
    reload();
}
