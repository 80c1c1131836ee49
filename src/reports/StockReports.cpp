#include "reports/StockReports.h"

#include "reports/ReportRun.h"
#include "store/UnitState.h"

using ReportFormat::f;

namespace StockReports {

void balance(ReportRun &run)
{
    ReportQuery q = run.query();
    q.add(QStringLiteral("SELECT PARTNUMBER, PARTNAME, COUNT(*) AS KOLVO, SUM(PRICE_WO_NDS_VHOD) AS SUMMA"
                         " FROM skltovar WHERE "))
        .addStates(QStringLiteral("STATE"), UnitState::stockOnHand())
        .add(QStringLiteral(" GROUP BY PARTNUMBER, PARTNAME"
                            " ORDER BY PARTNUMBER NULLS FIRST, PARTNAME NULLS FIRST"))
        .open();

    ReportWriter &out = run.out();
    run.heading(QStringLiteral("по остатку товара на складе на ") + run.nowText());
    const QList<int> columns = {6, 22, 40, 8};
    out.tableHead(columns,
        {QStringLiteral("№ п/п |Код товара            |Наименование                            | Кол-во")});

    qlonglong row = 0;
    qlonglong units = 0;
    Money sum;
    while (q.next()) {
        const qlonglong count = q.integer(QStringLiteral("KOLVO"));
        out.line(f(u"%6d|%-22s|%-40s|%8s", ++row, q.text(QStringLiteral("PARTNUMBER")),
                   ReportFormat::cut(q.text(QStringLiteral("PARTNAME")), 40), QString::number(count)));
        units += count;
        sum += q.money(QStringLiteral("SUMMA"));
    }

    out.ruler(columns);
    out.empty();
    out.line(f(u"                        Колличество товара на складе: %12d шт.", units));
    out.line(f(u"                      Сумма товара на складе без НДС: %12.2n грн.", sum));
    // The letter before "НДС" is a Latin "c", as the shop's printed forms have always had it.
    out.line(f(u"                        Сумма товара на складе c НДС: %12.2n грн.", run.vat().gross(sum)));
}

} // namespace StockReports
