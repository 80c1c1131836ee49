/*
 * Prints four turnover reports of units paid or refunded in the report period: by supplier group
 * and part, by client type and client, by client with groups and parts, and by manager. Each
 * builds one grouped, ordered query through ReportQuery. It then walks the rows once, comparing
 * key columns with the previous row to close a line and roll its sums into the level above. Refund
 * rows carry a negative client price beside positive purchase and retail values, so each report
 * takes refunds back by itself. The percent helper returns a chosen fallback when the base is
 * zero.
 */
#include "reports/TurnoverReports.h"

#include "reporting/Division.h"
#include "reporting/ReportRun.h"
#include "store/UnitState.h"

using ReportFormat::currency;
using ReportFormat::cut;
using ReportFormat::f;
using ReportFormat::fill;
using UnitState::State;

namespace TurnoverReports {

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Compares a row's STATE text with the letter UnitState gives for the state.
bool isState(const QString &letter, State state) { return letter == UnitState::letter(state); }

// Units paid or refunded within the period; `unit` is the alias of the unit table.
void soldInPeriod(ReportQuery &q, const QString &unit)
{
    // Adds the sold-states condition and the payment-date range, the alias filling both dates; the
    // caller writes WHERE before it and joins later conditions with AND.
    q.addStates(unit + s(".STATE"), UnitState::sold())
        .add(s(" AND %1.D_OPLATY_CL >= :dBegin AND %1.D_OPLATY_CL <= :dEnd").arg(unit));
}

// A ratio in percent; where the base is 0 the report shows `whenZero` instead.
double percent(Money part, Money base, double whenZero)
{
    // For a zero base divideOr returns whenZero / 100, so the result after × 100 is whenZero
    // itself; otherwise percent(30, 120, 0) gives 25.0.
    return Division::divideOr(part, base, whenZero / 100.0) * 100.0;
}

// Mean of the percentages that were counted; 0 when none was.
struct Mean
{
    double sum = 0;
    int n = 0;
    void add(double v)
    {
        sum += v;
        ++n;
    }
    double value() const { return n ? sum / n : 0.0; }
};

// ---- turnover by groups

struct PartSums
{
    qlonglong count = 0;
    Money turnover;
    Money purchase;

    // byGroups keeps count and purchase net of refunds, so profit is net as well.
    Money profit() const { return turnover - purchase; }
    void add(const PartSums &o)
    {
        count += o.count;
        turnover += o.turnover;
        purchase += o.purchase;
    }
    // Profit share and markup; a zero divisor shows the profit × 100, as the group lines always have.
    QString ratios() const
    {
        const Money p = profit();
        // A turnover of 0 with a profit of -15.00 from a refund alone prints -1500.00 in both
        // columns.
        return f(u"%6.2f|%6.2f", percent(p, turnover, p.toDouble() * 100.0),
                 percent(p, purchase, p.toDouble() * 100.0));
    }
};

// ---- turnover by clients

// One payment kind (cash, bank, refunds) of a client, a type or the whole report.
struct KindSums
{
    qlonglong count = 0;
    Money retail;
    Money turnover;
    Money seriesPn; // of goods that came on "ПН" invoices
    Money seriesPr; // of all others

    void add(const KindSums &o)
    {
        count += o.count;
        retail += o.retail;
        turnover += o.turnover;
        seriesPn += o.seriesPn;
        seriesPr += o.seriesPr;
    }
    // The mean discount weighted by retail sums; nothing sold at a retail price gives 0.
    double discount() const { return percent(retail - turnover, retail, 0.0); }
};

// One KindSums per payment kind plus income; income uses only its turnover and series sums, which
// hold profit rather than sales.
struct ClientSums
{
    KindSums cash;
    KindSums bank;
    KindSums refund;
    KindSums income;

