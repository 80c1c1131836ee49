#pragma once

#include "reporting/ReportPeriod.h"

#include <array>

// One line of a thirteen-month report: a cell per calendar month of the period ending with the current
// month, filled while the rows of one client, supplier or part go by and cleared for the next.
template <typename Cell>
class MonthMatrix
{
public:
    explicit MonthMatrix(const QDate &today) : m_months(today) {}

    const ThirteenMonths &months() const { return m_months; }
    // The cell of the month a date falls in; nullptr for a date outside the period (a unit sold after
    // the current month when the report runs for an earlier day).
    Cell *at(const QDate &date)
    {
        const int i = m_months.index(date);
        return i > 0 ? &m_cells[i - 1] : nullptr;
    }
    const Cell &operator[](int i) const { return m_cells[i]; } // 0 for the oldest month
    static constexpr int size() { return ThirteenMonths::Count; }
    void clear() { m_cells.fill(Cell{}); }

private:
    ThirteenMonths m_months;
    std::array<Cell, ThirteenMonths::Count> m_cells{};
};
