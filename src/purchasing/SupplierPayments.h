#pragma once

#include "purchasing/DocumentBook.h"

class ReportRun;

// Payments to suppliers: bank transfers ("ОР") and cash ("ОН"), one document each, numbered from the
// counter of the payment's own type. The owner of a payment is its supplier.
class SupplierPayments
{
public:
    static const DocumentBook &book();
    static QString bank() { return QStringLiteral("ОР"); }
    static QString cash() { return QStringLiteral("ОН"); }

    static QList<BookDocument> list(Store &store, const QString &supplier, const QString &type = {},
                                    const QDate &from = {}, const QDate &to = {});
    static BookDocument require(Store &store, const QString &displayed);
    // An empty supplier is refused with noSupplierText().
    static BookDocument add(Store &store, const ActingUser &user, const QString &supplier, const QString &type,
                            const QDate &date, Money amount, const QString &note = {});
    static BookDocument edit(Store &store, const ActingUser &user, const BookDocument &shown, const QDate &date,
                             Money amount, const QString &note);
    static bool remove(Store &store, const ActingUser &user, const BookDocument &shown, const Confirm &confirm);

    static QString noSupplierText(); // "Выберите поставщика !"
    // The payment list of a period for one supplier ("oplpostav.txt").
    static void listReport(ReportRun &run);
};
