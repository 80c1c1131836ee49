/*
 * Checks the regional formatting helpers. Numbers use space thousands groups, a decimal comma and
 * rounding half away from zero, and a value that rounds to zero prints without a sign. Dates agree
 * with QDate::toString("dd.MM.yyyy") for any year, and long dates carry the month's name. Counts
 * are grouped even at the most negative 64-bit value.
 */
#include "shell/Regional.h"
#include "store/Money.h"

#include <gtest/gtest.h>
#include <limits>

TEST(Regional, FormatsNumbersMoneyAndDatesTheOneWay)
{
    EXPECT_EQ(Regional::formatNumber(1234567.891, 2), QStringLiteral("1 234 567,89"));
    // -0.001 rounds to zero and prints with no minus sign.
    EXPECT_EQ(Regional::formatNumber(-0.001, 2), QStringLiteral("0,00"));
    // The false argument turns grouping off, so 999.5 rounds to "1000" without a space.
    EXPECT_EQ(Regional::formatNumber(999.5, 0, false), QStringLiteral("1000"));
    EXPECT_EQ(Regional::formatMoney(Money::parse(QStringLiteral("-1234.565"))), QStringLiteral("-1 234,57"));
    EXPECT_EQ(Regional::formatCurrency(Money::parse(QStringLiteral("12"))), QStringLiteral("12,00 грн."));
    EXPECT_EQ(Regional::formatDate(QDate(2003, 6, 11)), QStringLiteral("11.06.2003"));
    // The day in a long date is not padded.
    EXPECT_EQ(Regional::formatLongDate(QDate(2026, 12, 5)), QStringLiteral("5 Грудня 2026"));
    EXPECT_EQ(Regional::formatTime(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
}

TEST(Regional, FormatsDatesAsTheCalendarDoesAcrossTheYears)
{
    for (const QDate d : {QDate(1, 1, 1), QDate(99, 12, 31), QDate(999, 2, 28), QDate(1999, 12, 31),
                          QDate(2024, 2, 29), QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-44, 3, 15)})
        EXPECT_EQ(Regional::formatDate(d), d.toString(QStringLiteral("dd.MM.yyyy"))) << d.toJulianDay();
    // An invalid date formats as an empty string.
    EXPECT_EQ(Regional::formatDate(QDate()), QString());
}

TEST(Regional, FormatsAmountsRoundedHalfAwayFromZeroWithOrWithoutGroups)
{
    struct Case
    {
        const char *amount;
        int decimals;
        bool thousands;
        const char *text;
    };
    // Each case has an amount, decimals, grouping flag and expected text. For example, -0.004
    // gives "0,00" with no sign, -0.005 gives "-0,01", and 999.995 carries into a new group as "1
    // 000,00".
    const Case cases[] = {
        {"0", 2, true, "0,00"},
        {"-0.004", 2, true, "0,00"},
        {"-0.005", 2, true, "-0,01"},
        {"999.995", 2, true, "1 000,00"},
        {"999.994", 2, false, "999,99"},
        {"-123456789.5", 0, true, "-123 456 790"},
        {"1234567.8912", 4, false, "1234567,8912"},
        {"100", 1, true, "100,0"},
        {"-0.0001", 4, true, "-0,0001"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Regional::formatMoney(Money::parse(QString::fromLatin1(c.amount)), c.decimals, c.thousands),
                  QString::fromUtf8(c.text))
            << c.amount << " " << c.decimals;
}

TEST(Regional, FormatsCountsInGroupsOfThree)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1 000"}, {-1234567, "-1 234 567"},
        {std::numeric_limits<qint64>::min(), "-9 223 372 036 854 775 808"},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(Regional::formatCount(count), QString::fromUtf8(text)) << count;
}
