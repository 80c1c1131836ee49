/*
 * Tests the minimum-stock module. It saves per-part minimums for a supplier, runs replenish, which
 * orders each shortfall as stock units with state Z and no client under a new order number, and
 * checks list, setMinimum and remove. SetUp adds four price rows with warehouse stock to
 * PurchasingTest's data. save() stores a minimum as the manager for AVT, and units() counts unit
 * rows. Within a test the steps depend on each other: a second run must see the units that the
 * first one created, and a failed run must leave the counters and the log as they were.
 */
#include "PurchasingFixture.h"

#include "purchasing/MinimumStock.h"
#include "store/Counters.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"

using MS = MinimumStock;

class MinimumStockTest : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        if (IsSkipped())
            return;
        // Judging by the checks, the two numbers are the stock at the first and second warehouse.
        // F1's 3 at index 1 drops to 2 once one unit comes from WH1, and P2's 0 at index 0 goes to
        // −2.
        priceRow(QStringLiteral("AVT"), QStringLiteral("F1"), QStringLiteral("FILTERS"), QStringLiteral("Фильтр"), 0, 3,
                 QStringLiteral("0000000011"));
        priceRow(QStringLiteral("AVT"), QStringLiteral("P2"), QStringLiteral("BRAKES"), QStringLiteral("Колодки"), 0, 0);
        priceRow(QStringLiteral("AVT"), QStringLiteral("L3"), QStringLiteral("LAMPS"), QStringLiteral("Лампа"), 4, 0);
        priceRow(QStringLiteral("ELT"), QStringLiteral("F1"), QStringLiteral("FILTERS"), QStringLiteral("Фильтр ELT"), 9, 9);
    }
    void save(const char *part, const char *group, int min)
    {
        MS::save(store(), manager(), {QStringLiteral("AVT"), QString::fromLatin1(part), QString::fromLatin1(group)}, min);
    }
    // where is combined with the skltovar count filter as it is.
    int units(const QString &where) { return int(count(store(), QStringLiteral("skltovar"), where)); }
};

TEST_P(MinimumStockTest, TheRunOrdersWhatIsMissingFromTheWarehousesByPriority)
{
    save("F1", "FILTERS", 5);
    save("P2", "BRAKES", 2);
    save("L3", "LAMPS", 1);
    // F1: two on stock, one reserved and one already ordered for stock count; one ordered for a client,
    // one of another supplier and one returned to the supplier do not. Unit names differ from the list's.
    for (const char *state : {"S", "S", "R", "Z"})
        unit(QStringLiteral("AVT"), QStringLiteral("F1"), QStringLiteral("FILTERS"), QString::fromLatin1(state), state[0] == 'R' ? 9 : 0);
    unit(QStringLiteral("AVT"), QStringLiteral("F1"), QStringLiteral("FILTERS"), QStringLiteral("W"), 9);
    unit(QStringLiteral("ELT"), QStringLiteral("F1"), QStringLiteral("FILTERS"), QStringLiteral("S"));
    unit(QStringLiteral("AVT"), QStringLiteral("F1"), QStringLiteral("FILTERS"), QStringLiteral("X"));
    // L3 is at its minimum.
    unit(QStringLiteral("AVT"), QStringLiteral("L3"), QStringLiteral("LAMPS"), QStringLiteral("P"), 9);
    // The run must take the next order number from this counter.
    const qint64 before = Counters::current(store(), Counter::Order);

    const ReplenishResult r = MS::replenish(store(), manager(), QStringLiteral("AVT"), today);

    EXPECT_EQ(r.orderNr, before + 1);
    // L3 is left out because its one P unit already meets its minimum of 1.
    ASSERT_EQ(r.parts.size(), 2);
    EXPECT_EQ(r.parts[0].partNumber, QStringLiteral("F1"));
    // F1: minimum 5 against 4 held (two S, one R, one Z with no client) leaves 1 to order. P2:
    // minimum 2 with nothing held gives 2.
    EXPECT_EQ(r.parts[0].ordered, 1);
    EXPECT_EQ(r.parts[1].partNumber, QStringLiteral("P2"));
    EXPECT_EQ(r.parts[1].ordered, 2);
    const QString fresh = QStringLiteral("ORDER_NR = %1").arg(r.orderNr);
    // 1 unit of F1 plus 2 of P2 gives 3.
    EXPECT_EQ(units(fresh), 3);
    EXPECT_EQ(units(fresh + QStringLiteral(" AND STATE = 'Z' AND CLIENT_NR = 0 AND ORDER_DATA = '2026-12-02'")), 3);
    // F1 from WH1 (priority 2 has stock, priority 1 has none); P2 from the main warehouse, below zero.
    EXPECT_EQ(units(fresh + QStringLiteral(" AND PARTNUMBER = 'F1' AND SO_SKLADA = 'WH1' AND D_POSTAVKI_ORIENTIR = "
                                           "'2026-12-05' AND CROSSNUMBER = '0000000011'")), 1);
    // Delivery dates are today plus the warehouse's lead time: 02.12 + 3 days for WH1 gives 05.12,
    // and + 1 day for WH0 gives 03.12.
    EXPECT_EQ(units(fresh + QStringLiteral(" AND PARTNUMBER = 'P2' AND SO_SKLADA = 'WH0' AND D_POSTAVKI_ORIENTIR = "
                                           "'2026-12-03'")), 2);
    // Stock drops by the units taken from each warehouse, and the other supplier's F1 stays at 9.
    EXPECT_EQ(stock(QStringLiteral("AVT"), QStringLiteral("F1"), 1), 2);
    EXPECT_EQ(stock(QStringLiteral("AVT"), QStringLiteral("P2"), 0), -2);
    EXPECT_EQ(stock(QStringLiteral("ELT"), QStringLiteral("F1"), 0), 9);
    // One log row is written per ordered unit, naming the manager who ran it.
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("OPERATION = 'Add order #%1 client #0' AND MANAGER = 'ivanov'").arg(r.orderNr)), 3);

    // The units just ordered count: a second run orders nothing.
    const ReplenishResult again = MS::replenish(store(), manager(), QStringLiteral("AVT"), today);
    EXPECT_TRUE(again.parts.isEmpty());
    // Even an empty run has an order number, but no unit carries it.
    EXPECT_EQ(units(QStringLiteral("ORDER_NR = %1").arg(again.orderNr)), 0);
}

