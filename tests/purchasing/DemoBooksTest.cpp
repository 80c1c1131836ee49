/*
 * Fills the demo shop and checks that it holds supplier payments of both bank and cash types,
 * expense documents of types РР and РН, and an expense tree of at least two branches. It also
 * checks that there are at least two supplier return notes, and that each note's net equals the
 * sum of its line sums.
 */
#include "demo/DemoShop.h"
#include "purchasing/Expenses.h"
#include "purchasing/SupplierPayments.h"
#include "purchasing/SupplierReturns.h"
#include "support/TestStore.h"

class DemoBooksTest : public EngineTest
{
};

TEST_P(DemoBooksTest, TheDemoShopKeepsAFewOfEachBookAndNotesAddUp)
{
    DemoShop::fill(store(), DemoShop::users(QStringLiteral("demo")));

    QStringList paymentTypes;
    for (const BookDocument &d : SupplierPayments::list(store(), QString()))
        paymentTypes << d.type;
    EXPECT_TRUE(paymentTypes.contains(SupplierPayments::bank()));
    EXPECT_TRUE(paymentTypes.contains(SupplierPayments::cash()));
    QStringList expenseTypes;
    for (const BookDocument &d : Expenses::list(store(), std::nullopt))
        expenseTypes << d.type;
    EXPECT_TRUE(expenseTypes.contains(QStringLiteral("РР")) && expenseTypes.contains(QStringLiteral("РН")));
    EXPECT_GE(Expenses::tree(store()).size(), 2);

    const QList<ReturnNote> notes = SupplierReturns::list(store());
    ASSERT_GE(notes.size(), 2);
    // Each note is checked on its own, so one note with wrong lines cannot be hidden by another.
    for (const ReturnNote &n : notes) {
        Money units;
        for (const SupplierReturnLine &l : SupplierReturns::lines(store(), n.key))
            units += l.sum();
        // A note whose lines sum to zero would pass the equality check alone, so the sum must also
        // be non-zero.
        EXPECT_FALSE(units.isZero()) << n.key.displayed().toStdString();
        EXPECT_EQ(n.net, units) << n.key.displayed().toStdString();
    }
}

INSTANTIATE_ENGINES(DemoBooksTest);
