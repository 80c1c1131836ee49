/*
 * Writes the period registers of supplier invoices, supplier return notes and client delivery
 * notes, and the client list with turnover, as fixed-width text through the run's writer. Each
 * report opens one query sorted by the keys it groups on. It reads the rows in order and closes a
 * group when a key changes, so the SQL ordering and the C++ break tests must use the same keys.
 * The two supplier registers share writeSupplierRegister, which takes its layout, row sum and row
 * text from a SupplierRegister. The delivery notes and the client list do their own grouping, and
 * the client list first runs a count query to decide whether to print a table at all.
 */
#include "reports/RegisterReports.h"

#include "reporting/Division.h"
#include "reporting/ReportRun.h"
#include "store/UnitState.h"

#include <functional>

using ReportFormat::currency;
using ReportFormat::cut;
using ReportFormat::f;
using ReportFormat::fill;
using ReportFormat::pad;

namespace RegisterReports {

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// A supplier document as the registers print it: type, the year's two digits, "-" and the number.
QString documentNumber(const QString &type, const QDate &date, const QString &number)
{
    // Only the last two characters of ReportFormat::date's text are kept, so type "P", number "17"
    // and a date text ending in "24" give "P24-17".
    return type + ReportFormat::date(date).right(2) + QLatin1Char('-') + number;
}

// The layout of a supplier document register: sections by document type, blocks by supplier.
struct SupplierRegister {
    QString subtitle;
    // Column widths handed to ruler around the heading; they should add up, with one separator
    // between columns, to width.
    QList<int> columns;
    QString heading;
    int width; // of the supplier and section lines
    QString supplierTotal; // label of a supplier's sum
    QString typeColumn;
    // Gives a row's money sum once; writeSupplierRegister adds it to the supplier's sum and passes
    // the same value to line, so the printed last column always equals what the totals received.
    std::function<Money(const ReportQuery &)> sum;
    std::function<QString(const ReportQuery &, Money)> line;
};

// Expects q open and not yet advanced, sorted by typeColumn and then with each SUPPLIER code's
// rows contiguous within a type. It breaks on typeColumn first and on the SUPPLIER code second, so
// a code whose rows were split by other suppliers would get two blocks with separate sums.
void writeSupplierRegister(ReportRun &run, ReportQuery &q, const SupplierRegister &r)
{
    ReportWriter &out = run.out();
    run.periodHeading(r.subtitle);

    const auto sectionHead = [&](const QString &type) {
        out.line(s("Тип накладных: ") + type);
        out.ruler(r.columns);
        out.line(r.heading);
        out.ruler(r.columns);
        out.empty();
    };
    const auto supplierHead = [&](const QString &name) {
        out.line(fill(r.width));
        out.line(name);
        out.line(fill(r.width));
    };
    // Sums roll upward: a row goes into supplierSum, closeSupplier moves that into sectionSum, and
    // closeSection moves sectionSum into total. Each close zeroes what it moved, so nothing is
    // counted twice.
    Money supplierSum, sectionSum, total;
    QString type, supplier;
    const auto closeSupplier = [&] {
        out.line(fill(r.width));
        out.line(r.supplierTotal + currency(supplierSum));
        out.line(fill(r.width));
        sectionSum += supplierSum;
        supplierSum = Money();
    };
    const auto closeSection = [&] {
        out.empty();
        out.line(fill(r.width, QLatin1Char('=')));
        out.line(s("ИТОГО по накладным ") + type + s(" с НДС: ") + currency(sectionSum));
        out.line(fill(r.width, QLatin1Char('=')));
        total += sectionSum;
        sectionSum = Money();
    };

    // A period without documents still writes one section and one supplier block, empty, with zero sums.
    bool any = q.next();
    if (any) {
        type = q.text(r.typeColumn);
        supplier = q.text(s("SUPPLIER"));
    }
    sectionHead(type);
    supplierHead(any ? q.text(s("NAME")) : QString());
    // The first row was already fetched above; any doubles as the loop flag and advances q after
    // each row.
    for (; any; any = q.next()) {
        const QString rowType = q.text(r.typeColumn);
        const QString rowSupplier = q.text(s("SUPPLIER"));
        // A type change closes the supplier before the section so the last supplier's sum reaches
        // the old section's total; the supplier is then reset without its own break, since a new
        // section always opens a new block.
        if (rowType != type) {
            closeSupplier();
            closeSection();
            type = rowType;
            supplier = rowSupplier;
            out.empty();
            out.empty();
            sectionHead(type);
            supplierHead(q.text(s("NAME")));
        } else if (rowSupplier != supplier) {
            closeSupplier();
            supplier = rowSupplier;
            out.empty();
            supplierHead(q.text(s("NAME")));
        }
        const Money sum = r.sum(q);
        supplierSum += sum;
        out.line(r.line(q, sum));
    }
    // After the last row, or when there were no rows, the still-open supplier and section are
    // closed here, so every register ends with at least one section total before the grand total.
    closeSupplier();
    closeSection();
    out.empty();
    out.empty();
    out.line(s("ИТОГО по всем накладным (с НДС): ") + currency(total));
}

} // namespace

