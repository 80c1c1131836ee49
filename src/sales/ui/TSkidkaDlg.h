#pragma once

#include "sales/ClientDiscounts.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;
class QTableWidget;

// "Добавление скидок клиенту": the coefficient for discounts on all groups at once, and whether they
// go to all our suppliers' groups or to one supplier's. Enter confirms, Escape cancels.
class TSkidkaDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSkidkaDlg(const QList<SupplierChoice> &suppliers, QWidget *parent = nullptr);

    int coefficient() const;
    bool allSuppliers() const;
    // The supplier chosen in the grid; empty when all suppliers are meant or none is chosen.
    QString supplier() const;

    QSpinBox *coefficientBox() const { return m_koef; }
    QCheckBox *allSuppliersBox() const { return m_all; }
    QTableWidget *supplierGrid() const { return m_grid; }

private:
    QList<SupplierChoice> m_suppliers;
    QSpinBox *m_koef;
    QCheckBox *m_all;
    QTableWidget *m_grid;
};
