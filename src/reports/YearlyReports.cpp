/*
 * Builds the thirteen-month turnover reports per client or per supplier, and the products report
 * that sets incoming units against sold ones for each part and group. writeYearly sets the run's
 * period to the thirteen months, writes the heading and table head, then lets readLines turn one
 * grouped query over sold units into one Line per client or supplier, handed on through a callback
 * as each is finished. writeProducts runs a query summed per part, group, state and supplier, and
 * folds the rows of each part and group pair into one line of counts and average prices with VAT.
 * The two parts share only the query, writer and formatting helpers.
 */
#include "reports/YearlyReports.h"

#include "catalogue/cross/CrossNumbers.h"
#include "reporting/Division.h"
#include "reporting/ReportRun.h"
#include "store/RetiredCross.h"
#include "store/UnitState.h"

using ReportFormat::cut;
using ReportFormat::f;
using ReportFormat::fill;
using ReportFormat::ruler;

namespace YearlyReports {

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Repeats one column group for each of the thirteen months, joined by '+', so the rulers cross
// every month's columns.
QString monthGroups(const QString &group) { return QStringList(ThirteenMonths::Count, group).join(u'+'); }

// Writes a ruler, a row of month labels, a row naming the leading columns and two rows of cell
// titles; the leading block is one 29-wide name column per supplier, or name, type and manager
// (29, 15, 29) per client.
void yearlyHeading(ReportRun &run, const ThirteenMonths &months, const Kind &kind)
{
    ReportWriter &out = run.out();
    // Blank leading columns keep the month rows aligned under the name block.
    const QString blanks
        = kind.perSupplier ? fill(29, u' ') : fill(29, u' ') + u'|' + fill(15, u' ') + u'|' + fill(29, u' ');
    const QString lead
        = kind.perSupplier ? ruler({29}, u'-', u'+', true) : ruler({29, 15, 29}, u'-', u'+', true);
    const QString cells = s("-----+---------+---------");
    out.line(lead + ruler(QList<int>(ThirteenMonths::Count, 25)));
    QString titles = blanks;
    // Each label is centred in its 25-wide month column: 9 spaces, "MM.YYYY" (7 characters) and 9
    // spaces, the same width as "-----+---------+---------".
    for (int i = 1; i <= ThirteenMonths::Count; ++i)
        titles += u'|' + fill(9, u' ') + f(u"%.2d.%d", months.month(i).month(), months.month(i).year())
            + fill(9, u' ');
    out.line(titles);
    out.line(
        (kind.perSupplier ? s("Поставщик                    +")
                          : s("Клиент                       |Тип клиента    |Менеджер                     +"))
        + monthGroups(cells));
    // The first cell of a month is the discount percent for discount reports and the markup
    // otherwise.
    const bool discount = kind.measure == Measure::Discount;
    out.line(blanks + u'|'
        + QStringList(
            ThirteenMonths::Count, discount ? s("Скидк| Оборот  |  Доход  ") : s("Нацен| Оборот  |  Доход  "))
              .join(u'|'));
    out.line(blanks + u'|'
        + QStringList(
            ThirteenMonths::Count, discount ? s("  %  |(без НДС)|(без НДС)") : s("     |(без НДС)|(без НДС)"))
              .join(u'|'));
    out.line(lead + monthGroups(cells));
}

void writeYearly(ReportRun &run, const Kind &kind)
{
    // The period is set before the query is made and before the heading prints its begin and end,
    // so both cover the thirteen months that end with the run's day.
    const ThirteenMonths months(run.today());
    run.setPeriod(months.begin(), months.end());
    ReportQuery q = run.query();

    ReportWriter &out = run.out();
    run.heading((kind.perSupplier ? s("по оборотам поставщиков за период с ")
                                  : s("по оборотам клиентов за период с "))
        + run.beginText() + s(" по ") + run.endText());
    run.createdLine();
    yearlyHeading(run, months, kind);

    readLines(q, months, kind, [&](const Line &l) {
        // The manager is cut to 25 characters but padded to the 29-wide column; each month then
        // adds ratio, turnover and income.
        QString line = kind.perSupplier
            ? f(u"%-29s", cut(l.name, 29))
            : f(u"%-29s|%-15s|%-29s", cut(l.name, 29), cut(l.type, 15), cut(l.manager, 25));
        for (const Month &m : l.months)
            line += f(u"|%5.2f|%9.2f|%9.2f", m.ratio(), m.turnover, m.income);
        out.line(line);
    });
    // The closing ruler has the same column layout as the head's.
    out.line(ruler(kind.perSupplier ? QList<int> {29} : QList<int> {29, 15, 29}, u'-', u'+', true)
        + monthGroups(s("-----+---------+---------")));
}

} // namespace

