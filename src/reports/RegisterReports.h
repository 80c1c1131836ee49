#pragma once

class ReportRun;

// The registers of documents of a period (incoming invoices, delivery notes, return notes) and the list
// of clients with their turnover.
namespace RegisterReports {

void incomingInvoices(ReportRun &run);
void returnNotes(ReportRun &run);
void deliveryNotes(ReportRun &run);
void clients(ReportRun &run);

} // namespace RegisterReports
