/*
 * Checks GoodsIssue and StockMarking directly on the store, without pages. It covers numbering and
 * due dates of notes, the hand-over basket, and transport lines priced without VAT. It also checks
 * that refused or failing actions leave the store as it was, by comparing snapshots or unit counts
 * taken before the call.
 */
#include "SalesRoadFixture.h"

#include "sales/ClientPayments.h"
#include "sales/ClientReturns.h"
#include "sales/GoodsIssue.h"
#include "sales/SalesUnits.h"
#include "sales/StockMarking.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/UnitTransitions.h"


// ---------------------------------------------------------------- issue

class GoodsIssueTest : public SalesRoadTest
{
};

TEST_P(GoodsIssueTest, IssueAllPutsEveryReservedUnitOfTheClientOnOneNote)
{
    // Two W712 units on order 11 and one H7 unit on order 12 belong to Мотор. The H7 unit of the
    // other client must not be issued.
    const QList<qint64> a = reserve(motor, 11, orderDate, QStringLiteral("W712"), 2, QStringLiteral("108.315"),
                                    QStringLiteral("120.35"));
    const QList<qint64> b = reserve(motor, 12, orderDate.addDays(1), QStringLiteral("H7"), 1, QStringLiteral("15.50"));
    const QList<qint64> other = reserve(person, 13, orderDate, QStringLiteral("H7"), 1, QStringLiteral("15.50"));
    // The counter is 116, so the next note is 0117.
    store().execute(QStringLiteral("UPDATE settings SET RASH_NAKL = 116"));

    const IssuedNote n = GoodsIssue::issueReserved(store(), manager(), motor, day(10));
    EXPECT_EQ(n.note.number, QStringLiteral("0117"));
    EXPECT_EQ(n.note.issued, day(10));
    // Day 10 plus Мотор's 14-day term gives a due date of day 24.
    EXPECT_EQ(n.note.due, day(24));
    EXPECT_EQ(n.units, (QList<qint64>{a[0], a[1], b[0]}));
    for (qint64 r : n.units) {
        EXPECT_EQ(stateOf(r), QStringLiteral("K"));
        EXPECT_EQ(textOf(r, QStringLiteral("RASH_NAKL_NUM")), QStringLiteral("0117"));
        EXPECT_EQ(dateOf(r, QStringLiteral("D_POLUCHENIA_CL")), day(10));
        EXPECT_EQ(dateOf(r, QStringLiteral("D_OPLATY_CL_ORIENTIR")), day(24));
    }
    EXPECT_EQ(stateOf(other[0]), QStringLiteral("R"));
    // The log gets one row for each issued unit.
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("MANAGER = 'ivanov' AND OPERATION = 'Add rashnakl #0117 client #%1'").arg(motor)),
              3);

    const QList<ReceivedLine> lines = GoodsIssue::received(store(), motor);
    // Received lines group the units by part, so the two filters form one line with count 2. That
    // line is overdue on day 25 but not on its due day 24.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].partNumber, QStringLiteral("W712"));
    EXPECT_EQ(lines[1].count, 2);
    EXPECT_TRUE(lines[1].overdue(day(25)));
    EXPECT_FALSE(lines[1].overdue(day(24)));
}

TEST_P(GoodsIssueTest, PartnerUnitsArePAndABlankTermIsDueOnTheDayOfIssue)
{
    const QList<qint64> u = reserve(partner, 5, orderDate, QStringLiteral("H7"), 1, QStringLiteral("15.50"));
    const IssuedNote n = GoodsIssue::issueReserved(store(), manager(), partner, day(3));
    // A partner's issued units take state P instead of K.
    EXPECT_EQ(stateOf(u[0]), QStringLiteral("P"));
    EXPECT_EQ(n.note.due, day(3));
    EXPECT_EQ(GoodsIssue::received(store(), partner).size(), 1);
}

