/*
 * Checks the report helpers case by case: printf-like formatting through ReportFormat::f, rulers,
 * cutting and padding, currency and date text, VAT arithmetic, division that refuses zero
 * divisors, the thirteen-month window and day counting. Each check compares produced text or a
 * value with a literal, so every row shows exactly what a report would print.
 */
#include "reporting/Division.h"
#include "reporting/ReportFormat.h"
#include "reporting/ReportPeriod.h"
#include "store/Vat.h"

#include <gtest/gtest.h>
#include <stdexcept>

using ReportFormat::f;

namespace {

// Builds a Money from decimal text so cases can state exact amounts, e.g. m("1234.565") keeps the
// third decimal that the %10.2f row then rounds.
Money m(const char *text) { return Money::parse(QString::fromUtf8(text)); }

struct FormatCase
{
    const char *name;
    QString actual;
    const char *expected;
};

} // namespace

TEST(ReportFormat, DirectivesOverATableOfCases)
{
    // Every actual value is formatted while the array is built, so a throwing directive here would
    // abort the whole test rather than fail one row. Width is a minimum counted in characters,
    // Money rounds half away from zero (1234.565 to 1234,57, -0.005 to -0,01), only %n groups
    // thousands with spaces, and a double that rounds to zero prints without a minus sign.
    const FormatCase cases[] = {
        {"left text padded", f(u"[%-6s]", "ab"), "[ab    ]"},
        {"right text padded", f(u"[%6s]", "ab"), "[    ab]"},
        {"long text widens, never cut", f(u"[%-3s]", "abcdef"), "[abcdef]"},
        {"cyrillic counts characters", f(u"[%-7s]", "Свеча"), "[Свеча  ]"},
        {"integer right", f(u"[%6d]", 42), "[    42]"},
        {"negative integer", f(u"[%6d]", -42), "[   -42]"},
        {"integer left", f(u"[%-8d]", 7), "[7       ]"},
        {"zero-padded month", f(u"%.2d.%d", 3, 2026), "03.2026"},
        {"integer as text", f(u"[%8s]", 17), "[      17]"},
        {"amount fixed, comma", f(u"[%10.2f]", m("1234.565")), "[   1234,57]"},
        {"negative amount rounds away from zero", f(u"[%6.2f]", m("-0.005")), "[ -0,01]"},
        {"amount with thousands", f(u"[%12.2n]", m("1234567.891")), "[1 234 567,89]"},
        {"zero with thousands", f(u"[%12.2n]", Money()), "[        0,00]"},
        {"small amount keeps no separator", f(u"%.2n", m("999.99")), "999,99"},
        {"double fixed", f(u"[%5.2f]", 1.25), "[ 1,25]"},
        {"double without decimals", f(u"[%4.0f]", -3.0), "[  -3]"},
        {"tiny negative double is zero", f(u"%.2f", -0.001), "0,00"},
        {"default two decimals", f(u"%f", 2.5), "2,50"},
        {"integer as number", f(u"%.2f", 3), "3,00"},
        {"percent sign", f(u"100%% %d", 1), "100% 1"},
        {"nothing to format", f(u"plain"), "plain"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected)) << c.name;
}

TEST(ReportFormat, ADirectiveThatDoesNotFitItsValueIsAnError)
{
    // Each call breaks one rule: a value of the wrong kind for its directive, too few or too many
    // arguments, an unknown directive letter, or a lone trailing percent sign.
    EXPECT_THROW(f(u"%d", "text"), std::invalid_argument);
    EXPECT_THROW(f(u"%d", 1.5), std::invalid_argument);
    EXPECT_THROW(f(u"%.2f", "1,5"), std::invalid_argument);
    EXPECT_THROW(f(u"%s %s", "one"), std::invalid_argument);
    EXPECT_THROW(f(u"%s", "one", "two"), std::invalid_argument);
    EXPECT_THROW(f(u"%x", 1), std::invalid_argument);
    EXPECT_THROW(f(u"50%", 1), std::invalid_argument);
}

TEST(ReportFormat, RulersLinesCurrencyAndDates)
{
    // Each width becomes that many fill characters, with joints between them and no closing joint
    // unless the fourth argument asks for one.
    EXPECT_EQ(ReportFormat::ruler({6, 22, 40, 8}),
        QStringLiteral("------+----------------------+----------------------------------------+--------"));
    EXPECT_EQ(
        ReportFormat::ruler({3, 2}, QLatin1Char('='), QLatin1Char('+'), true), QStringLiteral("===+==+"));
    EXPECT_EQ(ReportFormat::fill(4), QStringLiteral("----"));
    EXPECT_EQ(ReportFormat::fill(0), QString());
    EXPECT_EQ(ReportFormat::joined({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a|b"));
    // cut counts characters, not bytes, and leaves shorter text as it is.
    EXPECT_EQ(ReportFormat::cut(QStringLiteral("Колодки"), 3), QStringLiteral("Кол"));
    EXPECT_EQ(ReportFormat::cut(QStringLiteral("ab"), 40), QStringLiteral("ab"));
    EXPECT_EQ(ReportFormat::pad(QStringLiteral("Итого"), 8), QStringLiteral("Итого   "));
    EXPECT_EQ(ReportFormat::currency(m("-1234.5")), QStringLiteral("-1 234,50 грн."));
    EXPECT_EQ(ReportFormat::currency(0.0), QStringLiteral("0,00 грн."));
    EXPECT_EQ(ReportFormat::date(QDate(2008, 7, 15)), QStringLiteral("15.07.2008"));
    EXPECT_EQ(ReportFormat::date(QDate()), QString());
    EXPECT_EQ(ReportFormat::dateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 5))),
              QStringLiteral("05.03.2026 09:07:05"));
}

