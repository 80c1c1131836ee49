/*
 * Checks SummPropis, which spells a Money amount in Ukrainian words for printed documents. It
 * spells hryvnias and kopecks by default, or dollars and cents followed by США, and gives the
 * fraction either as two digits or in words. The tables cover gender agreement (feminine гривня,
 * masculine долар and цент), plural forms chosen by the last digits, and scales up to billions.
 * They also cover rounding of sub-kopeck fractions, refusal through UserError outside the accepted
 * range, and the length cap on the longest text.
 */
#include "documents/SummPropis.h"
#include "store/StoreError.h"

#include <gtest/gtest.h>

namespace {

// One table row: the amount as Latin-1 text, the two spelling options, and the expected words as
// UTF-8.
struct Case
{
    const char *amount;
    bool kopInDigits;
    bool dollars;
    const char *words;
};

// Parses the amount text with Money::parse first; by default hryvnias are spelled with the kopecks
// as digits.
QString spell(const char *amount, bool kopInDigits = true, bool dollars = false)
{
    return SummPropis(Money::parse(QString::fromLatin1(amount)), kopInDigits, dollars);
}

TEST(SummPropis, SpellsTheDocumentAmountsInCorrectUkrainian)
{
    // The last two digits of each group pick the noun form: 1 takes гривня, 2 to 4 take гривні and
    // the rest take гривень. The same rule applies to тисяча, мільйон and мільярд.
    const Case cases[] = {
        {"0.00", true, false, "Нуль гривень 00 копійок"},
        {"0.50", true, false, "Нуль гривень 50 копійок"},
        {"1.00", true, false, "Одна гривня 00 копійок"},
        {"2.05", true, false, "Дві гривні 05 копійок"},
        {"5.00", true, false, "П'ять гривень 00 копійок"},
        {"11.11", true, false, "Одинадцять гривень 11 копійок"},
        {"21.21", true, false, "Двадцять одна гривня 21 копійка"},
        {"100.00", true, false, "Сто гривень 00 копійок"},
        {"1000.00", true, false, "Одна тисяча гривень 00 копійок"},
        {"1234.56", true, false, "Одна тисяча двісті тридцять чотири гривні 56 копійок"},
        {"2000000.00", true, false, "Два мільйони гривень 00 копійок"},
        {"1000001.00", true, false, "Один мільйон одна гривня 00 копійок"},
        {"1.21", false, false, "Одна гривня двадцять одна копійка"},
        {"12.00", false, false, "Дванадцять гривень 00 копійок"},
        {"5.01", true, true, "П'ять доларів 01 цент США"},
        {"3.00", true, true, "Три долари 00 центів США"},
        // The corrected spellings of four and of the large scales.
        {"414.14", true, false, "Чотириста чотирнадцять гривень 14 копійок"},
        {"4004.00", true, false, "Чотири тисячі чотири гривні 00 копійок"},
        {"5000000000.00", true, false, "П'ять мільярдів гривень 00 копійок"},
        {"3000000004.00", true, false, "Три мільярди чотири гривні 00 копійок"},
        {"22000000.00", true, false, "Двадцять два мільйони гривень 00 копійок"},
        {"2002.02", true, false, "Дві тисячі дві гривні 02 копійки"},
        // Dollars and cents are masculine as well.
        {"1.01", false, true, "Один долар один цент США"},
        {"22.22", false, true, "Двадцять два долари двадцять два центи США"},
        {"0.00", false, true, "Нуль доларів 00 центів США"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(spell(c.amount, c.kopInDigits, c.dollars), QString::fromUtf8(c.words))
            << c.amount << " kopInDigits=" << c.kopInDigits << " dollars=" << c.dollars;
}

TEST(SummPropis, ChoosesThePluralFormAtTheBoundaries)
{
    // 11 to 14 end in 1 to 4 yet take the many-form гривень, while 21 to 24 follow their last
    // digit. 111000 shows the same rule applied to the thousands group.
    const Case cases[] = {
        {"11.00", true, false, "Одинадцять гривень 00 копійок"},
        {"12.12", true, false, "Дванадцять гривень 12 копійок"},
        {"13.13", true, false, "Тринадцять гривень 13 копійок"},
        {"14.14", true, false, "Чотирнадцять гривень 14 копійок"},
        {"21.01", true, false, "Двадцять одна гривня 01 копійка"},
        {"22.02", true, false, "Двадцять дві гривні 02 копійки"},
        {"23.03", true, false, "Двадцять три гривні 03 копійки"},
        {"24.24", true, false, "Двадцять чотири гривні 24 копійки"},
        {"25.25", true, false, "Двадцять п'ять гривень 25 копійок"},
        {"111.00", true, false, "Сто одинадцять гривень 00 копійок"},
        {"111000.00", true, false, "Сто одинадцять тисяч гривень 00 копійок"},
        {"1000000000.00", true, false, "Один мільярд гривень 00 копійок"},
        {"11000000.00", true, false, "Одинадцять мільйонів гривень 00 копійок"},
        {"10.10", true, false, "Десять гривень 10 копійок"},
        {"0.11", false, false, "Нуль гривень одинадцять копійок"},
        {"0.22", false, false, "Нуль гривень двадцять дві копійки"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(spell(c.amount, c.kopInDigits, c.dollars), QString::fromUtf8(c.words)) << c.amount;
}

TEST(SummPropis, RoundsAFractionBelowAKopeckHalfToEven)
{
    // Half a kopeck goes to the even neighbour: 1.005 rounds down to 00 and 1.015 up to 02.
    // 1.0151, being above the half, also rounds up to 02.
    EXPECT_EQ(spell("1.005"), QStringLiteral("Одна гривня 00 копійок"));
    EXPECT_EQ(spell("1.015"), QStringLiteral("Одна гривня 02 копійки"));
    EXPECT_EQ(spell("1.0151"), QStringLiteral("Одна гривня 02 копійки"));
}

TEST(SummPropis, RefusesAmountsOutsideTheContract)
{
    // Negative amounts, a trillion and above, and 1.995 and 1.9999, whose kopecks round up to a
    // full 100, must all throw UserError. Returning from spell without one counts as a failure.
    for (const char *amount : {"-0.01", "-1000", "1000000000000", "5000000000000.50", "1.995", "1.9999"}) {
        try {
            spell(amount);
            ADD_FAILURE() << amount << " was spelled";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Сумма прописью")))
                << e.message().toStdString();
        }
    }
}

TEST(SummPropis, TheLongestTextStaysWithinTheCapAndIsWhole)
{
    // The longest words of each group, in dollars with the cents in words: the longest text there is.
    const QString longest = spell("777777777777.77", false, true);
    EXPECT_LE(longest.size(), 257);
    EXPECT_TRUE(longest.endsWith(QStringLiteral("сімдесят сім центів США"))) << longest.toStdString();
    // The largest amount with two decimals below the trillion limit, spelled in full across every
    // group.
    const QString top = spell("999999999999.99");
    EXPECT_LE(top.size(), 257);
    EXPECT_EQ(top,
              QStringLiteral("Дев'ятсот дев'яносто дев'ять мільярдів дев'ятсот дев'яносто дев'ять мільйонів "
                             "дев'ятсот дев'яносто дев'ять тисяч дев'ятсот дев'яносто дев'ять гривень "
                             "99 копійок"));
}

} // namespace
