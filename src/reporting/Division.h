#pragma once

#include "store/Money.h"
#include "store/StoreError.h"

// The one rule for divisions in reports: dividing by zero (0 ÷ 0 included) is an error, not an infinity.
// Where a report names a value for that case it passes it to divideOr(); otherwise divide() throws
// DivisionByZero, which ends the report like a database error.
class DivisionByZero : public StoreError
{
public:
    DivisionByZero();
};

namespace Division {

double divide(double numerator, double denominator);
double divide(Money numerator, Money denominator);
double divide(Money numerator, qlonglong denominator);

double divideOr(double numerator, double denominator, double whenZero);
double divideOr(Money numerator, Money denominator, double whenZero);
double divideOr(Money numerator, qlonglong denominator, double whenZero);

} // namespace Division