void incomingInvoices(ReportRun &run)
{
    ReportQuery q = run.query();
    // Suppliers are told apart by code after the name, so two suppliers of one name keep their own blocks.
    q.add(s("SELECT t.PRIH_NAKL_TYPE, t.PRIH_NAKL_DATA, t.PRIH_NAKL_NUM, s.NAME, t.SUPPLIER,"
            " t.SUPPLIERNUMBER, t.TRANSPRASH, t.SUMMA_WO_NDS, t.NDS FROM prihnakl t"
            " JOIN supplier s ON t.SUPPLIER = s.SUPPLIER"
            " WHERE t.PRIH_NAKL_DATA >= :dBegin AND t.PRIH_NAKL_DATA <= :dEnd"))
        .addSupplierFilter(s(" AND t.SUPPLIER = "))
        .orderBy(s("t.PRIH_NAKL_TYPE, s.NAME, t.SUPPLIER, t.SUPPLIERNUMBER, t.PRIH_NAKL_DATA, t.PRIH_NAKL_NUM"))
        .open();
    // The ORDER BY above follows writeSupplierRegister's breaks: type, then name and code, and
    // only then the supplier's own number, date and our number for the order of rows within a
    // block.
    SupplierRegister r;
    r.subtitle = s("по приходным накладным поставщиков");
    r.columns = {9, 15, 10, 11, 11, 11, 11};
    r.heading = s("№ Накл.  |Накладная пост.|Дата накл.|Транспорт  |Товар      |НДС        |Сумма с НДС");
    // 84 is the 9+15+10+11+11+11+11 column widths plus six separators.
    r.width = 84;
    r.supplierTotal = s("Итого по поставщику с НДС: ");
    r.typeColumn = s("PRIH_NAKL_TYPE");
    // The invoice total is transport, goods and VAT.
    r.sum = [](const ReportQuery &q) {
        return q.money(s("TRANSPRASH")) + q.money(s("SUMMA_WO_NDS")) + q.money(s("NDS"));
    };
    r.line = [](const ReportQuery &q, Money sum) {
        const QDate date = q.date(s("PRIH_NAKL_DATA"));
        // The row starts with the formatted document number, then the supplier's number, date, the
        // three parts and their sum.
        return documentNumber(q.text(s("PRIH_NAKL_TYPE")), date, q.text(s("PRIH_NAKL_NUM")))
            + f(u"|%-15s|%10s| %10.2f| %10.2f| %10.2f| %10.2f", q.text(s("SUPPLIERNUMBER")),
                ReportFormat::date(date), q.money(s("TRANSPRASH")), q.money(s("SUMMA_WO_NDS")),
                q.money(s("NDS")), sum);
    };
    writeSupplierRegister(run, q, r);
}

void returnNotes(ReportRun &run)
{
    ReportQuery q = run.query();
    q.add(s("SELECT v.VOZV_NAKL_TYPE, s.NAME, v.SUPPLIER, v.VOZV_NAKL_DATA, v.VOZV_NAKL_NUM, v.SUMMA_WO_NDS,"
            " v.NDS FROM vozvnakl v JOIN supplier s ON v.SUPPLIER = s.SUPPLIER"
            " WHERE v.VOZV_NAKL_DATA >= :dBegin AND v.VOZV_NAKL_DATA <= :dEnd"))
        .addSupplierFilter(s(" AND v.SUPPLIER = "))
        .add(s(
            " ORDER BY v.VOZV_NAKL_TYPE, s.NAME NULLS FIRST, v.SUPPLIER, v.VOZV_NAKL_DATA, v.VOZV_NAKL_NUM"))
        .open();
    // Return notes have no transport part; the total is goods plus VAT, and width 32 is 9+10+11
    // plus two separators.
    SupplierRegister r;
    r.subtitle = s("по возвратным накладным поставщиков");
    r.columns = {9, 10, 11};
    r.heading = s("№ Накл.  |Дата накл.|Сумма с НДС");
    r.width = 32;
    r.supplierTotal = s("По поставщику с НДС: ");
    r.typeColumn = s("VOZV_NAKL_TYPE");
    r.sum = [](const ReportQuery &q) { return q.money(s("SUMMA_WO_NDS")) + q.money(s("NDS")); };
    r.line = [](const ReportQuery &q, Money sum) {
        const QDate date = q.date(s("VOZV_NAKL_DATA"));
        return documentNumber(q.text(s("VOZV_NAKL_TYPE")), date, q.text(s("VOZV_NAKL_NUM")))
            + f(u"|%10s|%10.2f", ReportFormat::date(date), sum);
    };
    writeSupplierRegister(run, q, r);
}