    void add(const ClientSums &o)
    {
        cash.add(o.cash);
        bank.add(o.bank);
        refund.add(o.refund);
        income.add(o.income);
    }
    // The columns from the cash count to the income of the "ПР" series, each after a bar.
    QString columns(double cashPercent, double bankPercent) const
    {
        // Seventeen values in the heading's order: count, mean discount, total, ПН and ПР for
        // cash, then for bank; refund count and sums; then income sums.
        return f(u"|%6d|%6.2f|%10.2f|%10.2f|%10.2f|%6d|%6.2f|%10.2f|%10.2f|%10.2f"
                 u"|%6d|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f",
                 cash.count, cashPercent, cash.turnover, cash.seriesPn, cash.seriesPr, bank.count, bankPercent,
                 bank.turnover, bank.seriesPn, bank.seriesPr, refund.count, refund.turnover, refund.seriesPn,
                 refund.seriesPr, income.turnover, income.seriesPn, income.seriesPr);
    }
};

// The percentages of a client type, or of the report over its types.
struct PercentMeans
{
    // Only clients with a positive discount enter a type's mean, and only types with such a client
    // enter the report's mean.
    Mean cash;
    Mean bank;
};

} // namespace

// Lists sold units per supplier, group and part with count, turnover, profit, and profit share and
// markup on group and report totals.
void byGroups(ReportRun &run)
{
    ReportQuery q = run.query();
    // One row per part, client type and state, so several rows add into one part line; the type
    // column serves only filtering and grouping.
    q.add(s("SELECT s.NAME AS SUPPNAME, t.SUPPLIER, t.GROUPCODE, g.NAME AS GRUPPA, t.PARTNUMBER, c.TYPE,"
            " t.STATE, SUM(t.PRICE_WO_NDS_CL) AS OBOROT, SUM(t.PRICE_WO_NDS_VHOD) AS VHOD, COUNT(*) AS KOLVO"
            " FROM skltovar t INNER JOIN groups g ON t.SUPPLIER = g.SUPPLIER AND t.GROUPCODE = g.CODE"
            " INNER JOIN clients c ON t.CLIENT_NR = c.ID INNER JOIN supplier s ON t.SUPPLIER = s.SUPPLIER"
            " WHERE "));
    soldInPeriod(q, s("t"));
    // Ordering by supplier name and code, then group, keeps each group and each part in one
    // unbroken run of rows.
    q.addClientTypeFilter(s(" AND c.TYPE = "))
        .addSupplierFilter(s(" AND t.SUPPLIER = "))
        .groupAndOrderBy(s("s.NAME, t.SUPPLIER, t.GROUPCODE, g.NAME, t.PARTNUMBER, c.TYPE, t.STATE"))
        .open();

    ReportWriter &out = run.out();
    run.heading(s("по оборотам групп товаров за период с ") + run.beginText() + s(" по ") + run.endText());
    run.createdLine();
    const QList<int> widths = {30, 40, 31, 8, 10, 10, 6, 6};
    out.tableHead(widths,
        {s("Поставщик                     |Группа товара                           |Код товара                     "
           "|Кол-во  |Оборот    |Доход, грн|Доход |Наценка"),
         s("                              |                                        |                               "
           "|        |(без НДС) |(без НДС) | (%)  |  (%)")});

    // Parts and groups are told apart by their supplier's code, not by the names printed.
    QString supplier, group, part, supplierName, groupLabel;
    PartSums partSums, groupSums, grand;
    // Prints the finished part and folds it into its group; it runs before groupLine so the last
    // part reaches the group total.
    const auto partLine = [&] {
        out.line(f(u"%-30s|%-40s|%-31s|%-8d|%10.2f|%10.2f|", cut(supplierName, 30), groupLabel, part,
                   partSums.count, partSums.turnover, partSums.profit()));
        groupSums.add(partSums);
        partSums = PartSums();
    };
    // Prints the group with its ratios, rules it off and folds it into the grand total.
    const auto groupLine = [&] {
        out.line(f(u"%-30s|%-40s|== Итого по группе (без НДС) ==|%-8d|%10.2f|%10.2f|", cut(supplierName, 30),
                   groupLabel, groupSums.count, groupSums.turnover, groupSums.profit())
                 + groupSums.ratios());
        out.ruler(widths);
        grand.add(groupSums);
        groupSums = PartSums();
    };
    bool first = true;
    while (q.next()) {
        const QString rowSupplier = q.text(s("SUPPLIER"));
        const QString rowGroup = q.text(s("GROUPCODE"));
        const QString rowPart = q.text(s("PARTNUMBER"));
        const bool newGroup = first || rowSupplier != supplier || rowGroup != group;
        // A part line closes on a new part and on every new group, even when the part number
        // repeats across groups.
        if (!first && (newGroup || rowPart != part))
            partLine();
        if (!first && newGroup)
            groupLine();
        // Names are taken from the first row of a group and kept for all its part lines.
        if (newGroup) {
            supplierName = q.text(s("SUPPNAME"));
            groupLabel = cut(q.text(s("GRUPPA")) + s(" (") + rowGroup + s(")"), 40);
        }
        supplier = rowSupplier;
        group = rowGroup;
        part = rowPart;
        first = false;

        // A refund row carries the negative sale price but the positive purchase price: the unit is
        // taken back out of the count and the purchases.
        partSums.turnover += q.money(s("OBOROT"));
        const qlonglong count = q.integer(s("KOLVO"));
        const Money purchase = q.money(s("VHOD"));
        if (isState(q.text(s("STATE")), State::Refund)) {
            partSums.count -= count;
            partSums.purchase -= purchase;
        } else {
            partSums.count += count;
            partSums.purchase += purchase;
        }
    }
    // With no rows, one part line and one group line still print, with empty names, the label "
    // ()" and zero sums.
    if (first)
        groupLabel = cut(s(" ()"), 40);
    // The last part and group close here, since no following row triggers them.
    partLine();
    groupLine();
    out.line(f(u"Итого по всем группам (без НДС)                                        |"
               u"                               |%-8d|%10.2f|%10.2f|",
               grand.count, grand.turnover, grand.profit())
             + grand.ratios());
    out.ruler(widths);
}

