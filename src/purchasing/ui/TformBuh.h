/*
 * Declares the purchasing dialog that pairs a register of incoming invoices with the goods lines
 * and price rows of the selected one. The header side and the line side each keep their own Mode,
 * held in m_header and m_line. Loaded headers, lines and price rows are held in lists next to the
 * item models that show them. Printing, opening exports, choosing an import file and reading
 * today's date go through Hooks supplied by the caller.
 */
#pragma once

#include "purchasing/IncomingInvoices.h"
#include "shell/ActingUser.h"

#include <QDialog>
#include <functional>

class Dialogs;
class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class Store;

// "Бухгалтерия - Приход товара": the register of incoming invoices with the goods lines of the current
// one. The window gathers input and calls IncomingInvoices; every rule and text comes from there.
class TformBuh : public QDialog
{
    Q_OBJECT
public:
    // Callbacks injected by the owner, so the dialog itself neither prints nor touches files;
    // today defaults to the system date, so callers may leave it unset.
    struct Hooks
    {
        std::function<void(const InvoiceKey &)> print;      // the printed invoice "PrihNakl"
        std::function<void(const QString &path)> openFile;  // a written export
        std::function<QString()> chooseImportFile;          // empty: cancelled
        std::function<QDate()> today = [] { return QDate::currentDate(); };
    };

    // importDir and reportsDir are stored as given in m_importDir and m_reportsDir, and hooks in
    // m_hooks.
    TformBuh(Store &store, Dialogs &dialogs, QString importDir, QString reportsDir, Hooks hooks,
             QWidget *parent = nullptr);

    // The user is held in m_user as a copy and is read when later actions run.
    void setUser(const ActingUser &user) { m_user = user; }
    // Until this is called the percent stays 0.
    void setVatPercent(int percent) { m_vatPercent = percent; }

    std::optional<InvoiceKey> currentInvoice() const;
    std::optional<InvoiceLine> currentLine() const;
    // select names the invoice to make current after reloading; by default none is requested.
    void reload(const std::optional<InvoiceKey> &select = std::nullopt);
    // A scanned box: one more unit of its part on the current invoice (ScanReceipt), the line shown.
    void receiveScanned(const QString &code);

    // Header side.
    QAction *actionBuhPrihodNaklAdd, *actionBuhPrihodNaklEdit, *actionBuhPrihodNaklDelete,
        *actionBuhPrihodNaklPost, *actionBuhPrihodNaklCancel, *actionBuhPrihodNaklPrint, *actionBuhPrihodNaklExcel;
    QComboBox *comboboxBuhPrihodNaklFilter;
    QTableView *gridInvoices;
    QGroupBox *panelHeader;
    QDateEdit *datePicker;
    QLabel *labelDue, *labelNumber, *labelGoods, *labelTotal;
    QLineEdit *editDelay, *editSupplierNumber, *editTransport, *editVat;
    QComboBox *comboSupplier;

    // Lines side.
    QAction *actionBuhPrihodNaklTovarAdd, *actionBuhPrihodNaklTovarAddNext, *actionBuhPrihodNaklTovarEdit,
        *actionBuhPrihodNaklTovarDelete, *actionBuhPrihodNaklTovarPost, *actionBuhPrihodNaklTovarCancel,
        *actionBuhPrihodNaklTovarImport;
    QTableView *gridLines;
    QGroupBox *panelLine;
    QLineEdit *editPart, *editCount, *editPrice, *editPriceVat;
    QLabel *labelPartName, *labelListPrice, *labelSum;
    QTableView *gridPrice;
    QPushButton *buttonNext;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // None means the panel is not being filled in; Adding and Editing tell a post which kind of
    // change is under way.
    enum class Mode { None, Adding, Editing };

    QWidget *buildInvoiceSide();
    QWidget *buildLineSide();
    QAction *makeAction(const QString &name, const QString &caption, const QString &hint);
    void filterChanged();
    void invoiceChanged();
    void showHeader(const std::optional<InvoiceHeader> &h);
    void updateActions();

    void invoiceAdd();
    void invoiceEdit();
    void invoicePost();
    void invoiceCancel();
    void invoiceDelete();
    void invoicePrint();
    void invoiceExcel();

    void lineAdd();
    void lineEdit();
    // Unlike the other line actions, it reports its outcome as a bool.
    bool linePost();
    void lineAddNext();
    void lineCancel();
    void lineDelete();
    void lineImport();
    void partEntered();
    void priceEntered();
    void setLinePanel(Mode mode);
    std::optional<InvoicePriceRow> pickedRow() const;
    // Reads the text of the given edit as a Money amount.
    Money typedMoney(QLineEdit *edit) const;

    Store &m_store;
    Dialogs &m_dialogs;
    QString m_importDir, m_reportsDir;
    Hooks m_hooks;
    ActingUser m_user;
    int m_vatPercent = 0;
    // State of the invoice header panel, independent of m_line.
    Mode m_header = Mode::None;
    Mode m_line = Mode::None;
    // These lists hold the same data the models below display.
    QList<InvoiceHeader> m_invoices;
    QList<InvoiceLine> m_lines;
    QList<InvoicePriceRow> m_priceRows;
    // Empty when no header is being edited.
    std::optional<InvoiceHeader> m_editedHeader;
    QStandardItemModel *m_invoiceModel, *m_lineModel, *m_priceModel;
};
