/*
 * Builds the discount dialog from a list of supplier choices; after it closes, the caller reads
 * back the coefficient, the all-suppliers flag and the chosen supplier's code. The grid rows
 * follow the order of the given list, so a grid row index is also an index into m_suppliers, and
 * supplier() relies on that to turn the current row into a code.
 */
#include "sales/ui/TSkidkaDlg.h"

#include "shell/ui/ColumnSizer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

TSkidkaDlg::TSkidkaDlg(const QList<SupplierChoice> &suppliers, QWidget *parent)
    : QDialog(parent)
    , m_suppliers(suppliers)
    , m_koef(new QSpinBox(this))
    , m_all(new QCheckBox(QStringLiteral("Все наши поставщики"), this))
    , m_grid(new QTableWidget(int(suppliers.size()), 1, this))
{
    setObjectName(QStringLiteral("TSkidkaDlg"));
    setWindowTitle(QStringLiteral("Добавление скидок клиенту"));

    auto *koefBox = new QGroupBox(QStringLiteral(" Коэффициент скидки "), this);
    // The coefficient is a percentage of the maximum discount, as the formula label says: with a
    // maximum of 10 and КОЭФ 40 the client gets 10 * 40 / 100 = 4.
    m_koef->setRange(0, 100);
    m_koef->setSingleStep(2);
    m_koef->setValue(0);
    auto *koefRow = new QHBoxLayout;
    koefRow->addWidget(new QLabel(QStringLiteral("КОЭФ ="), koefBox));
    koefRow->addWidget(m_koef);
    koefRow->addWidget(new QLabel(QStringLiteral("(0 - 100)"), koefBox));
    koefRow->addStretch();
    auto *koefLayout = new QVBoxLayout(koefBox);
    koefLayout->addWidget(new QLabel(QStringLiteral("СКИДКА клиента = (СКИДКА макс * КОЭФ) / 100"), koefBox));
    koefLayout->addLayout(koefRow);

    auto *supBox = new QGroupBox(QStringLiteral(" Поставщики "), this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Поставщик")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setObjectName(QStringLiteral("DBGridSuppliers"));
    new ColumnSizer(m_grid, {0});
    // A supplier without a name is shown by its code.
    for (int i = 0; i < suppliers.size(); ++i)
        m_grid->setItem(i, 0, new QTableWidgetItem(suppliers[i].name.isEmpty() ? suppliers[i].code
                                                                               : suppliers[i].name));
    if (!suppliers.isEmpty())
        m_grid->setCurrentCell(0, 0);
    // The dialog starts on all suppliers, so the grid stays disabled until the box is cleared; the
    // connection below keeps the two in step afterwards.
    m_all->setChecked(true);
    m_grid->setEnabled(false);
    connect(m_all, &QCheckBox::toggled, m_grid, [this](bool all) { m_grid->setEnabled(!all); });
    auto *supLayout = new QVBoxLayout(supBox);
    supLayout->addWidget(m_all);
    supLayout->addWidget(m_grid);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(koefBox);
    layout->addWidget(supBox, 1);
    layout->addWidget(buttons);
}

int TSkidkaDlg::coefficient() const { return m_koef->value(); }

bool TSkidkaDlg::allSuppliers() const { return m_all->isChecked(); }

QString TSkidkaDlg::supplier() const
{
    // Example: with the box cleared and the cursor on row 2 of three suppliers, the result is the
    // third supplier's code. It is empty when the box is checked, when the list is empty (no
    // current cell, row -1) or when the row is past the list.
    const int row = m_grid->currentRow();
    if (allSuppliers() || row < 0 || row >= m_suppliers.size())
        return {};
    return m_suppliers[row].code;
}
