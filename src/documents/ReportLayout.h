#pragma once

#include <QHash>
#include <QString>

class ReportData;

// A document layout: an HTML page (the subset QTextDocument renders) with placeholders that the report
// fills in. The layouts live in data files beside the report project, so a shop can change them with a
// text editor and without rebuilding the program.
//
//   {{Name}}                    a report parameter, e.g. {{StringVariable6}}
//   {{query.COLUMN}}            a column of the query's current row (its first row outside a block)
//   {{query.COLUMN|format}}     formats: text (default), money ("1 234,56"), int, date ("dd.MM.yyyy")
//   <!--rows query--> ... <!--/rows-->   repeated for every row of the query; {{#}} is the line number
//
// An unset parameter, a query that was not opened and an unknown column print as nothing, so a report
// runs even when one of its queries failed to open.
namespace ReportLayout {

using Parameters = QHash<QString, QString>;
using Queries = QHash<QString, ReportData>;

QString expand(const QString &layout, const Parameters &parameters, const Queries &queries);

} // namespace ReportLayout