TEST_P(GoodsIssueTest, NothingToIssueStillTakesANoteNumber)
{
    // Even an empty issue takes the next note number. A refused call for unknown client 999 takes
    // none, so the counter ends at 2.
    const IssuedNote n = GoodsIssue::issueReserved(store(), manager(), motor, day(3));
    EXPECT_TRUE(n.units.isEmpty());
    EXPECT_EQ(n.note.number, QStringLiteral("0001"));
    EXPECT_EQ(GoodsIssue::issueReserved(store(), manager(), motor, day(3)).note.number, QStringLiteral("0002"));
    EXPECT_EQ(refusal([&] { GoodsIssue::issueReserved(store(), manager(), 999, day(3)); }),
              SalesUnits::clientNotFound(999));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT RASH_NAKL FROM settings")), QStringLiteral("2"));
}

TEST_P(GoodsIssueTest, NoteNumbersPass9999)
{
    store().execute(QStringLiteral("UPDATE settings SET RASH_NAKL = 9999"));
    const QList<qint64> u = reserve(motor, 5, orderDate, QStringLiteral("H7"), 1, QStringLiteral("15.50"));
    // The counter moves from 9999 to 10000 without wrapping. documentNumber pads to four digits
    // and drops extra leading zeros, so "010000" becomes "10000".
    EXPECT_EQ(GoodsIssue::issueReserved(store(), manager(), motor, day(3)).note.number, QStringLiteral("10000"));
    EXPECT_EQ(textOf(u[0], QStringLiteral("RASH_NAKL_NUM")), QStringLiteral("10000"));
    EXPECT_EQ(SalesUnits::documentNumber(QStringLiteral("117")), QStringLiteral("0117"));
    EXPECT_EQ(SalesUnits::documentNumber(QStringLiteral("0117")), QStringLiteral("0117"));
    EXPECT_EQ(SalesUnits::documentNumber(QStringLiteral("010000")), QStringLiteral("10000"));
}

TEST_P(GoodsIssueTest, TheHandOverBasketIsFilledByMarkingIssuedAndEmptiedBack)
{
    const QList<qint64> u = reserve(motor, 11, orderDate, QStringLiteral("W712"), 3, QStringLiteral("100"));
    const QList<qint64> later = reserve(motor, 12, orderDate, QStringLiteral("H7"), 1, QStringLiteral("15.50"));
    StockMarking::Selection s{StockMarking::Mode::Receive, motor, 11, orderDate, QStringLiteral("W712")};
    // The selection names client, order, date and part, and it lists the three W712 units of order
    // 11.
    ASSERT_EQ(StockMarking::list(store(), s).size(), 3);

    // Moving one unit returns 1, the number moved. The basket shows it as one line of one unit.
    EXPECT_EQ(StockMarking::move(store(), s, {u[1]}), 1);
    EXPECT_EQ(StockMarking::list(store(), s).size(), 2);
    const QList<HandOverLine> basket = GoodsIssue::handOverBasket(store(), motor);
    ASSERT_EQ(basket.size(), 1);
    EXPECT_EQ(basket[0].count, 1);
    EXPECT_EQ(basket[0].supplierName, QStringLiteral("Автотехника"));

    // The list the salesman still sees names the unit already moved: nothing moves.
    const QString before = snapshot();
    // u[1] is already in the basket, so the whole move is refused and the snapshot shows that u[0]
    // did not move either.
    EXPECT_EQ(refusal([&] { StockMarking::move(store(), s, {u[0], u[1]}); }), UnitTransitions::staleListRefusal());
    EXPECT_EQ(snapshot(), before);

    StockMarking::move(store(), s, {u[0]});
    // Taking the line out of the basket returns both of its units to R and reports 2.
    EXPECT_EQ(GoodsIssue::takeOutOfBasket(store(), motor, GoodsIssue::handOverBasket(store(), motor)[0]), 2);
    EXPECT_EQ(stateOf(u[0]), QStringLiteral("R"));
    StockMarking::move(store(), s, {u[2]});

    // Only the basket is issued: u[2] becomes K, and the H7 unit that is still reserved stays R.
    const IssuedNote n = GoodsIssue::issueBasket(store(), manager(), motor, day(5));
    EXPECT_EQ(n.units, QList<qint64>{u[2]});
    EXPECT_EQ(stateOf(u[2]), QStringLiteral("K"));
    EXPECT_EQ(stateOf(later[0]), QStringLiteral("R"));
}

