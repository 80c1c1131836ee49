#pragma once

class ReportRun;

// The stock reports: what the shop holds, by state.
namespace StockReports {

// "Остаток на складе": units on hand per part number and name, with the count and purchase sums.
void balance(ReportRun &run);

} // namespace StockReports
