/*
 * A dialog that lists part numbers searched for and not bought within a date period, optionally
 * filtered by kind. Selecting a line loads the price rows for its replacement number into the
 * offers grid. "В минимум склада" hands the line, the chosen offer and a count to
 * LostDemandHandOver. "Удалить старые" purges search records dated before the period start.
 * m_lines and m_offerRows are kept row-aligned with their grids, and every action checks the
 * current rows against them.
 */
#include "purchasing/ui/LostDemandWindow.h"

#include "purchasing/LostDemandHandOver.h"
#include "purchasing/MinimumStock.h"
#include "shell/Regional.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/PageActions.h"
#include "shell/ui/ReadOnlyTable.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

LostDemandWindow::LostDemandWindow(Store &store, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("LostDemandWindow"));
    setWindowTitle(QStringLiteral("Неудовлетворенный спрос"));
    resize(900, 600);

    QAction *refresh = addAction("actionLostDemandRefresh", QStringLiteral("Показать"),
                                 QStringLiteral("Показать номера, которые искали и не купили за период"));
    refresh->setShortcut(Qt::Key_F5);
    connect(refresh, &QAction::triggered, this, &LostDemandWindow::actionLostDemandRefreshExecute);
    QAction *toMinimum = addAction("actionLostDemandToMinimum", QStringLiteral("В минимум склада"),
                                   QStringLiteral("Добавить товар в минимум склада выбранного поставщика"));
    connect(toMinimum, &QAction::triggered, this, &LostDemandWindow::actionLostDemandToMinimumExecute);
    QAction *purge = addAction("actionLostDemandPurge", QStringLiteral("Удалить старые"),
                               QStringLiteral("Удалить записи поисков до начала периода"));
    connect(purge, &QAction::triggered, this, &LostDemandWindow::actionLostDemandPurgeExecute);

    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    for (QDateEdit *e : {m_from, m_to}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    m_kind = new QComboBox(this);
    m_kind->addItem(QStringLiteral("все"));
    // Each kind stores its int value as item data. "все" has no data, so a refresh sees invalid
    // data and passes no kind.
    for (LostDemand::Kind k : {LostDemand::Kind::NotFound, LostDemand::Kind::NoStock, LostDemand::Kind::NotBought})
        m_kind->addItem(LostDemand::kindCaption(k), int(k));
    setToday(m_today);

    auto button = [this](QAction *a) {
        auto *b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("С"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("по"), this));
    top->addWidget(m_to);
    top->addWidget(new QLabel(QStringLiteral("Вид"), this));
    top->addWidget(m_kind);
    top->addWidget(button(refresh));
    top->addStretch(1);
    top->addWidget(button(purge));

    m_grid = readOnlyTable(this, QStringLiteral("lostDemandGrid"),
                           {QStringLiteral("Номер"), QStringLiteral("Вид"), QStringLiteral("Код замены"),
                            QStringLiteral("Наименование"), QStringLiteral("Запросов"),
                            QStringLiteral("Последний запрос")},
                           {3}, {4});
    // Any move in the demand grid reloads the offers for the new line.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { lineChanged(); });

    m_offers = readOnlyTable(this, QStringLiteral("offersGrid"),
                             {QStringLiteral("Поставщик"), QStringLiteral("Код товара"), QStringLiteral("Код группы"),
                              QStringLiteral("Наименование"), QStringLiteral("Розница с НДС")},
                             {0, 3}, {4});
    connect(m_offers, &QTableWidget::currentCellChanged, this, [this] { updateActions(); });
    m_count = new QSpinBox(this);
    // The count starts at 1, so a hand-over never asks for zero units and never exceeds
    // MinimumStock::MaxCount.
    m_count->setRange(1, MinimumStock::MaxCount);
    auto *handOver = new QHBoxLayout;
    handOver->addWidget(new QLabel(QStringLiteral("Количество"), this));
    handOver->addWidget(m_count);
    handOver->addWidget(button(toMinimum));
    handOver->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 3);
    layout->addWidget(new QLabel(QStringLiteral("Поставщики этого товара"), this));
    layout->addWidget(m_offers, 1);
    layout->addLayout(handOver);
    updateActions();
}

QAction *LostDemandWindow::addAction(const char *name, const QString &caption, const QString &hint)
{
    // Actions are registered in m_actions so that action() can find them later by object name.
    return PageActions::add(this, m_actions, QString::fromLatin1(name), caption, hint);
}

QAction *LostDemandWindow::action(const QString &name) const
{
    return PageActions::find(m_actions, name);
}

