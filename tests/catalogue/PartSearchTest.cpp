/*
 * Tests part-number normalisation, search history and the variant search over cross and price
 * rows. filter keeps only digits and certain letter ranges, searchText also uppercases, and
 * prefixEnd gives an upper bound for prefix ranges. SearchHistory is a capped, newest-first,
 * duplicate-free list kept in numbered config keys. The engine fixture seeds two suppliers, and
 * each test adds cross, price and unit rows. The tests then check find's variants, cut and balloon
 * text, the ordering and stock filter of priceRows, the grouping of ownStock, the warehouse column
 * layout and the command-line output.
 */
#include "CatalogueFixture.h"
#include "support/TestStore.h"

#include "catalogue/PartSearch.h"
#include "catalogue/SearchHistory.h"
#include "shell/Config.h"
#include "shell/setup/Warehouses.h"
#include "store/RetiredCross.h"
#include "store/RowWriter.h"
#include "store/StoreSetup.h"
#include "store/UnitState.h"

#include <QTemporaryDir>

using namespace Fixture;

TEST(PartSearchFilter, KeepsDigitsLatinRussianAndUkrainianLetters)
{
    // Spaces and punctuation are dropped while letter case is kept. Cyrillic letters inside the
    // kept ranges survive; the others, like Latin letters beyond A-Z, are removed.
    const struct { const char *typed, *kept; } cases[] = {
        {"AB-12.3 / 4", "AB1234"},
        {"w 712/75", "w71275"},
        {"  0 451 103 316 ", "0451103316"},
        {"ШРУС-2108", "ШРУС2108"},
        {"аБвЯя", "аБвЯя"},
        {"ЄЇІіє ї", "ЄЇІієї"},
        {"ЁёҐґ", ""},           // outside the kept letter ranges
        {"ÄÖ ß ñ", ""},         // Latin letters beyond A-Z are dropped too
        {"#$%&*()_+=[]{}", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PartSearch::filter(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
    // searchText filters and then uppercases, so "ab 12-ш" becomes "AB12Ш".
    EXPECT_EQ(PartSearch::searchText(QStringLiteral("ab 12-ш")), QStringLiteral("AB12Ш"));
}

TEST(PartSearchFilter, PrefixEndBoundsEveryExtension)
{
    // The last character is raised by one: '9' becomes ':' and 'Z' becomes '['. Every extension of
    // the prefix, such as "AB9ZZZZ", therefore sorts below the result.
    EXPECT_EQ(PartSearch::prefixEnd(QStringLiteral("AB9")), QStringLiteral("AB:"));
    EXPECT_EQ(PartSearch::prefixEnd(QStringLiteral("ЯZ")), QStringLiteral("Я["));
    EXPECT_LT(QStringLiteral("AB9ZZZZ"), PartSearch::prefixEnd(QStringLiteral("AB9")));
    // A last character of 0xFFFF cannot be raised, and an empty string is returned.
    EXPECT_EQ(PartSearch::prefixEnd(QString(QChar(0xFFFF))), QString());
}

TEST(SearchHistoryTest, NewestFirstUniqueAndCapped)
{
    SearchHistory h;
    // add returns true for a new entry. "AB 12-34" normalises to the same text, so it returns
    // false and adds no duplicate.
    EXPECT_TRUE(h.add(PartSearch::searchText(QStringLiteral("AB1234"))));
    EXPECT_FALSE(h.add(PartSearch::searchText(QStringLiteral("AB 12-34"))));
    EXPECT_EQ(h.entries(), QStringList{QStringLiteral("AB1234")});
    // After 25 more adds only 20 entries remain, the newest first.
    for (int i = 0; i < 25; ++i)
        h.add(QStringLiteral("N%1").arg(i));
    EXPECT_EQ(h.entries().size(), 20);
    EXPECT_EQ(h.entries().first(), QStringLiteral("N24"));

    Config config;
    // Keys SearchNr0 to SearchNr20 are set and SearchNr3 is emptied. Loading stops at the first
    // empty key, which leaves X0 to X2.
    for (int i = 0; i < 21; ++i)
        config.setValue(QStringLiteral("SearchNr%1").arg(i), QStringLiteral("X%1").arg(i));
    config.setValue(QStringLiteral("SearchNr3"), QString());
    SearchHistory loaded;
    loaded.load(config);
    EXPECT_EQ(loaded.entries(), (QStringList{QStringLiteral("X0"), QStringLiteral("X1"), QStringLiteral("X2")}));
    // save writes from SearchNr0 onward: NEW first, X2 moved to SearchNr3, and SearchNr4 empty.
    loaded.add(QStringLiteral("NEW"));
    loaded.save(config);
    EXPECT_EQ(config.value(QStringLiteral("SearchNr0")).toString(), QStringLiteral("NEW"));
    EXPECT_EQ(config.value(QStringLiteral("SearchNr3")).toString(), QStringLiteral("X2"));
    EXPECT_TRUE(config.value(QStringLiteral("SearchNr4")).toString().isEmpty());
}

class PartSearchTest : public EngineTest
{
protected:
    // The two suppliers AVT and ELT are used by the price rows of every test.
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        supplier(store(), QStringLiteral("AVT"), QStringLiteral("Автотехнология"));
        supplier(store(), QStringLiteral("ELT"), QStringLiteral("Элит"));
    }
};

TEST_P(PartSearchTest, PunctuatedNumberFindsTheSameVariantsCheapestFirst)
{
    // Family 7 has two numbers and family 8 one number that extends AB1234. Family 9's AB124 does
    // not start with AB1234.
    cross(store(), QStringLiteral("AB 12-34"), QStringLiteral("AB1234"), crossNr(7));
    cross(store(), QStringLiteral("XY-9"), QStringLiteral("XY9"), crossNr(7));
    cross(store(), QStringLiteral("AB12345"), QStringLiteral("AB12345"), crossNr(8));
    cross(store(), QStringLiteral("AB124"), QStringLiteral("AB124"), crossNr(9)); // not a prefix match
    price(store(), QStringLiteral("AVT"), QStringLiteral("AB 12-34"), QStringLiteral("G1"), crossNr(7), "30.00");
    price(store(), QStringLiteral("ELT"), QStringLiteral("XY-9"), QStringLiteral("G2"), crossNr(7), "12.50");
    price(store(), QStringLiteral("ELT"), QStringLiteral("AB12345"), QStringLiteral("G2"), crossNr(8), "1.00");
    price(store(), QStringLiteral("ELT"), QStringLiteral("AB124"), QStringLiteral("G2"), crossNr(9), "1.00");

    // The prefix AB1234 matches AB1234 in family 7 and AB12345 in family 8. The punctuated,
    // lowercase form gives the same list.
    const SearchResult a = PartSearch::find(store(), PartSearch::searchText(QStringLiteral("AB1234")));
    const SearchResult b = PartSearch::find(store(), PartSearch::searchText(QStringLiteral("ab 12-34")));
    EXPECT_EQ(a.variants, (QStringList{crossNr(7), crossNr(8)}));
    EXPECT_EQ(b.variants, a.variants);
    EXPECT_FALSE(a.cut);
    // With more than one variant, the balloon shows severalText.
    EXPECT_EQ(a.balloonText(), PartSearch::severalText());

    // Price rows come cheapest first: ELT's XY-9 at 12.50, then AVT's row at 30.00.
    const QList<PriceRow> rows = PartSearch::priceRows(store(), crossNr(7));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].partNumber, QStringLiteral("XY-9"));
    EXPECT_EQ(rows[0].price, Money::parse(QStringLiteral("12.50")));
    EXPECT_EQ(rows[1].supplier, QStringLiteral("AVT"));

    // An exact single match has one variant and no balloon text; no match or empty input finds
    // nothing.
    const SearchResult single = PartSearch::find(store(), QStringLiteral("XY9"));
    EXPECT_EQ(single.variants, QStringList{crossNr(7)});
    EXPECT_TRUE(single.balloonText().isEmpty());
    EXPECT_FALSE(PartSearch::find(store(), QStringLiteral("ZZ")).found());
    EXPECT_FALSE(PartSearch::find(store(), QString()).found());
}

