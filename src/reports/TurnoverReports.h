#pragma once

class ReportRun;

// The turnover reports of a period: units paid (by bank transfer or in cash) or refunded within it.
// A refund row carries the negative sale price, so summing client prices nets returns out.
namespace TurnoverReports {

// "Обороты по группам (развернутый)": turnover, profit, share and markup per supplier, group and part.
void byGroups(ReportRun &run);
// "Обороты по клиентам": per client type and client, cash, bank and refunds split by invoice series.
void byClients(ReportRun &run);
// "Обороты по клиентам развернутый": per client, group and part at each sale price.
void byClientsDetailed(ReportRun &run);
// "Обороты по менеджерам": purchase, retail and sales sums per client's manager.
void byManagers(ReportRun &run);

} // namespace TurnoverReports