// Lists sold units per client type and client, split into cash, bank and refunds and by ПН or
// other invoice series, with income and mean discounts.
void byClients(ReportRun &run)
{
    ReportQuery q = run.query();
    // Units are matched to their incoming invoice by the invoice's key: two invoices may share the
    // supplier's number and date.
    q.add(s("SELECT c.TYPE, c.NAME, c.ID AS CLIENT_ID, s.STATE, p.PRIH_NAKL_TYPE, COUNT(*) AS KOLVO,"
            " SUM(s.PRICE_WO_NDS_ROZN) AS ROZNICA, SUM(s.PRICE_WO_NDS_CL) AS OBOROT,"
            " SUM(s.PRICE_WO_NDS_CL - s.PRICE_WO_NDS_VHOD) AS DOHOD1,"
            " SUM(s.PRICE_WO_NDS_CL + s.PRICE_WO_NDS_VHOD) AS DOHOD2"
            " FROM skltovar s INNER JOIN clients c ON s.CLIENT_NR = c.ID"
            " INNER JOIN prihnakl p ON s.PRIH_NAKL_TYPE = p.PRIH_NAKL_TYPE"
            " AND s.PRIH_NAKL_DATA = p.PRIH_NAKL_DATA AND s.PRIH_NAKL_NUM = p.PRIH_NAKL_NUM WHERE "));
    soldInPeriod(q, s("s"));
    q.addClientTypeFilter(s(" AND c.TYPE = "))
        .addSupplierFilter(s(" AND p.SUPPLIER = "))
        .groupAndOrderBy(s("c.TYPE, c.NAME, c.ID, s.STATE, p.PRIH_NAKL_TYPE"))
        .open();

    ReportWriter &out = run.out();
    out.line(s("ОТЧЕТ"));
    out.line(s("по оборотам клиентов за период с ") + run.beginText() + s(" по ") + run.endText());
    out.line(s("поставщик: ") + (run.params().hasSupplier() ? run.params().supplierName : s("все поставщики")));
    out.empty();
    out.line(s("Сформировано ") + run.nowText());
    // The first row seeds the current type and client; with none, only the heading and the no-data
    // line print.
    if (!q.next()) {
        out.noData();
        return;
    }

    const QList<int> columns = {30, 6, 6, 10, 10, 10, 6, 6, 10, 10, 10, 6, 10, 10, 10, 10, 10, 10, 10};
    const auto typeHeading = [&](const QString &type) {
        out.empty();
        out.line(fill(208));
        out.line(type);
        out.ruler({30, 93, 39, 43});
        out.line(s("                              |                                       ОБОРОТ (без НДС)     "
                   "                                 |            ВОЗВРАТ (без НДС)          |              ДОХОД "
                   "(без НДС)"));
        out.line(s("                              +------------------НАЛИЧНЫЙ--------------------+------------"
                   "-------БЕЗНАЛИЧНЫЙ----------------+------+----------+----------+----------+----------+---"
                   "-------+----------+----------"));
        out.line(s("                              | К-во | ср % |Сумма все | Сумма ПН | Сумма ПР | К-во | ср % "
                   "|Сумма все | Сумма ПН | Сумма ПР | К-во |Сумма все | Сумма ПН | Сумма ПР |Сумма все | Сумма "
                   "ПН | Сумма ПР |     %"));
        out.ruler(columns);
    };

    QString type = q.text(s("TYPE"));
    QString clientName = q.text(s("NAME"));
    qlonglong client = q.integer(s("CLIENT_ID"));
    ClientSums clientSums, typeSums, grand;
    PercentMeans typePercents, grandPercents;
    qlonglong typeClients = 0, types = 0;
    // Prints the client and adds him to his type. The income share is income over cash, bank and
    // refund turnover together, 0 when these sum to zero.
    const auto clientLine = [&] {
        const double cash = clientSums.cash.discount();
        const double bank = clientSums.bank.discount();
        const Money sales = clientSums.cash.turnover + clientSums.bank.turnover + clientSums.refund.turnover;
        out.line(f(u"%-30s", cut(clientName, 30)) + clientSums.columns(cash, bank)
                 + f(u"|%10.2f", percent(clientSums.income.turnover, sales, 0.0)));
        typeSums.add(clientSums);
        ++typeClients;
        // Client discounts of 10, 0 and 20 give a type mean of 15, since the zero is not counted.
        if (cash > 0)
            typePercents.cash.add(cash);
        if (bank > 0)
            typePercents.bank.add(bank);
        clientSums = ClientSums();
    };
    const auto typeLine = [&] {
        out.ruler(columns);
        // The type name in 23 characters, a bar and the count in 6 fill the 30-character first
        // column; type and total lines leave the income percentage cell empty.
        out.line(f(u"%-23s|%6d", type, typeClients)
                 + typeSums.columns(typePercents.cash.value(), typePercents.bank.value()) + s("|"));
        out.ruler(columns);
        grand.add(typeSums);
        ++types;
        // The report's mean averages the type means, each type counting once whatever its number
        // of clients.
        if (typePercents.cash.n)
            grandPercents.cash.add(typePercents.cash.value());
        if (typePercents.bank.n)
            grandPercents.bank.add(typePercents.bank.value());
        typeSums = ClientSums();
        typePercents = PercentMeans();
        typeClients = 0;
    };

    typeHeading(type);
    do {
        const qlonglong rowClient = q.integer(s("CLIENT_ID"));
        const QString rowType = q.text(s("TYPE"));
        // The client break comes before the type break, so a type's last client prints above that
        // type's total.
        if (rowClient != client) {
            clientLine();
            client = rowClient;
            clientName = q.text(s("NAME"));
        }
        if (rowType != type) {
            typeLine();
            type = rowType;
            typeHeading(type);
        }

        const QString state = q.text(s("STATE"));
        const bool seriesPn = q.text(s("PRIH_NAKL_TYPE")) == s("ПН");
        const bool refund = isState(state, State::Refund);
        // Refund rows go to refunds, PaidCash rows to cash, and rows in any other sold state to
        // bank.
        KindSums &kind = refund ? clientSums.refund
                                : (isState(state, State::PaidCash) ? clientSums.cash : clientSums.bank);
        const Money turnover = q.money(s("OBOROT"));
        // For a refund row CL + VHOD is the sale's profit taken back.
        const Money income = q.money(refund ? s("DOHOD2") : s("DOHOD1"));
        kind.count += q.integer(s("KOLVO"));
        kind.turnover += turnover;
        // Refund rows add no retail, so nothing in the refund kind feeds a discount.
        if (!refund)
            kind.retail += q.money(s("ROZNICA"));
        // A unit sold at 120.00 and bought at 100.00 comes back as -120.00 + 100.00 = -20.00 of
        // income.
        clientSums.income.turnover += income;
        (seriesPn ? kind.seriesPn : kind.seriesPr) += turnover;
        (seriesPn ? clientSums.income.seriesPn : clientSums.income.seriesPr) += income;
    } while (q.next());
    // The last client and type close after the loop.
    clientLine();
    typeLine();

    out.empty();
    out.empty();
    out.ruler(columns);
    out.line(f(u" Всего (без НДС)       |%6d", types)
             + grand.columns(grandPercents.cash.value(), grandPercents.bank.value()) + s("|"));
    out.ruler(columns);
}