namespace {

// Maps a unit's state, by its first character, to the text printed in the delivery register; an
// empty state is switched on as 0, and any letter not listed falls to the unknown-state text.
// Issued and IssuedPartner print the same text.
QString deliveryStateText(const QString &state)
{
    using UnitState::State;
    switch (state.isEmpty() ? 0 : state.at(0).unicode()) {
    case char16_t(State::Issued):
    case char16_t(State::IssuedPartner):
        return s("Получено неоплочено");
    case char16_t(State::PaidCash):
        return s("Оплочено налом");
    case char16_t(State::PaidBank):
        return s("Оплочено безналом");
    case char16_t(State::Reserved):
        return s("На складе");
    case char16_t(State::PaymentBasket):
        return s("Оплата в процессе");
    case char16_t(State::ReturnedToSupplier):
        return s("Возврат поставщику");
    case char16_t(State::Refund):
        return s("Возврат клиентом");
    default:
        return s("Состояние неизвестно");
    }
}

} // namespace

// Rows are grouped by client, note number, date and state, so a note whose units are in different
// states gives one row per state, each with the sum of its units' client prices without VAT.
void deliveryNotes(ReportRun &run)
{
    ReportQuery q = run.query();
    // Units taken back from a note have their number cleared, which the store keeps as NULL.
    q.add(s("SELECT c.NAME AS CLIENT, c.ID, t.RASH_NAKL_NUM, t.D_POLUCHENIA_CL, t.STATE,"
            " SUM(t.PRICE_WO_NDS_CL) AS SUMMA FROM skltovar t JOIN clients c ON t.CLIENT_NR = c.ID"
            " WHERE t.RASH_NAKL_NUM IS NOT NULL AND t.D_POLUCHENIA_CL >= :dBegin AND t.D_POLUCHENIA_CL <= "
            ":dEnd"))
        .addClientTypeFilter(s(" AND c.TYPE = "))
        .groupAndOrderBy(s("c.NAME, c.ID, t.RASH_NAKL_NUM, t.D_POLUCHENIA_CL, t.STATE"))
        .open();

    ReportWriter &out = run.out();
    run.periodHeading(s("по расходным накладным клиентов"));
    // With no rows only the no-data line is written, and no table head.
    if (!q.next()) {
        out.noData();
        return;
    }
    const QList<int> columns = {50, 10, 10, 11, 19};
    out.tableHead(columns,
        {s("Клиент                                            |Накладная |Дата накл.|"
           "Сумма б/НДС|Состояние")});
    Money clientSum, total;
    // Clients break on ID, not on name, so two clients of one name get separate totals.
    qlonglong client = q.integer(s("ID"));
    QString clientName = q.text(s("CLIENT"));
    const auto closeClient = [&] {
        // The label "==Итого по клиенту ==" is 21 characters, the 10+1+10 of the note and date
        // columns, so the client's sum lines up under Сумма б/НДС.
        out.line(f(u"%-50s|==Итого по клиенту ==|%11.2f|", cut(clientName, 50), clientSum));
        out.ruler(columns);
        total += clientSum;
        clientSum = Money();
    };
    do {
        if (q.integer(s("ID")) != client) {
            closeClient();
            client = q.integer(s("ID"));
            clientName = q.text(s("CLIENT"));
        }
        const Money sum = q.money(s("SUMMA"));
        clientSum += sum;
        out.line(f(u"%-50s|%7s   |%10s| %10.2f|%s", cut(clientName, 50), q.text(s("RASH_NAKL_NUM")),
            ReportFormat::date(q.date(s("D_POLUCHENIA_CL"))), sum, deliveryStateText(q.text(s("STATE")))));
    } while (q.next());
    closeClient();
    out.empty();
    out.empty();
    out.line(s("ИТОГО без НДС: ") + currency(total));
}

