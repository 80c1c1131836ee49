/*
 * Tests ClientOrders turning a client's preorder basket into one order, and then listing and
 * deleting that order's lines, once per storage engine. OrdersFixture provides the basket items
 * (filter10, brakePads, lamp), the supplier warehouses, stock and counters. Each test fills the
 * basket with PreorderBasket::add, calls placeFromBasket and checks the returned PlacedOrder
 * against the skltovar rows read back through unit(). The checks cover reserving free stock,
 * taking ordered units from supplier warehouses by priority, pricing by VAT and discount with
 * half-up rounding, rolling back an order that fails, and what deleting a line does to reserved
 * and ordered units.
 */
#include "OrdersFixture.h"

#include "sales/ClientOrders.h"
#include "sales/OrderSourcing.h"
#include "store/Counters.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"

using CO = ClientOrders;

// Fixture adding a row reader and an always-accepting confirmation.
class ClientOrdersTest : public OrdersTest
{
protected:
    // Copy of the skltovar columns the tests inspect, filled in by unit().
    struct Unit
    {
        QString state, supplier, part, sklad, cross, manager;
        QDate delivery, orderDate;
        qint64 client = 0, order = 0;
        int discount = 0;
        Money rozn, cl;
    };
    // Reads one skltovar row by RECNO and maps its columns in the order of Unit's fields.
    Unit unit(qint64 recno)
    {
        SqlQuery q(store(), QStringLiteral("SELECT * FROM skltovar WHERE RECNO = :r"));
        q.bind(QStringLiteral("r"), recno).exec();
        EXPECT_TRUE(q.next());
        return {q.text(QStringLiteral("STATE")), q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("PARTNUMBER")),
                q.text(QStringLiteral("SO_SKLADA")), q.text(QStringLiteral("CROSSNUMBER")), q.text(QStringLiteral("MANAGER")),
                q.date(QStringLiteral("D_POSTAVKI_ORIENTIR")), q.date(QStringLiteral("ORDER_DATA")),
                q.integer(QStringLiteral("CLIENT_NR")), q.integer(QStringLiteral("ORDER_NR")),
                int(q.integer(QStringLiteral("CLIENT_DISCOUNT"))), q.money(QStringLiteral("PRICE_WO_NDS_ROZN")),
                q.money(QStringLiteral("PRICE_WO_NDS_CL"))};
    }
    // Confirmation callback that accepts any question.
    static bool yes(const QString &) { return true; }
};

