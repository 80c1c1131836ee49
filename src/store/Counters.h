#pragma once

#include <QString>

class Store;

// Document counters of the single settings row. A counter holds the last number given out.
enum class Counter { PN, PR, Order, RashNakl, Cheque, VN, VR, ON, OR, WN, WR };

class Counters
{
public:
    // Takes the next number with one atomic statement inside the caller's transaction (or its own), so
    // two workstations never receive the same number and a failed operation leaves no hole.
    // Counters are 32-bit and never restart: the last number refuses with a UserError instead of wrapping.
    static qint64 next(Store &store, Counter counter);
    static qint64 current(Store &store, Counter counter);

    static QString column(Counter counter);
    // "%.4d": at least four digits with leading zeros (7 -> "0007", 12345 stays "12345").
    static QString format(qint64 number);
    // The counter of a two-series family: the "Н" series when the window's type filter shows the
    // "Н" type, the "Р" series otherwise (including "Все"). typeCode is e.g. "ПН", "ВР", "Все".
    static Counter forTypeFilter(QChar family, const QString &typeFilter);
};
