/*
 * Writes three sales reports. daily gives cash and bank sales and returns per payment day with
 * VAT. The income report gives per-unit income, in two layouts. salesByMonth gives per-part sales
 * counts across thirteen months with stock. writeIncome runs a single query and hands each section
 * head, unit line and total to an IncomeLayout, so the table and spreadsheet forms share the
 * grouping and arithmetic and differ only in line formatting.
 */
#include "reports/IncomeReports.h"

#include "reporting/Division.h"
#include "reporting/MonthMatrix.h"
#include "reporting/ReportRun.h"
#include "store/UnitState.h"

using ReportFormat::cut;
using ReportFormat::f;
using ReportFormat::fill;
using ReportFormat::ruler;

namespace IncomeReports {

namespace {

// Turns a UTF-8 literal into a QString.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// A unit is a refund when its state letter equals the Refund state's letter.
bool isRefund(const QString &state) { return state == UnitState::letter(UnitState::State::Refund); }

// "БНал" marks the refund of a unit that had been paid by bank transfer.
bool isBankRefund(const QString &cheque) { return cheque == s("БНал"); }

} // namespace

// Sales are summed in the database per payment day, state and cheque number within the run's
// period. Each row is then assigned to one of four columns.
void daily(ReportRun &run)
{
    ReportQuery q = run.query();
    q.add(s("SELECT s.D_OPLATY_CL, s.STATE, s.CHEQUE_NR, SUM(s.PRICE_WO_NDS_CL) AS SUMMA FROM skltovar s"
            " WHERE s.D_OPLATY_CL >= :dBegin AND s.D_OPLATY_CL <= :dEnd AND "))
        .addStates(s("s.STATE"), UnitState::sold())
        .add(s(" GROUP BY s.D_OPLATY_CL, s.STATE, s.CHEQUE_NR"
               " ORDER BY s.D_OPLATY_CL, s.STATE, s.CHEQUE_NR NULLS FIRST"))
        .open();

    ReportWriter &out = run.out();
    run.periodHeading(s("по финансовому результату"));
    // An empty result writes only the no-data note, without the table header.
    if (!q.next()) {
        out.noData();
        return;
    }
    const QList<int> days = {10, 10, 10, 10, 10, 10, 10};
    out.ruler({10, 32, 32});
    out.line(s("          |     Наличный расчет (с НДС)    |   Безналичный расчет (с НДС)   "));
    out.line(s("   Дата   +----------+----------+----------+----------+----------+----------"));
    out.line(s("          |Реализация| Возврат  |  Всего   |Реализация| Возврат  |  Всего   "));
    out.ruler(days);

    // The four net amounts of one day; the same struct holds the gross amounts of the whole
    // period.
    struct Sums {
        Money cashSales, cashReturns, bankSales, bankReturns;
    };
    const auto write = [&out](const QString &label, const Sums &v) {
        out.line(f(u"%10s|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f", label, v.cashSales, v.cashReturns,
            v.cashSales + v.cashReturns, v.bankSales, v.bankReturns, v.bankSales + v.bankReturns));
    };
    const Vat &vat = run.vat();
    Sums day, total;
    QDate current = q.date(s("D_OPLATY_CL"));
    // Converts the day's four net sums to gross, writes the day's line and adds the gross values
    // to the totals. The period total is therefore a sum of daily gross amounts, not the gross of
    // the period's net sum.
    const auto closeDay = [&] {
        const Sums gross {vat.gross(day.cashSales), vat.gross(day.cashReturns), vat.gross(day.bankSales),
            vat.gross(day.bankReturns)};
        write(ReportFormat::date(current), gross);
        total.cashSales += gross.cashSales;
        total.cashReturns += gross.cashReturns;
        total.bankSales += gross.bankSales;
        total.bankReturns += gross.bankReturns;
        day = Sums();
    };
    // A do-while, because the check above already fetched the first row.
    do {
        const QDate date = q.date(s("D_OPLATY_CL"));
        if (date != current) {
            closeDay();
            current = date;
        }
        const UnitState::State state = UnitState::fromLetter(q.text(s("STATE")));
        const Money sum = q.money(s("SUMMA"));
        // Cash and bank payments are sales. Any other sold state is a return, assigned to bank
        // returns only when its cheque field marks a bank refund, and to cash returns otherwise,
        // including when the cheque is empty.
        if (state == UnitState::State::PaidCash)
            day.cashSales += sum;
        else if (state == UnitState::State::PaidBank)
            day.bankSales += sum;
        else if (isBankRefund(q.text(s("CHEQUE_NR"))))
            day.bankReturns += sum;
        else
            day.cashReturns += sum;
    } while (q.next());
    closeDay();
    out.ruler(days);
    // The label takes the date's ten places and its "|", so the totals stand under the day columns.
    out.line(f(u"%s%10.2f|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f", s("ИТОГО с НДС"), total.cashSales,
        total.cashReturns, total.cashSales + total.cashReturns, total.bankSales, total.bankReturns,
        total.bankSales + total.bankReturns));
    out.ruler(days);
}

namespace {

// The two layouts of the income report: a table to read and "|"-joined fields for a spreadsheet.
class IncomeLayout {
public:
    // Interface for one output form. writeIncome calls sectionHead, then unit for each row, then
    // sectionTotals for each group of one incoming-invoice type, and finally grandTotals once.
    virtual ~IncomeLayout() = default;
    virtual void sectionHead(ReportWriter &out, const QString &type) = 0;
    virtual void unit(ReportWriter &out, const QStringList &texts, const QList<Money> &prices, double percent)
        = 0;
    // `totals` is the three lines of sums: without VAT, VAT and with VAT.
    virtual void sectionTotals(ReportWriter &out, const QStringList &labels, const QList<QList<Money>> &sums)
        = 0;
    virtual void grandTotals(ReportWriter &out, const QStringList &labels, const QList<QList<Money>> &sums)
        = 0;
};

// Ten column widths: part number, name, four prices, percent, discount, supplier, client.
const QList<int> &incomeColumns()
{
    static const QList<int> widths = {22, 40, 10, 10, 10, 10, 10, 10, 30, 30};
    return widths;
}
// The totals lines join the first two columns and their separator into one label column: 22 + 1 +
// 40 = 63.
const QList<int> &incomeTotalColumns()
{
    static const QList<int> widths = {63, 10, 10, 10, 10, 10, 10, 30, 30};
    return widths;
}

class TableLayout : public IncomeLayout {
public:
    void sectionHead(ReportWriter &out, const QString &type) override
    {
        out.line(s("Группа товара: ") + type);
        out.ruler(incomeColumns());
        out.line(s("Код                   |Наименование                            |Цена вход.|Цена розн.|"
                   "Цена прод.|Доход, грн|Доход, %  |Скидка, % |Поставщик                     |"
                   "Наименование клиента"));
        out.line(s("товара                |товара                                  |без НДС   |без НДС   |"
                   "без НДС   |без НДС   |          |          |                              |"));
        out.ruler(incomeColumns());
    }
    // t holds part number, name, discount, supplier and client name. p holds purchase, retail,
    // client price and income. The name is cut to its 40 places.
    void unit(ReportWriter &out, const QStringList &t, const QList<Money> &p, double percent) override
    {
        out.line(f(u"%-22s|%-40s|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f|%10s|%-30s|%-30s", t[0], cut(t[1], 40),
            p[0], p[1], p[2], p[3], percent, t[2], t[3], t[4]));
    }
    // Writes one line per label. The retail column stays blank because the sums cover only
    // purchase, client price and income.
    void sums(ReportWriter &out, const QStringList &labels, const QList<QList<Money>> &sums)
    {
        for (int i = 0; i < 3; ++i)
            out.line(
                f(u"%-63s|%10.2f|          |%10.2f|%10.2f|", labels[i], sums[i][0], sums[i][1], sums[i][2]));
    }
    void sectionTotals(ReportWriter &out, const QStringList &labels, const QList<QList<Money>> &v) override
    {
        out.ruler(incomeColumns());
        sums(out, labels, v);
        out.ruler(incomeTotalColumns());
        out.empty();
        out.empty();
    }
    void grandTotals(ReportWriter &out, const QStringList &labels, const QList<QList<Money>> &v) override
    {
        const QString line = ruler(incomeTotalColumns(), QLatin1Char('='));
        out.line(line);
        sums(out, labels, v);
        out.line(line);
    }
};

// Fields are joined by "|" without padding the texts, so each value falls into its own spreadsheet
// cell. Prices keep their fixed two-decimal format.
class SpreadsheetLayout : public IncomeLayout {
public:
    void sectionHead(ReportWriter &out, const QString &type) override
    {
        out.line(s("Группа товара: ") + type);
        out.line(
            s("Код|Наименование|Цена вход.|Цена розн.|Цена прод.|Доход, грн|Доход, %|Скидка, %|Поставщик|"
              "Наименование клиента"));
        out.line(s("товара|товара|без НДС|без НДС|без НДС|без НДС"));
    }
    void unit(ReportWriter &out, const QStringList &t, const QList<Money> &p, double percent) override
    {
        out.line(t[0] + u'|' + t[1]
            + f(u"|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f|", p[0], p[1], p[2], p[3], percent) + t[2] + u'|' + t[3]
            + u'|' + t[4]);
    }
    // The empty field between "||" stands for the retail column, keeping the sums under the same
    // cells as the unit lines.
    void sums(ReportWriter &out, const QStringList &labels, const QList<QList<Money>> &sums)
    {
        for (int i = 0; i < 3; ++i)
            out.line(f(u"%s|%10.2f||%10.2f|%10.2f|", labels[i], sums[i][0], sums[i][1], sums[i][2]));
    }
    void sectionTotals(ReportWriter &out, const QStringList &labels, const QList<QList<Money>> &v) override
    {
        out.line(fill(22));
        sums(out, labels, v);
        out.line(fill(23));
        out.empty();
        out.empty();
    }
    void grandTotals(ReportWriter &out, const QStringList &labels, const QList<QList<Money>> &v) override
    {
        out.line(fill(23, QLatin1Char('=')));
        sums(out, labels, v);
        out.line(fill(23, QLatin1Char('=')));
    }
};

// Purchase, client price and income of a section or of the whole report.
struct IncomeSums {
    // The order purchase, client, income matches list() and the three sum columns the layouts
    // write.
    Money purchase, client, income;
    IncomeSums &operator+=(const IncomeSums &o)
    {
        purchase += o.purchase;
        client += o.client;
        income += o.income;
        return *this;
    }
    QList<Money> list() const { return {purchase, client, income}; }
};

// Sections follow the incoming-invoice type. Ordering by type, part number and RECNO keeps each
// type's rows together and in a fixed order.
void writeIncome(ReportRun &run, IncomeLayout &layout)
{
    ReportQuery q = run.query();
    // Units of a supplier or client that is not in its table (transport lines carry the firm's own code)
    // drop out with the joins.
    q.add(s("SELECT t.PRIH_NAKL_TYPE, t.PARTNUMBER, t.PARTNAME, t.STATE, t.PRICE_WO_NDS_VHOD,"
            " t.PRICE_WO_NDS_CL, t.PRICE_WO_NDS_ROZN, t.CLIENT_DISCOUNT, c.NAME AS CLIENTNAME,"
            " s.NAME AS SUPPNAME FROM skltovar t JOIN supplier s ON t.SUPPLIER = s.SUPPLIER"
            " JOIN clients c ON t.CLIENT_NR = c.ID WHERE "))
        .addStates(s("t.STATE"), UnitState::sold())
        .add(s(" AND t.D_OPLATY_CL >= :dBegin AND t.D_OPLATY_CL <= :dEnd"))
        .addSupplierFilter(s(" AND t.SUPPLIER = "))
        .add(s(" ORDER BY t.PRIH_NAKL_TYPE NULLS FIRST, t.PARTNUMBER NULLS FIRST, t.RECNO"))
        .open();

    ReportWriter &out = run.out();
    run.heading(s("по доходу от продажи товара за период с ") + run.beginText() + s(" по ") + run.endText());
    run.createdLine();

    const Vat &vat = run.vat();
    const QStringList sectionLabels = {s("Всего без НДС"), s("НДС"), s("Всего с НДС")};
    IncomeSums section, grand, grandVat;
    // Computes VAT on each of the three section sums and adds it to get the gross. VAT is kept
    // separately in grandVat, so the grand VAT is the sum of the section VAT values rather than
    // VAT recomputed on the grand total.
    const auto closeSection = [&] {
        const IncomeSums tax {vat.tax(section.purchase), vat.tax(section.client), vat.tax(section.income)};
        IncomeSums gross = section;
        gross += tax;
        layout.sectionTotals(out, sectionLabels, {section.list(), tax.list(), gross.list()});
        grand += section;
        grandVat += tax;
        section = IncomeSums();
    };

    // The column positions are looked up once, so each row is read by index.
    const int cType = q.column(s("PRIH_NAKL_TYPE")), cState = q.column(s("STATE")),
              cPurchase = q.column(s("PRICE_WO_NDS_VHOD")), cClient = q.column(s("PRICE_WO_NDS_CL")),
              cRetail = q.column(s("PRICE_WO_NDS_ROZN")), cNumber = q.column(s("PARTNUMBER")),
              cName = q.column(s("PARTNAME")), cDiscount = q.column(s("CLIENT_DISCOUNT")),
              cSupplier = q.column(s("SUPPNAME")), cClientName = q.column(s("CLIENTNAME"));
    // A period without sales still shows one section, of an empty type with zero sums.
    bool any = q.next();
    // With no rows, the type is empty; a single empty section head is written, and the zero totals
    // follow from closeSection below.
    QString type = any ? q.text(cType) : QString();
    layout.sectionHead(out, type);
    for (; any; any = q.next()) {
        const QString rowType = q.text(cType);
        // A new type closes the current section and leaves two empty lines before the next head.
        if (rowType != type) {
            closeSection();
            out.empty();
            out.empty();
            type = rowType;
            layout.sectionHead(out, type);
        }
        // A refund row reverses its sale: its purchase counts negative like its client price.
        const Money purchase = isRefund(q.text(cState)) ? -q.money(cPurchase) : q.money(cPurchase);
        const Money client = q.money(cClient);
        const Money income = client - purchase;
        // The percent is the income relative to the purchase. For example, purchase 80 and client
        // price 100 give income 20 and 25. A refund with purchase -80 and client price -100 gives
        // income -20 and again 25. A zero purchase puts the income amount itself in the percent
        // column.
        const double percent
            = purchase.isZero() ? income.toDouble() : Division::divide(income, purchase) * 100;
        layout.unit(out,
            {q.text(cNumber), q.text(cName), QString::number(q.integer(cDiscount)), q.text(cSupplier),
                q.text(cClientName)},
            {purchase, q.money(cRetail), client, income}, percent);
        section += IncomeSums {purchase, client, income};
    }
    closeSection();
    IncomeSums grandGross = grand;
    grandGross += grandVat;
    layout.grandTotals(out, {s("ИТОГО без НДС"), s("НДС"), s("ИТОГО с НДС")},
        {grand.list(), grandVat.list(), grandGross.list()});
}

} // namespace

// The fixed-width table for reading.
void income(ReportRun &run)
{
    TableLayout layout;
    writeIncome(run, layout);
}

// The same figures as "|"-separated fields.
void incomeForSpreadsheet(ReportRun &run)
{
    SpreadsheetLayout layout;
    writeIncome(run, layout);
}

void salesByMonth(ReportRun &run)
{
    // The matrix holds one counter per month of the thirteen months ending at today. The run's
    // period is set to their span before the query and heading are built.
    MonthMatrix<qlonglong> counts(run.today());
    run.setPeriod(counts.months().begin(), counts.months().end());

    ReportQuery q = run.query();
    // Parts are told apart by supplier code as well as name, so two suppliers of one name never merge.
    q.add(s("SELECT t.PARTNUMBER, s.NAME AS SNAME, t.SUPPLIER, g.NAME AS GNAME, t.D_OPLATY_CL,"
            " t.RASH_NAKL_NUM, t.STATE, COUNT(*) AS KOLVO FROM skltovar t"
            " JOIN groups g ON t.GROUPCODE = g.CODE AND t.SUPPLIER = g.SUPPLIER"
            " JOIN supplier s ON t.SUPPLIER = s.SUPPLIER WHERE (("))
        .addStates(s("t.STATE"), UnitState::sold())
        .add(s(" AND t.D_OPLATY_CL >= :dBegin AND t.D_OPLATY_CL <= :dEnd) OR t.STATE = :sOnStock)"
               " GROUP BY t.PARTNUMBER, s.NAME, t.SUPPLIER, g.NAME, t.D_OPLATY_CL, t.RASH_NAKL_NUM, t.STATE"
               " ORDER BY t.PARTNUMBER NULLS FIRST, s.NAME NULLS FIRST, t.SUPPLIER NULLS FIRST,"
               " g.NAME NULLS FIRST, t.D_OPLATY_CL NULLS FIRST, t.RASH_NAKL_NUM NULLS FIRST, t.STATE"))
        .bind(s("sOnStock"), UnitState::letter(UnitState::State::OnStock))
        .open();

    ReportWriter &out = run.out();
    run.heading(s("по продаже товара за период с ") + run.beginText() + s(" по ") + run.endText());
    run.createdLine();

    const ThirteenMonths &months = counts.months();
    QStringList years, monthNumbers;
    // One year and one two-digit month number per column, read from the thirteen months in order.
    for (int i = 1; i <= ThirteenMonths::Count; ++i) {
        years << QString::number(months.month(i).year());
        monthNumbers << f(u"%.2d", months.month(i).month());
    }
    out.ruler({29, 22, 64, 5, 6, 6, 6, 22});
    out.line(s("                             |                      |                        "
               "Период/Количество                       |Всего|Кол-во|Кол-во|Кол-во|"));
    out.line(s("Группа                       |Код                   +") + ruler(QList<int>(13, 4))
        + s("+штук |месяц.|продаж|на    |Наименование"));
    out.line(s("товара                       |товара                |") + years.join(u'|')
        + s("|за   |за год|за год|складе|поставщика"));
    out.line(s("                             |                      | ") + monthNumbers.join(s(" | "))
        + s(" |год  |      |      |      |"));
    QList<int> closing = {29, 22};
    closing += QList<int>(13, 4);
    closing += QList<int> {5, 6, 6, 6, 22};
    out.ruler(closing);

    // The row being accumulated: a part is one part number from one supplier code. groupName takes
    // the value from the part's last row.
    struct Part {
        QString number, supplier, supplierName, groupName;
        qlonglong sales = 0, stock = 0;
        QDate lastSaleDate;
        QString lastSaleNote;
    } part;
    // Writes one part's line: the thirteen monthly counts, their total, the number of months with
    // a positive count, the count of sales and the stock. When the total is below 1, the months
    // count is reset. For example, +2 in one month and -2 in another give a total of 0 and a
    // months count of 0, not 1.
    const auto writePart = [&] {
        QString line = f(u"%-29s|%-22s|", cut(part.groupName, 29), part.number);
        qlonglong total = 0, monthsWithSales = 0;
        for (int i = 0; i < counts.size(); ++i) {
            line += f(i == 0 ? u"%4d" : u"|%4d", counts[i]);
            total += counts[i];
            if (counts[i] > 0)
                ++monthsWithSales;
        }
        if (total < 1)
            monthsWithSales = 0;
        out.line(line
            + f(u"|%5d|%6d|%6d|%6d|%-22s", total, monthsWithSales, part.sales, part.stock,
                part.supplierName));
    };
    const int cNumber = q.column(s("PARTNUMBER")), cSupplier = q.column(s("SUPPLIER")),
              cSupplierName = q.column(s("SNAME")), cGroup = q.column(s("GNAME")), cState = q.column(s("STATE")),
              cCount = q.column(s("KOLVO")), cDate = q.column(s("D_OPLATY_CL")),
              cNote = q.column(s("RASH_NAKL_NUM"));
    bool started = false;
    while (q.next()) {
        const QString number = q.text(cNumber);
        const QString supplier = q.text(cSupplier);
        // Rows come ordered by part number and supplier, so a change in either ends the previous
        // part. The matrix and the Part are both reset for the new one.
        if (!started || number != part.number || supplier != part.supplier) {
            if (started)
                writePart();
            started = true;
            counts.clear();
            part = Part();
            part.number = number;
            part.supplier = supplier;
            part.supplierName = q.text(cSupplierName);
        }
        part.groupName = q.text(cGroup);
        const UnitState::State state = UnitState::fromLetter(q.text(cState));
        const qlonglong count = q.integer(cCount);
        // On-stock rows only add to stock and never reach the month counts or the sales count.
        if (state == UnitState::State::OnStock) {
            part.stock += count;
            continue;
        }
        // A refund subtracts its units from its month and one from the sales count.
        const int sign = state == UnitState::State::Refund ? -1 : 1;
        const QDate date = q.date(cDate);
        // at() gives no cell for a date outside the thirteen months, and such rows add nothing to
        // the month counts.
        if (qlonglong *cell = counts.at(date))
            *cell += sign * count;
        // Units paid on one delivery note on one day are one sale, however many there are.
        const QString note = q.text(cNote);
        // Rows come sorted by date and then note, so rows of one sale are adjacent. Only the first
        // row of each (date, note) pair changes the sales count, with that row's sign.
        if (date != part.lastSaleDate || note != part.lastSaleNote) {
            part.sales += sign;
            part.lastSaleDate = date;
            part.lastSaleNote = note;
        }
    }
    // The last part is written after the loop. An empty result writes no part lines, only the
    // closing ruler.
    if (started)
        writePart();
    out.ruler(closing);
}

} // namespace IncomeReports