TEST_P(PartSearchTest, CyrillicNumbersMatchByPrefix)
{
    cross(store(), QStringLiteral("ШРУС-2108"), QStringLiteral("ШРУС2108"), crossNr(3));
    price(store(), QStringLiteral("ELT"), QStringLiteral("ШРУС-2108"), QStringLiteral("PODV"), crossNr(3), "380.00");
    // The lowercase Cyrillic prefix is uppercased and matches the stored number by prefix.
    EXPECT_EQ(PartSearch::find(store(), PartSearch::searchText(QStringLiteral("шрус"))).variants,
              QStringList{crossNr(3)});
    EXPECT_EQ(PartSearch::find(store(), PartSearch::searchText(QStringLiteral("шрус 2108"))).variants,
              QStringList{crossNr(3)});
}

TEST_P(PartSearchTest, OneCharacterStopsAtThirtyOneVariants)
{
    // 40 families on the prefix "1", collected in index order; every one has a live price row.
    for (int i = 0; i < 40; ++i) {
        // Numbers run from 1000 to 1039, and each family gets five numbers in all.
        const QString num = QStringLiteral("1%1").arg(i, 3, 10, QLatin1Char('0'));
        cross(store(), num, num, crossNr(100 + i));
        // More numbers of the same family, so that collecting reads several pages of the index.
        for (const char *suffix : {"B", "C", "D", "E"})
            cross(store(), num + QLatin1String(suffix), num + QLatin1String(suffix), crossNr(100 + i));
        price(store(), QStringLiteral("AVT"), num, QStringLiteral("G"), crossNr(100 + i), "5.00");
    }
    // A one-character prefix collects families in index order until VariantCap is reached. That
    // stops at families 100 to 130 and sets cut.
    const SearchResult r = PartSearch::find(store(), QStringLiteral("1"));
    EXPECT_TRUE(r.cut);
    ASSERT_EQ(r.variants.size(), PartSearch::VariantCap);
    EXPECT_EQ(r.variants.first(), crossNr(100));
    EXPECT_EQ(r.variants.last(), crossNr(130));
    EXPECT_EQ(r.balloonText(), PartSearch::tooManyText());
    EXPECT_TRUE(r.balloonText().startsWith(QStringLiteral("Найдено слишком много вариантов замен!")));
}