// Lists each client's sold units by group, part and client price, with group, client and report
// totals.
void byClientsDetailed(ReportRun &run)
{
    ReportQuery q = run.query();
    // Grouping by price too gives a part sold at two prices two lines; the sum is price times
    // count, computed here.
    q.add(s("SELECT c.NAME AS CLIENT, c.ID AS CLIENT_ID, g.NAME AS GRUPPA, t.GROUPCODE, t.SUPPLIER,"
            " t.PARTNUMBER, t.PRICE_WO_NDS_CL, COUNT(*) AS KOLVO FROM skltovar t"
            " INNER JOIN clients c ON t.CLIENT_NR = c.ID"
            " INNER JOIN groups g ON t.SUPPLIER = g.SUPPLIER AND t.GROUPCODE = g.CODE WHERE "));
    soldInPeriod(q, s("t"));
    q.addClientTypeFilter(s(" AND c.TYPE = "))
        .addSupplierFilter(s(" AND t.SUPPLIER = "))
        .groupAndOrderBy(s("c.NAME, c.ID, g.NAME, t.GROUPCODE, t.SUPPLIER, t.PARTNUMBER, t.PRICE_WO_NDS_CL"))
        .open();

    ReportWriter &out = run.out();
    run.heading(s("по оборотам клиентов за период с ") + run.beginText() + s(" по ") + run.endText());
    run.createdLine();
    const QList<int> widths = {31, 10, 10, 10};
    out.tableHead(widths, {s("Клиент/Группа товара/Код товара|Кол-во    |Цена прод.|Сумма"),
                           s("                               |          |(без НДС) |(без НДС)")});

    const QString dashes = fill(64);
    // Reads the group from the current row, so it runs only after the row opening the group has
    // been fetched.
    const auto groupHeading = [&] {
        out.line(q.text(s("GRUPPA")) + s(" (") + q.text(s("GROUPCODE")) + s(")"));
    };
    const auto clientHeading = [&] {
        out.empty();
        out.line(dashes);
        out.line(s("Клиент: ") + q.text(s("CLIENT")));
        out.line(dashes);
        groupHeading();
    };

    // Clients and groups are told apart by their keys, not by the names printed.
    bool first = true;
    qlonglong client = 0;
    QString supplier, group;
    Money groupSum, clientSum, total;
    while (q.next()) {
        const qlonglong rowClient = q.integer(s("CLIENT_ID"));
        const QString rowSupplier = q.text(s("SUPPLIER"));
        const QString rowGroup = q.text(s("GROUPCODE"));
        // The first row opens a client; a new client closes its group and the client before the
        // heading; a new supplier or group closes only the group.
        if (first) {
            clientHeading();
        } else if (rowClient != client) {
            out.line(s("Итого по группе (без НДС) : ") + currency(groupSum));
            out.line(dashes);
            out.line(s("Итого по клиенту (без НДС): ") + currency(clientSum));
            out.line(dashes);
            clientHeading();
            clientSum = Money();
            groupSum = Money();
        } else if (rowSupplier != supplier || rowGroup != group) {
            out.line(s("Итого по группе (без НДС) : ") + currency(groupSum));
            out.empty();
            groupHeading();
            groupSum = Money();
        }
        first = false;
        client = rowClient;
        supplier = rowSupplier;
        group = rowGroup;

        const qlonglong count = q.integer(s("KOLVO"));
        const Money price = q.money(s("PRICE_WO_NDS_CL"));
        const Money sum = price * count;
        out.line(f(u"%-31s|  %-8s|%10.2f|%10.2f", q.text(s("PARTNUMBER")), QString::number(count), price, sum));
        groupSum += sum;
        clientSum += sum;
        total += sum;
    }
    if (first) {
        // No sales: one empty client block and zero totals.
        out.empty();
        out.line(dashes);
        out.line(s("Клиент: "));
        out.line(dashes);
        out.line(s(" ()"));
    }
    // The last group and client close here; with no rows these totals print zero.
    out.line(s("Итого по группе (без НДС) : ") + currency(groupSum));
    out.empty();
    out.line(dashes);
    out.line(s("Итого по клиенту (без НДС): ") + currency(clientSum));
    out.line(dashes);
    out.empty();
    out.empty();
    out.line(s("ИТОГО по клиентам без НДС : ") + currency(total));
}

