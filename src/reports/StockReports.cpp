/*
 * Builds stock reports from skltovar, where each row is one unit and its STATE letter tells where
 * it stands. Each report opens a grouped query through ReportRun, counting units per group with
 * COUNT(*), and picks states from a UnitState set, so which units are counted follows that set. It
 * then writes a heading and a table head, one formatted line per row, and a closing ruler, adding
 * totals in some reports. stockAgainstMinimum holds each row back until the next one shows whether
 * that row closes its part.
 */
#include "reports/StockReports.h"

#include "catalogue/cross/CrossNumbers.h"
#include "reporting/ReportRun.h"
#include "store/RetiredCross.h"
#include "store/UnitState.h"

using ReportFormat::cut;
using ReportFormat::f;

namespace StockReports {

namespace {

// The Cyrillic literals are UTF-8 byte strings; s decodes them into QString.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Where issued goods are, by their state.
QString placeOf(const QString &state)
{
    using UnitState::State;
    // Every label is seven characters, so the "Где" column stays aligned; an unknown letter is
    // printed as it is.
    if (state == UnitState::letter(State::Issued))
        return s("клиент ");
    if (state == UnitState::letter(State::IssuedPartner))
        return s("партнер");
    if (state == UnitState::letter(State::OnStock))
        return s("склад  ");
    return state;
}

} // namespace

void balance(ReportRun &run)
{
    // Units in the on-hand states are grouped by part; SUMMA adds the inbound prices without VAT.
    ReportQuery q = run.query();
    q.add(QStringLiteral("SELECT PARTNUMBER, PARTNAME, COUNT(*) AS KOLVO, SUM(PRICE_WO_NDS_VHOD) AS SUMMA"
                         " FROM skltovar WHERE "))
        .addStates(QStringLiteral("STATE"), UnitState::stockOnHand())
        .groupAndOrderBy(s("PARTNUMBER, PARTNAME"))
        .open();

    ReportWriter &out = run.out();
    run.heading(QStringLiteral("по остатку товара на складе на ") + run.nowText());
    const QList<int> widths = {6, 22, 40, 8};
    out.tableHead(widths,
        {QStringLiteral("№ п/п |Код товара            |Наименование                            | Кол-во")});

    qlonglong row = 0;
    qlonglong units = 0;
    Money sum;
    while (q.next()) {
        const qlonglong count = q.integer(QStringLiteral("KOLVO"));
        // ++row numbers the lines from 1, and the count is passed as text so %8s right-aligns it.
        out.line(f(u"%6d|%-22s|%-40s|%8s", ++row, q.text(QStringLiteral("PARTNUMBER")),
                   cut(q.text(QStringLiteral("PARTNAME")), 40), QString::number(count)));
        units += count;
        sum += q.money(QStringLiteral("SUMMA"));
    }

    out.ruler(widths);
    out.empty();
    out.line(f(u"                        Колличество товара на складе: %12d шт.", units));
    // The net total is formatted with grouping and two decimals; the gross line below takes it
    // through run.vat().
    out.line(f(u"                      Сумма товара на складе без НДС: %12.2n грн.", sum));
    // The letter before "НДС" is a Latin "c", as the shop's printed forms have always had it.
    out.line(f(u"                        Сумма товара на складе c НДС: %12.2n грн.", run.vat().gross(sum)));
}

void reserved(ReportRun &run)
{
    ReportQuery q = run.query();
    // Both dates are in the grouping, so one client's part splits into a line per distinct pair of
    // dates.
    q.add(s("SELECT c.NAME AS CLIENT, c.ID AS CLIENT_ID, t.PARTNUMBER, t.PARTNAME, COUNT(*) AS KOLVO,"
            " t.PRIH_NAKL_DATA, t.ORDER_DATA FROM skltovar t INNER JOIN clients c ON t.CLIENT_NR = c.ID"
            " WHERE "))
        .addStates(s("t.STATE"), UnitState::reserved())
        .groupAndOrderBy(s("c.NAME, c.ID, t.PARTNUMBER, t.PARTNAME, t.PRIH_NAKL_DATA, t.ORDER_DATA"))
        .open();

    ReportWriter &out = run.out();
    run.heading(s("по зарезервированному на клентов товару на ") + run.nowText());
    const QList<int> widths = {40, 22, 40, 8, 10};
    out.tableHead(widths, {s("Клиент                                  |Код товара            |"
                             "Наименование                            |Кол-во  |Дата \"R\"")});
    while (q.next()) {
        // A unit is reserved when it is both ordered and received: the later of the two dates. A blank
        // date is earlier than any other.
        const QDate ordered = q.date(s("ORDER_DATA"));
        const QDate received = q.date(s("PRIH_NAKL_DATA"));
        out.line(f(u"%-40s|%-22s|%-40s| %-7s|%s", cut(q.text(s("CLIENT")), 40), q.text(s("PARTNUMBER")),
                   cut(q.text(s("PARTNAME")), 40), q.text(s("KOLVO")),
                   ReportFormat::date(ordered >= received ? ordered : received)));
    }
    out.ruler(widths);
}

void issued(ReportRun &run)
{
    ReportQuery q = run.query();
    // STATE is grouped as well, so one part held by one client gets a line per place where it is.
    q.add(s("SELECT t.PARTNUMBER, t.PARTNAME, t.STATE, c.NAME AS CLIENT, c.ID AS CLIENT_ID, COUNT(*) AS KOLVO"
            " FROM skltovar t INNER JOIN clients c ON t.CLIENT_NR = c.ID WHERE "))
        .addStates(s("t.STATE"), UnitState::issuedUnpaid())
        .groupBy(s("t.PARTNUMBER, t.PARTNAME, t.STATE, c.NAME, c.ID"))
        .orderBy(s("c.NAME, c.ID, t.PARTNUMBER, t.PARTNAME, t.STATE"))
        .open();

    ReportWriter &out = run.out();
    run.heading(s("по выданному и неоплаченному товару клиентам и партнерам на ") + run.nowText());
    const QList<int> widths = {22, 40, 10, 9, 40};
    out.tableHead(widths, {s("Код товара            |Наименование                            |"
                             "Количество|Где      |Клиент")});
    while (q.next())
        out.line(f(u"%-22s|%-40s|  %-8s| %s | %-40s", q.text(s("PARTNUMBER")), q.text(s("PARTNAME")),
                   q.text(s("KOLVO")), placeOf(q.text(s("STATE"))), cut(q.text(s("CLIENT")), 40)));
    out.ruler(widths);
}

void onOrder(ReportRun &run)
{
    ReportQuery q = run.query();
    // The joins are inner joins, so a unit with no matching client, warehouse, city or supplier
    // row is left out of the report.
    q.add(s("SELECT c.NAME AS CLIENT, c.ID AS CLIENT_ID, t.PARTNUMBER, t.PARTNAME, COUNT(*) AS KOLVO,"
            " t.PRICE_WO_NDS_CL, p.NAME AS SUPPNAME, p.SUPPLIER, g.GORODNAME AS GOROD, t.D_POSTAVKI_ORIENTIR"
            " FROM skltovar t INNER JOIN clients c ON t.CLIENT_NR = c.ID"
            " INNER JOIN sklady s ON t.SO_SKLADA = s.ID INNER JOIN gorod g ON s.GORODID = g.ID"
            " INNER JOIN supplier p ON t.SUPPLIER = p.SUPPLIER WHERE "))
        .addStates(s("t.STATE"), UnitState::awaitingDelivery())
        .groupBy(s("c.NAME, c.ID, t.PARTNUMBER, t.PARTNAME, t.PRICE_WO_NDS_CL, p.NAME, p.SUPPLIER, g.GORODNAME,"
                   " t.D_POSTAVKI_ORIENTIR"))
        .orderBy(s("t.PARTNUMBER, c.NAME, c.ID, t.PARTNAME, t.PRICE_WO_NDS_CL, p.NAME, p.SUPPLIER, g.GORODNAME,"
                   " t.D_POSTAVKI_ORIENTIR"))
        .open();

    ReportWriter &out = run.out();
    run.heading(s("по поставке товара на ") + run.nowText());
    const QList<int> widths = {40, 22, 40, 6, 10, 20, 15, 10};
    out.tableHead(widths, {s("Клиент                                  |Код товара            |"
                             "Наименование                            |Кол-во|Стоимость |Поставщик           |"
                             "Со склада      |На дату")});
    qlonglong units = 0;
    Money value;
    while (q.next()) {
        const qlonglong count = q.integer(s("KOLVO"));
        const Money price = q.money(s("PRICE_WO_NDS_CL"));
        out.line(f(u"%-40s|%-22s|%-40s|%5s |%10.2f|%-20s|%-15s|%s", cut(q.text(s("CLIENT")), 40),
                   q.text(s("PARTNUMBER")), cut(q.text(s("PARTNAME")), 40), QString::number(count), price,
                   cut(q.text(s("SUPPNAME")), 20), q.text(s("GOROD")),
                   ReportFormat::date(q.date(s("D_POSTAVKI_ORIENTIR")))));
        units += count;
        // The total uses the client price without VAT times the unit count of each line.
        value += price * count;
    }
    // The label is padded to 104 characters, 40+1+22+1+40, so the totals fall under the "Кол-во"
    // and "Стоимость" columns.
    out.line(f(u"%s|%5d |%10.2f|", ReportFormat::pad(s("Итого (без НДС)"), 104), units, value));
    out.ruler(widths);
}

namespace {

// One row of the stock-against-minimum query.
struct MinimumRow
{
    QString supplier;
    QString supplierName;
    QString invoice;
    QString group;
    QString partNumber;
    QString partName;
    qlonglong stock = 0;
    qlonglong minimum = 0;