TEST_P(PartSearchTest, CrossNumberWithoutLivePriceRowIsNoVariant)
{
    cross(store(), QStringLiteral("K-1"), QStringLiteral("K1"), crossNr(21));  // only a retired price row
    cross(store(), QStringLiteral("K-2"), QStringLiteral("K2"), crossNr(22));  // no price row at all
    cross(store(), QStringLiteral("K-3"), QStringLiteral("K3"), crossNr(0));   // the deleted marker itself
    cross(store(), QStringLiteral("K-4"), QStringLiteral("K4"), crossNr(24));
    // K-1's only price row uses the retired cross number, so family 21 has no live price row.
    price(store(), QStringLiteral("AVT"), QStringLiteral("K-1"), QStringLiteral("G"), RetiredCross::number(), "1.00");
    price(store(), QStringLiteral("AVT"), QStringLiteral("K-4"), QStringLiteral("G"), crossNr(24), "1.00");
    // Only family 24 has both a cross row and a live price row, so it is the only variant. The
    // deleted marker crossNr(0) yields none.
    const SearchResult r = PartSearch::find(store(), QStringLiteral("K"));
    EXPECT_EQ(r.variants, QStringList{crossNr(24)});
    EXPECT_FALSE(PartSearch::find(store(), QStringLiteral("K1")).found());
    // The retired number has no listable price rows.
    EXPECT_TRUE(PartSearch::priceRows(store(), RetiredCross::number()).isEmpty());
}

