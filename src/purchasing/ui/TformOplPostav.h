#pragma once

#include "shell/ActingUser.h"

#include <QVariantMap>
#include <QWidget>
#include <functional>

class BookDocumentsPanel;
class Dialogs;
class QAction;
class QTreeWidget;
class ReportRunner;
class Store;

// "Оплата поставщикам": the suppliers and the bank ("ОР") and cash ("ОН") payments of the chosen one,
// the payment list of a period as a text report and the printed payment document.
class TformOplPostav : public QWidget
{
    Q_OBJECT
public:
    // Prints a document: the report's name and the keys that choose it.
    using Printer = std::function<void(const QString &report, const QVariantMap &keys)>;

    TformOplPostav(Store &store, Dialogs &dialogs, ReportRunner &reports, Printer printer, QWidget *parent = nullptr);

    void setUser(const ActingUser &user) { m_user = user; }
    // Replaces the balloon message (tests answer it without a modal window).
    using Balloon = std::function<void(const QString &text, QWidget *control)>;
    void setBalloonFunction(Balloon f) { m_balloon = std::move(f); }
    // Re-reads the supplier list (suppliers are few; it is read when the window opens).
    void loadSuppliers();
    bool selectSupplier(const QString &code);
    QString supplier() const; // empty when none is chosen

    QTreeWidget *supplierList() const { return m_suppliers; }
    BookDocumentsPanel *payments() const { return m_panel; }
    QAction *actionOplPostavPrn1 = nullptr;
    QAction *actionOplPostavPrn2 = nullptr;

    void actionOplPostavPrn1Execute();
    void actionOplPostavPrn2Execute();

private:
    void supplierChosen();
    Store &m_store;
    Dialogs &m_dialogs;
    ReportRunner &m_reports;
    Printer m_printer;
    Balloon m_balloon;
    ActingUser m_user;
    QTreeWidget *m_suppliers = nullptr;
    BookDocumentsPanel *m_panel = nullptr;
};
