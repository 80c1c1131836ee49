#pragma once

#include <QDate>
#include <QString>

// The thirteen calendar months of the yearly reports: from the first day of the month twelve months
// before the current one to the last day of the current month, numbered 1 to 13 from the oldest.
class ThirteenMonths
{
public:
    explicit ThirteenMonths(const QDate &today);

    static constexpr int Count = 13;
    QDate begin() const { return m_begin; }
    QDate end() const { return m_end; }
    // The number (1 to 13) of the month a date falls in by its year and month; 0 outside the period.
    int index(const QDate &date) const;
    // The first day of month number i (1 to 13).
    QDate month(int i) const { return m_begin.addMonths(i - 1); }

private:
    QDate m_begin;
    QDate m_end;
};

// Day counts of the debt reports ("term", "overdue days").
namespace ReportDays {

// The day a date that was never set reads as: day zero of the calendar, 30.12.1899.
QDate dayZero();
// Days from `from` to `to`, negative when `to` is earlier; a blank date counts as day zero.
qint64 between(const QDate &from, const QDate &to);

} // namespace ReportDays