TEST_P(PartSearchTest, InStockFilterHidesRowsWithoutPositiveAvailability)
{
    const QString c = crossNr(5);
    price(store(), QStringLiteral("AVT"), QStringLiteral("P-ZERO"), QStringLiteral("G"), c, "1.00");
    // The nine values are stock per warehouse: P-NEG has only negatives, P-WH8 has 1 in the last
    // warehouse, and P-WH0 has 2 in the first.
    price(store(), QStringLiteral("AVT"), QStringLiteral("P-NEG"), QStringLiteral("G"), c, "2.00", {-1, -5, 0, 0, 0, 0, 0, 0, 0});
    price(store(), QStringLiteral("AVT"), QStringLiteral("P-WH8"), QStringLiteral("G"), c, "3.00", {0, 0, 0, 0, 0, 0, 0, 0, 1});
    price(store(), QStringLiteral("ELT"), QStringLiteral("P-WH0"), QStringLiteral("G"), c, "4.00", {2, -1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(PartSearch::priceRows(store(), c).size(), 4);
    QStringList shown;
    for (const PriceRow &p : PartSearch::priceRows(store(), c, true)) {
        shown << p.partNumber;
        EXPECT_TRUE(p.inStock());
    }
    // Rows without any positive stock are hidden, and the rest keep price order, 3.00 before 4.00.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("P-WH8"), QStringLiteral("P-WH0")}));
}

TEST_P(PartSearchTest, OwnStockListsOnlyStockReservedAndPartnerUnits)
{
    const QString c = crossNr(11);
    const qint64 client = RowWriter::insertReturning(store(), QStringLiteral("clients"),
        {{QStringLiteral("NAME"), QStringLiteral("СТО Мотор")}, {QStringLiteral("TYPE"), QStringLiteral("СТО")}},
        QStringLiteral("ID"));
    // One unit is made per state, with the stock unit on client 0 and the others on the client.
    // Extra state-S units are added for this family and for family 12.
    for (UnitState::State s : UnitState::all())
        unit(store(), QStringLiteral("AVT"), QStringLiteral("N-1"), QStringLiteral("G"), c, UnitState::letter(s),
             s == UnitState::State::OnStock ? 0 : client);
    unit(store(), QStringLiteral("AVT"), QStringLiteral("N-1"), QStringLiteral("G"), c, QStringLiteral("S"));
    unit(store(), QStringLiteral("AVT"), QStringLiteral("N-1"), QStringLiteral("G"), crossNr(12), QStringLiteral("S"));

    const QList<OwnStockLine> lines = PartSearch::ownStock(store(), c);
    // Only states S, R and P are listed, in that order. The two S units of this family are counted
    // together, and family 12's unit is excluded.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].state, QStringLiteral("S"));
    EXPECT_EQ(lines[0].count, 2);
    // Client 0 is shown under the own-stock client name.
    EXPECT_EQ(lines[0].clientName, StoreSetup::ownStockClientName());
    EXPECT_EQ(lines[0].whereText(), QStringLiteral("на складе"));
    EXPECT_EQ(lines[0].supplierName, QStringLiteral("Автотехнология"));
    EXPECT_EQ(lines[1].state, QStringLiteral("R"));
    EXPECT_EQ(lines[1].whereText(), QStringLiteral("на клиенте"));
    EXPECT_EQ(lines[1].clientName, QStringLiteral("СТО Мотор"));
    EXPECT_EQ(lines[2].state, QStringLiteral("P"));
    EXPECT_EQ(lines[2].whereText(), QStringLiteral("у партнера"));
}

TEST_P(PartSearchTest, WarehouseColumnsFollowViewIndexAndCarryCityNames)
{
    // Two cities and two warehouses: WH5 with view index 1 and WH2 with view index 2.
    RowWriter::insert(store(), QStringLiteral("gorod"), {{QStringLiteral("ID"), QStringLiteral("KV")}, {QStringLiteral("GORODNAME"), QStringLiteral("Киев")}});
    RowWriter::insert(store(), QStringLiteral("gorod"), {{QStringLiteral("ID"), QStringLiteral("LV")}, {QStringLiteral("GORODNAME"), QStringLiteral("Львов")}});
    RowWriter::insert(store(), QStringLiteral("sklady"), {{QStringLiteral("ID"), QStringLiteral("WH5")}, {QStringLiteral("VIEWINDEX"), 1}, {QStringLiteral("GORODID"), QStringLiteral("KV")}});
    RowWriter::insert(store(), QStringLiteral("sklady"), {{QStringLiteral("ID"), QStringLiteral("WH2")}, {QStringLiteral("VIEWINDEX"), 2}, {QStringLiteral("GORODID"), QStringLiteral("LV")}});
    // The layout has nine columns here. The configured warehouses come first by view index and are
    // labelled by city; unconfigured placeholders follow from WH0, labelled by their id.
    const QList<WarehouseColumn> l = Warehouses::layout(store());
    ASSERT_EQ(l.size(), 9);
    EXPECT_EQ(l[0].id, QStringLiteral("WH5"));
    EXPECT_EQ(l[0].label(), QStringLiteral("Киев"));
    EXPECT_EQ(l[1].id, QStringLiteral("WH2"));
    EXPECT_EQ(l[1].actionCaption(), QStringLiteral("Склад Львов"));
    EXPECT_EQ(l[2].id, QStringLiteral("WH0"));
    EXPECT_FALSE(l[2].configured);
    EXPECT_EQ(l[2].label(), QStringLiteral("WH0"));
    // Warehouse number 5 is configured, number 0 is not.
    EXPECT_TRUE(Warehouses::find(store(), 5).has_value());
    EXPECT_FALSE(Warehouses::find(store(), 0).has_value());
}

INSTANTIATE_ENGINES(PartSearchTest);

TEST(SearchCommand, PrintsVariantsAndPricesOrNotFound)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/shop");
    ASSERT_EQ(runCli({QStringLiteral("demo"), QStringLiteral("--home"), home}, nullptr, nullptr,
                     {QStringLiteral("DETALIX_DEMO_PASSWORD=x")}), 0);
    QString out;
    ASSERT_EQ(runCli({QStringLiteral("search"), QStringLiteral("w 712-75"), QStringLiteral("--home"), home}, &out), 0);
    const QStringList lines = out.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[1], QStringLiteral("0000000001"));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("\tКиев\tХарьков\tОдесса\tДнепр\t")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("0 451 103 316\tOILF\t")));  // cheapest first
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("W 712/75\tFLT\tФильтр масляный MANN\t92.40\t138.00\t12\t4\t0\t2\t")));
    ASSERT_EQ(runCli({QStringLiteral("search"), QStringLiteral("Q-404"), QStringLiteral("--home"), home}, &out), 0);
    // A number that is not found prints only the not-found line.
    EXPECT_EQ(out, QStringLiteral("не найден\n"));
}
