/*
 * Checks ReportLayout::expand, which turns an HTML layout into report text from named parameters
 * and query results. Placeholders take the form {{name}} or {{query.COLUMN}}, with an optional |
 * money or | date format. A <!--rows query--> ... <!--/rows--> block repeats once per row, and
 * {{#}} gives the row's number counting from 1.
 */
#include "documents/ReportData.h"
#include "documents/ReportLayout.h"

#include <gtest/gtest.h>

namespace {

ReportLayout::Queries sample()
{
    ReportLayout::Queries q;
    q.insert(QStringLiteral("queryLines"),
             ReportData({QStringLiteral("partnumber"), QStringLiteral("SUMMA"), QStringLiteral("D")},
                        {{QStringLiteral("A<1>"), qlonglong(12345678), QStringLiteral("2026-12-02")},
                         {QStringLiteral("B2"), qlonglong(5000), QVariant()}}));
    q.insert(QStringLiteral("queryHead"),
             ReportData({QStringLiteral("NAMESHORT")}, {{QStringLiteral("ТОВ \"Деталь\"")}}));
    return q;
}

TEST(ReportLayout, RepeatsRowsFormatsColumnsAndEscapesText)
{
    // Column lookup ignores case: the data declares partnumber and the layout asks for PARTNUMBER.
    // Outside a rows block a query placeholder takes the first row, so the last paragraph prints
    // the first part number, escaped.
    const QString layout = QStringLiteral(
        "<p>{{queryHead.NAMESHORT}} № {{StringVariable6}}</p>"
        "<table><!--rows queryLines--><tr><td>{{#}}</td><td>{{queryLines.PARTNUMBER}}</td>"
        "<td>{{ queryLines.SUMMA | money }}</td><td>{{queryLines.D|date}}</td></tr><!--/rows--></table>"
        "<p>{{queryLines.PARTNUMBER}}</p>");
    ReportLayout::Parameters params;
    params.insert(QStringLiteral("StringVariable6"), QStringLiteral("ВН26-0001"));
    const QString html = ReportLayout::expand(layout, params, sample());
    const QString nbsp(QChar(0x00A0));
    // Money is read with four implied decimals and rounded: 12345678 prints as 1 234,57 with a
    // non-breaking space, and 5000 as 0,50. A null date prints empty.
    EXPECT_EQ(html, QStringLiteral("<p>ТОВ &quot;Деталь&quot; № ВН26-0001</p><table>"
                                   "<tr><td>1</td><td>A&lt;1&gt;</td><td>1") +
                        nbsp +
                        QStringLiteral("234,57</td><td>02.12.2026</td></tr>"
                                       "<tr><td>2</td><td>B2</td><td>0,50</td><td></td></tr></table>"
                                       "<p>A&lt;1&gt;</p>"));
}

TEST(ReportLayout, UnsetParametersAndQueriesThatDidNotOpenPrintNothing)
{
    const QString layout =
        QStringLiteral("[{{Missing}}][{{queryGone.X}}][<!--rows queryGone-->row<!--/rows-->]"
                       "[{{queryHead.NOCOLUMN}}]");
    // Each bracket pair proves one case: an unset parameter, an unknown query, a rows block of an
    // unknown query, and an unknown column of a known query.
    EXPECT_EQ(ReportLayout::expand(layout, {}, sample()), QStringLiteral("[][][][]"));
}

} // namespace