// Rows arrive summed per key, payment day and state, so a row goes to its own month; a line ends
// when the key changes, and this relies on one key's rows coming together in the grouping order.
void readLines(ReportQuery &q, const ThirteenMonths &months, const Kind &kind,
               const std::function<void(const Line &)> &line, const QString &only)
{
    const bool discount = kind.measure == Measure::Discount;
    // Lines break on the client's number or supplier's code after the name: namesakes keep their own lines.
    if (kind.perSupplier)
        q.add(s("SELECT c.NAME, c.SUPPLIER AS KEYCODE, s.D_OPLATY_CL, s.STATE,"));
    else
        q.add(s("SELECT c.TYPE, c.NAME, c.ID AS KEYCODE, m.FLN, s.D_OPLATY_CL, s.STATE,"));
    // Discount reports also read the average client discount of each row.
    if (discount)
        q.add(s(" AVG(s.CLIENT_DISCOUNT) AS PROC,"));
    // DOHOD1 is a sale's profit. For a refund row, whose sale price is negative, DOHOD2 gives the
    // negated profit: sold at 120, bought at 100, the refund row gives -120 + 100 = -20.
    q.add(s(" SUM(s.PRICE_WO_NDS_CL) AS OBOROT, SUM(s.PRICE_WO_NDS_CL - s.PRICE_WO_NDS_VHOD) AS DOHOD1,"
            " SUM(s.PRICE_WO_NDS_CL + s.PRICE_WO_NDS_VHOD) AS DOHOD2 FROM skltovar s"));
    if (kind.perSupplier)
        q.add(s(" JOIN supplier c ON s.SUPPLIER = c.SUPPLIER"));
    else
        q.add(s(" JOIN clients c ON s.CLIENT_NR = c.ID LEFT JOIN salesman m ON m.NAME = c.SM_FLN"));
    q.add(s(" WHERE s.D_OPLATY_CL >= :dBegin AND s.D_OPLATY_CL <= :dEnd AND "))
        .addStates(s("s.STATE"), UnitState::sold());
    // An empty `only` keeps every client or supplier; a client ID that is not a number binds as 0.
    if (!only.isEmpty()) {
        if (kind.perSupplier)
            q.add(s(" AND c.SUPPLIER = :sOnly")).bind(s("sOnly"), QVariant(only));
        else
            q.add(s(" AND c.ID = :iOnly")).bind(s("iOnly"), QVariant(only.toLongLong()));
    }
    const QString grouping = kind.perSupplier ? s("c.NAME, c.SUPPLIER, s.D_OPLATY_CL, s.STATE")
                                              : s("c.TYPE, c.NAME, c.ID, m.FLN, s.D_OPLATY_CL, s.STATE");
    // Day and state are part of the grouping, so refunds and sales of one day stay on separate
    // rows.
    q.groupAndOrderBy(grouping).open();

    // `started` tells the first row apart, so that an empty result gives no callback at all.
    Line current;
    bool started = false;
    while (q.next()) {
        const QString rowKey = q.text(s("KEYCODE"));
        if (!started || rowKey != current.key) {
            if (started)
                line(current);
            started = true;
            current = Line();
            current.key = rowKey;
            current.name = q.text(s("NAME"));
            if (!kind.perSupplier) {
                current.type = q.text(s("TYPE"));
                current.manager = q.text(s("FLN"));
            }
        }
        const int i = months.index(q.date(s("D_OPLATY_CL")));
        // A unit sold after the current month when the report runs for an earlier day.
        if (i <= 0)
            continue;
        // index returns 1 for the oldest month, so i - 1 is the array slot.
        Month &cell = current.months[size_t(i - 1)];
        const Money turnover = q.money(s("OBOROT"));
        cell.turnover += turnover;
        // Refund rows change turnover and income but never the discount or markup averages.
        if (q.text(s("STATE")) == UnitState::letter(UnitState::State::Refund)) {
            // The negated profit of the sale the refund reverses.
            cell.income += q.money(s("DOHOD2"));
            continue;
        }
        cell.income += q.money(s("DOHOD1"));
        if (discount) {
            const double percent = q.value(s("PROC")).toDouble();
            // Rows without a discount are left out of the average; a month with none shows 0, the
            // ratio() of an empty sum.
            if (percent > 0) {
                ++cell.ratioCount;
                cell.ratioSum += percent;
            }
        } else {
            // Sales over purchase; a unit bought for nothing has no markup to show.
            const double markup = Division::divideOr(turnover, turnover - q.money(s("DOHOD1")), 0.0);
            if (markup > 0)
                ++cell.ratioCount;
            cell.ratioSum += markup;
        }
    }
    // The last line is handed on once the rows run out.
    if (started)
        line(current);
}

