/*
 * Formats report text. `format` walks the pattern, copies literal runs and turns "%%" into '%'.
 * Every other '%' starts a directive (optional '-', width, '.precision', conversion letter), which
 * converts the next argument and then pads it with blanks to the width. Arguments are consumed in
 * order. An argument count that does not match the directives, or a value of the wrong kind,
 * throws std::invalid_argument through `invalid`. Free helpers cut, pad, fill and join text and
 * format currency and dates through the regional settings.
 */
#include "reporting/ReportFormat.h"

#include "shell/Regional.h"

#include <algorithm>
#include <stdexcept>

namespace ReportFormat {

namespace {

struct Directive
{
    bool left = false;
    int width = 0;
    // A '.' with no digits gives 0, so "%.s" prints an empty text.
    int precision = -1; // -1: not given
    QChar conversion;
};

// Being [[noreturn]] lets the switch cases in `convert` end on `invalid` without falling through.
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
    if (pos < n && pattern[pos] == QLatin1Char('-')) {
        d.left = true;
        ++pos;
    }
    // Directives are ASCII: their digits need no Unicode lookup.
    const auto digit = [&] { return pos < n && pattern[pos] >= u'0' && pattern[pos] <= u'9'; };
    while (digit())
        d.width = d.width * 10 + (pattern[pos++].unicode() - u'0');
    if (pos < n && pattern[pos] == QLatin1Char('.')) {
        ++pos;
        d.precision = 0;
        while (digit())
            d.precision = d.precision * 10 + (pattern[pos++].unicode() - u'0');
    }
    // A pattern ending inside a directive, such as "abc%5", throws.
    if (pos >= n)
        invalid(pattern, "incomplete directive");
    const char16_t c = pattern[pos++].unicode();
    // The letter is folded to lower case, so %S and %D behave as %s and %d.
    d.conversion = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    return d;
}

QString integerText(qlonglong value, int minDigits)
{
    // This also covers precision -1 (not given), which prints the plain number.
    if (minDigits <= 1)
        return QString::number(value);
    // The magnitude is taken through unsigned negation so the smallest qlonglong does not
    // overflow. For example, -42 with 5 digits gives "00042", then "-00042"; the sign is not
    // counted.
    QString digits = QString::number(value < 0 ? -static_cast<unsigned long long>(value)
                                               : static_cast<unsigned long long>(value));
    if (minDigits > digits.size())
        digits.prepend(QString(minDigits - digits.size(), QLatin1Char('0')));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

void appendNumber(QString &out, QStringView pattern, const FmtArg::Value &value, int decimals, bool thousands)
{
    if (const auto *m = std::get_if<Money>(&value)) {
        if (decimals > 4)
            invalid(pattern, "an amount has at most four decimals");
        Regional::appendMoney(out, *m, decimals, thousands);
        return;
    }
    if (const auto *d = std::get_if<double>(&value)) {
        out += Regional::formatNumber(*d, decimals, thousands);
        return;
    }
    // An integer under %f or %n is formatted as a whole amount.
    if (const auto *i = std::get_if<qlonglong>(&value)) {
        Regional::appendMoney(out, Money::fromInt(*i), decimals, thousands);
        return;
    }
    invalid(pattern, "a number is expected");
}

// Appends the value's text to `out`.
void convert(QString &out, QStringView pattern, const Directive &d, const FmtArg::Value &value)
{
    switch (d.conversion.unicode()) {
    case 's':
        if (const auto *s = std::get_if<QString>(&value)) {
            // The precision cuts the text: "%.3s" of "abcdef" gives "abc".
            out += d.precision >= 0 ? QStringView(*s).left(d.precision) : QStringView(*s);
            return;
        }
        // %s also takes an integer, printed in plain digits with no precision applied.
        if (const auto *i = std::get_if<qlonglong>(&value)) {
            out += QString::number(*i);
            return;
        }
        invalid(pattern, "a text is expected");
    case 'd':
        if (const auto *i = std::get_if<qlonglong>(&value)) {
            out += integerText(*i, d.precision);
            return;
        }
        invalid(pattern, "an integer is expected");
    case 'f':
        // %f and %n share a default of 2 decimals; only %n adds thousands separators.
        return appendNumber(out, pattern, value, d.precision < 0 ? 2 : d.precision, false);
    case 'n':
        return appendNumber(out, pattern, value, d.precision < 0 ? 2 : d.precision, true);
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
        if (pos < n && pattern[pos] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++pos;
            continue;
        }
        const Directive d = parseDirective(pattern, pos);
        if (arg == args.end())
            invalid(pattern, "more directives than values");
        // Padding is measured on this value's text alone, from `start`.
        const qsizetype start = out.size();
        convert(out, pattern, d, arg->value());
        ++arg;
        // For example, width 6 with "42" gives padding 4, so the result is "    42", or "42    "
        // with '-'. Text longer than the width gets no padding.
        const qsizetype padding = d.width - (out.size() - start);
        if (padding > 0) {
            const qsizetype end = out.size();
            out.resize(end + padding, QLatin1Char(' '));
            if (!d.left) { // right-aligned: the text moves behind the blanks
                QChar *data = out.data();
                // The ranges overlap while moving right, so the copy runs backward.
                std::copy_backward(data + start, data + end, data + end + padding);
                std::fill(data + start, data + start + padding, QLatin1Char(' '));
            }
        }
    }
    // Leftover values are detected only after the whole pattern is consumed.
    if (arg != args.end())
        invalid(pattern, "more values than directives");
    return out;
}

QString cut(const QString &text, int n) { return text.left(n); }

QString pad(const QString &text, int n)
{
    return text.size() >= n ? text : text + QString(n - text.size(), QLatin1Char(' '));
}

// A zero or negative n gives an empty text.
QString fill(int n, QChar c) { return n > 0 ? QString(n, c) : QString(); }

QString ruler(const QList<int> &widths, QChar fillChar, QChar joint, bool closed)
{
    QString out;
    // For example, widths {3,2} give "---+--", and closed gives "---+--+". An empty list gives "",
    // or "+" when closed.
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
    // The double form builds the currency text itself: two decimals with separators, a blank, then
    // the regional currency.
    return Regional::formatNumber(amount, 2, true) + QLatin1Char(' ') + Regional::currency();
}

QString date(const QDate &d) { return Regional::formatDate(d); }

QString dateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    return Regional::formatDate(dt.date()) + QLatin1Char(' ') + Regional::formatTime(dt.time());
}

} // namespace ReportFormat
