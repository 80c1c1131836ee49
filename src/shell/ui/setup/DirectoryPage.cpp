/*
 * Builds a grid page over a DirectoryModel: a table view with an editor delegate that limits text
 * length, a row of navigator buttons wired to add(), removeCurrent(), save() and cancel(), and a
 * first load. Edits stay in the model until save() calls submitAll(), and any error from select()
 * or submitAll() is shown through Dialogs. removeCurrent() consults an optional check, then asks
 * the user, and then saves, so a deletion is written together with any other pending edit.
 * setReadOnly() hides the buttons and switches off every edit trigger.
 */
#include "shell/ui/setup/DirectoryPage.h"

#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/setup/DirectoryModel.h"
#include "store/Schema.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QSqlRelationalDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Editors take no more characters than the column holds.
class WidthDelegate : public QSqlRelationalDelegate
{
public:
    WidthDelegate(DirectoryModel *model, QObject *parent) : QSqlRelationalDelegate(parent), m_model(model) {}
    // Only line editors get a limit; relation combo boxes and other editors are returned as the
    // base delegate made them. The column is found in the schema by the model's field name, and a
    // table or column the schema lacks, a non-text column or a width of 0 leaves the editor
    // unlimited.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QSqlRelationalDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            const TableDef *t = Schema::table(m_model->tableName());
            const ColumnDef *c = t ? t->column(m_model->record().fieldName(index.column())) : nullptr;
            if (c && c->type == ColumnType::Text && c->width > 0)
                line->setMaxLength(c->width);
        }
        return editor;
    }

private:
    DirectoryModel *m_model;
};

} // namespace

DirectoryPage::DirectoryPage(DirectoryModel *model, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_dialogs(dialogs)
{
    // The page takes ownership of the model, so the model is destroyed with the page.
    m_model->setParent(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid") + m_model->tableName());
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new WidthDelegate(m_model, m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    new ColumnSizer(m_grid, m_model->textColumns());

    m_buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Добавить"), this);
    m_delete = new QPushButton(QStringLiteral("Удалить"), this);
    m_edit = new QPushButton(QStringLiteral("Изменить"), this);
    m_save = new QPushButton(QStringLiteral("Сохранить"), this);
    m_cancel = new QPushButton(QStringLiteral("Отменить"), this);
    for (QPushButton *b : {m_add, m_delete, m_edit, m_save, m_cancel}) {
        // Keeps the buttons from becoming the dialog's default button when they take focus, so
        // Enter does not press them.
        b->setAutoDefault(false);
        m_buttons->addWidget(b);
    }
    m_buttons->addStretch();
    connect(m_add, &QPushButton::clicked, this, &DirectoryPage::add);
    connect(m_delete, &QPushButton::clicked, this, &DirectoryPage::removeCurrent);
    // Opens the editor on the current cell; with no current cell the button does nothing.
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (m_grid->currentIndex().isValid())
            m_grid->edit(m_grid->currentIndex());
    });
    connect(m_save, &QPushButton::clicked, this, &DirectoryPage::save);
    connect(m_cancel, &QPushButton::clicked, this, &DirectoryPage::cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_buttons);
    layout->addWidget(m_grid, 1);
    reload();
}

void DirectoryPage::reload()
{
    // select() may load only a first batch of rows; the loop fetches the rest so that rowCount()
    // covers the whole table, which add() relies on to append after the last row.
    if (!m_model->select())
        m_dialogs.error(this, m_model->errorText());
    while (m_model->canFetchMore())
        m_model->fetchMore();
}

void DirectoryPage::add()
{
    // The new row goes after the last row, and its first column is made current and opened for
    // editing, so typing starts at once.
    const int row = m_model->rowCount();
    m_model->insertRow(row);
    const QModelIndex first = m_model->index(row, 0);
    m_grid->setCurrentIndex(first);
    m_grid->edit(first);
}

void DirectoryPage::removeCurrent()
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return;
    // The check receives the model row; a non-empty text refuses the deletion and is shown as a
    // warning. With no check set, every row may be deleted.
    if (const QString refused = m_deleteCheck ? m_deleteCheck(i.row()) : QString(); !refused.isEmpty()) {
        m_dialogs.warning(this, refused);
        return;
    }
    if (!m_dialogs.question(this, QStringLiteral("Удалить запись?")))
        return;
    // The removal is followed by save(), so the deletion and every other pending change are
    // written at once.
    m_model->removeRow(i.row());
    save();
}

bool DirectoryPage::save()
{
    // Emitted before submitAll() so that editors outside the grid put their text into the model in
    // time to be written.
    emit aboutToSave();
    if (m_model->submitAll())
        return true;
    m_dialogs.error(this, m_model->errorText());
    return false;
}

// Drops every pending insertion, edit and deletion.
void DirectoryPage::cancel() { m_model->revertAll(); }

void DirectoryPage::setReadOnly(bool readOnly)
{
    for (QPushButton *b : {m_add, m_delete, m_edit, m_save, m_cancel})
        b->setVisible(!readOnly);
    // Turning read-only off restores the same triggers the constructor sets.
    m_grid->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::AnyKeyPressed);
}
