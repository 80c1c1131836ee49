/*
 * Checks Money, an exact fixed-point amount. It parses text with space groups and either a point
 * or a comma, and rounds half away from zero to kopecks. It also checks exact multiply-and-divide
 * and long sums, and that bad text, division by zero and overflow raise UserError.
 */
#include "store/Money.h"
#include "store/StoreError.h"

#include <gtest/gtest.h>

TEST(Money, ParsesAndRoundsHalfUpToKopecks)
{
    struct Case { const char *in; const char *kopecks2; };
    // "-0.005" giving "-0.01" shows halves round away from zero. "1 234,56" shows that space
    // groups and a decimal comma are accepted.
    const Case cases[] = {
        {"0.005", "0.01"}, {"0.0049", "0.00"}, {"123.455", "123.46"}, {"-0.005", "-0.01"},
        {"1 234,56", "1234.56"}, {"7", "7.00"}, {"0.12345", "0.12"}, {"-12.3449", "-12.34"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.in)).roundedToKopecks().toPlainString(), QString::fromLatin1(c.kopecks2))
            << c.in;
    EXPECT_THROW(Money::parse(QStringLiteral("12a")), UserError);
    EXPECT_THROW(Money::parse(QStringLiteral("")), UserError);
    EXPECT_THROW(Money::parse(QStringLiteral("1.2.3")), UserError);
}

TEST(Money, VatIsExactNotAFloatingFactor)
{
    // 0.69 at 20 % is exactly 0.575 without VAT and must give 0.58.
    EXPECT_EQ(Money::parse(QStringLiteral("0.69")).mulDivToKopecks(100, 120).toPlainString(), QStringLiteral("0.58"));
    // 138 × 100 / 120 is exactly 115.
    EXPECT_EQ(Money::parse(QStringLiteral("138.00")).mulDivToKopecks(100, 120).toPlainString(), QStringLiteral("115.00"));
    EXPECT_THROW(Money::fromInt(1).mulDivToKopecks(1, 0), UserError);
}

TEST(Money, TotalsOfTenMillionUnitsAreExact)
{
    Money total;
    // 0.0001 needs more than two decimals. Adding it ten million times must give exactly 1000,
    // with no drift.
    const Money price = Money::parse(QStringLiteral("0.0001"));
    for (int i = 0; i < 10'000'000; ++i)
        total += price;
    EXPECT_EQ(total, Money::fromInt(1000));
    EXPECT_EQ((Money::parse(QStringLiteral("1999.99")) * 10'000'000).toPlainString(), QStringLiteral("19999900000.00"));
    // Going past the largest raw value throws instead of wrapping.
    EXPECT_THROW(Money::fromRaw(INT64_MAX) + Money::fromRaw(1), UserError);
}
