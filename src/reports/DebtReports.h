#pragma once

class ReportRun;

// The debt reports: goods suppliers owe the shop's clients, goods clients owe the shop, and goods the shop
// owes its suppliers.
namespace DebtReports {

// "Просроченая поставка": ordered units whose expected delivery day has passed.
void lateDeliveries(ReportRun &run);
// "Клиенты-должники (все)": issued, unpaid units per client with their due dates and terms.
void clientDebts(ReportRun &run);
// "Клиенты-должники (просрочено)": the same, only units past their due date, with the days overdue.
void overduePayments(ReportRun &run);
// "Задолженность поставщикам (развернутая)": the purchase value of units not yet paid for by clients,
// per supplier's invoice and part.
void supplierDebt(ReportRun &run);
// "Задолженность поставщикам (склад)": the same for the shop's own stock with a purchase price.
void supplierDebtForStock(ReportRun &run);

} // namespace DebtReports