    // A part is identified by supplier, group and number; its name and invoice may differ between
    // its rows.
    bool samePart(const MinimumRow &o) const
    {
        return supplier == o.supplier && group == o.group && partNumber == o.partNumber;
    }
    // Only the six shared columns are built here; the caller appends the "МиниМакс" and "Разница"
    // columns, or blanks for them.
    QString fields() const
    {
        return f(u"%-30s|%-15s|%-15s|%-22s|%-30s|%8d", cut(supplierName, 30), invoice, group, partNumber,
                 cut(partName, 30), stock);
    }
};

} // namespace

void stockAgainstMinimum(ReportRun &run)
{
    ReportQuery q = run.query();
    q.add(s("SELECT s.NAME AS SUPPNAME, t.SUPPLIER, t.PARTNUMBER, t.PARTNAME, t.GROUPCODE, t.PRIH_NAKL_SUPP,"
            " COUNT(*) AS SKLAD, m.MINCOUNT FROM skltovar t LEFT JOIN supplier s ON t.SUPPLIER = s.SUPPLIER"
            " LEFT JOIN minsklad m ON t.PARTNUMBER = m.PARTNUMBER AND t.GROUPCODE = m.GROUPCODE"
            " AND t.SUPPLIER = m.SUPPLIER WHERE "));
    // The supplier condition ends with AND so that the state condition can follow it.
    if (run.params().hasSupplier())
        q.add(s("t.SUPPLIER = :cSupplier AND "));
    // Suppliers by name, then their parts by number; a part's rows (one per supplier's invoice) must come
    // one after another, so its group comes before the part name, which units of one part may spell apart.
    q.addStates(s("t.STATE"), UnitState::freeStock())
        .groupAndOrderBy(
            s("s.NAME, t.SUPPLIER, t.PARTNUMBER, t.GROUPCODE, t.PARTNAME, t.PRIH_NAKL_SUPP, m.MINCOUNT"))
        .open();

    ReportWriter &out = run.out();
    run.heading(s("по товару \"Склад-Минимакс\""));
    run.createdLine();
    // The first row is fetched before the table head, so an empty result gives only the heading,
    // the created line and the "no data" text.
    if (!q.next()) {
        out.noData();
        return;
    }
    const QList<int> widths = {30, 15, 15, 22, 30, 8, 8, 8};
    out.tableHead(widths, {s("Поставщик                     |Накладная пост.|Код группы     |"
                             "Код товара            |Наименование товара           |Склад   |МиниМакс|Разница")});
    const auto read = [&q] {
        MinimumRow r;
        r.supplier = q.text(s("SUPPLIER"));
        r.supplierName = q.text(s("SUPPNAME"));
        r.invoice = q.text(s("PRIH_NAKL_SUPP"));
        r.group = q.text(s("GROUPCODE"));
        r.partNumber = q.text(s("PARTNUMBER"));
        r.partName = q.text(s("PARTNAME"));
        r.stock = q.integer(s("SKLAD"));
        r.minimum = q.integer(s("MINCOUNT")); // no entry in the minimum list: 0
        return r;
    };
    // A row is written once the next one tells whether it closes its part.
    MinimumRow pending = read();
    // The minimum join uses the same keys as samePart, so every row of a part carries the same
    // MINCOUNT; taking it from the part's first row is enough.
    qlonglong partStock = pending.stock;
    qlonglong partMinimum = pending.minimum;
    while (q.next()) {
        const MinimumRow row = read();
        // Example: a part with invoice rows of stock 3 and 2 and a minimum of 4 writes the first
        // row with blank last columns. The second row then shows 4 and a difference of 3+2-4 = 1.
        if (row.samePart(pending)) {
            out.line(pending.fields() + s("|        |"));
            partStock += row.stock;
        } else {
            out.line(f(u"%s|%8d|%8d", pending.fields(), pending.minimum, partStock - partMinimum));
            partStock = row.stock;
            partMinimum = row.minimum;
        }
        pending = row;
    }
    // The last held row always closes its part.
    out.line(f(u"%s|%8d|%8d", pending.fields(), pending.minimum, partStock - partMinimum));
    out.ruler(widths);
}

void priceList(ReportRun &run)
{
    ReportQuery q = run.query();
    // Retired price rows are slots for reuse, not prices: they must not list a part a second time.
    q.add(s("SELECT DISTINCT s.SUPPLIER, s.PARTNUMBER, s.PARTNAME, p.ROZNICA FROM skltovar s"
            " LEFT JOIN price p ON s.SUPPLIER = p.SUPPLIER AND s.PARTNUMBER = p.PARTNUMBER"
            " AND (p.CROSSNUMBER IS NULL OR p.CROSSNUMBER <> :sRetired) WHERE "))
        .addStates(s("s.STATE"), UnitState::freeStock())
        .addSupplierFilter(s(" AND s.SUPPLIER = "))
        .orderBy(s("s.PARTNUMBER, s.SUPPLIER, s.PARTNAME, p.ROZNICA"))
        .bind(s("sRetired"), QVariant(RetiredCross::number()))
        .open();

    ReportWriter &out = run.out();
    // This report writes its own title block and date instead of run.heading.
    out.line(s("                        П Р А Й С - Л И С Т"));
    out.line(s("               на запчасти и аксессуары к автомобилям"));
    out.line(s("                    по состоянию на ") + ReportFormat::date(run.today()));
    out.empty();
    const QList<int> widths = {22, 40, 12};
    out.tableHead(widths, {s("Код товара            |Наименование                            |Цена с НДС")});
    while (q.next())
        out.line(f(u"%-22s|%-40s|%12.2n", q.text(s("PARTNUMBER")), q.text(s("PARTNAME")),
                   q.money(s("ROZNICA"))));
    out.ruler(widths);
}

} // namespace StockReports
