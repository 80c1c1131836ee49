#pragma once

#include "store/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <initializer_list>
#include <variant>

// One value handed to ReportFormat::format: a text, an integer, a floating point number or an amount.
class FmtArg
{
public:
    FmtArg(const QString &text) : m_value(text) {}
    FmtArg(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    FmtArg(int value) : m_value(qlonglong(value)) {}
    FmtArg(long value) : m_value(qlonglong(value)) {}
    FmtArg(long long value) : m_value(qlonglong(value)) {}
    FmtArg(double value) : m_value(value) {}
    FmtArg(Money value) : m_value(value) {}

    using Value = std::variant<QString, qlonglong, double, Money>;
    const Value &value() const { return m_value; }

private:
    Value m_value;
};

// The formatting every text report shares. The format operation understands the directives the reports
// are written with, one per value:
//   %-Ns  text left-aligned in N characters, padded with blanks; %Ns right-aligned. A longer text is
//         never cut by the format: it widens its line (cut it first with cut() where a report says so).
//   %Nd   integer right-aligned in N characters; %.Md pads the digits with zeros to M.
//   %N.Pf number with P decimals (2 when not given), decimal separator of the regional settings.
//   %N.Pn the same with the thousands separator of the regional settings.
//   %%    a percent sign.
// Amounts (Money) are rounded exactly, half away from zero; floating point values the same way.
// A directive that does not fit its value is a programming error and throws std::invalid_argument.
namespace ReportFormat {

QString format(QStringView pattern, std::initializer_list<FmtArg> args);
template <typename... Args>
QString f(QStringView pattern, const Args &...args)
{
    return format(pattern, {FmtArg(args)...});
}

// The first n characters of a text ("cut to n").
QString cut(const QString &text, int n);
// A text padded with blanks on the right to n characters (never cut).
QString pad(const QString &text, int n);
// n copies of a character: the dash and "=" lines of the reports.
QString fill(int n, QChar c = QLatin1Char('-'));
// A ruler: runs of `fillChar` of the given widths with `joint` between them, and after the last one
// when `closed` is set ("------+------" or "------+------+").
QString ruler(const QList<int> &widths, QChar fillChar = QLatin1Char('-'), QChar joint = QLatin1Char('+'),
              bool closed = false);
// Fields joined by a separator ("|" for data lines).
QString joined(const QStringList &fields, const QString &separator = QStringLiteral("|"));

// An amount in the currency format of the regional settings: "1 234,56 грн.".
QString currency(Money amount);
QString currency(double amount);
// Dates and date-times in the short date and long time formats of the regional settings; an invalid
// (blank) date gives an empty text.
QString date(const QDate &d);
QString dateTime(const QDateTime &dt);

} // namespace ReportFormat
