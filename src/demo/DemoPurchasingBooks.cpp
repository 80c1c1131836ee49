/*
 * Fills the demo's accounting books as the user buh with level B. It writes an expense chart and
 * five expense documents booked against it, a cash payment and a bank payment to suppliers, and a
 * supplier return note. The return takes units in state 'S', so the stock must already hold them
 * when fill() runs. If the stock holds none, the return is skipped and everything else is still
 * written.
 */
#include "demo/DemoPurchasingBooks.h"

#include "purchasing/Expenses.h"
#include "purchasing/SupplierPayments.h"
#include "purchasing/SupplierReturns.h"
#include "shell/ActingUser.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

namespace DemoPurchasingBooks {

namespace {

// Parses an amount literal; the literals here are plain ASCII decimals such as "1500.00".
Money m(const char *amount) { return Money::parse(QString::fromLatin1(amount)); }

} // namespace

void fill(Store &store, const QDate &today)
{
    const ActingUser buh{QStringLiteral("buh"), QStringLiteral("B")};

    // NODE and ID together form an item's key. Nodes 01 and 02 each hold an item named "Прочие",
    // which is what makes the two look-alike names.
    const char *chart[][3] = {{"01", "02", "Прочие"},         {"02", "00", "Зарплата"},
                              {"02", "01", "Заработная плата"}, {"02", "02", "Прочие"},
                              {"03", "00", "Связь"},           {"03", "01", "Телефон и интернет"}};
    for (const auto &row : chart)
        RowWriter::insert(store, QStringLiteral("statrashod"),
                          {{QStringLiteral("NODE"), QString::fromUtf8(row[0])},
                           {QStringLiteral("ID"), QString::fromUtf8(row[1])},
                           {QStringLiteral("NAME"), QString::fromUtf8(row[2])}});
    struct Expense
    {
        const char *node, *id, *type, *amount, *note;
        int daysAgo;
    };
    const Expense expenses[] = {
        {"02", "01", "РН", "24000.00", "Зарплата за прошлый месяц", 12},
        {"02", "02", "РН", "1500.00", "Премия к празднику", 10},
        {"01", "02", "РР", "320.50", "Канцтовары", 8},
        {"03", "01", "РР", "450.00", "Интернет за месяц", 6},
        {"03", "00", "РН", "95.00", "Мобильная связь", 2},
    };
    // Each expense is dated daysAgo before today and booked to chart item node/id, with an empty
    // third field in ExpenseItem.
    for (const Expense &e : expenses)
        Expenses::add(store, buh,
                      ExpenseItem{QString::fromLatin1(e.node), QString::fromLatin1(e.id), QString()},
                      QString::fromUtf8(e.type), today.addDays(-e.daysAgo), m(e.amount), QString::fromUtf8(e.note));

    SupplierPayments::add(store, buh, QStringLiteral("ELT"), SupplierPayments::cash(), today.addDays(-9), m("1200.00"),
                          QStringLiteral("Наличными водителю"));
    SupplierPayments::add(store, buh, QStringLiteral("VIP"), SupplierPayments::bank(), today.addDays(-3), m("3150.75"),
                          QStringLiteral("Платежное поручение 118"));

    // A cash return of two units of one part still on stock.
    SqlQuery q(store, QStringLiteral("SELECT SUPPLIER, PARTNUMBER, COUNT(*) AS C FROM skltovar WHERE STATE = 'S' "
                                     "GROUP BY SUPPLIER, PARTNUMBER HAVING COUNT(*) >= 2 "
                                     "ORDER BY SUPPLIER, PARTNUMBER"));
    // Takes the first supplier and part, in sort order, with at least two units in state 'S'. When
    // there is none, the function returns before any return note is created.
    q.exec();
    if (!q.next())
        return;
    const QString supplier = q.text(QStringLiteral("SUPPLIER"));
    const QString part = q.text(QStringLiteral("PARTNUMBER"));
    // The note is dated yesterday; its units are then chosen from what returnable() reports for
    // that supplier and part.
    const ReturnNote note =
        SupplierReturns::create(store, buh, QStringLiteral("ВН"), supplier, today.addDays(-1));
    const QList<ReturnableUnit> units = SupplierReturns::returnable(store, supplier, part);
    // Only the first two returnable units go on the note. Indexing 0 and 1 relies on returnable()
    // listing at least the two units the query counted.
    SupplierReturns::addUnits(store, buh, note.key, {units[0].recno, units[1].recno});
}

} // namespace DemoPurchasingBooks
