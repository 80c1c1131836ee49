/*
 * Base of the client window's grid pages: a tool bar, an optional number search and a read-only
 * table with one-row selection. Subclasses name their columns, add actions and call
 * closeActionAfter in their constructor, then supply reload, which turns their lines into text
 * rows for fill, and updateActions, which runs after every current-cell change, fill and refresh.
 * Showing the page reloads it, and run wraps a store change with a warning on StoreError followed
 * by a reload.
 */
#include "sales/ui/SalesGridPage.h"

#include "shell/ui/PageActions.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/KeptPlace.h"
#include "store/StoreError.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

SalesGridPage::SalesGridPage(SalesRoadContext &ctx, const QString &objectName, const QStringList &columns,
                             QAction *closeAction, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_toolBar(new QToolBar(this))
    , m_close(closeAction)
    , m_grid(new QTableWidget(0, int(columns.size()), this))
    , m_sizer(new ColumnSizer(m_grid))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(objectName);
    m_toolBar->setObjectName(QStringLiteral("ToolBar") + objectName);
    m_grid->setObjectName(QStringLiteral("DBGrid") + objectName);
    m_grid->setHorizontalHeaderLabels(columns);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // Every move of the current cell re-evaluates the subclass's action states.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { updateActions(); });
    m_layout->addWidget(m_toolBar);
    m_layout->addWidget(m_grid, 1);
}

QAction *SalesGridPage::addAction(const QString &name, const QString &caption, const QString &hint)
{
    return PageActions::add(this, m_toolBar, m_actions, name, caption, hint);
}

void SalesGridPage::closeActionAfter()
{
    // A page built without a close action gets no separator either.
    if (m_close) {
        m_toolBar->addSeparator();
        m_toolBar->addAction(m_close);
    }
}

QAction *SalesGridPage::action(const QString &name) const { return PageActions::find(m_actions, name); }

void SalesGridPage::addNumberSearch(int column)
{
    m_searchColumn = column;
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Поиск по номеру"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("editSearch"));
    label->setBuddy(m_search);
    m_next = new QPushButton(QStringLiteral("дальше"), this);
    m_next->setObjectName(QStringLiteral("btnSearchNext"));
    row->addWidget(label);
    row->addWidget(m_search);
    row->addWidget(m_next);
    row->addStretch(1);
    // Index 1 puts the search row between the tool bar and the grid.
    m_layout->insertLayout(1, row);
    // Typing searches from the top; Enter and the button search on from the row after the current
    // one.
    connect(m_search, &QLineEdit::textEdited, this, [this] { find(false); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { find(true); });
    connect(m_next, &QPushButton::clicked, this, [this] { find(true); });
}

void SalesGridPage::find(bool next)
{
    const QString text = m_search->text().trimmed();
    if (text.isEmpty())
        return;
    // Example: with current row 3, next starts at row 4; with no current row (-1) it starts at 0.
    // The search does not wrap, and without a match the current row stays.
    const int start = next ? currentRow() + 1 : 0;
    for (int r = start; r < m_grid->rowCount(); ++r) {
        const QTableWidgetItem *item = m_grid->item(r, m_searchColumn);
        if (item && item->text().startsWith(text, Qt::CaseInsensitive)) {
            setCurrentRow(r);
            return;
        }
    }
}

int SalesGridPage::currentRow() const { return m_grid->currentRow(); }

void SalesGridPage::setCurrentRow(int row)
{
    // Out-of-range rows are ignored.
    if (row >= 0 && row < m_grid->rowCount())
        m_grid->setCurrentCell(row, 0);
}

void SalesGridPage::setColumnKinds(const QList<int> &texts, const QList<int> &numbers)
{
    m_sizer->setStretchColumns(texts);
    m_numbers = numbers;
}

void SalesGridPage::fill(const QList<QStringList> &rows, const QList<bool> &red, bool toLast)
{
    const int keep = currentRow();
    // Zeroing the row count first drops every old item before the new rows are built.
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < m_grid->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(rows[r][c]);
            if (r < red.size() && red[r])
                item->setForeground(Qt::red);
            if (m_numbers.contains(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    m_sizer->fit();
    if (!rows.isEmpty())
        setCurrentRow(toLast ? int(rows.size()) - 1 : std::clamp(keep, 0, int(rows.size()) - 1));
    // Called for an empty grid too, so subclasses update their actions for the empty state.
    updateActions();
}

void SalesGridPage::refresh()
{
    // The lines are groups without a key of their own: a line is what it shows.
    const auto key = [this](int row) {
        QStringList texts;
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            const QTableWidgetItem *item = m_grid->item(row, c);
            texts << (item ? item->text() : QString());
        }
        return texts.join(u'\t');
    };
    // The place is saved by key before reload and restored after it, so it is applied after fill
    // has made its own choice of row.
    const KeptPlace place(*m_grid, key);
    reload();
    place.restore(*m_grid, key);
    updateActions();
}

void SalesGridPage::run(const std::function<void()> &action)
{
    try {
        action();
    } catch (const StoreError &e) {
        m_ctx.dialogs.warning(this, e.message());
    }
    // Reloads after success and after a StoreError alike, so the grid shows the store as it is;
    // other exception types are not caught and skip the reload.
    reload();
}

void SalesGridPage::showEvent(QShowEvent *event)
{
    // Each show re-reads the page, so it reflects changes made on other pages.
    QWidget::showEvent(event);
    reload();
}
