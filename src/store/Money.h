#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

// An exact amount in hryvnias: a count of ten-thousandths (four decimal places, as the store keeps them).
// Rounding to kopecks adds half a kopeck away from zero and cuts, which is "half up" for positive amounts.
// Arithmetic that would overflow 64 bits throws UserError instead of wrapping.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t tenThousandths) { return Money(tenThousandths); }
    static Money fromKopecks(std::int64_t kopecks);
    static Money fromInt(std::int64_t hryvnias);
    // Parses "123", "123.45", "-0,5", "1 234,56" (space or no-break space as thousands separator).
    // More than four decimals are rounded half away from zero. Throws UserError on anything else.
    static Money parse(const QString &text);
    static std::optional<Money> tryParse(const QString &text);
    // For values that arrive as floating point (old exchange formats): rounded to four decimals.
    static Money fromDouble(double value);
    // A store value: integer ten-thousandths; NULL gives std::nullopt.
    static std::optional<Money> fromStore(const QVariant &value);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    QVariant toStore() const { return QVariant::fromValue<qlonglong>(m_raw); }
    bool isZero() const { return m_raw == 0; }

    Money roundedToKopecks() const;
    // Whole kopecks after rounding.
    std::int64_t kopecks() const;

    // value * numerator / denominator, rounded half away from zero to the kopeck, computed without
    // floating point. Used for VAT: net = gross * 100 / (100 + rate). Throws UserError for a zero
    // denominator, as every division by zero in the system does.
    Money mulDivToKopecks(std::int64_t numerator, std::int64_t denominator) const;
    // value * numerator / denominator kept at four decimals (half away from zero).
    Money mulDiv(std::int64_t numerator, std::int64_t denominator) const;
    Money operator*(std::int64_t count) const;

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money &operator+=(Money other);
    Money &operator-=(Money other);
    constexpr auto operator<=>(const Money &) const = default;

    // "1234.56" style, two decimals after rounding, '.' separator; for files and the CLI.
    QString toPlainString(int decimals = 2) const;

private:
    constexpr explicit Money(std::int64_t raw) : m_raw(raw) {}
    std::int64_t m_raw = 0;
};