TEST_P(ClientOrdersTest, ABasketOfOwnAndMissingPartsBecomesOneOrder)
{
    // A free unit of another supplier, typed in lower case, is reserved; one of another group is not.
    const qint64 free = stockUnit(QStringLiteral("ELT"), QStringLiteral("w712"), QStringLiteral("filters"));
    // Same part number but in the BRAKES group, so it has to stay in stock (S).
    const qint64 otherGroup = stockUnit(QStringLiteral("AVT"), QStringLiteral("W712"), QStringLiteral("BRAKES"));
    PreorderBasket::add(store(), manager(), filter10(), 3);
    PreorderBasket::add(store(), manager(), brakePads(), 2);
    // placeFromBasket takes the next Order counter value.
    const qint64 before = Counters::current(store(), Counter::Order);

    const PlacedOrder o = CO::placeFromBasket(store(), manager(), motor, today);

    EXPECT_EQ(o.orderNr, before + 1);
    EXPECT_TRUE(o.warnings.isEmpty());
    ASSERT_EQ(o.units.size(), 5);
    // Basket order: GDB1330 (two from WH0, priority 1), then W712 (reserved, WH1 while it has stock, then
    // the main warehouse below zero).
    const QStringList expected{QStringLiteral("Z WH0 1"), QStringLiteral("Z WH0 1"), QStringLiteral("R WH2 -"),
                               QStringLiteral("Z WH1 3"), QStringLiteral("Z WH0 1")};
    // Reserved units have no delivery term, so they print "-"; the others print the days from
    // today to delivery.
    for (int i = 0; i < 5; ++i) {
        const PlacedUnit &p = o.units[i];
        const QString days = p.state == QLatin1String("R") ? QStringLiteral("-") : QString::number(today.daysTo(p.delivery));
        EXPECT_EQ(p.state + QLatin1Char(' ') + p.warehouse + QLatin1Char(' ') + days, expected[i]) << i;
    }
    // The third placed unit is the free stock unit itself, not a new row.
    EXPECT_EQ(o.units[2].recno, free);
    EXPECT_EQ(unit(otherGroup).state, QStringLiteral("S"));

    const Unit reserved = unit(free);
    EXPECT_EQ(reserved.supplier, QStringLiteral("ELT")); // keeps its own identity
    EXPECT_EQ(reserved.client, motor);
    EXPECT_EQ(reserved.order, o.orderNr);
    EXPECT_EQ(reserved.orderDate, today);
    EXPECT_EQ(reserved.manager, QStringLiteral("ivanov"));
    // Traced: 10.00 without 20 % VAT is 8.333, stored as 8.33, and 8.33 less motor's 10 % is
    // 7.497, stored as 7.50.
    EXPECT_EQ(reserved.discount, 10);
    EXPECT_EQ(reserved.rozn, Money::parse(QStringLiteral("8.33")));
    EXPECT_EQ(reserved.cl, Money::parse(QStringLiteral("7.50")));

    const Unit ordered = unit(o.units[3].recno);
    EXPECT_EQ(ordered.supplier, QStringLiteral("AVT"));
    // The cross number is copied from the price row.
    EXPECT_EQ(ordered.cross, QStringLiteral("0000000101"));
    EXPECT_EQ(ordered.delivery, today.addDays(3));
    EXPECT_EQ(ordered.cl, Money::parse(QStringLiteral("7.50")));
    const Unit pads = unit(o.units[0].recno);
    EXPECT_EQ(pads.rozn, Money::parse(QStringLiteral("666.67"))); // 800 * 100 / 120, half up
    EXPECT_EQ(pads.cl, Money::parse(QStringLiteral("666.67")));
    // The pads carry no discount, so their client price equals the retail price.
    EXPECT_EQ(pads.discount, 0);

    // WH1 is used up to 0, and the main warehouse WH0 then goes below zero to -1.
    EXPECT_EQ(stock(QStringLiteral("W712"), 1), 0);
    EXPECT_EQ(stock(QStringLiteral("W712"), 0), -1);
    EXPECT_EQ(stock(QStringLiteral("GDB1330"), 0), 3);
    // Placing empties the basket.
    EXPECT_EQ(count(store(), QStringLiteral("preorder")), 0);
    // One operation row per placed unit, five in all, under the manager's login.
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("OPERATION = 'Add order #%1 client #%2' AND MANAGER = 'ivanov'").arg(o.orderNr).arg(motor)),
              5);
    // The reserved unit is also logged against its own RECNO.
    EXPECT_EQ(count(store(), QStringLiteral("operation"), QStringLiteral("PART_ID = %1").arg(free)), 1);
}

TEST_P(ClientOrdersTest, PricesFollowTheVatRateAndTheClientsDiscountHalfUp)
{
    // 10.00 at 20 % with 5 % off: 8.33 and 7.91.
    store().execute(QStringLiteral("UPDATE discount SET DISCOUNT = 5"));
    PreorderBasket::add(store(), manager(), filter10(), 1);
    const PlacedOrder o = CO::placeFromBasket(store(), manager(), motor, today);
    ASSERT_EQ(o.units.size(), 1);
    EXPECT_EQ(o.units[0].retailPrice, Money::parse(QStringLiteral("8.33")));
    EXPECT_EQ(o.units[0].clientPrice, Money::parse(QStringLiteral("7.91")));
    // 0.69 at 20 % is exactly 0.575 and must give 0.58.
    EXPECT_EQ(CO::retailWithoutVat(Money::parse(QStringLiteral("0.69")), 20), Money::parse(QStringLiteral("0.58")));
}

TEST_P(ClientOrdersTest, AnEmptyBasketTakesTheNumberAndChangesNothingElse)
{
    // Even an empty basket uses up an order number, but it writes no units and no operations.
    const qint64 before = Counters::current(store(), Counter::Order);
    const PlacedOrder o = CO::placeFromBasket(store(), manager(), motor, today);
    EXPECT_EQ(o.orderNr, before + 1);
    EXPECT_TRUE(o.units.isEmpty());
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 0);
    EXPECT_EQ(count(store(), QStringLiteral("operation")), 0);
}

