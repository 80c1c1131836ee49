/*
 * Tests UnitTransitions::apply on both engines: a UnitMove names the states units may leave, the
 * target state, column values, the columns to clear, an OperationLog entry and a user. Apply
 * changes only the listed units that are in a "from" state and returns those it moved. A plain
 * test checks UnitState's state sets, texts and letter lookup.
 */
#include "store/OperationLog.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/UnitTransitions.h"
#include "support/TestStore.h"

using UnitState::State;

class UnitTransitionsTest : public EngineTest
{
};

TEST_P(UnitTransitionsTest, MovesLongListsClearingColumnsAndLoggingEachUnit)
{
    QList<qint64> recnos;
    // 1203 units. Every hundredth (i = 0, 100, …, 1200, so 13 units) is on stock 'S' and the rest
    // are reserved 'R', all tied to order 77 of client 5 with a manager and a client price.
    for (int i = 0; i < 1203; ++i)
        recnos << RowWriter::insertReturning(
            store(), QStringLiteral("skltovar"),
            {{QStringLiteral("STATE"), i % 100 == 0 ? QStringLiteral("S") : QStringLiteral("R")},
             {QStringLiteral("CLIENT_NR"), 5}, {QStringLiteral("ORDER_NR"), 77},
             {QStringLiteral("ORDER_DATA"), QDate(2026, 1, 5)}, {QStringLiteral("MANAGER"), QStringLiteral("ivanov")},
             {QStringLiteral("PRICE_WO_NDS_CL"), QVariant::fromValue(Money::fromInt(10))}},
            QStringLiteral("RECNO"));
    // Reserved goes to OnStock, with the order-line columns cleared and a delete-order log entry
    // for order 77 of client 5 made as ivanov.
    const UnitMove release{UnitState::StateSet{State::Reserved}, State::OnStock, {}, UnitState::clearOnOrderLineRelease(),
                           OperationLog::deleteOrder(77, 5), QStringLiteral("ivanov")};
    const QList<qint64> moved = UnitTransitions::apply(store(), recnos, release);
    // 1203 - 13 = 1190 units moved.
    EXPECT_EQ(moved.size(), 1203 - 13); // the units already on stock were not in the "from" set
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("STATE = 'R'")), 0);
    // The cleared numeric columns become 0, MANAGER becomes NULL and the client price becomes 0 on
    // every moved unit.
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"),
                    QStringLiteral("CLIENT_NR = 0 AND ORDER_NR = 0 AND MANAGER IS NULL AND PRICE_WO_NDS_CL = 0")),
              1190);
    SqlQuery q(store(), QStringLiteral("SELECT COUNT(*) AS C FROM skltovar WHERE ORDER_DATA = :d"));
    // ORDER_DATA is set to the StoreDates::cleared() value, which is not NULL, matched here
    // through a bound parameter.
    q.bind(QStringLiteral("d"), StoreDates::cleared()).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("C")), 1190);
    // One log row is written for each moved unit.
    EXPECT_EQ(count(store(), QStringLiteral("operation"), QStringLiteral("OPERATION = 'Delete order #77 client #5'")), 1190);
}

TEST_P(UnitTransitionsTest, RefusesColumnsOutsideTheUnitTable)
{
    const qint64 r = RowWriter::insertReturning(store(), QStringLiteral("skltovar"), {{QStringLiteral("STATE"), QStringLiteral("S")}},
                                                QStringLiteral("RECNO"));
    // The key is not a plain skltovar column name but SQL text. apply must throw, and the unit
    // keeps state S.
    UnitMove bad{UnitState::StateSet{State::OnStock}, State::Reserved, {{QStringLiteral("STATE = 'X', CLIENT_NR"), 1}}};
    EXPECT_THROW(UnitTransitions::apply(store(), {r}, bad), StoreError);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("STATE = 'S'")), 1);
}

INSTANTIATE_ENGINES(UnitTransitionsTest);

TEST(UnitStates, SetsAndTexts)
{
    // letters() lists the states of a set in a fixed order, and the test compares that order.
    EXPECT_EQ(UnitState::ownStockInSearch().letters(), (QStringList{"S", "R", "P"}));
    EXPECT_EQ(UnitState::unpaidByClients().letters(), (QStringList{"S", "R", "B", "K", "P", "T"}));
    EXPECT_EQ(UnitState::stockText(State::IssuedPartner), QStringLiteral("у партнера"));
    EXPECT_EQ(UnitState::issuedStateFor(QStringLiteral("Партнер")), State::IssuedPartner);
    EXPECT_EQ(UnitState::issuedStateFor(QStringLiteral("СТО")), State::Issued);
    // Twelve states exist in all, and an unknown letter throws StoreError.
    EXPECT_EQ(UnitState::all().size(), 12);
    EXPECT_THROW(UnitState::fromLetter(QStringLiteral("Q")), StoreError);
}
