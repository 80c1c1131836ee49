/*
 * Places dates in the thirteen-month window of the yearly reports by year and month arithmetic
 * alone, and counts days between dates with blank ones read as day zero.
 */
#include "reporting/ReportPeriod.h"

ThirteenMonths::ThirteenMonths(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    m_begin = first.addMonths(-12);
    m_end = first.addMonths(1).addDays(-1);
}

int ThirteenMonths::index(const QDate &date) const
{
    if (!date.isValid())
        return 0;
    // Days are ignored. For example, on 15.03.2024 the window begins on 01.03.2023, so 10.05.2023
    // gives 0*12 + (5-3) + 1 = 3.
    const int i = (date.year() - m_begin.year()) * 12 + (date.month() - m_begin.month()) + 1;
    return i >= 1 && i <= Count ? i : 0;
}

namespace ReportDays {

QDate dayZero() { return QDate(1899, 12, 30); }

qint64 between(const QDate &from, const QDate &to)
{
    return (from.isValid() ? from : dayZero()).daysTo(to.isValid() ? to : dayZero());
}

} // namespace ReportDays
