/*
 * A modal number dialog: setup() fills the label, the range and the start value, and ask() runs
 * the dialog once and returns the entered value.
 */
#include "sales/ui/TSpinDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TSpinDlg::TSpinDlg(QWidget *parent)
    : QDialog(parent)
    , m_label(new QLabel(this))
    , m_spin(new QSpinBox(this))
    , m_range(new QLabel(this))
{
    setObjectName(QStringLiteral("TSpinDlg"));
    setWindowTitle(QStringLiteral("Введите  значение"));
    m_spin->setObjectName(QStringLiteral("SpinEdit1"));
    m_label->setBuddy(m_spin);
    auto *row = new QHBoxLayout;
    row->addWidget(m_spin, 1);
    row->addWidget(m_range);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

void TSpinDlg::setup(const QString &label, int initial, int minimum, int maximum)
{
    m_label->setText(label);
    // The range is set before the value, so a start value such as 150 with a maximum of 200 isn't
    // clamped to the spin box's default upper bound of 99; a start value outside the given range
    // is still pulled into it.
    m_spin->setRange(minimum, maximum);
    m_spin->setValue(initial);
    m_spin->selectAll();
    m_range->setText(QStringLiteral("(%1 - %2)").arg(minimum).arg(maximum));
    m_spin->setFocus();
}

int TSpinDlg::value() const { return m_spin->value(); }

int TSpinDlg::ask(QWidget *parent, const QString &label, int initial, int minimum, int maximum)
{
    TSpinDlg dlg(parent);
    dlg.setup(label, initial, minimum, maximum);
    // A cancel and an OK on the unchanged value give the caller the same result.
    return dlg.exec() == QDialog::Accepted ? dlg.value() : initial;
}
