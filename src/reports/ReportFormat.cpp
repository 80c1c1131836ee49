/*
 * Formats report text with a printf-like pattern. format walks the pattern, copies literal text
 * and turns "%%" into '%'. For each directive it parses an optional '-', a width and a precision,
 * converts the next argument by the conversion letter, then pads the result with spaces up to the
 * width. Numbers go through Regional, so amounts and dates follow its conventions. A mismatch
 * between directives and values throws std::invalid_argument naming the pattern. The helpers cut,
 * pad and fill text, draw table rulers and format currency, dates and times.
 */
#include "reports/ReportFormat.h"

#include "shell/Regional.h"

#include <stdexcept>

namespace ReportFormat {

namespace {

struct Directive
{
    bool left = false;
    int width = 0;
    // For 's' the precision truncates the text, for 'd' it is a minimum digit count, and for 'f'
    // and 'n' it gives the decimals, defaulting to 2.
    int precision = -1; // -1: not given
    QChar conversion;
};

// Being noreturn lets each branch of convert and numberText end in this call without a return
// statement.
[[noreturn]] void invalid(QStringView pattern, const char *why)
{
    throw std::invalid_argument(
        QStringLiteral("Format \"%1\": %2").arg(pattern.toString(), QLatin1String(why)).toStdString());
}

// Parses the directive starting after '%' at `pos`; leaves `pos` after its conversion letter.
Directive parseDirective(QStringView pattern, qsizetype &pos)
{
    Directive d;
    const qsizetype n = pattern.size();
    // '-' is the only flag, and only directly after '%'; for example "%-40s" gives left alignment
    // with width 40.
    if (pos < n && pattern[pos] == QLatin1Char('-')) {
        d.left = true;
        ++pos;
    }
    while (pos < n && pattern[pos].isDigit())
        d.width = d.width * 10 + pattern[pos++].digitValue();
    // A '.' with no digits after it sets precision 0, so "%.f" prints no decimals.
    if (pos < n && pattern[pos] == QLatin1Char('.')) {
        ++pos;
        d.precision = 0;
        while (pos < n && pattern[pos].isDigit())
            d.precision = d.precision * 10 + pattern[pos++].digitValue();
    }
    if (pos >= n)
        invalid(pattern, "incomplete directive");
    // Any character is taken here and lowercased, so "%S" equals "%s"; convert rejects unknown
    // letters.
    d.conversion = pattern[pos++].toLower();
    return d;
}

QString integerText(qlonglong value, int minDigits)
{
    // Precision -1, 0 or 1 means no zero padding.
    if (minDigits <= 1)
        return QString::number(value);
    // The magnitude is taken as unsigned so the smallest qlonglong does not overflow when negated;
    // -7 with minDigits 3 gives "-007".
    QString digits = QString::number(value < 0 ? -static_cast<unsigned long long>(value)
                                               : static_cast<unsigned long long>(value));
    if (minDigits > digits.size())
        digits.prepend(QString(minDigits - digits.size(), QLatin1Char('0')));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString numberText(QStringView pattern, const FmtArg::Value &value, int decimals, bool thousands)
{
    if (const auto *m = std::get_if<Money>(&value)) {
        // Money allows at most four decimals here; integers are turned into Money and formatted
        // the same way.
        if (decimals > 4)
            invalid(pattern, "an amount has at most four decimals");
        return Regional::formatMoney(*m, decimals, thousands);
    }
    if (const auto *d = std::get_if<double>(&value))
        return Regional::formatNumber(*d, decimals, thousands);
    if (const auto *i = std::get_if<qlonglong>(&value))
        return Regional::formatMoney(Money::fromInt(*i), decimals, thousands);
    invalid(pattern, "a number is expected");
}

QString convert(QStringView pattern, const Directive &d, const FmtArg::Value &value)
{
    switch (d.conversion.unicode()) {
    case 's':
        if (const auto *s = std::get_if<QString>(&value))
            return d.precision >= 0 ? s->left(d.precision) : *s;
        // 's' also accepts an integer, printed in full, with the precision ignored.
        if (const auto *i = std::get_if<qlonglong>(&value))
            return QString::number(*i);
        invalid(pattern, "a text is expected");
    case 'd':
        if (const auto *i = std::get_if<qlonglong>(&value))
            return integerText(*i, d.precision);
        invalid(pattern, "an integer is expected");
    case 'f':
        return numberText(pattern, value, d.precision < 0 ? 2 : d.precision, false);
    case 'n':
        return numberText(pattern, value, d.precision < 0 ? 2 : d.precision, true);
    default:
        invalid(pattern, "unknown conversion");
    }
}

} // namespace

QString format(QStringView pattern, std::initializer_list<FmtArg> args)
{
    QString out;
    out.reserve(2 * pattern.size() + 64);
    auto arg = args.begin();
    qsizetype pos = 0;
    const qsizetype n = pattern.size();
    while (pos < n) {
        const qsizetype percent = pattern.indexOf(QLatin1Char('%'), pos);
        if (percent < 0) {
            out += pattern.mid(pos);
            break;
        }
        out += pattern.mid(pos, percent - pos);
        pos = percent + 1;
        // "%%" is handled before parseDirective, so it uses no argument.
        if (pos < n && pattern[pos] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++pos;
            continue;
        }
        const Directive d = parseDirective(pattern, pos);
        if (arg == args.end())
            invalid(pattern, "more directives than values");
        const QString text = convert(pattern, d, arg->value());
        ++arg;
        // The width is only a minimum: longer text is never cut and pushes later columns right, so
        // callers bound values with cut.
        const qsizetype padding = d.width - text.size();
        if (padding > 0 && !d.left)
            out.resize(out.size() + padding, QLatin1Char(' '));
        out += text;
        if (padding > 0 && d.left)
            out.resize(out.size() + padding, QLatin1Char(' '));
    }
    // Extra values are only detected after the whole pattern is consumed.
    if (arg != args.end())
        invalid(pattern, "more values than directives");
    return out;
}

QString cut(const QString &text, int n) { return text.left(n); }

QString pad(const QString &text, int n)
{
    // pad never truncates; text at or beyond n comes back unchanged.
    return text.size() >= n ? text : text + QString(n - text.size(), QLatin1Char(' '));
}

QString fill(int n, QChar c) { return n > 0 ? QString(n, c) : QString(); }

// With widths {2, 3}, fill '-', joint '+' and closed, the result is "--+---+"; the joint goes only
// between columns and, if closed, after the last one.
QString ruler(const QList<int> &widths, QChar fillChar, QChar joint, bool closed)
{
    QString out;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        if (i > 0)
            out += joint;
        out += fill(widths[i], fillChar);
    }
    if (closed)
        out += joint;
    return out;
}

QString joined(const QStringList &fields, const QString &separator) { return fields.join(separator); }

QString currency(Money amount) { return Regional::formatCurrency(amount); }

QString currency(double amount)
{
    return Regional::formatNumber(amount, 2, true) + QLatin1Char(' ') + Regional::currency();
}

QString date(const QDate &d) { return Regional::formatDate(d); }

QString dateTime(const QDateTime &dt)
{
    // An invalid date-time gives empty text instead of a malformed date.
    if (!dt.isValid())
        return {};
    return Regional::formatDate(dt.date()) + QLatin1Char(' ') + Regional::formatTime(dt.time());
}

} // namespace ReportFormat
