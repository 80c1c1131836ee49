#include "CatalogueFixture.h"
#include "support/TestStore.h"

#include "catalogue/PartSearch.h"

using namespace Fixture;

TEST(LookAlikeLetters, RespellsOnlyLettersWithATwin)
{
    // Cyrillic А В Е К М Н О Р С Т Х І and Latin A B E K M H O P C T X I.
    EXPECT_EQ(PartSearch::latinSpelling(QStringLiteral("АВЕКМНОРСТХІ-ЖЯ 12")), QStringLiteral("ABEKMHOPCTXI-ЖЯ 12"));
    EXPECT_EQ(PartSearch::cyrillicSpelling(QStringLiteral("ABEKMHOPCTXI-DZ 12")), QStringLiteral("АВЕКМНОРСТХІ-DZ 12"));
    EXPECT_EQ(PartSearch::latinSpelling(QStringLiteral("W71275")), QStringLiteral("W71275"));
}

// Stored numbers: a Latin one, a Cyrillic one, a real Cyrillic one with a letter that has no twin, and a
// pair that exists in both alphabets.
class LookAlikeSearch : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        supplier(store(), QStringLiteral("S1"), QStringLiteral("Первый"));
        const struct { const char *part, *shortNr; int cross; } rows[] = {
            {"AB-12", "AB12", 1},      // Latin
            {"ВС-7", "ВС7", 2},        // Cyrillic В С
            {"Ж-100", "Ж100", 3},      // really Cyrillic
            {"KM 5", "KM5", 4},        // Latin K M ...
            {"КМ 5", "КМ5", 5},        // ... and the same in Cyrillic
            {"ТОР1", "ТОР1", 6},       // Cyrillic Т О Р
        };
        for (const auto &r : rows) {
            cross(store(), QString::fromUtf8(r.part), QString::fromUtf8(r.shortNr), crossNr(r.cross));
            price(store(), QStringLiteral("S1"), QString::fromUtf8(r.part), QStringLiteral("G"), crossNr(r.cross), "10");
        }
    }
};

TEST_P(LookAlikeSearch, TwinsFindTheOtherAlphabetOnlyWhenNothingElseIsFound)
{
    const struct
    {
        const char *typed;
        bool lookAlike;
        int cross; // 0: not found
        Spelling spelling;
        const char *label;
    } cases[] = {
        {"ав-12", true, 1, Spelling::Latin, "найдено по латинскому написанию"},    // Cyrillic typed, Latin stored
        {"аB12", true, 1, Spelling::Latin, "найдено по латинскому написанию"},     // mixed
        {"BC 7", true, 2, Spelling::Cyrillic, "найдено по кириллическому написанию"},
        {"TOP1", true, 6, Spelling::Cyrillic, "найдено по кириллическому написанию"},
        {"ж-100", true, 3, Spelling::AsTyped, "Ok"},                                 // real Cyrillic number
        {"КМ5", true, 5, Spelling::AsTyped, "Ok"},                                   // exact match wins
        {"KM5", true, 4, Spelling::AsTyped, "Ok"},
        {"АВ12", false, 0, Spelling::AsTyped, "не найден"},                          // option off
        {"BC7", false, 0, Spelling::AsTyped, "не найден"},
        {"ХХ99", true, 0, Spelling::AsTyped, "не найден"},                           // twins find nothing either
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString text = PartSearch::searchText(QString::fromUtf8(c.typed));
        const SearchResult r = PartSearch::find(store(), text, c.lookAlike);
        EXPECT_EQ(r.searchText, text); // the history and the record keep what was typed
        EXPECT_EQ(r.variants, c.cross ? QStringList{crossNr(c.cross)} : QStringList());
        EXPECT_EQ(r.spelling, c.spelling);
        EXPECT_EQ(r.foundLabel(), QString::fromUtf8(c.label));
    }
}

INSTANTIATE_ENGINES(LookAlikeSearch);