// Lists per manager purchase, retail and sales, income as sales less purchase, and the discount
// off retail, with a totals line.
void byManagers(ReportRun &run)
{
    ReportQuery q = run.query();
    // The manager of a sale is the client's responsible manager; clients without a known one are left out.
    q.add(s("SELECT m.NAME, m.FLN, s.STATE, SUM(s.PRICE_WO_NDS_ROZN) AS ROZN, SUM(s.PRICE_WO_NDS_CL) AS CL,"
            " SUM(s.PRICE_WO_NDS_VHOD) AS VHOD FROM skltovar s INNER JOIN clients c ON s.CLIENT_NR = c.ID"
            " INNER JOIN salesman m ON c.SM_FLN = m.NAME WHERE "));
    soldInPeriod(q, s("s"));
    // Rows come per manager login, full name and state, so several state rows add into one manager
    // line.
    q.groupAndOrderBy(s("m.NAME, m.FLN, s.STATE")).open();

    ReportWriter &out = run.out();
    run.heading(s("по оборотам менеджеров за период с ") + run.beginText() + s(" по ") + run.endText());
    run.createdLine();
    if (!q.next()) {
        out.noData();
        return;
    }
    const QList<int> widths = {38, 10, 10, 10, 10, 10};
    out.tableHead(widths, {s("Менеджер                              |Вход      |Розница   |Реализация|Доход     |Скидка %"),
                           s("                                      |(без НДС) |(без НДС) |(без НДС) |(без НДС) |")});

    struct Sums
    {
        Money purchase, retail, sales;
        QString columns() const
        {
            // Purchase 800.00, retail 1200.00 and sales 1000.00 give income 200.00 and a discount
            // of 16.67.
            return f(u"%10.2f|%10.2f|%10.2f|%10.2f|%9.2f", purchase, retail, sales, sales - purchase,
                     percent(retail - sales, retail, 0.0));
        }
    };
    QString login = q.text(s("NAME"));
    QString fullName = q.text(s("FLN"));
    Sums manager, total;
    const auto managerLine = [&] {
        out.line(f(u"%-38s|", fullName) + manager.columns());
        total.purchase += manager.purchase;
        total.retail += manager.retail;
        total.sales += manager.sales;
        manager = Sums();
    };
    do {
        // Managers break on the login; the full name printed comes from the first row of each.
        if (q.text(s("NAME")) != login) {
            managerLine();
            login = q.text(s("NAME"));
            fullName = q.text(s("FLN"));
        }
        // A refund takes its unit's purchase and retail value back; its client price is already negative.
        const bool refund = isState(q.text(s("STATE")), State::Refund);
        const Money purchase = q.money(s("VHOD"));
        const Money retail = q.money(s("ROZN"));
        manager.purchase += refund ? -purchase : purchase;
        manager.retail += refund ? -retail : retail;
        manager.sales += q.money(s("CL"));
    } while (q.next());
    // The last manager prints after the loop and before the totals.
    managerLine();
    out.ruler(widths);
    out.line(s("Итого (без НДС)                       |") + total.columns());
    out.ruler(widths);
}

} // namespace TurnoverReports
