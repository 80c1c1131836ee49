#pragma once

class ReportRun;

// What the shop earned and sold: the daily receipts, the income per sold unit (for reading and for a
// spreadsheet) and the monthly sales per part.
namespace IncomeReports {

void daily(ReportRun &run);
void income(ReportRun &run);
void incomeForSpreadsheet(ReportRun &run);
void salesByMonth(ReportRun &run);

} // namespace IncomeReports
