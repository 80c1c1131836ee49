/*
 * Shows the supplier groups in a table whose model rows mirror m_groups one to one, and lets
 * directors and administrators change, add or delete them in place. reload() fetches the list
 * through Groups::list for the current supplier filter, rebuilds every model row and ends any open
 * edit. beginEdit marks one row in m_editRow and opens cell editing; save() reads that row back
 * into a GroupInfo and writes it through Groups::insert or Groups::update, while cancelEdit just
 * reloads. updateActions keeps the tool bar consistent with whether an edit is open and a row is
 * current, and typing in the search box moves the cursor to the nearest code.
 */
#include "catalogue/ui/GroupsDialog.h"

#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QHBoxLayout>

namespace {
// Model column indexes, in the same order as the header names set in the constructor.
enum Col { Code, Supplier, Name, Discount, ExpCode };

// Numeric cells are right-aligned; the empty default text serves the blank cells of a newly added
// row.
QStandardItem *numberItem(const QString &text = {})
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}
} // namespace

TFormGroups::TFormGroups(Store &store, const QString &userLevel, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_level(userLevel)
    , m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("Справочник групп"));
    setObjectName(QStringLiteral("TFormGroups"));
    resize(720, 520);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Edit and Add share beginEdit and differ only in whether a blank row is appended first.
    m_edit = m_toolBar->addAction(QStringLiteral("&Изменить"), this, [this] { beginEdit(false); });
    m_add = m_toolBar->addAction(QStringLiteral("&Добавить"), this, [this] { beginEdit(true); });
    m_delete = m_toolBar->addAction(QStringLiteral("&Удалить"), this, &TFormGroups::remove);
    m_save = m_toolBar->addAction(QStringLiteral("&Сохранить"), this, &TFormGroups::save);
    m_cancel = m_toolBar->addAction(QStringLiteral("&Отменить"), this, &TFormGroups::cancelEdit);
    m_toolBar->addAction(QStringLiteral("&Закрыть"), this, &QDialog::accept);

    auto *searchLabel = new QLabel(QStringLiteral("Поиск по коду"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchByCode"));
    m_search->setMaxLength(15);
    searchLabel->setBuddy(m_search);
    // textEdited fires only on user input, so rewriting the text in upper case does not re-enter
    // this handler; the jump always uses the upper-case text.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString upper = t.toUpper();
        if (upper != t)
            m_search->setText(upper);
        jumpTo(upper);
    });

    // Five columns whose headers come from the schema labels of the "groups" table.
    m_model = new QStandardItemModel(0, 5, this);
    const char *cols[] = {"CODE", "SUPPLIER", "NAME", "DISCOUNT", "EXPCODE"};
    for (int i = 0; i < 5; ++i)
        m_model->setHeaderData(i, Qt::Horizontal, Schema::label(QStringLiteral("groups"), QString::fromLatin1(cols[i])));
    auto *box = new QWidget(this);
    m_grid = new QTableView(box);
    m_grid->setObjectName(QStringLiteral("groupsGrid"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    new ColumnSizer(m_grid, {Name});
    // A double-click picks the row and closes the dialog as Accepted, so a caller can read
    // currentGroup(); it is ignored while a row is being edited.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (!editing())
            accept();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateActions(); });

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(m_toolBar);
    layout->addLayout(searchRow);
    layout->addWidget(new QLabel(QStringLiteral(" Группы "), this));
    layout->addWidget(m_grid, 1);

    // Only directors and administrators edit; the others see neither the tool bar nor the discount.
    const bool editor = Groups::canEdit(m_level);
    m_toolBar->setVisible(editor);
    m_grid->setColumnHidden(Discount, !editor);
    // Loads all suppliers' groups at once; setSupplierFilter reloads with the filter.
    reload();
}

void TFormGroups::setSupplierFilter(const QString &supplier)
{
    m_supplier = supplier;
    reload();
}

void TFormGroups::reload()
{
    // On a store error the list is emptied after the message, so the grid shows no rows rather
    // than stale ones.
    try {
        m_groups = Groups::list(m_store, m_supplier);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        m_groups.clear();
    }
    // Rebuilding ends any edit: editing() turns false and a blank row appended by Add disappears
    // with the others.
    m_editRow = -1;
    m_model->removeRows(0, m_model->rowCount());
    for (const GroupInfo &g : m_groups) {
        QList<QStandardItem *> items = {new QStandardItem(g.code), new QStandardItem(g.supplier),
                                        new QStandardItem(g.name), numberItem(QString::number(g.discount)),
                                        numberItem(QString::number(g.expCode))};
        // The export code is never editable in the grid, even while editing is switched on.
        items[ExpCode]->setEditable(false);
        m_model->appendRow(items);
    }
    // The first row is made current so Edit and Delete become enabled.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, Code));
    updateActions();
}

