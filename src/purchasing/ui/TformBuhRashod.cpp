/*
 * Builds the expenses window, with a tree of expense branches and their items on the left and a
 * BookDocumentsPanel on the right for the chosen item's documents. The panel's list, add, edit and
 * remove operations are closures that call Expenses with the store, the acting user and the item
 * current at call time. loadChart refills the tree from the store and keeps the previous selection
 * where it still exists. A print action runs the report registered under its own name.
 */
#include "purchasing/ui/TformBuhRashod.h"

#include "purchasing/ui/BookDocumentsPanel.h"
#include "reporting/ui/ReportRunner.h"
#include "reports/ReportCatalogue.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowManners.h"
#include "store/StoreError.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Column 0 of each tree entry carries node and id in these two roles, and selectItem needs both to
// match.
constexpr int NodeRole = Qt::UserRole;
constexpr int IdRole = Qt::UserRole + 1;

// The item has no parent here; addChild or addTopLevelItem in loadChart hands it to the tree.
QTreeWidgetItem *entry(const ExpenseItem &item)
{
    auto *e = new QTreeWidgetItem({item.name});
    e->setData(0, NodeRole, item.node);
    e->setData(0, IdRole, item.id);
    return e;
}

} // namespace

TformBuhRashod::TformBuhRashod(Store &store, Dialogs &dialogs, ReportRunner &reports, QWidget *parent)
    : QWidget(parent, WindowManners::workWindowFlags())
    , m_store(store)
    , m_dialogs(dialogs)
    , m_reports(reports)
{
    setObjectName(QStringLiteral("TformBuhRashod"));
    setWindowTitle(QStringLiteral("Бухгалтерия - Расходы"));
    resize(900, 520);
    auto *layout = new QHBoxLayout(this);
    auto *split = new QSplitter(this);
    layout->addWidget(split);

    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("tvBuhRashod"));
    m_tree->setHeaderHidden(true);
    new ColumnSizer(m_tree, {0});
    // Each change of current item tells the panel whether an owner is chosen.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TformBuhRashod::itemChosen);

    m_panel = new BookDocumentsPanel(dialogs, Expenses::book(), QStringLiteral("actionBuhRashod"),
                                     QStringLiteral("Сумма без НДС"), split);
    m_panel->filter()->setObjectName(QStringLiteral("comboboxBuhRashodFilter"));
    // Index 1 is the panel, because the tree was added first, so the panel takes the splitter's
    // extra space.
    split->setStretchFactor(1, 3);

    actionBuhRashodPrint = new QAction(QStringLiteral("Печать"), this);
    actionBuhRashodPrint->setObjectName(QStringLiteral("actionBuhRashodPrint"));
    actionBuhRashodPrint->setStatusTip(QStringLiteral("Печать реестра расходных документов за период"));
    actionBuhRashodPrint->setToolTip(actionBuhRashodPrint->statusTip());
    connect(actionBuhRashodPrint, &QAction::triggered, this, &TformBuhRashod::actionBuhRashodPrintExecute);
    m_panel->toolBar()->addSeparator();
    m_panel->toolBar()->addAction(actionBuhRashodPrint);
    // Every action stays in sight; the splitter gives the list what the bar leaves.
    m_panel->toolBar()->setMinimumWidth(m_panel->toolBar()->sizeHint().width());

    // item() and m_user are read when the panel invokes an operation, not when the closures are
    // made.
    BookDocumentsPanel::Operations ops;
    ops.list = [this](const QString &type) { return Expenses::list(m_store, item(), type); };
    ops.add = [this](const QString &type, const QDate &date, Money amount, const QString &note) {
        return Expenses::add(m_store, m_user, item(), type, date, amount, note);
    };
    ops.edit = [this](const BookDocument &shown, const QDate &date, Money amount, const QString &note) {
        return Expenses::edit(m_store, m_user, shown, date, amount, note);
    };
    ops.remove = [this](const BookDocument &shown) {
        // Deletion is confirmed through m_dialogs, with this window as parent.
        return Expenses::remove(m_store, m_user, shown, [this](const QString &q) { return m_dialogs.question(this, q); });
    };
    m_panel->setOperations(std::move(ops));
    // The panel starts with no owner and shows Expenses::noItemText.
    m_panel->setOwnerChosen(false, Expenses::noItemText());
    WindowManners::closeOnEscape(this, m_dialogs, [this] { return m_panel->editing(); },
                                 [this] { m_panel->cancelExecute(); });
}

void TformBuhRashod::loadChart()
{
    // The key is taken before clear(), because clearing deletes every entry and the current item
    // with it.
    const std::optional<ExpenseItem> keep = item();
    m_tree->clear();
    // If the store throws, a warning is shown and any branches added before the failure stay in
    // the tree.
    try {
        for (const ExpenseBranch &b : Expenses::tree(m_store)) {
            QTreeWidgetItem *top = entry(b.top);
            for (const ExpenseItem &i : b.items)
                top->addChild(entry(i));
            m_tree->addTopLevelItem(top);
        }
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    m_tree->expandAll();
    // A kept item missing from the new chart leaves the tree with no selection, since selectItem
    // then returns false.
    if (keep)
        selectItem(keep->node, keep->id);
}

bool TformBuhRashod::selectItem(const QString &node, const QString &id)
{
    // Walks every entry, children included, in tree order and selects the first with a matching
    // node and id.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, NodeRole).toString() == node && (*it)->data(0, IdRole).toString() == id) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    return false;
}

std::optional<ExpenseItem> TformBuhRashod::item() const
{
    const QTreeWidgetItem *e = m_tree->currentItem();
    if (!e)
        return std::nullopt;
    // The name comes from the displayed text, so this works for top-level branches as well as
    // their items.
    return ExpenseItem{e->data(0, NodeRole).toString(), e->data(0, IdRole).toString(), e->text(0)};
}

// Any current entry counts as chosen, top-level branches included.
void TformBuhRashod::itemChosen() { m_panel->setOwnerChosen(item().has_value(), Expenses::noItemText()); }

void TformBuhRashod::actionBuhRashodPrintExecute()
{
    // If the catalogue has no report under this name, the action does nothing.
    if (const ReportDef *def = ReportCatalogue::find(QStringLiteral("actionBuhRashodPrint")))
        m_reports.run(*def);
}
