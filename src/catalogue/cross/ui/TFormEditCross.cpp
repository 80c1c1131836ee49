/*
 * Handles one conflict of the cross import at a time. setup() fills the lower grid with the rows
 * being imported and the list with the collected numbers, then makes the first number current so
 * the upper CrossRowsEditor shows its rows for editing. Clicking a list item switches the current
 * number. Merging replaces the selected numbers in the list with the number CrossMerge returns and
 * makes that number current. Add, New, Skip and Close end exec() through finish(), which records
 * the decision with the current number; any other close records Abort through reject(). setup()
 * resets the decision and the one-time warning flag, so it runs before each exec().
 */
#include "catalogue/cross/ui/TFormEditCross.h"

#include "catalogue/cross/CrossMerge.h"
#include "catalogue/cross/CrossNumbers.h"
#include "catalogue/cross/ui/CrossRowsEditor.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

TFormEditCross::TFormEditCross(Store &store, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_upper(new CrossRowsEditor(store, dialogs, this))
    , m_lower(new QTableWidget(0, 3, this))
    , m_list(new QListWidget(this))
    , m_current(new QLineEdit(this))
    , m_last(new QSpinBox(this))
{
    setObjectName(QStringLiteral("TFormEditCross"));
    setWindowTitle(QStringLiteral("Добавление новых замен"));
    setModal(true);
    m_lower->setHorizontalHeaderLabels({QStringLiteral("Код товара"), QStringLiteral("Короткий номер"), QStringLiteral("# связи")});
    m_lower->setObjectName(QStringLiteral("DBGridExchange"));
    new ColumnSizer(m_lower, {0});
    // The lower grid only shows the incoming rows; dictionary edits go through the upper editor.
    m_lower->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Several numbers can be picked at once because merge() needs at least two selected.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_current->setReadOnly(true);
    // The last number comes from the store; it is shown, not typed (numbers are allocated atomically).
    m_last->setRange(0, int(CrossNumbers::Highest));
    m_last->setReadOnly(true);
    m_last->setButtonSymbols(QAbstractSpinBox::NoButtons);

    btnAdd = new QPushButton(QStringLiteral("&Добавить        "), this);
    btnNew = new QPushButton(QStringLiteral("&Новый номер"), this);
    btnSkip = new QPushButton(QStringLiteral("&Пропустить  "), this);
    btnMerge = new QPushButton(QStringLiteral("&Объединить "), this);
    btnMergeAll = new QPushButton(QStringLiteral("Объединить всё"), this);
    btnClose = new QPushButton(QStringLiteral("&Закрыть       "), this);

    auto *codes = new QGroupBox(QStringLiteral(" Код(ы) замены "), this);
    auto *codesLayout = new QVBoxLayout(codes);
    codesLayout->addWidget(m_list);
    auto *numbers = new QFormLayout;
    numbers->addRow(QStringLiteral("Текущий"), m_current);
    numbers->addRow(QStringLiteral("Последний"), m_last);
    codesLayout->addLayout(numbers);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnAdd, btnNew, btnSkip, btnMerge, btnMergeAll, btnClose})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *grids = new QVBoxLayout;
    grids->addWidget(m_upper, 1);
    grids->addWidget(m_lower, 1);
    auto *main = new QHBoxLayout(this);
    main->addLayout(grids, 3);
    main->addWidget(codes, 1);
    main->addLayout(buttons);
    resize(900, 480);

    // One click switches the upper grid to another number, and CrossRowsEditor drops any unposted
    // edits of the previous one.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { makeCurrent(item->text()); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { finish(CrossDecision::Add); });
    connect(btnNew, &QPushButton::clicked, this, [this] { finish(CrossDecision::New); });
    connect(btnSkip, &QPushButton::clicked, this, [this] { finish(CrossDecision::Skip); });
    // Close is the Abort decision; finish() maps Abort to Rejected and every other kind to
    // Accepted.
    connect(btnClose, &QPushButton::clicked, this, [this] { finish(CrossDecision::Abort); });
    connect(btnMerge, &QPushButton::clicked, this, &TFormEditCross::merge);
    // Selects everything and merges it. The dialog ends with Add only when the merge shrank the
    // list or there were fewer than two numbers. Example: three numbers merged into one give count
    // 1 < 3, so the dialog finishes; a failed merge leaves 3 and the dialog stays open. With one
    // number, merge() warns about the single selection, and before < 2 still finishes with Add.
    connect(btnMergeAll, &QPushButton::clicked, this, [this] {
        m_list->selectAll();
        const int before = m_list->count();
        merge();
        if (m_list->count() < before || before < 2)
            finish(CrossDecision::Add);
    });
}

