/*
 * Builds and runs a modal dialog asking for a start and end date, a client type and, optionally,
 * one supplier from a grid. A report fills the grid with setSuppliers, configures the controls
 * with prepare, then calls ask, which runs the dialog and reads the values back whatever button
 * closed it. The grid's rows and m_entries are filled together from one list, so a grid row number
 * indexes m_entries directly. Whether the grid is enabled decides whether values() reports a
 * supplier.
 */
#include "reporting/ui/TDateDlg.h"

#include "shell/Regional.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Each picker opens a calendar, shows dates in the regional format and starts at today's date,
// until prepare sets it.
QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(Regional::dateFormat());
    edit->setDate(QDate::currentDate());
    return edit;
}

} // namespace

// The supplier model is created with one column and no rows, and is owned by the dialog.
TDateDlg::TDateDlg(QWidget *parent)
    : QDialog(parent)
    , m_suppliers(new QStandardItemModel(0, 1, this))
{
    setObjectName(QStringLiteral("DateDlg"));
    setWindowTitle(QStringLiteral("Введите  значение"));
    setModal(true);

    DateTimePickerB = datePicker(this, "DateTimePickerB");
    DateTimePickerE = datePicker(this, "DateTimePickerE");
    auto *labelB = new QLabel(QStringLiteral("Дата начала"), this);
    auto *labelE = new QLabel(QStringLiteral("Дата окончания"), this);
    labelB->setBuddy(DateTimePickerB);
    labelE->setBuddy(DateTimePickerE);

    groupAddOn = new QGroupBox(QStringLiteral(" Дополнительные условия "), this);
    cbAddOn = new QComboBox(groupAddOn);
    cbAddOn->setObjectName(QStringLiteral("cbAddOn"));
    cbAddOn->setEditable(false);
    // The choices come from clientTypeChoices. values() treats index 0, the one selected here, as
    // "no client type".
    cbAddOn->addItems(clientTypeChoices());
    cbAddOn->setCurrentIndex(0);
    auto *labelType = new QLabel(QStringLiteral("Тип клиента"), groupAddOn);
    labelType->setBuddy(cbAddOn);

    checkAddOn = new QCheckBox(QStringLiteral("Все поставщики"), groupAddOn);
    checkAddOn->setObjectName(QStringLiteral("checkAddOn"));
    // The box starts checked and the grid starts disabled (below), so by default no supplier is
    // chosen.
    checkAddOn->setChecked(true);

    m_suppliers->setHorizontalHeaderLabels({QStringLiteral("Поставщик")});
    dbgridAddOn = new QTableView(groupAddOn);
    dbgridAddOn->setObjectName(QStringLiteral("dbgridAddOn"));
    dbgridAddOn->setModel(m_suppliers);
    dbgridAddOn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgridAddOn->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgridAddOn->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgridAddOn->horizontalHeader()->setStretchLastSection(true);
    dbgridAddOn->verticalHeader()->hide();
    dbgridAddOn->setEnabled(false);

    auto *groupLayout = new QGridLayout(groupAddOn);
    groupLayout->addWidget(labelType, 0, 0);
    groupLayout->addWidget(cbAddOn, 0, 1);
    groupLayout->addWidget(checkAddOn, 1, 0, 1, 2);
    groupLayout->addWidget(dbgridAddOn, 2, 0, 1, 2);

    auto *buttons = new QDialogButtonBox(this);
    buttonOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttonCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttonOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *dates = new QGridLayout;
    dates->addWidget(labelB, 0, 0);
    dates->addWidget(labelE, 0, 1);
    dates->addWidget(DateTimePickerB, 1, 0);
    dates->addWidget(DateTimePickerE, 1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(groupAddOn, 1);
    layout->addWidget(buttons);

    // A click, not a programmatic change: prepare() sets the box and the grid on its own.
    connect(checkAddOn, &QCheckBox::clicked, this, &TDateDlg::checkAddOnClick);
    resize(360, 380);
}

// Unchecking "Все поставщики" enables the grid for choosing one supplier; checking it again
// disables the grid, so values() leaves the supplier out.
void TDateDlg::checkAddOnClick() { dbgridAddOn->setEnabled(!checkAddOn->isChecked()); }

void TDateDlg::setSuppliers(const QList<SupplierEntry> &suppliers)
{
    // The current supplier's code is noted before the list is replaced, because m_entries and the
    // model rows are about to change.
    const int row = currentSupplierRow();
    const QString current = row >= 0 ? m_entries.at(row).code : QString();
    m_entries = suppliers;
    // The model is emptied and rebuilt in the list's order, keeping row i paired with
    // m_entries[i]. Each item also carries its code under Qt::UserRole.
    m_suppliers->removeRows(0, m_suppliers->rowCount());
    for (const SupplierEntry &s : suppliers) {
        auto *item = new QStandardItem(s.name);
        item->setData(s.code, Qt::UserRole);
        m_suppliers->appendRow(item);
    }
    // The grid falls back to the first row when there was no current supplier or its code is no
    // longer listed. An empty list leaves no current row.
    if (current.isEmpty() || !selectSupplier(current))
        if (!m_entries.isEmpty())
            dbgridAddOn->setCurrentIndex(m_suppliers->index(0, 0));
}

// A linear search over m_entries. Because the rows match the entries, the found index is also the
// grid row. With duplicate codes, the first one wins.
bool TDateDlg::selectSupplier(const QString &code)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).code == code) {
            dbgridAddOn->setCurrentIndex(m_suppliers->index(i, 0));
            return true;
        }
    }
    return false;
}

// Returns -1 when the grid has no current row, or when a stale index points past m_entries, so
// callers can index m_entries without a further check.
int TDateDlg::currentSupplierRow() const
{
    const QModelIndex index = dbgridAddOn->currentIndex();
    return index.isValid() && index.row() < m_entries.size() ? index.row() : -1;
}

// checkAddOn->setChecked does not emit clicked, so checkAddOnClick does not run here. The grid's
// enabled state comes only from setup.gridEnabled and may differ from what the box would imply.
void TDateDlg::prepare(const DialogSetup &setup, const QDate &today)
{
    DateTimePickerB->setDate(setup.startDate(today));
    DateTimePickerE->setDate(today);
    DateTimePickerB->setEnabled(setup.datesEnabled);
    DateTimePickerE->setEnabled(setup.datesEnabled);
    cbAddOn->setEnabled(setup.clientTypeEnabled);
    checkAddOn->setChecked(setup.allSuppliersChecked);
    checkAddOn->setEnabled(setup.allSuppliersEnabled);
    dbgridAddOn->setEnabled(setup.gridEnabled);
}

// exec's result is ignored. OK and Cancel both return the controls' values.
ReportParams TDateDlg::ask()
{
    exec();
    const ReportParams p = values();
    // The date pickers are re-enabled after each run, whatever prepare set.
    DateTimePickerB->setEnabled(true);
    DateTimePickerE->setEnabled(true);
    return p;
}

ReportParams TDateDlg::values() const
{
    ReportParams p;
    p.begin = DateTimePickerB->date();
    p.end = DateTimePickerE->date();
    // A disabled client-type list, or the first choice, leaves clientType empty.
    if (cbAddOn->isEnabled() && cbAddOn->currentIndex() > 0)
        p.clientType = cbAddOn->currentText();
    const int row = currentSupplierRow();
    // The supplier code and name come from the same m_entries row as the grid's current row.
    if (dbgridAddOn->isEnabled() && row >= 0) {
        p.supplier = m_entries.at(row).code;
        p.supplierName = m_entries.at(row).name;
    }
    return p;
}
