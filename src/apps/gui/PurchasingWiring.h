#pragma once

#include "shell/ActingUser.h"

#include <QObject>
#include <QPointer>
#include <functional>

class Dialogs;
class ReportProject;
class TDateDlg;
class TformBuh;
class TformMain;

// Puts the incoming invoices into the running program: the window "Бухгалтерия - Приход товара" behind
// `actionPostuplenie`, and the invoice and delivery note exports of the main window's export menu.
class PurchasingWiring : public QObject
{
    Q_OBJECT
public:
    using FileOpener = std::function<void(const QString &path)>;

    PurchasingWiring(TformMain &main, Dialogs &dialogs, ReportProject &reports);

    TformBuh *invoiceWindow() const;
    TDateDlg *dateDialog() const;
    void setFileOpener(FileOpener opener) { m_opener = std::move(opener); }

    // An export action of the main window: the period dialog (its result is not checked), the wait
    // window, the file; the file is opened only when it was written.
    void runExport(const QString &action);

private:
    void loggedIn(const ActingUser &user);
    TformMain &m_main;
    Dialogs &m_dialogs;
    ActingUser m_user;
    QPointer<TformBuh> m_buh;
    QPointer<TDateDlg> m_dateDlg;
    FileOpener m_opener;
};

// The one line Subsystems calls; the wiring lives as a child of the main window.
PurchasingWiring *installPurchasing(TformMain &main, Dialogs &dialogs, ReportProject &reports);