std::optional<GroupInfo> TFormGroups::currentGroup() const
{
    // Grid rows and m_groups share indexes because reload appends in list order; an unsaved new
    // row sits at m_groups.size() and yields nullopt.
    const int r = m_grid->currentIndex().row();
    if (r < 0 || r >= m_groups.size())
        return std::nullopt;
    return m_groups.at(r);
}

void TFormGroups::jumpTo(const QString &typed)
{
    // A negative result from Groups::nearest puts the cursor on the last row; with no groups the
    // row stays -1 and the cursor does not move.
    const int i = Groups::nearest(m_groups, typed);
    const int row = i < 0 ? int(m_groups.size()) - 1 : i;
    if (row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, Code));
}

void TFormGroups::beginEdit(bool isNew)
{
    // Only editors edit, and only one row at a time.
    if (!Groups::canEdit(m_level) || editing())
        return;
    if (isNew) {
        // A new row gets the supplier of the current filter (empty when all are shown) and a
        // discount of 0.
        QList<QStandardItem *> items;
        for (int i = 0; i < 5; ++i)
            items << (i == Discount || i == ExpCode ? numberItem() : new QStandardItem);
        items[Supplier]->setText(m_supplier);
        items[Discount]->setText(QStringLiteral("0"));
        items[ExpCode]->setEditable(false);
        m_model->appendRow(items);
        // The new row lies one past the last entry of m_groups.
        m_editRow = m_model->rowCount() - 1;
    } else {
        m_editRow = m_grid->currentIndex().row();
        if (m_editRow < 0)
            return;
    }
    m_editNew = isNew;
    // Editing is switched on for the grid and the code cell's editor is opened at once.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setCurrentIndex(m_model->index(m_editRow, Code));
    m_grid->edit(m_model->index(m_editRow, Code));
    updateActions();
}

void TFormGroups::save()
{
    if (!editing())
        return;
    m_grid->setCurrentIndex(m_model->index(m_editRow, Code)); // commits an open cell editor
    GroupInfo g;
    // Code and supplier are trimmed and upper-cased; the name is saved exactly as typed.
    g.code = m_model->item(m_editRow, Code)->text().trimmed().toUpper();
    g.supplier = m_model->item(m_editRow, Supplier)->text().trimmed().toUpper();
    g.name = m_model->item(m_editRow, Name)->text();
    bool ok = false;
    // The discount must parse as a whole number from 0 to 100: "15" passes, "abc" or "120" warns
    // and leaves the edit open.
    g.discount = m_model->item(m_editRow, Discount)->text().toInt(&ok);
    if (!ok || g.discount < 0 || g.discount > 100) {
        m_dialogs.warning(this, QStringLiteral("Скидка должна быть числом от 0 до 100"));
        return;
    }
    try {
        // An update is keyed by the row's old code and supplier from m_groups, so the code itself
        // can be changed.
        if (m_editNew)
            Groups::insert(m_store, m_level, g);
        else
            Groups::update(m_store, m_level, m_groups.at(m_editRow).code, m_groups.at(m_editRow).supplier, g);
    } catch (const StoreError &e) {
        // On a store error the edit stays open, so the user can correct the values.
        m_dialogs.error(this, e.message());
        return;
    }
    // After a successful write the grid is rebuilt and the saved group is reselected by code and
    // supplier; if the filter hides it, the first row stays current.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    reload();
    for (int i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].code == g.code && m_groups[i].supplier == g.supplier)
            m_grid->setCurrentIndex(m_model->index(i, Code));
}

void TFormGroups::cancelEdit()
{
    // Cancelling discards the typed values by reloading; the cursor returns to the same row index,
    // which for a dropped new row no longer exists, so the first row stays current.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int row = m_editRow;
    reload();
    if (row >= 0 && row < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(row, Code));
}

void TFormGroups::remove()
{
    const std::optional<GroupInfo> g = currentGroup();
    if (!g || editing())
        return;
    try {
        // Groups::remove asks its question through the callback; a false result means nothing was
        // deleted and no reload is needed.
        if (!Groups::remove(m_store, m_level, g->code, g->supplier,
                            [this](const QString &q) { return m_dialogs.question(this, q); }))
            return;
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        return;
    }
    reload();
}

void TFormGroups::updateActions()
{
    // Edit and Delete need a current row and no open edit; Save and Cancel only work during an
    // edit.
    const bool e = editing();
    const bool has = m_grid->currentIndex().isValid();
    m_edit->setEnabled(!e && has);
    m_add->setEnabled(!e);
    m_delete->setEnabled(!e && has);
    m_save->setEnabled(e);
    m_cancel->setEnabled(e);
}

void TFormGroups::reject()
{
    // Escape or closing the window drops an open edit before the dialog closes as Rejected.
    if (editing())
        cancelEdit();
    QDialog::reject();
}
