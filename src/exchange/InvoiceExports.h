#pragma once

#include <QDate>
#include <QList>
#include <QString>

class Store;
struct InvoiceKey;
struct ActingUser;

// The TAB-separated exports of incoming invoices and delivery notes for a spreadsheet, written into the
// reports directory through the exchange writer (a failed export leaves the old file). Each returns the
// written file's path.
namespace InvoiceExports {

enum class Kind {
    CurrentInvoice, // "prihnakl.txt": the lines of one invoice
    Period,         // "prihnakl.txt": the lines of every invoice of the period
    RegisterR,      // "prihnaklsr.txt": one line per "ПР" invoice of the period
    RegisterN,      // "prihnaklsn.txt": the same for "ПН"
    DeliveryNotes,  // "prihnakl.txt": the goods of the delivery notes of the period
};

// The actions that run them, in the invoice window and the main window's export menu.
struct Action
{
    QString name;
    QString caption;
    QString hint;
    Kind kind;
};
const QList<Action> &actions();
const Action *action(const QString &name);

QString fileName(Kind kind);

// Checks the user's level for the action, then writes. A period export needs the dates, the current
// invoice export the key. Throws UserError (rights, missing invoice) or StoreError (engine, file).
QString run(Store &store, const ActingUser &user, const Action &action, const QString &reportsDir,
            const QDate &begin, const QDate &end, const InvoiceKey *invoice = nullptr);

QString currentInvoice(Store &store, const QString &reportsDir, const InvoiceKey &key);
QString period(Store &store, const QString &reportsDir, const QDate &begin, const QDate &end);
QString invoiceRegister(Store &store, const QString &reportsDir, const QString &type, const QDate &begin,
                        const QDate &end);
QString deliveryNotes(Store &store, const QString &reportsDir, const QDate &begin, const QDate &end);

QString rightsRefused();

} // namespace InvoiceExports
