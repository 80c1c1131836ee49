/*
 * Writes the debt reports as fixed-width text tables. Each report builds a ReportQuery, opens it,
 * writes a heading and column header through the ReportRun, then writes one formatted line per
 * result row. Client reports add per-client subtotals with VAT and gross. The two client reports
 * share clientDebtReport and the two supplier reports share supplierDebtReport; a flag picks the
 * variant, and the four public functions only pass that flag.
 */
#include "reports/DebtReports.h"

#include "reporting/ReportPeriod.h"
#include "reporting/ReportRun.h"
#include "store/UnitState.h"

using ReportFormat::currency;
using ReportFormat::cut;
using ReportFormat::f;
using ReportFormat::fill;

namespace DebtReports {

namespace {

// Turns a UTF-8 literal into a QString. The SQL and Russian texts are written as plain string
// literals.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// The two client debt reports differ in their query, columns and the lines around a client's totals.
void clientDebtReport(ReportRun &run, bool overdueOnly)
{
    // The query is grouped on every selected column except the count, so each row is one part at
    // one price and due date for one client, with COUNT(*) giving the number of units.
    ReportQuery q = run.query();
    q.add(s("SELECT c.NAME AS CLIENT, c.ID AS CLIENT_ID, t.PARTNUMBER, t.PARTNAME, COUNT(*) AS KOLVO,"
            " t.PRICE_WO_NDS_CL, "));
    q.add(overdueOnly ? s("t.D_OPLATY_CL_ORIENTIR") : s("t.D_POLUCHENIA_CL, t.D_OPLATY_CL_ORIENTIR"));
    q.add(s(" FROM skltovar t INNER JOIN clients c ON t.CLIENT_NR = c.ID WHERE "))
        .addStates(s("t.STATE"), UnitState::issuedUnpaid());
    // A due date never set is the earliest day: always overdue.
    if (overdueOnly)
        q.add(s(" AND (t.D_OPLATY_CL_ORIENTIR IS NULL OR t.D_OPLATY_CL_ORIENTIR < :dToday)"));
    q.groupAndOrderBy(
         s("c.NAME, c.ID, t.PARTNUMBER, t.PARTNAME, t.PRICE_WO_NDS_CL, ")
         + (overdueOnly ? s("t.D_OPLATY_CL_ORIENTIR") : s("t.D_POLUCHENIA_CL, t.D_OPLATY_CL_ORIENTIR")))
        .open();

    ReportWriter &out = run.out();
    // One width per column of the header text. The overdue report has one column fewer, because it
    // drops the receipt date.
    const QList<int> widths = overdueOnly ? QList<int>{40, 22, 40, 10, 10, 11, 10, 4}
                                          : QList<int>{40, 22, 40, 8, 10, 10, 11, 11, 5};
    if (overdueOnly) {
        run.heading(s("по просроченным платежам клиентов на ") + run.nowText());
        out.tableHead(widths, {s("Клиент                                  |Код товара            |"
                                 "Наименование                            |Кол-во    |Цена б/НДС|Сумма б/НДС|"
                                 "Дата плат.|Долг")});
    } else {
        run.heading(s("по клиентской задолженности на ") + run.nowText());
        out.tableHead(widths, {s("Клиент                                  |Код товара            |"
                                 "Наименование                            |Кол-во  |Цена б/НДС|Сумма     |"
                                 "Дата получ.|Дата оплаты|Срок")});
    }
    // A line as long as the full ruler, used by the full client report as the divider around
    // client totals.
    const QString dashes = fill(ReportFormat::ruler(widths).size());
    const Vat &vat = run.vat();
    // Writes a client's totals: the net sum, its VAT and the gross sum. Between clients a divider
    // follows. After the last client, the overdue report draws a line of '=' and the full report a
    // ruler.
    const auto clientBlock = [&](Money sum, bool last) {
        out.line(overdueOnly ? ReportFormat::ruler(widths) : dashes);
        out.line(s("Итого по клиенту: ") + currency(sum));
        out.line(s("             НДС: ") + currency(vat.tax(sum)));
        out.line(s("Всего по клиенту: ") + currency(vat.gross(sum)));
        if (!last)
            out.line(overdueOnly ? ReportFormat::ruler(widths) : dashes);
        else if (overdueOnly)
            out.line(fill(dashes.size(), QLatin1Char('=')));
        else
            out.ruler(widths);
    };

    const QDate today = run.today();
    bool first = true;
    qlonglong client = 0;
    Money clientSum;
    Money total;
    while (q.next()) {
        // Clients are told apart by ID, not name, so two clients with the same name get separate
        // blocks.
        const qlonglong id = q.integer(s("CLIENT_ID"));
        if (first) {
            client = id;
            first = false;
        } else if (id != client) {
            clientBlock(clientSum, false);
            total += clientSum;
            clientSum = Money();
            client = id;
        }
        const qlonglong count = q.integer(s("KOLVO"));
        const Money price = q.money(s("PRICE_WO_NDS_CL"));
        // The line sum is price times count, e.g. 12.50 × 3 = 37.50, and it is added to the
        // client's subtotal.
        const Money sum = price * count;
        const QDate due = q.date(s("D_OPLATY_CL_ORIENTIR"));
        // The two reports pass the due date and today to ReportDays::between in opposite order for
        // their last column.
        if (overdueOnly)
            out.line(f(u"%-40s|%-22s|%-40s|  %-8s|%10.2f|%10.2f |%10s|%4.0f", cut(q.text(s("CLIENT")), 40),
                       q.text(s("PARTNUMBER")), q.text(s("PARTNAME")), QString::number(count), price, sum,
                       ReportFormat::date(due), ReportDays::between(due, today)));
        else
            out.line(f(u"%-40s|%-22s|%-40s|%8s|%10.2f|%10.2f| %10s| %10s| %4.0f", cut(q.text(s("CLIENT")), 40),
                       q.text(s("PARTNUMBER")), cut(q.text(s("PARTNAME")), 40), QString::number(count), price,
                       sum, ReportFormat::date(q.date(s("D_POLUCHENIA_CL"))), ReportFormat::date(due),
                       ReportDays::between(today, due)));
        clientSum += sum;
    }
    // The last client is closed after the loop. With no rows at all, this still writes one block
    // of zero totals.
    clientBlock(clientSum, true);
    // The report total adds the net client subtotals. VAT and gross are then derived from that net
    // total.
    total += clientSum;

    out.empty();
    out.line(s("ИТОГО без НДС: ") + currency(total));
    out.line(s("          НДС: ") + currency(vat.tax(total)));
    out.line(s("  ВСЕГО с НДС: ") + currency(vat.gross(total)));
}

// Lists, per supplier, invoice and part, the purchase value of units in the unpaid-by-clients
// states, together with the client each unit went to.
void supplierDebtReport(ReportRun &run, bool ownStockOnly)
{
    ReportQuery q = run.query();
    // Units are matched to their incoming invoice by the invoice's key: two invoices may share the
    // supplier's number and date.
    q.add(s("SELECT s.NAME AS SUPPNAME, s.SUPPLIER, t.PRIH_NAKL_DATA, t.PRIH_NAKL_SUPP, n.OTSROCHKA,"
            " t.PARTNUMBER, t.PARTNAME, COUNT(*) AS KOLVO, SUM(t.PRICE_WO_NDS_VHOD) AS SUMMA,"
            " c.NAME AS KLIENT, c.ID AS CLIENT_ID FROM skltovar t"
            " INNER JOIN supplier s ON t.SUPPLIER = s.SUPPLIER"
            " INNER JOIN prihnakl n ON t.PRIH_NAKL_TYPE = n.PRIH_NAKL_TYPE"
            " AND t.PRIH_NAKL_DATA = n.PRIH_NAKL_DATA AND t.PRIH_NAKL_NUM = n.PRIH_NAKL_NUM"
            " INNER JOIN clients c ON t.CLIENT_NR = c.ID WHERE "));
    // The own-stock variant prepends its conditions and ends them with AND, so the state condition
    // added next follows directly.
    if (ownStockOnly) {
        // Client 0 is the shop's own stock; units booked at no cost owe nobody anything.
        q.add(s("t.CLIENT_NR = 0 AND t.PRICE_WO_NDS_VHOD > :mMinPrice AND "))
            .bind(s("mMinPrice"), Money::fromRaw(90));
    }
    // Grouping keeps supplier, invoice, part and client apart. SUMMA is the sum of the purchase
    // prices of that group's units.
    q.addStates(s("t.STATE"), UnitState::unpaidByClients())
        .addSupplierFilter(s(" AND t.SUPPLIER = "))
        .groupAndOrderBy(s("s.NAME, s.SUPPLIER, t.PRIH_NAKL_DATA, t.PRIH_NAKL_SUPP, n.OTSROCHKA, t.PARTNUMBER,"
                           " t.PARTNAME, c.NAME, c.ID"))
        .open();

    ReportWriter &out = run.out();
    run.heading(s("расшифровка задолженности перед поставщиками на ") + run.nowText());
    const QList<int> widths = {29, 10, 3, 22, 22, 40, 7, 12, 40};
    out.tableHead(widths, {s("Поставщик                    |Дата накл.|Отс|Накладная поставщика  |"
                             "Код товара            |Наименование                            |Кол-во |"
                             "Сумма б/НДС |Клиент")});
    Money total;
    while (q.next()) {
        const Money sum = q.money(s("SUMMA"));
        out.line(f(u"%-29s|%s|%3s|%-22s|%-22s|%-40s|%6s |%12.2n|%-40s", q.text(s("SUPPNAME")),
                   ReportFormat::date(q.date(s("PRIH_NAKL_DATA"))), q.text(s("OTSROCHKA")),
                   q.text(s("PRIH_NAKL_SUPP")), q.text(s("PARTNUMBER")), cut(q.text(s("PARTNAME")), 40),
                   q.text(s("KOLVO")), sum, cut(q.text(s("KLIENT")), 40)));
        total += sum;
    }
    out.ruler(widths);
    out.empty();
    // Unlike the client reports, VAT here comes from taxRounded, and the gross is the net total
    // plus that tax.
    const Money tax = run.vat().taxRounded(total);
    out.line(s("ИТОГО без НДС: ") + currency(total));
    out.line(s("          НДС: ") + currency(tax));
    out.line(s("  ВСЕГО с НДС: ") + currency(total + tax));
}

} // namespace

// Lists, per client and part, the count of units awaiting delivery whose expected date is unset or
// before today. Ordering by part number first puts each part's late orders from all clients
// together. The table has no totals.
void lateDeliveries(ReportRun &run)
{
    ReportQuery q = run.query();
    // An expected delivery date never set is the earliest day: always late.
    q.add(s("SELECT c.NAME AS CLIENT, c.ID AS CLIENT_ID, t.PARTNUMBER, t.PARTNAME, COUNT(*) AS KOLVO"
            " FROM skltovar t INNER JOIN clients c ON t.CLIENT_NR = c.ID WHERE "))
        .addStates(s("t.STATE"), UnitState::awaitingDelivery())
        .add(s(" AND (t.D_POSTAVKI_ORIENTIR IS NULL OR t.D_POSTAVKI_ORIENTIR < :dToday)"))
        .groupBy(s("c.NAME, c.ID, t.PARTNUMBER, t.PARTNAME"))
        .orderBy(s("t.PARTNUMBER, c.NAME, c.ID, t.PARTNAME"))
        .open();

    ReportWriter &out = run.out();
    run.heading(s("по просроченной поставке товара на ") + run.nowText());
    const QList<int> widths = {40, 22, 40, 11};
    out.tableHead(widths, {s("Клиент                                  |Код товара            |"
                             "Наименование                            |Количество")});
    while (q.next())
        out.line(f(u"%-40s|%-22s|%-40s|  %-8s", cut(q.text(s("CLIENT")), 40), q.text(s("PARTNUMBER")),
                   q.text(s("PARTNAME")), q.text(s("KOLVO"))));
    out.ruler(widths);
}

// The full client debt list, with receipt date, due date and term.
void clientDebts(ReportRun &run) { clientDebtReport(run, false); }

// Only units past their due date, with a column of overdue days.
void overduePayments(ReportRun &run) { clientDebtReport(run, true); }

// All unpaid-by-clients units of every client.
void supplierDebt(ReportRun &run) { supplierDebtReport(run, false); }

// Only the shop's own stock, with the purchase-price condition.
void supplierDebtForStock(ReportRun &run) { supplierDebtReport(run, true); }

} // namespace DebtReports
