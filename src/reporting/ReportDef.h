#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ReportRun;

// What a report may ask in the selection dialog (`TDateDlg`) before it runs: the dialog's dates, which
// controls are enabled and the initial state of "Все поставщики". A report without a setup asks nothing.
struct DialogSetup
{
    enum class Start { Today, FirstOfMonth };
    Start start = Start::Today;       // "Дата начала"; "Дата окончания" is always today
    bool datesEnabled = true;
    bool clientTypeEnabled = false;
    bool allSuppliersChecked = true;
    bool allSuppliersEnabled = false;
    bool gridEnabled = false;         // the supplier grid; a report filters by supplier only while enabled

    QDate startDate(const QDate &today) const;

    // The shapes the reports use.
    // Both dates today and disabled, client type disabled, "Все поставщики" checked and enabled.
    static DialogSetup supplierOnly();
    // The period from the first day of the month to today, editable; the other controls as given.
    static DialogSetup monthToDate(bool clientType, bool supplierCheckEnabled);
};

// The values a report runs with: the dialog's values as shown when it closed (OK or Cancel alike), or
// the command line's. A supplier and a client type are empty when the report must not filter by them.
struct ReportParams
{
    QDate begin;
    QDate end;
    QString clientType;    // empty for "Все клиенты" or when the list is disabled
    QString supplier;      // `supplier`.`SUPPLIER`, empty unless the grid was enabled
    QString supplierName;  // that supplier's `NAME`

    bool hasSupplier() const { return !supplier.isEmpty(); }
    bool hasClientType() const { return !clientType.isEmpty(); }
};

// One entry of the report catalogue: the main window's action, its texts and file, its dialog and the
// body that writes the file. A report whose body is not built yet has an empty body and stays disabled.
struct ReportDef
{
    QString action;     // objectName of the main window's QAction
    QString caption;
    QString hint;
    QString fileName;   // in the reports directory
    QString menuText;   // the caption as the menu shows it, with its accelerator
    bool turnover = false; // listed in the submenu "Обороты"
    // An error is shown as a warning and the file, as far as written, is still opened (rather than an
    // error box and no file).
    bool warnOnError = false;
    std::optional<DialogSetup> dialog;
    std::function<void(ReportRun &)> body;

    bool isBuilt() const { return bool(body); }
};

// The entries of the client type list of the selection dialog; the first means "no filter".
const QStringList &clientTypeChoices();
