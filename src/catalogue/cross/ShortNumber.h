#pragma once

#include <QString>

// The search key of a part number: only the digits, the Latin letters and the Cyrillic letters of the
// Windows-1251 code page (А..я and Є Ї І і є ї) are kept, in order. "AB-12.3 / 4" gives "AB1234".
namespace ShortNumber {

bool keeps(QChar c);
QString reduce(const QString &partNumber);

} // namespace ShortNumber