TEST_P(MinimumStockTest, ARowWhosePriceRowIsGoneIsSkippedAndAnErrorUndoesTheRun)
{
    save("F1", "FILTERS", 1);
    save("P2", "BRAKES", 1);
    // After this update F1's minimum no longer matches a price row, so the run warns about it and
    // skips it, and P2 is still ordered.
    store().execute(QStringLiteral("UPDATE price SET CROSSNUMBER = '0000000000' WHERE PARTNUMBER = 'F1'"));
    const ReplenishResult r = MS::replenish(store(), manager(), QStringLiteral("AVT"), today);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_EQ(r.warnings[0], QStringLiteral("Не найден в прайсе :\rF1   Фильтр\rВозможен сбой в работе программы.\r"
                                            "Пропускаем и работаем дальше."));
    // Only P2's single unit was created.
    EXPECT_EQ(r.units(), 1);

    // P2 needs the main warehouse: without one the run fails after F1's unit, and nothing stays.
    store().execute(QStringLiteral("UPDATE price SET CROSSNUMBER = '0000000001'"));
    store().execute(QStringLiteral("DELETE FROM skltovar"));
    // With no main warehouse, P2, which has no stock anywhere, cannot be sourced, so the run
    // throws.
    store().execute(QStringLiteral("UPDATE sklady SET MAIN = FALSE"));
    // Snapshots taken to show that the failing run rolls back the counter and the log too.
    const qint64 counter = Counters::current(store(), Counter::Order);
    const qint64 log = count(store(), QStringLiteral("operation"));
    try {
        MS::replenish(store(), manager(), QStringLiteral("AVT"), today);
        ADD_FAILURE() << "ordered";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не задан главный склад поставщика!"));
    }
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 0);
    // F1's unit, which was taken from WH1 before the failure, is undone as well, so that stock is
    // back at 3.
    EXPECT_EQ(stock(QStringLiteral("AVT"), QStringLiteral("F1"), 1), 3);
    EXPECT_EQ(Counters::current(store(), Counter::Order), counter);
    EXPECT_EQ(count(store(), QStringLiteral("operation")), log);
    // An empty supplier is refused.
    EXPECT_THROW(MS::replenish(store(), manager(), QString(), today), UserError);
}

TEST_P(MinimumStockTest, TheListTakesOnlyLivePriceRowsAndMinimumsInRange)
{
    save("F1", "FILTERS", 4);
    EXPECT_EQ(MS::picks(store(), QStringLiteral("AVT"), QStringLiteral("F1")).size(), 1);
    struct Case { const char *part, *group; int min; const char *message; };
    // The limits are 0 and 32767; each bad value is one step outside.
    const Case bad[] = {
        {"F1", "LAMPS", 1, "Указан несуществующий товар."}, // a pick that no longer matches a price row
        {"ZZ", "FILTERS", 1, "Указан несуществующий товар."},
        {"P2", "BRAKES", -1, "Количество должно быть от 0 до 32767"},
        {"P2", "BRAKES", 32768, "Количество должно быть от 0 до 32767"},
    };
    for (const Case &c : bad) {
        SCOPED_TRACE(c.part);
        try {
            save(c.part, c.group, c.min);
            ADD_FAILURE() << "saved";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    save("F1", "FILTERS", 7); // an existing row keeps its place and takes the new minimum
    QList<MinStockRow> rows = MS::list(store(), QStringLiteral("AVT"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].minCount, 7);
    EXPECT_EQ(rows[0].partName, QStringLiteral("Фильтр"));
    // The accountant may also change a minimum, and the upper limit itself is accepted.
    MS::setMinimum(store(), accountant(), rows[0].key(), 32767);
    EXPECT_EQ(MS::list(store(), QStringLiteral("AVT"))[0].minCount, 32767);

    QString question;
    // remove() passes its question to the callback. A false answer returns false and keeps the
    // row.
    EXPECT_FALSE(MS::remove(store(), manager(), rows[0].key(), [&](const QString &q) { question = q; return false; }));
    EXPECT_EQ(question, QStringLiteral("Вы действительно хотите удалить строку\rF1 --> Фильтр ?"));
    // After a true answer the row is deleted and remove() returns true.
    EXPECT_TRUE(MS::remove(store(), accountant(), rows[0].key(), [](const QString &) { return true; }));
    EXPECT_TRUE(MS::list(store(), QStringLiteral("AVT")).isEmpty());
}

INSTANTIATE_ENGINES(MinimumStockTest);
