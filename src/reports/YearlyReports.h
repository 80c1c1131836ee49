#pragma once

class ReportRun;

// The turnover reports of the last thirteen months per client or supplier, and the products turnover:
// the units that came in against the units sold, per part.
namespace YearlyReports {

void clientsByMonthDiscount(ReportRun &run);
void clientsByMonthMarkup(ReportRun &run);
void suppliersByMonthMarkup(ReportRun &run);
void products(ReportRun &run);
void productsByGroup(ReportRun &run);

} // namespace YearlyReports
