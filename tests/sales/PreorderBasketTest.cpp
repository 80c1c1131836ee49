/*
 * Exercises the per-user preorder basket through the static calls of PreorderBasket on the shop
 * from SalesTest: add, view, count, setCount, remove, clear and the discount editor. Each test
 * acts as one of the fixture's users. It checks results through the basket's own queries and by
 * counting rows in the preorder and discount tables, so a refused call is shown to have written
 * nothing. Money is compared exactly after Money::parse, which pins down both the rounding of
 * retail prices and the unrounded discounted prices.
 */
#include "SalesFixture.h"

#include "sales/PreorderBasket.h"
#include "store/StoreError.h"

using B = PreorderBasket;

class PreorderBasketTest : public SalesTest
{
};

TEST_P(PreorderBasketTest, AddRoundsRetailPricesWithTheClientsDiscountAndTotalsExactly)
{
    B::add(store(), manager(), oilFilter(), 3);  // 120.345 -> 120.35, 10 % for Мотор -> 108.315
    B::add(store(), manager(), brakePads(), 1);  // no discount row
    // view takes the client as an argument, so the same stored rows are priced per client; for
    // person, who has no discount row, the total is 3 × 120.35 + 800 = 1161.05.
    const BasketView v = B::view(store(), manager(), motor);
    ASSERT_EQ(v.lines.size(), 2);
    // Lines are looked up by their part, group and supplier key, not by position, so the order in
    // which view returns them does not matter.
    const BasketLine &filter = v.lines[v.indexOf({QStringLiteral("W712"), QStringLiteral("FILTERS"), QStringLiteral("AVT")})];
    EXPECT_EQ(filter.retail, Money::parse(QStringLiteral("120.35")));
    EXPECT_EQ(filter.discount, 10);
    EXPECT_EQ(filter.price, Money::parse(QStringLiteral("108.315")));
    // 3 × 108.315 = 324.945, kept to the third decimal.
    EXPECT_EQ(filter.sum, Money::parse(QStringLiteral("324.945")));
    const BasketLine &pads = v.lines[v.indexOf({QStringLiteral("GDB1330"), QStringLiteral("BRAKES"), QStringLiteral("AVT")})];
    // The discount is optional: with no row for the client's group it stays empty and the price
    // equals retail.
    EXPECT_FALSE(pads.discount.has_value());
    EXPECT_EQ(pads.price, Money::parse(QStringLiteral("800")));
    // 324.945 + 800 = 1124.945; the total keeps the line sums' third decimal and is not rounded to
    // cents.
    EXPECT_EQ(v.total, Money::parse(QStringLiteral("1124.945")));
    // Another client: the same rows at retail price.
    EXPECT_EQ(B::view(store(), manager(), person).total, Money::parse(QStringLiteral("1161.05")));
}

TEST_P(PreorderBasketTest, APartAlreadyInTheBasketIsRefusedAndItsQuantityKept)
{
    B::add(store(), manager(), oilFilter(), 4);
    try {
        // The same key with another quantity is refused, and the first quantity of 4 stays, not 9.
        B::add(store(), manager(), oilFilter(), 9);
        FAIL() << "added twice";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Указанный товар уже есть в корзине!\rПросто измените колличество."));
    }
    // Exactly one row shows that the refused add wrote nothing.
    EXPECT_EQ(count(store(), QStringLiteral("preorder")), 1);
    EXPECT_EQ(B::count(store(), manager(), {QStringLiteral("W712"), QStringLiteral("FILTERS"), QStringLiteral("AVT")}), 4);
    // The same part and group from another supplier is refused with a message naming the line in the way.
    PriceLine other = oilFilter();
    // Only the supplier changes; part and group stay the same, and the message names the line
    // already in the basket.
    other.supplier = QStringLiteral("ELT");
    try {
        B::add(store(), manager(), other, 1);
        FAIL() << "second supplier added";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("В корзине уже есть W712 группы FILTERS от поставщика Автотехника.")))
            << e.message().toStdString();
    }
    EXPECT_EQ(count(store(), QStringLiteral("preorder")), 1);
}

TEST_P(PreorderBasketTest, TwoUsersBasketsNeverMix)
{
    B::add(store(), manager(), oilFilter(), 1);
    B::add(store(), manager2(), oilFilter(), 2); // the same part in another basket is no duplicate
    B::add(store(), manager2(), lamp(), 5);
    const BasketKey filter{QStringLiteral("W712"), QStringLiteral("FILTERS"), QStringLiteral("AVT")};
    const BasketKey lampKey{QStringLiteral("H7"), QStringLiteral("LAMPS"), QStringLiteral("AVT")};

    EXPECT_EQ(B::view(store(), manager(), person).lines.size(), 1);
    // setCount, remove and clear act only on the acting user's rows, as the checks on manager2's
    // counts below show.
    B::setCount(store(), manager(), filter, 7);
    EXPECT_EQ(B::count(store(), manager2(), filter), 2);
    B::remove(store(), manager(), lampKey); // not his line: nothing happens
    EXPECT_EQ(B::count(store(), manager2(), lampKey), 5);
    // Changing the quantity of a line the user does not have is an error, while removing it is
    // silently ignored.
    EXPECT_THROW(B::setCount(store(), manager(), lampKey, 3), UserError);
    // clear returns the number of rows it deleted, here only the manager's one filter line.
    EXPECT_EQ(B::clear(store(), manager()), 1);
    EXPECT_EQ(B::view(store(), manager2(), person).lines.size(), 2);
    EXPECT_TRUE(B::view(store(), manager(), person).lines.isEmpty());
}

