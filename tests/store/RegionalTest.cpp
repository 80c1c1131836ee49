#include "shell/Regional.h"
#include "store/Money.h"

#include <gtest/gtest.h>

TEST(Regional, FormatsNumbersMoneyAndDatesTheOneWay)
{
    EXPECT_EQ(Regional::formatNumber(1234567.891, 2), QStringLiteral("1 234 567,89"));
    EXPECT_EQ(Regional::formatNumber(-0.001, 2), QStringLiteral("0,00"));
    EXPECT_EQ(Regional::formatNumber(999.5, 0, false), QStringLiteral("1000"));
    EXPECT_EQ(Regional::formatMoney(Money::parse(QStringLiteral("-1234.565"))), QStringLiteral("-1 234,57"));
    EXPECT_EQ(Regional::formatCurrency(Money::parse(QStringLiteral("12"))), QStringLiteral("12,00 грн."));
    EXPECT_EQ(Regional::formatDate(QDate(2003, 6, 11)), QStringLiteral("11.06.2003"));
    EXPECT_EQ(Regional::formatLongDate(QDate(2026, 12, 5)), QStringLiteral("5 Грудня 2026"));
    EXPECT_EQ(Regional::formatTime(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
}