TEST_P(GoodsIssueTest, TransportTakesTheLinesNoteAndTheChargeWithoutVat)
{
    reserve(motor, 11, orderDate, QStringLiteral("W712"), 1, QStringLiteral("100"));
    const IssuedNote n = GoodsIssue::issueReserved(store(), manager(), motor, day(5));
    // 120.00 with VAT at 20 % is 100.00 without.
    EXPECT_EQ(GoodsIssue::transportPrice(store()), Money::parse(QStringLiteral("100")));
    // The rule is exact on money: 0.69 with 20 % is 0.575 without, half up 0.58.
    store().execute(QStringLiteral("UPDATE settings SET TRANSPRASH_W_NDS = 6900"));
    EXPECT_EQ(GoodsIssue::transportPrice(store()), Money::parse(QStringLiteral("0.58")));

    // The note is given as "1", and it still finds note 0001. Its due date of day 19 is copied
    // onto the transport units.
    const QList<qint64> t = GoodsIssue::addTransport(store(), manager(), motor, {QStringLiteral("1"), n.note.issued,
                                                                                 n.note.due}, 2);
    ASSERT_EQ(t.size(), 2);
    for (qint64 r : t) {
        EXPECT_EQ(stateOf(r), QStringLiteral("K"));
        EXPECT_EQ(textOf(r, QStringLiteral("PARTNUMBER")), QStringLiteral("ДОСТАВКА DTX"));
        EXPECT_EQ(textOf(r, QStringLiteral("GROUPCODE")), QStringLiteral("TRANSP-RASH"));
        EXPECT_EQ(textOf(r, QStringLiteral("RASH_NAKL_NUM")), QStringLiteral("0001"));
        EXPECT_EQ(dateOf(r, QStringLiteral("D_OPLATY_CL_ORIENTIR")), day(19));
        EXPECT_EQ(moneyOf(r, QStringLiteral("PRICE_WO_NDS_CL")), Money::parse(QStringLiteral("0.58")));
        EXPECT_EQ(moneyOf(r, QStringLiteral("PRICE_WO_NDS_ROZN")), Money::parse(QStringLiteral("0.58")));
        // Transport units carry a purchase price of 0.01 and the same client and retail price.
        EXPECT_EQ(moneyOf(r, QStringLiteral("PRICE_WO_NDS_VHOD")), Money::parse(QStringLiteral("0.01")));
        EXPECT_EQ(textOf(r, QStringLiteral("MANAGER")), QStringLiteral("ivanov"));
    }
    // A count of zero and a note the client does not have are both refused, and neither adds a
    // unit.
    const qint64 before = units();
    EXPECT_EQ(refusal([&] { GoodsIssue::addTransport(store(), manager(), motor, n.note, 0); }),
              GoodsIssue::transportCountRange());
    EXPECT_EQ(refusal([&] { GoodsIssue::addTransport(store(), manager(), person, n.note, 1); }),
              GoodsIssue::noteNotFound(QStringLiteral("0001")));
    EXPECT_EQ(units(), before);
}

TEST_P(GoodsIssueTest, AnIssueFailingHalfWayLeavesTheStoreUnchanged)
{
    reserve(motor, 11, orderDate, QStringLiteral("W712"), 2, QStringLiteral("100"));
    const QString before = snapshot();
    // The log row of the second step refuses a login name wider than its column.
    const ActingUser tooLong{QStringLiteral("a-very-long-login-name"), QStringLiteral("M")};
    // The issue throws a StoreError, and the matching snapshot shows that the first step's writes
    // were undone too.
    EXPECT_THROW(GoodsIssue::issueReserved(store(), tooLong, motor, day(5)), StoreError);
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_ENGINES(GoodsIssueTest);