void TFormEditCross::setup(const CrossConflict &conflict)
{
    // The same dialog object serves every conflict, so the decision and warning flag from the
    // previous one are cleared here.
    m_decision = {};
    m_warned = false;
    m_list->clear();
    m_list->addItems(conflict.collected);
    // The row count is set first and every cell is then replaced; the table takes ownership of
    // each new item.
    m_lower->setRowCount(int(conflict.rows.size()));
    for (int i = 0; i < conflict.rows.size(); ++i) {
        const CrossExchangeRow &r = conflict.rows[i];
        m_lower->setItem(i, 0, new QTableWidgetItem(r.partNumber));
        m_lower->setItem(i, 1, new QTableWidgetItem(r.shortNumber));
        auto *group = new QTableWidgetItem(r.group);
        group->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_lower->setItem(i, 2, group);
    }
    // If reading the last number fails, only an error is shown: the dialog still opens, with the
    // spin box at its previous value.
    try {
        // The qint64 from the store is clamped to Highest so it fits the spin box range. Example:
        // a stored value above Highest shows as Highest.
        m_last->setValue(int(qMin<qint64>(CrossNumbers::last(m_store), CrossNumbers::Highest)));
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
    }
    // value(0) gives an empty string when nothing was collected, so the field and upper grid show
    // an empty number instead of reading out of range.
    makeCurrent(conflict.collected.value(0));
    updateMergeButtons();
}

void TFormEditCross::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The warning is shown once per setup() when more than one number was collected; m_warned
    // stops a later re-show from warning again.
    if (!m_warned && m_list->count() > 1) {
        m_warned = true;
        const QString text = QStringLiteral("Внимание! Имеется %1 замен(ы).").arg(m_list->count());
        // Deferred to the event loop so the message box opens after the dialog is on screen, not
        // inside its show event.
        QTimer::singleShot(0, this, [this, text] { m_dialogs.warning(this, text); });
    }
}

void TFormEditCross::makeCurrent(const QString &number)
{
    m_current->setText(number);
    m_upper->showNumber(number);
}

void TFormEditCross::updateMergeButtons()
{
    const bool several = m_list->count() > 1;
    btnMerge->setEnabled(several);
    btnMergeAll->setEnabled(several);
}

// Merges the selected numbers in the store, then puts the surviving number at the top of the list
// in their place and makes it current.
void TFormEditCross::merge()
{
    QStringList selected;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            selected << m_list->item(i)->text();
    // At least two numbers are needed; with fewer, CrossMerge's own message is shown and nothing
    // changes.
    if (selected.size() < 2) {
        m_dialogs.warning(this, CrossMerge::onlyOneSelectedMessage());
        return;
    }
    QString survivor;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Each progress text goes into the window title. Non-input events are processed so the
        // title repaints during a long merge while clicks and keys wait.
        survivor = CrossMerge::merge(m_store, selected, [this](const QString &t) {
            setWindowTitle(t);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const StoreError &e) {
        QApplication::restoreOverrideCursor();
        setWindowTitle(QStringLiteral("Добавление новых замен"));
        m_dialogs.error(this, e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    setWindowTitle(QStringLiteral("Добавление новых замен"));
    // Walks backwards so takeItem does not shift the indexes still to be visited; each taken item
    // is deleted.
    for (int i = m_list->count() - 1; i >= 0; --i)
        if (m_list->item(i)->isSelected())
            delete m_list->takeItem(i);
    m_list->insertItem(0, survivor);
    m_list->clearSelection();
    makeCurrent(survivor);
    updateMergeButtons();
}

void TFormEditCross::finish(CrossDecision::Kind kind)
{
    // The decision carries the number current at the moment of the click, for example the survivor
    // of the last merge.
    m_decision = CrossDecision{kind, m_current->text()};
    done(kind == CrossDecision::Abort ? QDialog::Rejected : QDialog::Accepted);
}

void TFormEditCross::reject()
{
    // Closing the window any other way ends the import, as "&Закрыть" does.
    m_decision = CrossDecision{CrossDecision::Abort, m_current->text()};
    QDialog::reject();
}