TEST_P(ClientOrdersTest, ALineWhosePriceRowIsRetiredStaysInTheBasketWithAWarning)
{
    PreorderBasket::add(store(), manager(), filter10(), 2);
    PreorderBasket::add(store(), manager(), lamp(), 1);
    // Changing the cross number means the basket line no longer finds its price row.
    store().execute(QStringLiteral("UPDATE price SET CROSSNUMBER = '0000000000' WHERE PARTNUMBER = 'W712'"));
    const PlacedOrder o = CO::placeFromBasket(store(), manager(), person, today);
    ASSERT_EQ(o.warnings.size(), 1);
    EXPECT_EQ(o.warnings[0], QStringLiteral("Не найден в прайсе :\rW712   Фильтр масляный\rВозможно сбой в работе "
                                            "программы.\rПропускаем и работаем дальше."));
    // The lamp is still placed, and only W712 stays in the basket.
    EXPECT_EQ(o.units.size(), 1);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT PARTNUMBER FROM preorder")), QStringLiteral("W712"));
}

TEST_P(ClientOrdersTest, AnOrderThatFailsHalfWayChangesNothing)
{
    // The lamp sorts after the pads: the pads are ordered from WH0 before the lamp finds no stock and
    // needs the main warehouse, which fails in each case.
    struct Case { const char *name, *statement, *message; };
    // Each case breaks the main-warehouse setup in a different way.
    const Case cases[] = {
        {"no main warehouse", "UPDATE sklady SET MAIN = FALSE", "Не задан главный склад поставщика!"},
        {"bad warehouse id", "UPDATE sklady SET ID = 'WH9' WHERE ID = 'WH1'",
         "Неверный код склада поставщика \"WH9\": допустимы WH0 ... WH8."},
    };
    stockUnit(QStringLiteral("AVT"), QStringLiteral("GDB1330"), QStringLiteral("BRAKES"));
    PreorderBasket::add(store(), manager(), brakePads(), 2);
    PreorderBasket::add(store(), manager(), lamp(), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the warehouses before each case: the SROK 3 row becomes WH1 again and WH0 is the
        // only main warehouse.
        store().execute(QStringLiteral("UPDATE sklady SET MAIN = TRUE, ID = 'WH1' WHERE SROK = 3"));
        store().execute(QStringLiteral("UPDATE sklady SET MAIN = (ID = 'WH0')"));
        store().execute(QString::fromLatin1(c.statement));
        // A snapshot taken before the call shows afterwards that even the pads, taken first, were
        // rolled back.
        const QString before = snapshot();
        try {
            CO::placeFromBasket(store(), manager(), motor, today);
            ADD_FAILURE() << "placed";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_P(ClientOrdersTest, ADiscountAboveTheCapGivenByTheDirectorIsCharged)
{
    // AVT/FILTERS caps at 25 %; the director gave 40 %.
    store().execute(QStringLiteral("UPDATE discount SET DISCOUNT = 40"));
    PreorderBasket::add(store(), manager(), filter10(), 1);
    const PlacedOrder o = CO::placeFromBasket(store(), manager(), motor, today);
    EXPECT_EQ(o.units[0].discount, 40);
    EXPECT_EQ(o.units[0].clientPrice, Money::parse(QStringLiteral("5.00"))); // 8.33 - 3.332
    // The same basket placed by the accountant raises a UserError.
    EXPECT_THROW(CO::placeFromBasket(store(), accountant(), motor, today), UserError);
}

TEST_P(ClientOrdersTest, DeletingLinesReturnsReservedUnitsAndRemovesOrderedOnes)
{
    const qint64 free = stockUnit(QStringLiteral("AVT"), QStringLiteral("W712"), QStringLiteral("FILTERS"));
    PreorderBasket::add(store(), manager(), filter10(), 3);
    const PlacedOrder o = CO::placeFromBasket(store(), manager(), motor, today);
    // Lines group units by order, date, part and state, so two Z units from different warehouses
    // appear as two lines.
    QList<OrderLine> lines = CO::lines(store(), motor);
    // R, then Z from WH1 (+3 days) and Z from WH0 (+1 day): two lines for the ordered units.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].state, QStringLiteral("R"));
    EXPECT_EQ(lines[0].count, 1);
    EXPECT_EQ(lines[0].supplierName, QStringLiteral("Автотехника"));
    const OrderLineKey z{o.orderNr, today, QStringLiteral("W712"), QStringLiteral("Z")};
    // unitsShown adds up the units of every line that matches the key, which gives 2 here.
    EXPECT_EQ(CO::unitsShown(lines, z), 2);

    // Not confirmed, or another count than shown: nothing changes.
    EXPECT_FALSE(CO::deleteLine(store(), manager(), motor, z, 2, [](const QString &) { return false; }));
    const QString before = snapshot();
    try {
        // A count other than the one shown is treated as stale data and refused, and the snapshot
        // shows nothing changed.
        CO::deleteLine(store(), manager(), motor, z, 1, yes);
        ADD_FAILURE() << "deleted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Данные изменены другим пользователем.\rОбновите список."));
    }
    EXPECT_EQ(snapshot(), before);

    QString question;
    // Confirmed with the matching count, the ordered units are deleted outright, leaving only the
    // reserved unit.
    EXPECT_TRUE(CO::deleteLine(store(), manager2(), motor, z, 2, [&](const QString &q) {
        question = q;
        return true;
    }));
    EXPECT_EQ(question, QStringLiteral("Вы хотите удалить из заказа клиента\r\"Мотор\" товар\rW712 --> Фильтр масляный ?"));
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 1);
    EXPECT_EQ(stock(QStringLiteral("W712"), 0), -1); // the supplier's stock is not given back

    const OrderLineKey r{o.orderNr, today, QStringLiteral("W712"), QStringLiteral("R")};
    // Deleting the reserved line puts the unit back in stock (S) with its client, order, prices,
    // discount and manager cleared and its dates set to 1900-01-01.
    EXPECT_TRUE(CO::deleteLine(store(), manager2(), motor, r, 1, yes));
    const Unit back = unit(free);
    EXPECT_EQ(back.state, QStringLiteral("S"));
    EXPECT_EQ(back.client, 0);
    EXPECT_EQ(back.order, 0);
    EXPECT_EQ(back.orderDate, QDate(1900, 1, 1));
    EXPECT_EQ(back.delivery, QDate(1900, 1, 1));
    EXPECT_TRUE(back.cl.isZero());
    EXPECT_TRUE(back.rozn.isZero());
    EXPECT_EQ(back.discount, 0);
    EXPECT_TRUE(back.manager.isEmpty());
    // Three operation rows are logged under the deleting manager: one for each of the two Z units
    // and one for the R unit.
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("OPERATION = 'Delete order #%1 client #%2' AND MANAGER = 'petrenko'").arg(o.orderNr).arg(motor)),
              3);
    EXPECT_TRUE(CO::lines(store(), motor).isEmpty());
}

