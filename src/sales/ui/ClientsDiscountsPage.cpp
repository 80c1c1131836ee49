/*
 * Shows the current client's discount per product group in a table, edited in place. reload ends
 * any open edit, fetches the rows through ClientDiscounts::list and calls fill, which rebuilds the
 * model from m_rows. beginEdit places a number box into the discount cell of one row, and
 * m_editRow at or above zero is what makes the page count as editing. postExecute saves that row
 * with ClientDiscounts::save and then reloads, whatever the outcome. Adding for all groups,
 * printing and exporting each run through the store, showing the main window's wait window when
 * its hooks are set.
 */
#include "sales/ui/ClientsDiscountsPage.h"

#include "shell/ui/PageActions.h"

#include "sales/CurrentClient.h"
#include "sales/DiscountFiles.h"
#include "sales/ui/TSkidkaDlg.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The column order must match the header labels and the order of the items that fill builds for
// each row. ColumnCount sizes the model.
enum Column { ColCode, ColName, ColDiscount, ColSupplier, ColumnCount };
}

ClientsDiscountsPage::ClientsDiscountsPage(ClientsContext &ctx, QAction *closeAction, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_toolBar(new QToolBar(this))
    , m_search(new QLineEdit(this))
    , m_grid(new QTableView(this))
    , m_model(new QStandardItemModel(0, ColumnCount, this))
{
    setObjectName(QStringLiteral("pageDiscounts"));
    m_toolBar->setObjectName(QStringLiteral("ToolBarDiscount"));
    connect(addAction(QStringLiteral("actionDiscountAdd"), QStringLiteral("Добавить"),
                      QStringLiteral("Добавить новую скидку клиенту")),
            &QAction::triggered, this, &ClientsDiscountsPage::addExecute);
    connect(addAction(QStringLiteral("actionDiscountAddAll"), QStringLiteral("Доб. все"),
                      QStringLiteral("Добавить клиенту скидки на все группы")),
            &QAction::triggered, this, &ClientsDiscountsPage::addAllExecute);
    connect(addAction(QStringLiteral("actionDiscountEdit"), QStringLiteral("Изменить"),
                      QStringLiteral("Редактировать текущую скидку")),
            &QAction::triggered, this, &ClientsDiscountsPage::editExecute);
    connect(addAction(QStringLiteral("actionDiscountDelete"), QStringLiteral("Удалить"),
                      QStringLiteral("Удалить скидку")),
            &QAction::triggered, this, &ClientsDiscountsPage::deleteExecute);
    connect(addAction(QStringLiteral("actionDiscountPost"), QStringLiteral("Сохранить"),
                      QStringLiteral("Сохранить внесённые изменния")),
            &QAction::triggered, this, &ClientsDiscountsPage::postExecute);
    connect(addAction(QStringLiteral("actionDiscountCancel"), QStringLiteral("Отменить"),
                      QStringLiteral("Отменить внесённые изменния")),
            &QAction::triggered, this, &ClientsDiscountsPage::cancelExecute);
    connect(addAction(QStringLiteral("actionDiscountPrint"), QStringLiteral("Скидки"),
                      QStringLiteral("Печать списка скидок клиента")),
            &QAction::triggered, this, &ClientsDiscountsPage::printExecute);
    connect(addAction(QStringLiteral("actionDiscountExport"), QStringLiteral("Выгрузить"),
                      QStringLiteral("Выгрузка скидок клиента")),
            &QAction::triggered, this, &ClientsDiscountsPage::exportExecute);
    m_toolBar->addSeparator();
    m_toolBar->addAction(closeAction);

    m_search->setObjectName(QStringLiteral("editDiscountSearch"));
    m_model->setHorizontalHeaderLabels({QStringLiteral("Группа"), QStringLiteral("Наименование группы"),
                                        QStringLiteral("Скидка"), QStringLiteral("Поставщик")});
    m_grid->setObjectName(QStringLiteral("DBGridDiscount"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    new ColumnSizer(m_grid, {ColName, ColSupplier});
    // Each row change re-evaluates the toolbar, because Edit and Delete need a current row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ClientsDiscountsPage::updateActions);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Поиск по коду"), this));
    searchRow->addWidget(m_search, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);

    // The search jumps to the row ClientDiscounts::nearest returns for the typed code. A negative
    // result, or an open edit, leaves the current cell where it is.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        const int row = ClientDiscounts::nearest(m_rows, text);
        if (row >= 0 && !isEditing())
            m_grid->setCurrentIndex(m_model->index(row, 0));
    });
    connect(&m_ctx.client, &CurrentClient::changed, this, [this] {
        if (isVisible())
            reload();
    });
    updateActions();
}

QAction *ClientsDiscountsPage::addAction(const QString &name, const QString &caption, const QString &hint)
{
    return PageActions::add(this, m_toolBar, m_actions, name, caption, hint);
}

QAction *ClientsDiscountsPage::action(const QString &name) const
{
    return PageActions::find(m_actions, name);
}

void ClientsDiscountsPage::reload()
{
    // The edit is closed before the rows are replaced, so the cell widget is removed while its row
    // still exists.
    endEdit();
    try {
        m_rows = ClientDiscounts::list(m_ctx.store, m_ctx.client.id());
    } catch (const StoreError &e) {
        m_rows.clear();
        m_ctx.dialogs.error(this, e.message());
    }
    fill();
}

void ClientsDiscountsPage::fill()
{
    // The current row is kept by index and clamped to the new row count. Example: row 7 of 10
    // becomes row 4 when five rows come back.
    const int keep = std::max(m_grid->currentIndex().row(), 0);
    m_model->removeRows(0, m_model->rowCount());
    for (const DiscountRow &r : m_rows) {
        QList<QStandardItem *> row{new QStandardItem(r.code), new QStandardItem(r.name),
                                   new QStandardItem(QString::number(r.discount)),
                                   new QStandardItem(r.supplierName.isEmpty() ? r.supplier : r.supplierName)};
        for (QStandardItem *i : row)
            i->setEditable(false);
        row[ColDiscount]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(row);
    }
    if (!m_rows.isEmpty())
        m_grid->setCurrentIndex(m_model->index(std::min(keep, int(m_rows.size()) - 1), 0));
    updateActions();
}

// Precondition: row must exist in both m_rows and the model. The number box accepts 0 to 100 and
// starts at the row's current discount.
void ClientsDiscountsPage::beginEdit(int row, bool inserting)
{
    m_editRow = row;
    m_inserting = inserting;
    m_editor = new QSpinBox;
    m_editor->setObjectName(QStringLiteral("editDiscount"));
    m_editor->setRange(0, 100);
    m_editor->setValue(m_rows[row].discount);
    const QModelIndex cell = m_model->index(row, ColDiscount);
    m_grid->setCurrentIndex(cell);
    // The view takes ownership of the number box. m_editor is only a pointer to it for reading the
    // value.
    m_grid->setIndexWidget(cell, m_editor);
    m_editor->setFocus();
    m_editor->selectAll();
    updateActions();
}

void ClientsDiscountsPage::endEdit()
{
    // The row count is checked because the model may already have fewer rows than when the edit
    // began.
    if (m_editRow >= 0 && m_editRow < m_model->rowCount())
        m_grid->setIndexWidget(m_model->index(m_editRow, ColDiscount), nullptr);
    m_editor = nullptr;
    // Resetting the row to -1 is what ends editing for isEditing.
    m_editRow = -1;
    m_inserting = false;
    updateActions();
}

void ClientsDiscountsPage::updateActions()
{
    // Does nothing while no actions are registered.
    if (m_actions.isEmpty())
        return;
    const bool editing = isEditing();
    const bool hasRow = m_grid->currentIndex().isValid() && !m_rows.isEmpty();
    action(QStringLiteral("actionDiscountPost"))->setEnabled(editing);
    action(QStringLiteral("actionDiscountCancel"))->setEnabled(editing);
    action(QStringLiteral("actionDiscountEdit"))->setEnabled(!editing && hasRow);
    action(QStringLiteral("actionDiscountAdd"))->setEnabled(!editing);
    action(QStringLiteral("actionDiscountDelete"))->setEnabled(!editing && hasRow);
    action(QStringLiteral("actionDiscountAddAll"))->setEnabled(!editing);
    action(QStringLiteral("actionDiscountPrint"))->setEnabled(!editing);
    action(QStringLiteral("actionDiscountExport"))->setEnabled(!editing);
    // Selection is switched off while editing, so clicks cannot move the current row away from the
    // open editor.
    m_grid->setSelectionMode(editing ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
}

void ClientsDiscountsPage::addExecute()
{
    if (isEditing() || !m_ctx.hooks.pickGroup)
        return;
    const std::optional<PickedGroup> g = m_ctx.hooks.pickGroup(this);
    if (!g)
        return;
    // Nothing is stored unless the user confirms the picked group.
    if (!m_ctx.dialogs.question(this, QStringLiteral("Добавить скидку клиенту?\rГруппа: ") + g->name))
        return;
    // The new row starts with a zero discount and is added only to the local list. It reaches the
    // store only through postExecute, and a cancel drops it by reloading.
    DiscountRow row{m_ctx.client.id(), g->code, g->supplier, g->name, 0, {}};
    try {
        for (const SupplierChoice &s : ClientDiscounts::suppliers(m_ctx.store))
            if (s.code == g->supplier)
                row.supplierName = s.name;
    } catch (const StoreError &) {
        // Only the shown supplier name is missing; the save reports a broken store.
    }
    m_rows << row;
    fill();
    // The appended row is the last one, so editing starts there with inserting set.
    beginEdit(int(m_rows.size()) - 1, true);
}

void ClientsDiscountsPage::addAllExecute()
{
    if (isEditing())
        return;
    try {
        TSkidkaDlg dlg(ClientDiscounts::suppliers(m_ctx.store), this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        showWait(QStringLiteral("Добавление групп. Ожидайте..."));
        const auto result = ClientDiscounts::addForAllGroups(m_ctx.store, m_ctx.user, m_ctx.client.id(),
                                                             dlg.coefficient(), dlg.supplier());
        hideWait();
        // Groups that failed to save are reported together with their count and messages, one per
        // line. The rest stay saved.
        if (result.failed > 0)
            m_ctx.dialogs.warning(this, QStringLiteral("Не удалось сохранить скидки на группы (%1):\r%2")
                                            .arg(result.failed)
                                            .arg(result.errors.join(QLatin1Char('\r'))));
    } catch (const UserError &e) {
        // Each failure path closes the wait window before showing its message.
        hideWait();
        m_ctx.dialogs.warning(this, e.message());
    } catch (const StoreError &e) {
        hideWait();
        m_ctx.dialogs.error(this, e.message());
    }
    reload();
}

void ClientsDiscountsPage::editExecute()
{
    const int row = m_grid->currentIndex().row();
    if (isEditing() || row < 0 || row >= m_rows.size())
        return;
    // Remembers the group code and supplier, reloads the stored values, and then finds the same
    // row again. If it is gone, no edit starts.
    const DiscountKey key = m_rows[row].key();
    reload();
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].code == key.code && m_rows[i].supplier == key.supplier) {
            beginEdit(i, false);
            return;
        }
}

void ClientsDiscountsPage::deleteExecute()
{
    const int row = m_grid->currentIndex().row();
    if (isEditing() || row < 0 || row >= m_rows.size())
        return;
    try {
        ClientDiscounts::remove(m_ctx.store, m_rows[row].key(),
                                [this](const QString &q) { return m_ctx.dialogs.question(this, q); });
    } catch (const StoreError &e) {
        m_ctx.dialogs.error(this, e.message());
    }
    reload();
}

void ClientsDiscountsPage::postExecute()
{
    if (!isEditing())
        return;
    // Commits any digits typed into the number box that are not yet applied, so value() returns
    // what is on screen.
    m_editor->interpretText();
    DiscountRow row = m_rows[m_editRow];
    row.discount = m_editor->value();
    // Only the discount can change, so for an edit the row's own key identifies the stored row. An
    // insert passes no key.
    const std::optional<DiscountKey> original = m_inserting ? std::nullopt : std::optional<DiscountKey>(row.key());
    try {
        ClientDiscounts::save(m_ctx.store, m_ctx.user, row, original);
    } catch (const UserError &e) {
        // Refused: the edit is cancelled and the row stays as it was.
        reload();
        m_ctx.dialogs.warning(this, e.message());
        return;
    } catch (const StoreError &e) {
        reload();
        m_ctx.dialogs.error(this, e.message());
        return;
    }
    // A successful save also reloads, which closes the editor and shows the stored value.
    reload();
}

void ClientsDiscountsPage::cancelExecute() { reload(); }

void ClientsDiscountsPage::printExecute()
{
    try {
        showWait(QStringLiteral("Формирование отчета"));
        // Writes the printout under the reports folder, stamped with the current time. The file is
        // opened only if the hook that opens files is set.
        const QString path = DiscountFiles::writePrintout(m_ctx.store, m_ctx.reportsDir, m_ctx.client.id(),
                                                          QDateTime::currentDateTime());
        hideWait();
        if (m_ctx.hooks.openFile)
            m_ctx.hooks.openFile(path);
    } catch (const StoreError &e) {
        hideWait();
        m_ctx.dialogs.error(this, e.message());
    }
}

void ClientsDiscountsPage::exportExecute()
{
    // The export runs only after the user confirms it, and the message afterwards names the
    // written file.
    if (!m_ctx.dialogs.question(this, QStringLiteral("Вы хотите выгрузить скидки клиента ?")))
        return;
    try {
        showWait(QStringLiteral("Выгрузка скидок. Ожидайте..."));
        const QString path = DiscountFiles::writeExport(m_ctx.store, m_ctx.reportsDir, m_ctx.client.id(),
                                                        QDate::currentDate());
        hideWait();
        m_ctx.dialogs.information(this, QStringLiteral("Скидки клиента выгружены в файл\r%1").arg(path));
    } catch (const StoreError &e) {
        hideWait();
        m_ctx.dialogs.error(this, e.message());
    }
}

// Does nothing when the main window gave no wait window. hideWait behaves the same way.
void ClientsDiscountsPage::showWait(const QString &text)
{
    if (m_ctx.hooks.showWait)
        m_ctx.hooks.showWait(text);
}

void ClientsDiscountsPage::hideWait()
{
    if (m_ctx.hooks.hideWait)
        m_ctx.hooks.hideWait();
}
