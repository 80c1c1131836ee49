/*
 * Prints the balance with each supplier in a short and a detailed form, and a reconciliation act
 * with one supplier over the report period. Both balance forms use one query that joins four
 * grouped sums per supplier, each split into the cash and bank series. One reader turns each row
 * into a SupplierBalance. The two printers differ only in the columns they show and the suppliers
 * they skip. The act reads the supplier's receipts, payments and returns in the period as one
 * union and prints them with totals of the three columns.
 */
#include "reports/SupplierBalanceReports.h"

#include "reporting/ReportRun.h"
#include "store/StoreError.h"
#include "store/UnitState.h"

#include <array>
#include <cmath>

using ReportFormat::f;
using ReportFormat::fill;

namespace SupplierBalanceReports {

namespace {

// Turns a UTF-8 literal, such as the Cyrillic headings and series codes below, into a QString.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// The two document series: "Н" under "Наличный", "Р" under "Безналичн.".
enum Series { Cash = 0, Bank = 1 };

struct SeriesValues {
    Money received, transport, inShop, returned, paid;
    // What is still owed to the supplier: received 1000.00, in the shop 300.00, returned 100.00
    // and paid 500.00 leave a debt of 100.00.
    Money debt() const { return received - inShop - returned - paid; }
};

struct SupplierBalance {
    QString name;
    std::array<SeriesValues, 2> series;
};

// Every supplier in name order with what was received, is still in the shop, was returned and was paid,
// per series. Each sum is one grouped subquery joined by supplier code, so the suppliers come in one pass.
ReportQuery balanceQuery(ReportRun &run)
{
    ReportQuery q = run.query();
    // Builds one figure's two sums, named after the alias with N or R and compared with a
    // parameter named by the alias's first two letters. PRIH gives PRIHN and PRIHR, tested against
    // :sPRN and :sPRR, so the aliases must differ in their first two letters.
    const auto bySeries = [](const char *type, const char *expression, const char *alias) {
        return s("SUM(CASE WHEN %1 = :s%2N THEN %3 ELSE 0 END) AS %4N,"
                 " SUM(CASE WHEN %1 = :s%2R THEN %3 ELSE 0 END) AS %4R")
            .arg(QString::fromLatin1(type), QString::fromLatin1(alias).left(2),
                QString::fromLatin1(expression), QString::fromLatin1(alias));
    };
    // The left joins keep suppliers that have no documents of a kind; received counts goods, VAT
    // and transport of the incoming invoices.
    q.add(
        s("SELECT s.NAME, s.SUPPLIER, a.PRIHN, a.PRIHR, a.TRANSN, a.TRANSR, b.OSTN, b.OSTR, c.VOZVN, c.VOZVR,"
          " d.OPLN, d.OPLR FROM supplier s"
          " LEFT JOIN (SELECT SUPPLIER, ")
        + bySeries("PRIH_NAKL_TYPE", "TRANSPRASH + SUMMA_WO_NDS + NDS", "PRIH") + s(", ")
        + bySeries("PRIH_NAKL_TYPE", "TRANSPRASH", "TRANS")
        + s(" FROM prihnakl GROUP BY SUPPLIER) a ON a.SUPPLIER = s.SUPPLIER"
            " LEFT JOIN (SELECT SUPPLIER, ")
        + bySeries("PRIH_NAKL_TYPE", "PRICE_WO_NDS_VHOD", "OST") + s(" FROM skltovar WHERE "));
    // Units count as in the shop while in the states clients have not paid for, valued at the
    // purchase price without VAT. Each series parameter gets the type code its table uses: ПН/ПР
    // for invoices and stock, ВН/ВР for returns, ОН/ОР for payments.
    q.addStates(s("STATE"), UnitState::unpaidByClients())
        .add(s(" GROUP BY SUPPLIER) b ON b.SUPPLIER = s.SUPPLIER LEFT JOIN (SELECT SUPPLIER, ")
            + bySeries("VOZV_NAKL_TYPE", "SUMMA_WO_NDS + NDS", "VOZV")
            + s(" FROM vozvnakl GROUP BY SUPPLIER) c ON c.SUPPLIER = s.SUPPLIER LEFT JOIN (SELECT SUPPLIER, ")
            + bySeries("DOC_TYPE", "SUMMA_W_NDS", "OPL")
            + s(" FROM oplpostav GROUP BY SUPPLIER) d ON d.SUPPLIER = s.SUPPLIER"
                " ORDER BY s.NAME NULLS FIRST, s.SUPPLIER"))
        .bind(s("sPRN"), s("ПН"))
        .bind(s("sPRR"), s("ПР"))
        .bind(s("sTRN"), s("ПН"))
        .bind(s("sTRR"), s("ПР"))
        .bind(s("sOSN"), s("ПН"))
        .bind(s("sOSR"), s("ПР"))
        .bind(s("sVON"), s("ВН"))
        .bind(s("sVOR"), s("ВР"))
        .bind(s("sOPN"), s("ОН"))
        .bind(s("sOPR"), s("ОР"))
        .open();
    return q;
}

// Transport and in-shop sums are raised to gross by the run's VAT here, in-shop rounded; received,
// returned and paid are taken as stored.
SupplierBalance readBalance(const ReportQuery &q, const Vat &vat)
{
    SupplierBalance b;
    b.name = q.text(s("NAME"));
    const char *suffix[2] = {"N", "R"};
    for (int i : {Cash, Bank}) {
        const QString x = QString::fromLatin1(suffix[i]);
        SeriesValues &v = b.series[i];
        v.received = q.money(s("PRIH") + x);
        v.transport = vat.gross(q.money(s("TRANS") + x));
        v.inShop = vat.grossRounded(q.money(s("OST") + x));
        v.returned = q.money(s("VOZV") + x);
        v.paid = q.money(s("OPL") + x);
    }
    return b;
}

void balanceHeading(ReportRun &run) { run.heading(s("баланс средств по поставщикам на ") + run.nowText()); }

// Fills the 29-character name column and its closing bar, so cell strings that begin with a bar
// have it dropped after this label.
QString totalLabel() { return s(" Итого с НДС                 |"); }

} // namespace

// Lists suppliers with twelve columns: received, in shop, returned and paid per series, then each
// series' debt beside its transport, and a totals line.
void balanceDetailed(ReportRun &run)
{
    ReportQuery q = balanceQuery(run);
    ReportWriter &out = run.out();
    balanceHeading(run);
    out.ruler({29, 21, 21, 21, 21, 43});
    out.line(
        s("Наименование                 |Сумма прихода (с НДС)|Сумма остатка (с НДС)|Сумма возврата(с НДС)|"
          " Сумма оплаты (с НДС)|            Сумма долга (с НДС)"));
    out.line(s("поставщика                   +") + ReportFormat::ruler(QList<int>(12, 10)));
    out.line(
        s("                             | Наличный |Безналичн.| Наличный |Безналичн.| Наличный |Безналичн.|"
          " Наличный |Безналичн.| Наличный / транспорт|Безналичн./ транспорт"));
    QList<int> columns = {29};
    columns += QList<int>(12, 10);
    out.ruler(columns);

    std::array<Money, 12> totals {};
    const auto values = [](const SupplierBalance &b) {
        const SeriesValues &n = b.series[Cash], &r = b.series[Bank];
        return std::array<Money, 12> {n.received, r.received, n.inShop, r.inShop, n.returned, r.returned,
            n.paid, r.paid, n.debt(), n.transport, r.debt(), r.transport};
    };
    const auto cells = [](const std::array<Money, 12> &v) {
        return f(u"|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f|%10.2f/%10.2f|%10.2f/%10.2f",
            v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
    };
    while (q.next()) {
        const SupplierBalance b = readBalance(q, run.vat());
        const std::array<Money, 12> v = values(b);
        Money all;
        // A supplier is skipped when his first eight values, received through paid, add up to
        // zero; debts and transport are not looked at.
        for (int i = 0; i < 8; ++i)
            all += v[i];
        if (all.isZero())
            continue;
        out.line(f(u"%-29s", b.name) + cells(v));
        for (int i = 0; i < 12; ++i)
            totals[i] += v[i];
    }
    out.ruler(columns);
    out.line(totalLabel() + cells(totals).mid(1));
    out.ruler(columns);
}

void balance(ReportRun &run)
{
    ReportQuery q = balanceQuery(run);
    ReportWriter &out = run.out();
    balanceHeading(run);
    out.ruler({29, 21, 21});
    out.line(s("Наименование                 |Сумма остатка (с НДС)| Сумма долга (с НДС)"));
    out.line(s("поставщика                   +----------+----------+----------+----------"));
    out.line(s("                             | Наличный |Безналичн.| Наличный |Безналичн."));
    const QList<int> columns = {29, 10, 10, 10, 10};
    out.ruler(columns);

    // Within a kopeck of zero counts as settled.
    const auto visible = [](Money m) { return std::abs(m.toDouble()) > 0.009; };
    std::array<Money, 4> totals {};
    while (q.next()) {
        const SupplierBalance b = readBalance(q, run.vat());
        const std::array<Money, 4> v
            = {b.series[Cash].inShop, b.series[Bank].inShop, b.series[Cash].debt(), b.series[Bank].debt()};
        // The in-shop test uses both series together, so 5.00 of cash stock and -5.00 of bank
        // stock with no debts skips the supplier.
        if (!visible(v[0] + v[1]) && !visible(v[2]) && !visible(v[3]))
            continue;
        out.line(f(u"%-29s|%10.2f|%10.2f|%10.2f|%10.2f", b.name, v[0], v[1], v[2], v[3]));
        for (int i = 0; i < 4; ++i)
            totals[i] += v[i];
    }
    out.ruler(columns);
    out.line(totalLabel() + f(u"%10.2f|%10.2f|%10.2f|%10.2f", totals[0], totals[1], totals[2], totals[3]));
    out.ruler(columns);
}

void reconciliation(ReportRun &run)
{
    // The act needs one supplier; without one the user gets an error before any query runs.
    if (!run.params().hasSupplier())
        throw UserError(s("Не выбран поставщик для акта сверки"));
    ReportQuery firm = run.query();
    firm.add(s("SELECT NAMESHORT FROM settings")).open();
    // The shop's short name comes from the first settings row and stays empty when there is none.
    const QString firmName = firm.next() ? firm.text(s("NAMESHORT")) : QString();

    // The debit is the invoice total the balance reports count: goods, VAT and transport.
    ReportQuery q = run.query();
    // Receipts fill the debit, payments the credit and returns the third column. Only receipts and
    // payments carry a note. Rows sort by date, document type, number and note.
    q.add(s("SELECT p.PRIH_NAKL_DATA AS DATA, p.PRIH_NAKL_TYPE AS DOCTYPE, p.PRIH_NAKL_NUM AS DOCNUM,"
            " p.SUPPLIERNUMBER AS NOTE, p.SUMMA_WO_NDS + p.NDS + p.TRANSPRASH AS SUMMAP, 0 AS SUMMAO, 0 AS "
            "SUMMAV,"
            " 1 AS WITHNOTE FROM prihnakl p"
            " WHERE p.SUPPLIER = :cSupplier AND p.PRIH_NAKL_DATA >= :dBegin AND p.PRIH_NAKL_DATA <= :dEnd"
            " UNION ALL SELECT o.DOC_DATA, o.DOC_TYPE, o.DOC_NUM, o.NOTE, 0, o.SUMMA_W_NDS, 0, 1 FROM "
            "oplpostav o"
            " WHERE o.SUPPLIER = :cSupplier AND o.DOC_DATA >= :dBegin AND o.DOC_DATA <= :dEnd"
            " UNION ALL SELECT v.VOZV_NAKL_DATA, v.VOZV_NAKL_TYPE, v.VOZV_NAKL_NUM, NULL, 0, 0,"
            " v.SUMMA_WO_NDS + v.NDS, 0 FROM vozvnakl v"
            " WHERE v.SUPPLIER = :cSupplier AND v.VOZV_NAKL_DATA >= :dBegin AND v.VOZV_NAKL_DATA <= :dEnd"
            " ORDER BY 1, 2, 3, 4 NULLS FIRST"))
        .open();

    ReportWriter &out = run.out();
    out.line(s("АКТ"));
    out.line(s("звірки взаєморозрахунків"));
    out.line(s("між ") + firmName + s(" та ") + run.params().supplierName);
    out.line(s("за період з ") + run.beginText() + s(" по ") + run.endText());
    out.empty();
    out.line(s("Дата формування ") + run.nowText());
    out.empty();
    const QList<int> columns = {10, 25, 10, 10, 10};
    out.ruler(columns);
    out.line(s("Дата      |Номер                    |  Дебет   |  Кредит  |Повернення"));
    out.line(s("документа |документа                | (з ПДВ)  | (з ПДВ)  | (з ПДВ)"));
    out.ruler(columns);
    const QString emptyCells = s("                |          |          |");
    // The opening balance line carries only the begin date, with blank sum cells; the closing line
    // does the same for the day after the end date.
    out.line(s("Сальдо на ") + run.beginText() + emptyCells);
    out.ruler(columns);

    Money debit, credit, returned;
    while (q.next()) {
        // The label is cut and padded here rather than by the engine, which pads on one and cuts on the
        // other.
        QString label = q.text(s("DOCTYPE")) + u'-' + q.text(s("DOCNUM"));
        if (q.integer(s("WITHNOTE")) != 0)
            label += s(" (") + q.text(s("NOTE")) + u')';
        const Money p = q.money(s("SUMMAP")), o = q.money(s("SUMMAO")), v = q.money(s("SUMMAV"));
        out.line(f(u"%-10s|%-25s|%10.2f|%10.2f|%10.2f", ReportFormat::date(q.date(s("DATA"))),
            ReportFormat::cut(label, 25), p, o, v));
        debit += p;
        credit += o;
        returned += v;
    }
    out.ruler(columns);
    out.line(f(u"Обороти за період (з ПДВ)           |%10.2f|%10.2f|%10.2f", debit, credit, returned));
    const QList<int> closing = {36, 10, 10, 10};
    out.ruler(closing);
    out.line(s("Сальдо на ") + ReportFormat::date(run.params().end.addDays(1)) + emptyCells);
    out.ruler(closing);
    out.empty();
    out.empty();
    out.empty();
    out.line(s("Головний бухгалтер __________________________"));
}

} // namespace SupplierBalanceReports
