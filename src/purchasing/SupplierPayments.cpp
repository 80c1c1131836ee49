/*
 * Keeps supplier payments through one DocumentBook set up for the oplpostav table, with SUPPLIER
 * as the owner column, SUMMA_W_NDS as the amount, the actionOplPostav right and the bank and cash
 * types. list, require, add, edit and remove each hand the work to that book; add first refuses an
 * empty or unknown supplier. listReport does not use the book: it reads one supplier's payments
 * for a period straight from oplpostav and prints them as a fixed-width table with a total.
 */
#include "purchasing/SupplierPayments.h"

#include "purchasing/BookRules.h"
#include "reporting/ReportRun.h"
#include "store/StoreError.h"

using ReportFormat::f;

const DocumentBook &SupplierPayments::book()
{
    // A function-local static: it is built on the first call and shared by every later call and
    // every method here.
    static const DocumentBook b({QStringLiteral("oplpostav"), {QStringLiteral("SUPPLIER")},
                                 QStringLiteral("SUMMA_W_NDS"), QStringLiteral("actionOplPostav"), {bank(), cash()},
                                 QStringLiteral("Оплата")});
    return b;
}

QString SupplierPayments::noSupplierText() { return QStringLiteral("Выберите поставщика !"); }

QList<BookDocument> SupplierPayments::list(Store &store, const QString &supplier, const QString &type,
                                           const QDate &from, const QDate &to)
{
    // An empty supplier is passed as an empty owner list, not as a list holding one empty string.
    return book().list(store, supplier.isEmpty() ? QStringList() : QStringList{supplier}, type, from, to);
}

BookDocument SupplierPayments::require(Store &store, const QString &displayed)
{
    return book().require(store, displayed);
}

BookDocument SupplierPayments::add(Store &store, const ActingUser &user, const QString &supplier, const QString &type,
                                   const QDate &date, Money amount, const QString &note)
{
    // The empty case is checked before requireSupplier, so a missing choice gets the "choose a
    // supplier" text.
    if (supplier.isEmpty())
        throw UserError(noSupplierText());
    BookRules::requireSupplier(store, supplier);
    return book().add(store, user, {supplier}, type, date, amount, note);
}

BookDocument SupplierPayments::edit(Store &store, const ActingUser &user, const BookDocument &shown, const QDate &date,
                                    Money amount, const QString &note)
{
    return book().edit(store, user, shown, date, amount, note);
}

bool SupplierPayments::remove(Store &store, const ActingUser &user, const BookDocument &shown, const Confirm &confirm)
{
    // The delete question is built from the shown document's type, date and number; the book asks
    // it through confirm.
    return book().remove(store, user, shown, DeleteQuestions::supplierPayment(shown.type, shown.date, shown.number),
                         confirm);
}

void SupplierPayments::listReport(ReportRun &run)
{
    const ReportParams &p = run.params();
    // Refused without a supplier, just as add is.
    if (!p.hasSupplier())
        throw UserError(noSupplierText());
    ReportQuery q = run.query();
    q.add(QStringLiteral("SELECT DOC_DATA, SUMMA_W_NDS, NOTE FROM oplpostav WHERE SUPPLIER = :cSupplier "
                         "AND DOC_DATA >= :dBegin AND DOC_DATA <= :dEnd ORDER BY DOC_DATA, DOC_TYPE, DOC_NUM"))
        .open();
    ReportWriter &out = run.out();
    out.line(QStringLiteral("ОТЧЕТ"));
    out.line(QStringLiteral("по оплате поставщику ") + p.supplierName);
    out.line(QStringLiteral("за период с ") + run.beginText() + QStringLiteral(" по ") + run.endText());
    out.empty();
    run.createdLine();
    // The widths follow the row format below: 10 for the date, 10 for the amount with two
    // decimals, and 32 for the note column, though the note itself is padded to 30.
    const QList<int> widths{10, 10, 32};
    out.tableHead(widths, {QStringLiteral("Дата      |Сумма     |Примечание")});
    Money total;
    while (q.next()) {
        const Money amount = q.money(QStringLiteral("SUMMA_W_NDS"));
        // The total adds the exact Money values and is printed only once, after the last row.
        total += amount;
        out.line(f(u"%-10s|%10.2f|%-30s", ReportFormat::date(q.date(QStringLiteral("DOC_DATA"))), amount,
                   q.text(QStringLiteral("NOTE"))));
    }
    out.ruler(widths);
    out.empty();
    // The "c" of "ИТОГО c НДС" is a Latin letter in the files users know.
    out.line(QStringLiteral("ИТОГО c НДС: ") + ReportFormat::currency(total));
}