void clientsByMonthDiscount(ReportRun &run) { writeYearly(run, {Measure::Discount, false}); }
void clientsByMonthMarkup(ReportRun &run) { writeYearly(run, {Measure::Markup, false}); }
void suppliersByMonthMarkup(ReportRun &run) { writeYearly(run, {Measure::Markup, true}); }

namespace {

void writeProducts(ReportRun &run, bool byGroup)
{
    // The inner query sums purchase and client prices and counts units per part, group, state and
    // supplier; the outer query adds the retail price and orders the rows so that each part and
    // group pair is contiguous.
    ReportQuery q = run.query();
    // The retail price is that of the pair's current price row, a retired row counting as none. Units
    // that are neither in the shop nor sold (ordered, returned to the supplier) do not count.
    q.add(s("SELECT u.PARTNUMBER, u.GROUPCODE, u.STATE, u.SUMMAVHOD, u.SUMMACL, u.KOLVO, u.SUPPLIER,"));
    if (byGroup)
        q.add(s(" u.NAME,"));
    q.add(
        s(" p.ROZNICA FROM (SELECT t.PARTNUMBER, t.GROUPCODE, t.STATE, SUM(t.PRICE_WO_NDS_VHOD) AS SUMMAVHOD,"
          " SUM(t.PRICE_WO_NDS_CL) AS SUMMACL, COUNT(*) AS KOLVO, t.SUPPLIER"));
    // Units of a supplier that is not in its table (transport lines) drop out of the report by group.
    q.add(byGroup ? s(", g.NAME FROM skltovar t JOIN supplier g ON t.SUPPLIER = g.SUPPLIER WHERE (")
                  : s(" FROM skltovar t WHERE ("));
    q.addStates(s("t.STATE"), UnitState::unpaidByClients(), s("in"))
        .add(s(" OR "))
        .addStates(s("t.STATE"), UnitState::sold(), s("out"))
        .add(s(")"))
        .addSupplierFilter(s(" AND t.SUPPLIER = "))
        .add(byGroup ? s(" GROUP BY t.PARTNUMBER, t.GROUPCODE, t.STATE, t.SUPPLIER, g.NAME")
                     : s(" GROUP BY t.PARTNUMBER, t.GROUPCODE, t.STATE, t.SUPPLIER"))
        .add(
            s(") u LEFT JOIN price p ON p.SUPPLIER = u.SUPPLIER AND p.PARTNUMBER = u.PARTNUMBER"
              " AND p.GROUPCODE = u.GROUPCODE AND p.CROSSNUMBER <> :sRetired"
              " ORDER BY u.PARTNUMBER NULLS FIRST, u.GROUPCODE NULLS FIRST, u.SUPPLIER NULLS FIRST, u.STATE"))
        .bind(s("sRetired"), RetiredCross::number())
        .open();

    ReportWriter &out = run.out();
    out.line(s("ОТЧЕТ"));
    out.line(s("по обороту товара за период с ") + run.beginText() + s(" по ") + run.endText());
    if (byGroup)
        out.line(s("в разрезе групп товаров"));
    out.empty();
    run.createdLine();
    // The first row is fetched here to detect an empty result; the loop below starts on it.
    if (!q.next()) {
        out.noData();
        return;
    }
    // Column widths of each table row; in the report without groups, the head's upper ruler merges
    // each count and price pair.
    const QList<int> lineRuler
        = byGroup ? QList<int> {22, 15, 19, 19, 19, 20} : QList<int> {22, 8, 10, 8, 10, 8, 11};
    if (byGroup) {
        out.tableHead(lineRuler,
            {s("Код                   | Код           |      Приход       |      Продажа      |    "
               "  Остаток      |"),
                s("товара                | группы        |Кол-во  |Цена c НДС|Кол-во  |Цена c "
                  "НДС|Кол-во  |Цена c НДС|")});
    } else {
        out.ruler({22, 19, 19, 20});
        out.line(s("Код                   |      Приход       |      Продажа      |      Остаток"));
        out.line(s("товара                |Кол-во  |Цена c НДС|Кол-во  |Цена c НДС|Кол-во  |Цена c НДС"));
        out.ruler(lineRuler);
    }

    const Vat &vat = run.vat();
    struct Pair {
        QString part, group, supplierName;
        Money retail;
        qlonglong inCount = 0, soldCount = 0;
        Money inSum, soldSum;
    } pair;
    // Average price per unit with VAT: 200 for 2 units at a factor of 1.2 gives 120; no units give
    // 0.
    const auto average = [&vat](Money sum, qlonglong count) {
        return count == 0 ? 0.0 : Division::divide(sum, count) * vat.factor();
    };
    const auto writePair = [&] {
        // A pair whose units all netted out, as a sale with its refund, prints nothing.
        if (pair.inCount == 0 && pair.soldCount == 0)
            return;
        QString line = f(u"%-22s|", pair.part);
        if (byGroup)
            line += f(u"%-15s|", pair.group);
        // The remainder is incoming minus sold; its price column shows the retail price.
        line += f(u"%8d|%10.2f|%8d|%10.2f|%8d|%10.2f", pair.inCount, average(pair.inSum, pair.inCount),
            pair.soldCount, average(pair.soldSum, pair.soldCount), pair.inCount - pair.soldCount,
            pair.retail);
        if (byGroup)
            line += u'|' + pair.supplierName;
        out.line(line);
    };
    bool started = false;
    // do-while, as the first row was already read above.
    do {
        const QString part = q.text(s("PARTNUMBER"));
        const QString group = q.text(s("GROUPCODE"));
        if (!started || part != pair.part || group != pair.group) {
            if (started)
                writePair();
            started = true;
            // Several suppliers of one pair make one line, priced and named by the first of them.
            pair = Pair();
            pair.part = part;
            pair.group = group;
            pair.retail = q.money(s("ROZNICA"));
            if (byGroup)
                pair.supplierName = q.text(s("NAME"));
        }
        const UnitState::State state = UnitState::fromLetter(q.text(s("STATE")));
        const qlonglong count = q.integer(s("KOLVO"));
        const Money purchase = q.money(s("SUMMAVHOD"));
        // Example: a sale row of 1 unit (purchase 100, client 120) gives in 1, sold 1; its refund
        // row (purchase 100, client -120) brings in, sold and both sums back to 0.
        if (state == UnitState::State::Refund) {
            // The refunded unit is back on the shelf as a new row at its purchase price; its sale's
            // purchase leaves the incoming sum so that it counts once.
            pair.inCount -= count;
            pair.soldCount -= count;
            pair.inSum -= purchase;
            pair.soldSum += q.money(s("SUMMACL"));
            continue;
        }
        pair.inCount += count;
        pair.inSum += purchase;
        // States of units in the shop add only to incoming; only states paid by clients add to
        // sold.
        if (UnitState::paidByClients().contains(state)) {
            pair.soldCount += count;
            pair.soldSum += q.money(s("SUMMACL"));
        }
    } while (q.next());
    // The pair still open when the rows run out is written here.
    writePair();
    out.ruler(lineRuler);
}

} // namespace

void products(ReportRun &run) { writeProducts(run, false); }
void productsByGroup(ReportRun &run) { writeProducts(run, true); }

} // namespace YearlyReports
