/*
 * Shows the supplier list beside a BookDocumentsPanel that lists, adds, edits and removes the
 * chosen supplier's payments. The panel itself has no notion of suppliers. The Operations lambdas
 * built in the constructor call supplier() each time they run, so every call acts on the supplier
 * current at that moment. supplierChosen() tells the panel whether a supplier is chosen. Two print
 * actions on the panel's toolbar run a period report for the supplier or print the current payment
 * document through the Printer callback.
 */
#include "purchasing/ui/TformOplPostav.h"

#include "catalogue/ui/Balloon.h"
#include "purchasing/SupplierPayments.h"
#include "purchasing/ui/BookDocumentsPanel.h"
#include "reporting/SupplierList.h"
#include "reporting/ui/ReportRunner.h"
#include "reports/ReportCatalogue.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowManners.h"
#include "store/StoreError.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

TformOplPostav::TformOplPostav(Store &store, Dialogs &dialogs, ReportRunner &reports, Printer printer,
                               QWidget *parent)
    : QWidget(parent, WindowManners::workWindowFlags())
    , m_store(store)
    , m_dialogs(dialogs)
    , m_reports(reports)
    , m_printer(std::move(printer))
    , m_balloon([](const QString &text, QWidget *control) { ShowBalloon(text, BalloonKind::Warning, control); })
{
    setObjectName(QStringLiteral("TformOplPostav"));
    setWindowTitle(QStringLiteral("Оплата поставщикам"));
    resize(900, 520);
    auto *layout = new QHBoxLayout(this);
    auto *split = new QSplitter(this);
    layout->addWidget(split);

    m_suppliers = new QTreeWidget(split);
    m_suppliers->setObjectName(QStringLiteral("lvOplPostav"));
    m_suppliers->setColumnCount(2);
    m_suppliers->setHeaderLabels({QStringLiteral("Поставщик"), QString()});
    m_suppliers->setColumnHidden(1, true);
    m_suppliers->setRootIsDecorated(false);
    new ColumnSizer(m_suppliers, {0});
    // A new current supplier only updates the panel's owner-chosen state through supplierChosen().
    connect(m_suppliers, &QTreeWidget::currentItemChanged, this, &TformOplPostav::supplierChosen);

    m_panel = new BookDocumentsPanel(dialogs, SupplierPayments::book(), QStringLiteral("actionOplPostav"),
                                     QStringLiteral("Сумма с НДС"), split);
    m_panel->filter()->setObjectName(QStringLiteral("comboboxOplPostavFilter"));
    split->setStretchFactor(1, 3);
    m_panel->actionAdd()->setStatusTip(QStringLiteral("Добавить новую оплату"));
    m_panel->actionAdd()->setToolTip(QStringLiteral("Добавить новую оплату"));

    actionOplPostavPrn1 = new QAction(QStringLiteral("Отчет"), this);
    actionOplPostavPrn1->setObjectName(QStringLiteral("actionOplPostavPrn1"));
    connect(actionOplPostavPrn1, &QAction::triggered, this, &TformOplPostav::actionOplPostavPrn1Execute);
    actionOplPostavPrn2 = new QAction(QStringLiteral("Документ"), this);
    actionOplPostavPrn2->setObjectName(QStringLiteral("actionOplPostavPrn2"));
    connect(actionOplPostavPrn2, &QAction::triggered, this, &TformOplPostav::actionOplPostavPrn2Execute);
    m_panel->toolBar()->addSeparator();
    m_panel->toolBar()->addAction(actionOplPostavPrn1);
    m_panel->toolBar()->addAction(actionOplPostavPrn2);
    // Every action stays in sight; the splitter gives the list what the bar leaves.
    m_panel->toolBar()->setMinimumWidth(m_panel->toolBar()->sizeHint().width());

    // Each lambda reads supplier() when it is called rather than capturing a code now. Remove
    // hands the store a question callback so that it can ask for confirmation.
    BookDocumentsPanel::Operations ops;
    ops.list = [this](const QString &type) { return SupplierPayments::list(m_store, supplier(), type); };
    ops.add = [this](const QString &type, const QDate &date, Money amount, const QString &note) {
        return SupplierPayments::add(m_store, m_user, supplier(), type, date, amount, note);
    };
    ops.edit = [this](const BookDocument &shown, const QDate &date, Money amount, const QString &note) {
        return SupplierPayments::edit(m_store, m_user, shown, date, amount, note);
    };
    ops.remove = [this](const BookDocument &shown) {
        return SupplierPayments::remove(m_store, m_user, shown,
                                        [this](const QString &q) { return m_dialogs.question(this, q); });
    };
    m_panel->setOperations(std::move(ops));
    // The panel starts with no supplier chosen and shows the no-supplier text until one is
    // selected.
    m_panel->setOwnerChosen(false, SupplierPayments::noSupplierText());
    WindowManners::closeOnEscape(this, m_dialogs, [this] { return m_panel->editing(); },
                                 [this] { m_panel->cancelExecute(); });
}

// Keeps the chosen code across the refill and re-selects it. If that supplier is gone, the list is
// left with no chosen supplier restored. A store error leaves the list empty.
void TformOplPostav::loadSuppliers()
{
    const QString keep = supplier();
    m_suppliers->clear();
    try {
        for (const SupplierEntry &s : SupplierList::load(m_store))
            new QTreeWidgetItem(m_suppliers, {s.name, s.code});
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    if (!keep.isEmpty())
        selectSupplier(keep);
}

bool TformOplPostav::selectSupplier(const QString &code)
{
    // Matches only the hidden code column, and the whole code must match.
    const QList<QTreeWidgetItem *> found = m_suppliers->findItems(code, Qt::MatchExactly, 1);
    if (found.isEmpty())
        return false;
    m_suppliers->setCurrentItem(found.first());
    return true;
}

QString TformOplPostav::supplier() const
{
    const QTreeWidgetItem *item = m_suppliers->currentItem();
    return item ? item->text(1) : QString();
}

void TformOplPostav::supplierChosen()
{
    m_panel->setOwnerChosen(!supplier().isEmpty(), SupplierPayments::noSupplierText());
}

// Without a current supplier, a balloon points at the list and no report runs.
void TformOplPostav::actionOplPostavPrn1Execute()
{
    const QTreeWidgetItem *item = m_suppliers->currentItem();
    if (!item) {
        m_balloon(SupplierPayments::noSupplierText(), m_suppliers);
        return;
    }
    // The supplier is the window's; the dialog asks only for the period.
    ReportDef def = *ReportCatalogue::find(QStringLiteral("actionOplPostavPrn1"));
    def.dialog = DialogSetup::monthToDate(false, false);
    // Code and name are captured by value, so the parameter lambda does not hold on to the tree
    // item.
    const QString code = item->text(1), name = item->text(0);
    m_reports.run(def, [code, name](ReportParams &p) {
        p.supplier = code;
        p.supplierName = name;
    });
}

// Nothing is printed while the panel is editing or when no document is current. The supplier key
// sent is the document's first owner value.
void TformOplPostav::actionOplPostavPrn2Execute()
{
    const std::optional<BookDocument> d = m_panel->currentDocument();
    if (!d || m_panel->editing())
        return;
    m_printer(QStringLiteral("OplNakl"), {{QStringLiteral("cDocType"), d->type},
                                          {QStringLiteral("cDocNum"), d->number},
                                          {QStringLiteral("dDocData"), d->date},
                                          {QStringLiteral("cSupplier"), d->owner.value(0)}});
}