// Lists every client with an ID above zero, grouped by client type. Each row has its turnover and
// the discount implied by the retail value of the units it bought in the period.
void clients(ReportRun &run)
{
    // Whether anything was sold in the period decides between the table and the "no data" rule.
    ReportQuery sold = run.query();
    sold.add(s("SELECT COUNT(*) AS KOLVO FROM skltovar s WHERE s.D_OPLATY_CL >= :dBegin"
               " AND s.D_OPLATY_CL <= :dEnd AND "))
        .addStates(s("s.STATE"), UnitState::sold())
        .addSupplierFilter(s(" AND s.SUPPLIER = "))
        .open();
    // No row from the count query counts as no sales; either way the table is skipped even though
    // clients exist.
    const bool anySales = sold.next() && sold.integer(s("KOLVO")) > 0;

    // Every client with the turnover and the retail value of its units sold in the period; a refund row
    // carries its client price negative and its retail price positive, so its retail value is subtracted.
    ReportQuery q = run.query();
    // The LEFT JOIN keeps clients without sales in the period, and both queries filter on the same
    // sold states and supplier.
    q.add(s("SELECT c.ID, c.NAME, c.TYPE, c.CONTACTER, c.PHONES, c.ADDRESS, c.KREDIT, s.OBOROT, s.ROZNICA"
            " FROM clients c LEFT JOIN (SELECT u.CLIENT_NR, SUM(u.PRICE_WO_NDS_CL) AS OBOROT,"
            " SUM(CASE WHEN u.STATE = :sRefund THEN -u.PRICE_WO_NDS_ROZN ELSE u.PRICE_WO_NDS_ROZN END)"
            " AS ROZNICA FROM skltovar u WHERE u.D_OPLATY_CL >= :dBegin AND u.D_OPLATY_CL <= :dEnd AND "))
        .addStates(s("u.STATE"), UnitState::sold())
        .addSupplierFilter(s(" AND u.SUPPLIER = "))
        .add(s(" GROUP BY u.CLIENT_NR) s ON s.CLIENT_NR = c.ID WHERE c.ID > 0"))
        .addClientTypeFilter(s(" AND c.TYPE = "))
        .orderBy(s("c.TYPE, c.NAME, c.ID"))
        .bind(s("sRefund"), UnitState::letter(UnitState::State::Refund))
        .open();

    ReportWriter &out = run.out();
    out.line(s("ОТЧЕТ"));
    out.line(s("по клиентам за период с ") + run.beginText() + s(" по ") + run.endText());
    out.line(
        s("поставщик: ") + (run.params().hasSupplier() ? run.params().supplierName : s("все поставщики")));
    out.empty();
    out.line(s("Сформировано ") + run.nowText());
    if (!anySales || !q.next()) {
        out.noData();
        return;
    }
    const QList<int> columns = {38, 13, 5, 10, 10, 38, 30, 61};
    const QString heading
        = s("Наименование                          |Тип          |Отср.|Скидка, % |Оборот    |"
            "Контактное лицо                       |Телефон                       |Адрес");
    // The discount is the share of retail value not paid: retail 200 and turnover 150 give
    // (200-150)/200*100 = 25; 0.0 is the fallback handed to divideOr.
    const auto discount = [](Money retail, Money turnover) {
        return Division::divideOr(retail - turnover, retail, 0.0) * 100;
    };
    const auto sumLine = [&](const char *label, Money retail, Money turnover) {
        // The label is padded to 58, the 38+1+13+1+5 of the name, type and deferment columns, so
        // the percent and turnover fall under Скидка and Оборот.
        out.line(f(u"%s|%10.2f|%10.2f|", pad(s(label), 58), discount(retail, turnover), turnover));
    };
    out.empty();
    out.tableHead(columns, {heading});
    // Groups follow c.TYPE, the first ORDER BY key; each new group repeats the table head.
    QString type = q.text(s("TYPE"));
    Money groupTurnover, groupRetail, turnoverTotal, retailTotal;
    const auto closeGroup = [&] {
        out.ruler(columns);
        sumLine("Итого по группе", groupRetail, groupTurnover);
        out.ruler(columns);
        turnoverTotal += groupTurnover;
        retailTotal += groupRetail;
        groupTurnover = groupRetail = Money();
    };
    do {
        if (q.text(s("TYPE")) != type) {
            closeGroup();
            type = q.text(s("TYPE"));
            out.empty();
            out.tableHead(columns, {heading});
        }
        const Money turnover = q.money(s("OBOROT"));
        const Money retail = q.money(s("ROZNICA"));
        groupTurnover += turnover;
        groupRetail += retail;
        out.line(f(u"%-38s|%-13s|%5d|%10.2f|%10.2f|%-38s|%-30s|%-60s", cut(q.text(s("NAME")), 38),
            cut(type, 13), q.integer(s("KREDIT")), discount(retail, turnover), turnover,
            cut(q.text(s("CONTACTER")), 38), cut(q.text(s("PHONES")), 30), cut(q.text(s("ADDRESS")), 60)));
    } while (q.next());
    closeGroup();
    out.empty();
    out.empty();
    out.ruler(columns);
    // The grand discount is computed from the summed retail and turnover, not by averaging group
    // percentages: retail 100/turnover 90 and retail 300/turnover 240 give (400-330)/400 = 17.5,
    // not 15.
    sumLine("Всего (без НДС)", retailTotal, turnoverTotal);
    out.ruler(columns);
}

} // namespace RegisterReports
