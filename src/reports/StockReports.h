#pragma once

class ReportRun;

// The stock reports: what the shop holds, by state.
namespace StockReports {

// "Остаток на складе": units on hand per part number and name, with the count and purchase sums.
void balance(ReportRun &run);
// "Зарезервированный товар": reserved units per client and part, with the day they became reserved.
void reserved(ReportRun &run);
// "Выданный товар": issued and unpaid units per client and part.
void issued(ReportRun &run);
// "Товар в поставке": units ordered from suppliers, with price, warehouse city and expected date.
void onOrder(ReportRun &run);
// "Склад-Минимакс": free stock per part and supplier's invoice against the minimum stock list.
void stockAgainstMinimum(ReportRun &run);
// "Прайс-лист (txt)": the shop's own price list of the free stock, retail prices with VAT.
void priceList(ReportRun &run);

} // namespace StockReports
