#pragma once

class ReportRun;

// The settlement with suppliers: the current balance per supplier (short and detailed) and the
// reconciliation act with one supplier for a period.
namespace SupplierBalanceReports {

void balance(ReportRun &run);
void balanceDetailed(ReportRun &run);
void reconciliation(ReportRun &run);

} // namespace SupplierBalanceReports