void LostDemandWindow::setToday(const QDate &today)
{
    m_today = today;
    // A month back: enough to see what keeps being asked for.
    m_from->setDate(today.addMonths(-1));
    m_to->setDate(today);
}

void LostDemandWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list is refreshed each time the dialog is shown, so reopening it shows current data.
    actionLostDemandRefreshExecute();
}

void LostDemandWindow::actionLostDemandRefreshExecute()
{
    std::optional<LostDemand::Kind> kind;
    if (m_kind->currentData().isValid())
        kind = LostDemand::Kind(m_kind->currentData().toInt());
    try {
        m_lines = LostDemand::list(m_store, m_user, m_from->date(), m_to->date(), kind, m_today);
    } catch (const StoreError &e) {
        // On failure the grid is emptied rather than left showing rows from an earlier period.
        m_lines.clear();
        m_dialogs.error(this, e.message());
    }
    m_grid->setRowCount(int(m_lines.size()));
    for (int r = 0; r < m_lines.size(); ++r) {
        const LostDemand::Line &l = m_lines.at(r);
        fillTableRow(m_grid, r, {l.number, LostDemand::kindCaption(l.kind), l.crossNumber, l.partName,
                                 Regional::formatCount(l.count), l.last.toString(QStringLiteral("dd.MM.yyyy HH:mm"))});
    }
    // setCurrentCell emits no signal when the list is empty or the cell is already current, so
    // lineChanged is called explicitly to keep the offers in step.
    if (!m_lines.isEmpty())
        m_grid->setCurrentCell(0, 0);
    lineChanged();
}

void LostDemandWindow::lineChanged()
{
    const int row = m_grid->currentRow();
    m_offerRows.clear();
    // Offers are looked up by the replacement number, not by the searched number; a line without
    // one shows no offers.
    if (row >= 0 && row < m_lines.size() && !m_lines.at(row).crossNumber.isEmpty()) {
        try {
            m_offerRows = PartSearch::priceRows(m_store, m_lines.at(row).crossNumber);
        } catch (const StoreError &e) {
            m_dialogs.error(this, e.message());
        }
    }
    m_offers->setRowCount(int(m_offerRows.size()));
    for (int r = 0; r < m_offerRows.size(); ++r) {
        const PriceRow &p = m_offerRows.at(r);
        // The supplier is shown by name and falls back to its code when the name is empty.
        fillTableRow(m_offers, r, {p.supName.isEmpty() ? p.supplier : p.supName, p.partNumber, p.groupCode,
                                   p.partName, Regional::formatCurrency(p.roznica)});
    }
    if (!m_offerRows.isEmpty())
        m_offers->setCurrentCell(0, 0);
    updateActions();
}

void LostDemandWindow::updateActions()
{
    const int row = m_grid->currentRow();
    const bool line = row >= 0 && row < m_lines.size();
    const int offer = m_offers->currentRow();
    // Handing over needs both a current demand line and a current offer.
    action(QStringLiteral("actionLostDemandToMinimum"))->setEnabled(line && offer >= 0 && offer < m_offerRows.size());
}

void LostDemandWindow::actionLostDemandToMinimumExecute()
{
    const int row = m_grid->currentRow();
    const int offer = m_offers->currentRow();
    // The selection is checked again here because the action can run through its own trigger,
    // independent of the enabled state shown.
    if (row < 0 || row >= m_lines.size() || offer < 0 || offer >= m_offerRows.size())
        return;
    const PriceRow &p = m_offerRows.at(offer);
    try {
        // The hand-over receives the demand line, the offer's supplier, part and group codes, and
        // the chosen count.
        LostDemandHandOver::handOver(m_store, m_user, m_lines.at(row), {p.supplier, p.partNumber, p.groupCode},
                             m_count->value());
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
        return;
    }
    m_dialogs.information(this, QStringLiteral("Товар %1 добавлен в минимум склада поставщика %2 (%3 шт.)")
                                    .arg(p.partNumber, p.supName.isEmpty() ? p.supplier : p.supName)
                                    .arg(m_count->value()));
}

void LostDemandWindow::actionLostDemandPurgeExecute()
{
    // The cut-off is the period's start date, so a purge removes only records before the visible
    // period.
    const QDate before = m_from->date();
    if (!m_dialogs.question(this, QStringLiteral("Удалить записи поисков до %1?").arg(StoreDates::format(before))))
        return;
    try {
        const int gone = LostDemand::purgeBefore(m_store, m_user, before);
        m_dialogs.information(this, QStringLiteral("Удалено записей: %1").arg(gone));
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        return;
    }
    // The list is refreshed only after a successful purge; on error the old rows stay as they
    // were.
    actionLostDemandRefreshExecute();
}
