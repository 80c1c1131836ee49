#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

class Money;

// The regional settings of the whole program, fixed at start-up whatever the workstation's own settings:
// currency "грн.", Ukrainian genitive month names, dates "dd.MM.yyyy", decimal separator ",", thousands
// separator " " (a plain space), long time format "HH:mm:ss". Screens, reports and files take them from here.
namespace Regional {

QString currency();             // "грн."
QString dateFormat();           // "dd.MM.yyyy"
QString longTimeFormat();       // "HH:mm:ss"
QChar decimalSeparator();       // ','
QChar thousandsSeparator();     // ' '
const QStringList &monthNamesGenitive(); // "Січня" ... "Грудня"

QString formatDate(const QDate &date);       // empty for an invalid date
QString formatTime(const QTime &time);
// 1234567.891 -> "1 234 567,89" with `decimals` places, rounded half away from zero.
QString formatNumber(double value, int decimals, bool thousands = true);
QString formatMoney(const Money &amount, int decimals = 2, bool thousands = true);
// formatMoney appended to `out`, for the line builders of long reports.
void appendMoney(QString &out, const Money &amount, int decimals = 2, bool thousands = true);
// "1 234,56 грн."
QString formatCurrency(const Money &amount);
// Counts of units, numbers and percents in the form of the amounts: 1234 -> "1 234".
QString formatCount(qint64 count);
// Day, genitive month name and year: "5 Січня 2026".
QString formatLongDate(const QDate &date);

// Applies the settings to the process (QLocale default), so widgets and conversions follow them.
void apply();

} // namespace Regional
