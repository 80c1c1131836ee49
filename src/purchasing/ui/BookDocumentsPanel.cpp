/*
 * A reusable panel for one owner's documents in a book window: a tool bar, a type filter, a grid
 * and an inline editor. The window supplies the `Operations` callbacks; the panel calls them to
 * list, add, edit and remove documents, and it turns any `StoreError` into a warning. `m_mode`
 * switches between Browse, Adding and Editing, which decides whether the editor is visible and
 * which widgets and actions are enabled. `reload` rebuilds the grid from `list` and keeps the
 * selected document by its key. `postExecute` saves through `add` or `edit`, goes back to Browse,
 * selects the saved document and emits `changed`.
 */
#include "purchasing/ui/BookDocumentsPanel.h"

#include "purchasing/BookRules.h"
#include "shell/Regional.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "store/Schema.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

BookDocumentsPanel::BookDocumentsPanel(Dialogs &dialogs, const DocumentBook &book, const QString &prefix,
                                       const QString &amountTitle, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
    , m_types(book.definition().types)
{
    const QStringList &types = m_types;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action's object name is the prefix plus the suffix, so "actionOplPostav" and "Add" give
    // "actionOplPostavAdd". An empty hint makes the tooltip fall back to the caption. The panel is
    // the connection's context, so the slot runs on the panel.
    const auto make = [this, &prefix](const char *suffix, const QString &text, const QString &hint, auto slot) {
        auto *a = new QAction(text, this);
        a->setObjectName(prefix + QString::fromLatin1(suffix));
        a->setStatusTip(hint);
        a->setToolTip(hint.isEmpty() ? text : hint);
        connect(a, &QAction::triggered, this, slot);
        m_toolBar->addAction(a);
        return a;
    };
    m_add = make("Add", QStringLiteral("Добавить"), QStringLiteral("Добавить новый документ"), &BookDocumentsPanel::addExecute);
    m_edit = make("Edit", QStringLiteral("Изменить"), {}, &BookDocumentsPanel::editExecute);
    m_delete = make("Delete", QStringLiteral("Удалить"), {}, &BookDocumentsPanel::deleteExecute);
    m_post = make("Post", QStringLiteral("Сохранить"), {}, &BookDocumentsPanel::postExecute);
    m_cancelAct = make("Cancel", QStringLiteral("Отменить"), {}, &BookDocumentsPanel::cancelExecute);
    bar->addWidget(m_toolBar);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("Список"), this));
    m_filter = new QComboBox(this);
    // Index 0 is "Все" and the book's types follow in order; filterType relies on this layout to
    // treat index 0 as no filter.
    m_filter->addItem(QStringLiteral("Все"));
    m_filter->addItems(types);
    bar->addWidget(m_filter);
    layout->addLayout(bar);
    // A filter change reloads at once. The filter is disabled outside Browse, so this can never
    // discard an open edit.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { reload(); });

    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("Тип"), QStringLiteral("№ док."), QStringLiteral("Дата"), amountTitle, QStringLiteral("Примечание")});
    m_grid = new QTableView(this);
    // "actionOplPostav" gives the grid "DBGridOplPostav".
    m_grid->setObjectName(QStringLiteral("DBGrid") + QString(prefix).remove(QStringLiteral("action")));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    new ColumnSizer(m_grid, {4});
    layout->addWidget(m_grid, 1);
    // The grid is disabled while editing, and the check on editing() also keeps a double-click
    // from reopening the editor over one already open.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (!editing())
            editExecute();
    });

    m_editor = new QWidget(this);
    auto *form = new QFormLayout(m_editor);
    m_type = new QComboBox(m_editor);
    m_type->addItems(types);
    m_date = new QDateEdit(m_editor);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(Regional::dateFormat());
    m_amount = new QLineEdit(m_editor);
    m_note = new QLineEdit(m_editor);
    // The note field is capped at the NOTE column's width from the schema; with no such column, or
    // a width of zero, it stays unlimited.
    if (const ColumnDef *c = Schema::require(book.definition().table).column(QStringLiteral("NOTE")); c && c->width > 0)
        m_note->setMaxLength(c->width);
    form->addRow(QStringLiteral("Тип"), m_type);
    form->addRow(QStringLiteral("Дата"), m_date);
    form->addRow(amountTitle, m_amount);
    form->addRow(QStringLiteral("Примечание"), m_note);
    layout->addWidget(m_editor);
    // Enter in the amount or note field posts, like "Сохранить"; in Browse, postExecute ignores
    // it.
    connect(m_amount, &QLineEdit::returnPressed, this, &BookDocumentsPanel::postExecute);
    connect(m_note, &QLineEdit::returnPressed, this, &BookDocumentsPanel::postExecute);
    setMode(Mode::Browse);
}

QString BookDocumentsPanel::filterType() const
{
    // Both index 0 ("Все") and -1 (nothing selected) give an empty type.
    return m_filter->currentIndex() <= 0 ? QString() : m_filter->currentText();
}

void BookDocumentsPanel::setOwnerChosen(bool chosen, const QString &noOwnerText)
{
    m_ownerChosen = chosen;
    m_noOwnerText = noOwnerText;
    // A change of owner drops an open edit without saving, because the edited document belongs to
    // the previous owner.
    if (editing())
        setMode(Mode::Browse);
    reload();
}