TEST(ReportVat, GrossTaxAndRoundingOfTheVatRules)
{
    const Vat vat20(20);
    // 3223.20 × 1.2 = 3867.84; tax keeps full precision, 0.125 × 0.2 = 0.025.
    EXPECT_EQ(vat20.gross(m("3223.20")), m("3867.84"));
    EXPECT_EQ(vat20.tax(m("0.125")), m("0.025"));
    // A VAT amount printed on its own is rounded half up to kopecks.
    EXPECT_EQ(vat20.taxRounded(m("0.125")), m("0.03"));
    // 10.0125 × 1.2 = 12.015, rounded half up to 12.02.
    EXPECT_EQ(vat20.grossRounded(m("10.0125")), m("12.02"));
    EXPECT_DOUBLE_EQ(vat20.factor(), 1.2);
    const Vat vat0(0);
    EXPECT_EQ(vat0.gross(m("1271.6678")), m("1271.6678"));
    EXPECT_EQ(vat0.taxRounded(m("1271.6678")), Money());
}

TEST(ReportDivision, DivisionByZeroIsAnErrorUnlessTheReportNamesAValue)
{
    // divide takes Money, double or integer divisors and returns a double; any zero divisor
    // throws, 0/0 included.
    EXPECT_DOUBLE_EQ(Division::divide(m("3"), m("1.5")), 2.0);
    EXPECT_DOUBLE_EQ(Division::divide(m("10"), qlonglong(4)), 2.5);
    EXPECT_THROW(Division::divide(1.0, 0.0), DivisionByZero);
    EXPECT_THROW(Division::divide(0.0, 0.0), DivisionByZero);
    EXPECT_THROW(Division::divide(m("1"), Money()), DivisionByZero);
    EXPECT_THROW(Division::divide(m("1"), qlonglong(0)), DivisionByZero);
    // DivisionByZero is caught as StoreError, which carries the message the user sees.
    try {
        Division::divide(Money(), Money());
        FAIL() << "0 / 0 must fail";
    } catch (const StoreError &e) { // ends a report like a database error
        EXPECT_EQ(e.message(), QStringLiteral("Деление на ноль"));
    }
    // divideOr returns its third argument only when the divisor is zero.
    EXPECT_DOUBLE_EQ(Division::divideOr(m("5"), Money(), 500.0), 500.0);
    EXPECT_DOUBLE_EQ(Division::divideOr(m("5"), qlonglong(0), 0.0), 0.0);
    EXPECT_DOUBLE_EQ(Division::divideOr(6.0, 3.0, -1.0), 2.0);
}

TEST(ReportPeriod, ThirteenMonthsEndWithTheCurrentMonth)
{
    // A mid-March day gives March of the previous year through the end of this March; months
    // number 1 to 13, and a date outside the window or a null date gives 0.
    const ThirteenMonths months(QDate(2026, 3, 15));
    EXPECT_EQ(months.begin(), QDate(2025, 3, 1));
    EXPECT_EQ(months.end(), QDate(2026, 3, 31));
    EXPECT_EQ(months.month(1), QDate(2025, 3, 1));
    EXPECT_EQ(months.month(13), QDate(2026, 3, 1));
    EXPECT_EQ(months.index(QDate(2025, 3, 1)), 1);
    EXPECT_EQ(months.index(QDate(2025, 12, 31)), 10);
    EXPECT_EQ(months.index(QDate(2026, 3, 31)), 13);
    EXPECT_EQ(months.index(QDate(2025, 2, 28)), 0);
    EXPECT_EQ(months.index(QDate(2026, 4, 1)), 0);
    EXPECT_EQ(months.index(QDate()), 0);
    const ThirteenMonths december(QDate(2026, 12, 31));
    EXPECT_EQ(december.begin(), QDate(2025, 12, 1));
    EXPECT_EQ(december.end(), QDate(2026, 12, 31));
}

TEST(ReportPeriod, DayCountsTreatABlankDateAsDayZero)
{
    const QDate today(2026, 3, 15);
    EXPECT_EQ(ReportDays::between(today, QDate(2026, 3, 20)), 5);  // term still to run
    EXPECT_EQ(ReportDays::between(QDate(2026, 3, 20), today), -5);
    EXPECT_EQ(ReportDays::between(today, QDate()), -46096);         // a due date never set
    // Per these expectations a blank date counts as day zero, so 1900-01-01 lies two days after
    // it.
    EXPECT_EQ(ReportDays::between(QDate(), QDate(1900, 1, 1)), 2);
}