TEST_P(ClientOrdersTest, ThePageKeepsUnitsOfASupplierNoLongerInTheDirectoryAndFlagsOverduePayments)
{
    // The GONE supplier is not in the directory, yet its unit is still listed, with an empty
    // supplier name.
    const qint64 u = stockUnit(QStringLiteral("GONE"), QStringLiteral("X1"), QStringLiteral("G"), QStringLiteral("W"));
    store().execute(QStringLiteral("UPDATE skltovar SET CLIENT_NR = %1, ORDER_NR = 7, ORDER_DATA = '2026-11-30' "
                                   "WHERE RECNO = %2").arg(motor).arg(u));
    const QList<OrderLine> lines = CO::lines(store(), motor);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].orderNr, 7);
    EXPECT_TRUE(lines[0].supplierName.isEmpty());

    // A unit with no payment date does not count as overdue.
    EXPECT_FALSE(CO::hasOverduePayment(store(), motor, today));
    const qint64 k = stockUnit(QStringLiteral("AVT"), QStringLiteral("X2"), QStringLiteral("G"), QStringLiteral("K"));
    store().execute(QStringLiteral("UPDATE skltovar SET CLIENT_NR = %1, D_OPLATY_CL_ORIENTIR = '2026-12-02' "
                                   "WHERE RECNO = %2").arg(motor).arg(k));
    // Overdue means the due date is earlier than the day passed in.
    EXPECT_FALSE(CO::hasOverduePayment(store(), motor, today)); // due today is not overdue
    EXPECT_TRUE(CO::hasOverduePayment(store(), motor, today.addDays(1)));
}

INSTANTIATE_ENGINES(ClientOrdersTest);