void BookDocumentsPanel::reload()
{
    // The current document is taken before the model is cleared, so the selection survives by key,
    // not by row position.
    const std::optional<BookDocument> keep = currentDocument();
    m_model->removeRows(0, m_model->rowCount());
    m_docs.clear();
    // With no owner or no list callback the grid stays empty; a StoreError also leaves it empty
    // after the warning.
    if (m_ownerChosen && m_ops.list) {
        try {
            m_docs = m_ops.list(filterType());
        } catch (const StoreError &e) {
            m_dialogs.warning(this, e.message());
        }
    }
    for (const BookDocument &d : m_docs) {
        auto *amount = new QStandardItem(Regional::formatCurrency(d.amount));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow({new QStandardItem(d.type), new QStandardItem(d.number),
                            new QStandardItem(StoreDates::format(d.date)), amount, new QStandardItem(d.note)});
    }
    if (keep)
        selectDocument(*keep);
    // If the kept document is gone, because it was deleted or filtered out, the first row becomes
    // current.
    if (!m_grid->currentIndex().isValid() && m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    updateActions();
}

void BookDocumentsPanel::selectDocument(const BookDocument &doc)
{
    // Rows of m_docs and the model are filled in the same order, so i is also the model row. The
    // loop does not stop at a match, so among several equal keys the last one wins.
    for (int i = 0; i < m_docs.size(); ++i)
        if (m_docs[i].type == doc.type && m_docs[i].number == doc.number && m_docs[i].date == doc.date)
            m_grid->setCurrentIndex(m_model->index(i, 0));
}

std::optional<BookDocument> BookDocumentsPanel::currentDocument() const
{
    // An invalid current index gives row -1, which yields nullopt.
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_docs.size())
        return std::nullopt;
    return m_docs[row];
}

void BookDocumentsPanel::setMode(Mode mode)
{
    m_mode = mode;
    m_editor->setVisible(mode != Mode::Browse);
    // A document keeps the series it was numbered in.
    m_type->setEnabled(mode == Mode::Adding);
    // The filter and the grid are locked while editing, so the list under the editor cannot change
    // or select another document.
    m_filter->setEnabled(mode == Mode::Browse);
    m_grid->setEnabled(mode == Mode::Browse);
    updateActions();
}

void BookDocumentsPanel::updateActions()
{
    const bool browse = m_mode == Mode::Browse;
    m_post->setEnabled(!browse);
    m_cancelAct->setEnabled(!browse);
    m_add->setEnabled(browse);
    m_edit->setEnabled(browse && currentDocument().has_value());
    m_delete->setEnabled(browse && currentDocument().has_value());
}

void BookDocumentsPanel::addExecute()
{
    if (editing())
        return;
    if (!m_ownerChosen) {
        m_dialogs.warning(this, m_noOwnerText);
        return;
    }
    // m_shown is cleared because it is meaningful only in Editing mode.
    m_shown.reset();
    const QString type = filterType();
    // Under "Все" a new document gets the first type; under "ВН" it gets "ВН".
    m_type->setCurrentText(type.isEmpty() ? m_types.first() : type);
    m_date->setDate(QDate::currentDate());
    m_amount->clear();
    m_note->clear();
    setMode(Mode::Adding);
    m_amount->setFocus();
}

void BookDocumentsPanel::editExecute()
{
    if (editing())
        return;
    // Reloading first shows the document as it is stored now. m_shown keeps that read copy, and
    // edit receives it to identify the original.
    reload();
    m_shown = currentDocument();
    if (!m_shown)
        return;
    m_type->setCurrentText(m_shown->type);
    m_date->setDate(m_shown->date);
    m_amount->setText(Regional::formatMoney(m_shown->amount, 2, false));
    m_note->setText(m_shown->note);
    setMode(Mode::Editing);
    m_amount->setFocus();
}

void BookDocumentsPanel::postExecute()
{
    if (!editing())
        return;
    try {
        const Money amount = Money::parse(m_amount->text());
        // Adding takes the type from the combo. Editing passes m_shown, whose type the locked
        // combo cannot change.
        const BookDocument saved = m_mode == Mode::Adding
            ? m_ops.add(m_type->currentText(), m_date->date(), amount, m_note->text())
            : m_ops.edit(*m_shown, m_date->date(), amount, m_note->text());
        // The editor must be left before the grid can take a selection. After the reload, the
        // saved document, whose date may have changed, is selected, and the actions are updated
        // again for that selection.
        setMode(Mode::Browse);
        reload();
        selectDocument(saved);
        updateActions();
        emit changed();
    } catch (const StoreError &e) {
        // The editor stays open with what the user typed.
        m_dialogs.warning(this, e.message());
    }
}

void BookDocumentsPanel::cancelExecute()
{
    if (!editing())
        return;
    // Cancelling discards what was typed; the reload also shows changes made elsewhere in the
    // meantime.
    setMode(Mode::Browse);
    reload();
}

void BookDocumentsPanel::deleteExecute()
{
    const std::optional<BookDocument> doc = currentDocument();
    if (editing() || !doc)
        return;
    try {
        // changed is emitted only when remove returns true; the grid reloads in every case,
        // including after an error.
        if (m_ops.remove(*doc))
            emit changed();
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    reload();
}
