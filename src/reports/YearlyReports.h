#pragma once

#include "reporting/ReportPeriod.h"
#include "store/Money.h"

#include <QString>
#include <array>
#include <functional>

class ReportQuery;
class ReportRun;

// The turnover reports of the last thirteen months per client or supplier, and the products turnover:
// the units that came in against the units sold, per part.
namespace YearlyReports {

// One month of a yearly line: the discount (or markup) figures averaged over the rows that have one,
// the turnover and the income, both without VAT.
struct Month {
    double ratioSum = 0;
    int ratioCount = 0;
    Money turnover;
    Money income;

    double ratio() const { return ratioCount >= 1 ? ratioSum / ratioCount : ratioSum; }
};

enum class Measure { Discount, Markup };

// What sets the yearly reports apart: who a line is for and which figure its first cell shows.
struct Kind {
    Measure measure;
    bool perSupplier;
};

// One line of a yearly report: a client (ID as key) or a supplier (its code), with the thirteen months
// oldest first.
struct Line {
    QString key;
    QString name;
    QString type;    // the client's type
    QString manager; // the client's manager
    std::array<Month, ThirteenMonths::Count> months{};
};

// Reads the lines of a yearly report from a query over the thirteen months (bound as :dBegin and
// :dEnd), in the report's order; `only` keeps one client's ID or one supplier's code. The reports and
// the turnover charts both read their figures here.
void readLines(ReportQuery &q, const ThirteenMonths &months, const Kind &kind,
               const std::function<void(const Line &)> &line, const QString &only = {});

void clientsByMonthDiscount(ReportRun &run);
void clientsByMonthMarkup(ReportRun &run);
void suppliersByMonthMarkup(ReportRun &run);
void products(ReportRun &run);
void productsByGroup(ReportRun &run);

} // namespace YearlyReports
