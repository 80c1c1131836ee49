/*
 * Lists the units of one selected line of the client window and moves the chosen units, by their
 * record numbers, into the target that the selection's mode names. The grid rows mirror m_units
 * index for index, so the current row picks the record number to move. Every move goes through
 * move(), which turns a store error into a warning. After a single move the list is read again and
 * the window stays open, while a successful move of all units closes it.
 */
#include "sales/ui/TformSklMark.h"

#include "shell/Regional.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

struct ActionText
{
    const char *add, *addAll;
};

// Maps the mode to the two actions' object names; PayNote, and any value not listed, gets the RN
// pair.
ActionText names(StockMarking::Mode mode)
{
    switch (mode) {
    case StockMarking::Mode::Receive: return {"actionAddToReceive", "actionAddToReceiveAll"};
    case StockMarking::Mode::PayLine: return {"actionAddToPay", "actionAddToPayAll"};
    case StockMarking::Mode::PayNote: break;
    }
    return {"actionAddToPayRN", "actionAddToPayAllRN"};
}

} // namespace

TformSklMark::TformSklMark(SalesRoadContext &ctx, const StockMarking::Selection &selection, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_selection(selection)
    , m_add(new QAction(QStringLiteral("Добавить"), this))
    , m_addAll(new QAction(QStringLiteral("Добавить всё"), this))
    , m_grid(new QTableWidget(0, 3, this))
{
    setObjectName(QStringLiteral("TformSklMark"));
    setWindowTitle(StockMarking::caption(selection.mode));
    const bool receive = selection.mode == StockMarking::Mode::Receive;
    const ActionText n = names(selection.mode);
    m_add->setObjectName(QString::fromLatin1(n.add));
    m_addAll->setObjectName(QString::fromLatin1(n.addAll));
    // Receive mode speaks of receiving; both pay modes share the payment texts.
    const QString one = receive ? QStringLiteral("Добавить текущую строку к получению")
                                : QStringLiteral("Добавить текущую строку к оплате");
    const QString all = receive ? QStringLiteral("Добавить все строки к получению")
                                : QStringLiteral("Добавить все строки к оплате");
    m_add->setStatusTip(one);
    m_add->setToolTip(one);
    m_addAll->setStatusTip(all);
    m_addAll->setToolTip(all);
    connect(m_add, &QAction::triggered, this, &TformSklMark::addExecute);
    connect(m_addAll, &QAction::triggered, this, &TformSklMark::addAllExecute);

    auto *bar = new QToolBar(this);
    bar->addAction(m_add);
    bar->addAction(m_addAll);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Код товара"), QStringLiteral("Наименование"), QStringLiteral("Цена (без НДС)")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // The name column shows at least 55 characters, and more when the window is wider.
    (new ColumnSizer(m_grid, {1}))->setMinimumWidth(1, m_grid->fontMetrics().averageCharWidth() * 55);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons);
    resize(720, 400);
    reload();
}

void TformSklMark::reload()
{
    try {
        // On a store error the list is emptied rather than keeping the previous rows, so the grid
        // shows no rows and both actions are disabled.
        m_units = StockMarking::list(m_ctx.store, m_selection);
    } catch (const StoreError &e) {
        m_units.clear();
        m_ctx.dialogs.warning(this, e.message());
    }
    m_grid->setRowCount(int(m_units.size()));
    for (int r = 0; r < m_units.size(); ++r) {
        const StockMarking::Unit &u = m_units[r];
        m_grid->setItem(r, 0, new QTableWidgetItem(u.partNumber));
        m_grid->setItem(r, 1, new QTableWidgetItem(u.partName));
        auto *price = new QTableWidgetItem(Regional::formatCurrency(u.price));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(r, 2, price);
    }
    // The cursor starts on the first unit, so "Добавить" has a row to act on.
    if (!m_units.isEmpty())
        m_grid->setCurrentCell(0, 0);
    m_add->setEnabled(!m_units.isEmpty());
    m_addAll->setEnabled(!m_units.isEmpty());
}

bool TformSklMark::move(const QList<qint64> &recnos)
{
    try {
        StockMarking::move(m_ctx.store, m_selection, recnos);
        return true;
    } catch (const StoreError &e) {
        m_ctx.dialogs.warning(this, e.message());
        return false;
    }
}

void TformSklMark::addExecute()
{
    const int row = m_grid->currentRow();
    // No current row, or a row past the list, does nothing.
    if (row < 0 || row >= m_units.size())
        return;
    // The list is read again whether or not the move succeeded, so the grid shows what the store
    // now lists for the selection.
    move({m_units[row].recno});
    reload();
}

void TformSklMark::addAllExecute()
{
    QList<qint64> recnos;
    // Every listed unit goes in one call. On success the dialog is accepted and closes; on failure
    // it stays open with the list read again.
    for (const StockMarking::Unit &u : m_units)
        recnos << u.recno;
    if (move(recnos))
        accept();
    else
        reload();
}

void TformSklMark::run(QWidget *parent, SalesRoadContext &ctx, const StockMarking::Selection &selection)
{
    // Runs modally; the dialog's result is not passed back to the caller.
    TformSklMark dialog(ctx, selection, parent);
    dialog.exec();
}
