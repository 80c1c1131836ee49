#pragma once

#include "store/Money.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class Store;

// Questions an operation asks in the middle of its work (a Yes/No confirmation). Windows answer through
// a message box, tests and the command line through a function.
using Confirm = std::function<bool(const QString &question)>;

// The delete confirmation texts. An empty optional means the row may never be deleted and no question
// is asked (the client with ID 0, the shop itself).
namespace DeleteQuestions {
std::optional<QString> client(qint64 id, const QString &name);
QString group(const QString &code, const QString &name);
QString discount(const QString &groupName);
QString car(qint64 client, const QString &car);
QString user(const QString &name, const QString &level);
QString incomingInvoice(const QString &type, const QString &number, const QDate &date);
QString returnNote(const QString &type, const QString &number, const QDate &date);
QString supplierPayment(const QString &type, const QDate &date, const QString &number);
QString expense(const QString &type, const QDate &date, const QString &number);
QString minimumStockLine(const QString &partNumber, const QString &partName);
} // namespace DeleteQuestions

// The client discount cap: a discount must leave DISCOUNTLIMIT percentage points below the supplier's
// group discount. The director may store more.
struct DiscountCheck
{
    bool accepted = false;
    QString warning; // shown when refused
};

class DiscountCap
{
public:
    static int cap(int groupDiscount, int discountLimit); // max(g - limit, 0)
    // `mayExceedCap`: the acting user's level may give more than the cap (the gates of the shell decide).
    static DiscountCheck check(int groupDiscount, int discountLimit, int discount, bool mayExceedCap);
    // The same against the store: the group's own discount and the active firm's limit are read there.
    // An unknown group counts as discount 0.
    static DiscountCheck check(Store &store, const QString &groupCode, const QString &supplier, int discount,
                               bool mayExceedCap);
};

// Follow-ups that keep stock units consistent with the rows they hang on. Each runs inside the caller's
// transaction together with the change that caused it, so either both are stored or neither.
class FollowUps
{
public:
    // After a client row was edited: units issued to a client who became a partner turn "K" -> "P", and
    // back when he stops being one. Inserted clients and changes between two other kinds change nothing.
    // Returns the number of units changed.
    static int clientTypeChanged(Store &store, qint64 clientId, const QString &oldType, const QString &newType);

    // After an incoming invoice was edited: when its supplier number or date changed, the units and lines
    // of the invoice follow. The units are found by the invoice's key alone: a waiting unit filled by the
    // invoice keeps the supplier it was ordered from. Returns false when nothing changed and no update ran.
    static bool incomingInvoiceChanged(Store &store, const QString &type, const QString &number,
                                       const QDate &oldDate,
                                       const QString &oldSupplierNumber, const QDate &newDate,
                                       const QString &newSupplierNumber);
};

// Calculated columns of the document tables; a blank operand gives a blank result.
namespace Calculated {
// Type code + last two digits of the year + "-" + number: ПР, 11.06.2003, 0002 -> ПР03-0002.
QString documentNumber(const QString &type, const QDate &date, const QString &number);
QDate paymentDue(const QDate &invoiceDate, std::optional<int> deferralDays);
std::optional<Money> incomingTotal(std::optional<Money> withoutVat, std::optional<Money> transport,
                                   std::optional<Money> vat);
std::optional<Money> returnTotal(std::optional<Money> withoutVat, std::optional<Money> vat);
} // namespace Calculated
