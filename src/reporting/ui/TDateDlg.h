#pragma once

#include "reporting/ReportDef.h"
#include "reporting/SupplierList.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The period and selection dialog shared by the reports and the period exports: two dates, the client
// type and the supplier. A report prepares it, shows it and goes on with the values shown whether the user
// pressed OK or Cancel: closing the dialog never cancels a report. The dialog lives as long as its owner,
// so the client type and the current supplier stay as the user left them.
class TDateDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TDateDlg(QWidget *parent = nullptr);

    // Fills the supplier grid; the current supplier stays current when it is still listed.
    void setSuppliers(const QList<SupplierEntry> &suppliers);
    // Sets both dates, the enabled state of each control and "Все поставщики" as a report asks.
    void prepare(const DialogSetup &setup, const QDate &today);
    // Shows the dialog modally and returns the values shown when it closed; the pickers are enabled
    // again afterwards.
    ReportParams ask();
    // The values the controls show: the client type only while its list is enabled and not
    // "Все клиенты", the supplier only while the grid is enabled.
    ReportParams values() const;

    // Makes the supplier with this code the grid's current row (false when it is not listed).
    bool selectSupplier(const QString &code);

    QDateEdit *DateTimePickerB;
    QDateEdit *DateTimePickerE;
    QGroupBox *groupAddOn;
    QComboBox *cbAddOn;
    QCheckBox *checkAddOn;
    QTableView *dbgridAddOn;
    QPushButton *buttonOk;
    QPushButton *buttonCancel;

private:
    void checkAddOnClick();
    int currentSupplierRow() const;
    QStandardItemModel *m_suppliers;
    QList<SupplierEntry> m_entries;
};
