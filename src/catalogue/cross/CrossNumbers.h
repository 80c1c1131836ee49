#pragma once

#include <QString>

class Store;

// Cross-reference numbers: ten decimal digits with leading zeros (RetiredCross::number() marks a retired
// price row).
//
// New numbers are taken from the store at the moment they are needed, never from a value remembered at
// start-up, so two workstations cannot hand out the same number: the caller's transaction holds the
// store's write lock (SQLite) or an advisory lock (PostgreSQL) from the allocation until it commits the
// `cross` rows that carry the number.
class CrossNumbers
{
public:
    static constexpr qint64 Highest = 2147483647;
    static QString format(qint64 number);
    // The number of a ten-digit text; -1 when it is not one.
    static qint64 parse(const QString &text);
    // The PostgreSQL advisory lock that serialises allocations between workstations.
    static qint64 allocationLockKey();

    // The highest number in `cross` (0 when empty or when no value is a number).
    static qint64 last(Store &store);

    // Allocates the next number: one above the highest in `cross` and above every number this allocator
    // gave out before. Must run inside the transaction that writes the `cross` rows using it.
    explicit CrossNumbers(Store &store);
    QString next();
    qint64 lastGiven() const { return m_lastGiven; }

private:
    Store &m_store;
    qint64 m_lastGiven = 0;
};
