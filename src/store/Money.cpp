/*
 * Implements Money's arithmetic on a raw count of ten-thousandths. Addition, subtraction and
 * multiplication go through overflow-checked compiler builtins. Every rounding step goes through
 * divRound, which divides 128-bit values and rounds half away from zero. Parsing reads the digits
 * itself rather than passing through floating point, and overflow or division by zero raises
 * UserError.
 */
#include "store/Money.h"

#include "store/StoreError.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void overflow()
{
    throw UserError(QStringLiteral("Переполнение денежной суммы"));
}

// __builtin_add_overflow returns true when the exact sum does not fit; the wrapped value it leaves
// in r is then discarded by the throw.
std::int64_t checkedAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        overflow();
    return r;
}

std::int64_t checkedMul(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        overflow();
    return r;
}

// Division rounding half away from zero, on 128-bit intermediates so value * numerator cannot overflow.
std::int64_t divRound(__int128 num, __int128 den)
{
    if (den == 0)
        throw UserError(QStringLiteral("Деление на ноль"));
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r != 0) {
        __int128 twice = (r < 0 ? -r : r) * 2;
        if (twice >= den)
            q += (num < 0 ? -1 : 1);
    }
    // The 128-bit intermediates may hold more than int64, but the quotient must still fit in it.
    if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
        overflow();
    return std::int64_t(q);
}

} // namespace

// A kopeck is 100 raw units, so 12 kopecks become 1200.
Money Money::fromKopecks(std::int64_t kopecks) { return Money(checkedMul(kopecks, 100)); }

Money Money::fromInt(std::int64_t hryvnias) { return Money(checkedMul(hryvnias, Scale)); }

// Example: "1 234,56789" loses its spaces and turns its comma into a point. That gives whole 1234
// and frac 5678 from four digits, and the fifth digit 9 sets roundUp; later digits are ignored.
// raw = 12340000 + 5678 + 1 = 12345679. "-0,5" pads frac 5 to 5000 and gives -5000.
std::optional<Money> Money::tryParse(const QString &input)
{
    QString text = input.trimmed();
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    int pos = 0;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        pos = 1;
    }
    __int128 whole = 0;
    __int128 frac = 0;
    int fracDigits = 0;
    bool seenDigit = false, seenPoint = false;
    bool roundUp = false;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == QLatin1Char('.')) {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        // isDigit alone also accepts non-ASCII digits; the > 127 test limits input to 0-9.
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
        seenDigit = true;
        const int d = c.unicode() - '0';
        if (!seenPoint) {
            whole = whole * 10 + d;
            // Checking after each digit keeps whole * Scale within int64.
            if (whole > std::numeric_limits<std::int64_t>::max() / Scale)
                return std::nullopt;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == 4) {
            roundUp = d >= 5;
            ++fracDigits;
        }
    }
    // Rejects inputs with no digits, such as "-", "." or "+.".
    if (!seenDigit)
        return std::nullopt;
    for (int i = std::min(fracDigits, 4); i < 4; ++i)
        frac *= 10;
    __int128 raw = whole * Scale + frac + (roundUp ? 1 : 0);
    if (raw > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return Money(std::int64_t(negative ? -raw : raw));
}

Money Money::parse(const QString &text)
{
    if (auto m = tryParse(text))
        return *m;
    throw UserError(QStringLiteral("Неверная денежная сумма: \"%1\"").arg(text));
}

Money Money::fromDouble(double value)
{
    // 9.2e18 lies just below the int64 maximum, so the cast that follows cannot overflow. Example:
    // 1.23456 scales to 12345.6 and rounds to 12346.
    const double scaled = std::round(value * Scale);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        overflow();
    return Money(std::int64_t(scaled));
}

// An integer value is taken as raw directly. Otherwise its text is parsed, and unparseable text
// yields zero rather than std::nullopt.
std::optional<Money> Money::fromStore(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const qlonglong raw = value.toLongLong(&ok);
    if (ok)
        return Money(raw);
    // Numeric text from an aggregate on some engines.
    return tryParse(value.toString()).value_or(Money());
}

// Example: raw 12345 (1.2345) divides to 123 kopecks and becomes 12300.
Money Money::roundedToKopecks() const { return Money(checkedMul(divRound(m_raw, 100), 100)); }

std::int64_t Money::kopecks() const { return divRound(m_raw, 100); }

// Dividing by denominator * 100 lands on kopecks in a single rounding. Example: gross 120.00 (raw
// 1200000) with 100/120 gives 120000000 / 12000 = 10000 kopecks, which is raw 1000000 (100.00).
Money Money::mulDivToKopecks(std::int64_t numerator, std::int64_t denominator) const
{
    const std::int64_t kop = divRound(__int128(m_raw) * numerator, __int128(denominator) * 100);
    return Money(checkedMul(kop, 100));
}

Money Money::mulDiv(std::int64_t numerator, std::int64_t denominator) const
{
    return Money(divRound(__int128(m_raw) * numerator, denominator));
}

Money Money::operator*(std::int64_t count) const { return Money(checkedMul(m_raw, count)); }
Money Money::operator+(Money other) const { return Money(checkedAdd(m_raw, other.m_raw)); }
// The most negative int64 has no positive counterpart, so negating it is caught first.
Money Money::operator-(Money other) const
{
    if (other.m_raw == std::numeric_limits<std::int64_t>::min())
        overflow();
    return Money(checkedAdd(m_raw, -other.m_raw));
}
Money Money::operator-() const { return Money() - *this; }
Money &Money::operator+=(Money other) { return *this = *this + other; }
Money &Money::operator-=(Money other) { return *this = *this - other; }

// Example: raw 12345 with two decimals gives unit 100, v 123 and pow 100, producing "1" + "." +
// "23". decimals is clamped to 0..4.
QString Money::toPlainString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    const std::int64_t v = divRound(m_raw, unit);
    std::int64_t pow = 1;
    for (int i = 0; i < decimals; ++i)
        pow *= 10;
    const bool neg = v < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative value converts too.
    const unsigned long long a = neg ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    QString s = QString::number(a / pow);
    if (decimals > 0)
        s += QLatin1Char('.') + QString::number(a % pow).rightJustified(decimals, QLatin1Char('0'));
    return neg ? QLatin1Char('-') + s : s;
}
