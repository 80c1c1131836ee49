/*
 * Applies the division rule for reports. `divide` throws DivisionByZero when the denominator is
 * zero, while `divideOr` returns the caller's fallback instead. The Money overloads turn their
 * operands into doubles first.
 */
#include "reporting/Division.h"

DivisionByZero::DivisionByZero()
    : StoreError(QStringLiteral("Деление на ноль"))
{
}

namespace Division {

double divide(double numerator, double denominator)
{
    // Only an exact zero throws, and 0 ÷ 0 throws too. Any nonzero denominator, however small,
    // divides.
    if (denominator == 0.0)
        throw DivisionByZero();
    return numerator / denominator;
}

double divide(Money numerator, Money denominator)
{
    // The raw counts share the same scale, so their ratio is the ratio of the amounts.
    return divide(double(numerator.raw()), double(denominator.raw()));
}

double divide(Money numerator, qlonglong denominator)
{
    return divide(numerator.toDouble(), double(denominator));
}

double divideOr(double numerator, double denominator, double whenZero)
{
    return denominator == 0.0 ? whenZero : numerator / denominator;
}

double divideOr(Money numerator, Money denominator, double whenZero)
{
    // This checks with `isZero` and takes the same raw-count ratio as `divide`, without throwing.
    return denominator.isZero() ? whenZero : double(numerator.raw()) / double(denominator.raw());
}

double divideOr(Money numerator, qlonglong denominator, double whenZero)
{
    return denominator == 0 ? whenZero : numerator.toDouble() / double(denominator);
}

} // namespace Division
