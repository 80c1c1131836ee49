#pragma once

#include "store/Money.h"

#include <QDate>
#include <QString>
#include <QTime>

// The texts and numbers a cheque line becomes on its way to a register. Everything is built from the exact
// money type with "." and fixed decimals, so the workstation's locale never reaches a register.
namespace ChequeFormat {

// The price the register charges for one unit: the client price without VAT plus its VAT, the VAT rounded
// half up to kopecks per unit. A cheque total built from these may differ by a kopeck from the printed
// sales cheque, which applies the rate once to the net total.
Money linePrice(Money priceWithoutVat, int vatPercent);

// The Datecs article line: "100;name;123.40;2.000;1;1;1;0;0;". The name is cut to 22 characters and a
// ";" inside it becomes a blank, so the nine fields stay nine; a reversal writes the quantity negative.
QString datecsArticle(const QString &partName, Money unitPrice, qint64 count, bool reversal = false);

// The first eleven digits of the MINI-FP article code, fixed for a whole cheque: "1", the year's last two
// digits, the cheque number's last four digits and the minutes and seconds of `time`.
QString articleCodePrefix(const QDate &today, qint64 chequeNumber, const QTime &time);
// The prefix followed by the line number in three digits: 14 digits for lines 1 to 999.
QString articleCode(const QString &prefix, int line);

// A part name as the MINI-FP prints it: the first 46 characters.
QString fiscalName(const QString &partName);

// "2", "123,4", "246,8": the shortest decimal form with the program's decimal separator, for status lines.
QString shortDecimal(Money amount);

} // namespace ChequeFormat