TEST_P(PreorderBasketTest, QuantityRangeAndLevelsWithoutBasketAreRefused)
{
    // Accepted quantities run from 1 to 10000; both ends are checked, the upper one by the next
    // call.
    for (int bad : {0, -1, 10001})
        EXPECT_THROW(B::add(store(), manager(), oilFilter(), bad), UserError) << bad;
    B::add(store(), manager(), oilFilter(), 10000);
    // setCount keeps the same lower bound as add.
    EXPECT_THROW(B::setCount(store(), manager(), {QStringLiteral("W712"), QStringLiteral("FILTERS"), QStringLiteral("AVT")}, 0),
                 UserError);
    // The accountant level and an empty level have no basket, so add, view and clear all refuse;
    // the admin and director levels are accepted.
    for (const ActingUser &u : {accountant(), ActingUser{QStringLiteral("nobody"), QString()}}) {
        EXPECT_THROW(B::add(store(), u, lamp(), 1), UserError);
        EXPECT_THROW(B::view(store(), u, person), UserError);
        EXPECT_THROW(B::clear(store(), u), UserError);
    }
    for (const ActingUser &u : {admin(), director()})
        EXPECT_NO_THROW(B::add(store(), u, lamp(), 1));
}

TEST_P(PreorderBasketTest, DiscountEditCapsDirectorOverridesZeroDeletesTheRow)
{
    const BasketKey pads{QStringLiteral("GDB1330"), QStringLiteral("BRAKES"), QStringLiteral("AVT")};
    const BasketKey lampKey{QStringLiteral("H7"), QStringLiteral("LAMPS"), QStringLiteral("AVT")};
    B::add(store(), manager(), brakePads(), 1);
    B::add(store(), manager(), lamp(), 1);
    QStringList asked;
    auto yes = [&](const QString &q) { asked << q; return true; };

    BasketDiscountEdit e = B::discountEdit(store(), manager(), person, pads);
    // The cap is the group discount less the shop limit: 27 − 5 = 22 for brakes.
    EXPECT_EQ(e.maximum, 22);
    // person has no discount row for brakes yet; setting 22 creates it.
    EXPECT_FALSE(e.hasRow);
    EXPECT_TRUE(B::setDiscount(store(), manager(), person, pads, 22, yes));
    EXPECT_EQ(storedDiscount(person, "BRAKES", "AVT"), 22);
    try {
        // A refused value leaves the stored 22 unchanged, as the next check shows.
        B::setDiscount(store(), manager(), person, pads, 23, yes);
        FAIL() << "cap not applied";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Для этой группы скидка должна быть от 0% до 22% !"));
    }
    EXPECT_EQ(storedDiscount(person, "BRAKES", "AVT"), 22);
    // A group below the limit allows only 0 - except for the director.
    EXPECT_EQ(B::discountEdit(store(), manager(), person, lampKey).maximum, 0);
    EXPECT_THROW(B::setDiscount(store(), manager(), person, lampKey, 1, yes), UserError);
    B::add(store(), director(), lamp(), 1); // he edits through a line of his own basket
    // The director's range is 0 to 100 whatever the group's own discount.
    EXPECT_EQ(B::discountEdit(store(), director(), person, lampKey).maximum, 100);
    EXPECT_TRUE(B::setDiscount(store(), director(), person, lampKey, 40, yes));
    EXPECT_EQ(storedDiscount(person, "LAMPS", "AVT"), 40);
    EXPECT_EQ(B::view(store(), manager(), person).total, Money::parse(QStringLiteral("633.30"))); // 624 + 9.30

    // Zero removes the client's row after the confirmation; declining keeps the row at zero.
    EXPECT_TRUE(B::setDiscount(store(), manager(), person, pads, 0, yes));
    // Only the zero case asks, and the question names the group by its name, not its code.
    EXPECT_EQ(asked.value(0), QStringLiteral("Вы действительно хотите удалить скидку\rТормоза ?"));
    // storedDiscount returns -1 once the row is gone.
    EXPECT_EQ(storedDiscount(person, "BRAKES", "AVT"), -1);
    // Declining still returns true: the row is stored at 0 instead of being removed.
    EXPECT_TRUE(B::setDiscount(store(), manager(), person, lampKey, 0, [](const QString &) { return false; }));
    EXPECT_EQ(storedDiscount(person, "LAMPS", "AVT"), 0);
    // Zero without a row stores nothing and asks nothing.
    asked.clear();
    // false tells the caller nothing was stored; motor has no brakes row, so there is nothing to
    // confirm or delete.
    EXPECT_FALSE(B::setDiscount(store(), manager(), motor, pads, 0, yes));
    EXPECT_TRUE(asked.isEmpty());
    // No brakes row remains for any client: person's was deleted above and none was created for
    // motor.
    EXPECT_EQ(count(store(), QStringLiteral("discount"), QStringLiteral("CODE = 'BRAKES'")), 0);
}

INSTANTIATE_ENGINES(PreorderBasketTest);
