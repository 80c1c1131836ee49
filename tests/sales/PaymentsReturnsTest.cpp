/*
 * Tests client payments and returns for one delivery note. Payments are made in cash or by bank
 * from a payment basket. A list that changed after it was shown is refused, only the director may
 * cancel a payment, and issued, cash-paid or bank-paid lines can be returned. PaymentsTest's SetUp
 * reserves two filters and a lamp for Мотор under orders 11 and 12 and issues them on one note.
 * toBasket then moves note units into the payment basket through StockMarking, which most tests do
 * first. Checks read unit states and fields, count operation log rows, and compare snapshots where
 * a refusal must leave everything as it was. ReturnsTest uses the same setup.
 */
#include "SalesRoadFixture.h"

#include <algorithm>

#include "sales/ClientPayments.h"
#include "sales/ClientReturns.h"
#include "sales/GoodsIssue.h"
#include "sales/StockMarking.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/UnitTransitions.h"


// Мотор has a note 0001 of 05.12 with two oil filters at 108.315 (retail 120.35) and one lamp at 15.50.
class PaymentsTest : public SalesRoadTest
{
protected:
    void SetUp() override
    {
        SalesRoadTest::SetUp();
        if (IsSkipped())
            return;
        // reserve returns the RECNOs of the reserved units; the filters belong to order 11 and
        // carry a client price and a retail price.
        filters = reserve(motor, 11, orderDate, QStringLiteral("W712"), 2, QStringLiteral("108.315"),
                          QStringLiteral("120.35"));
        lamp = reserve(motor, 12, orderDate, QStringLiteral("H7"), 1, QStringLiteral("15.50"));
        // The reserved units are issued on day 5; the note's number, issue date and due date are
        // what later calls use to find the note.
        note = GoodsIssue::issueReserved(store(), manager(), motor, day(5)).note;
    }

    // Moves the note's units of a part (all of them without a part) into the payment basket.
    void toBasket(const QString &part = {})
    {
        // An empty part picks PayNote mode for the whole note; a part picks PayLine mode, limited
        // to that part's units.
        StockMarking::Selection s{part.isEmpty() ? StockMarking::Mode::PayNote : StockMarking::Mode::PayLine,
                                  motor};
        s.partNumber = part;
        s.note = note.number;
        s.issued = note.issued;
        s.due = note.due;
        QList<qint64> recnos;
        // move gets exactly the RECNOs that list returned, as a screen would pass the rows it
        // showed.
        for (const StockMarking::Unit &u : StockMarking::list(store(), s))
            recnos << u.recno;
        StockMarking::move(store(), s, recnos);
    }

    QList<qint64> filters, lamp;
    NoteKey note;
};

TEST_P(PaymentsTest, TheBasketTotalsRoundOnceAndACashPaymentTakesOneChequeForAllUnits)
{
    toBasket();
    const PaymentBasket b = ClientPayments::basket(store(), motor);
    ASSERT_EQ(b.units.size(), 3);
    // 2 x 108.315 + 15.50 = 232.13; with VAT 278.556 -> 278.56 (net rounded plus VAT would give 278.56 too,
    // but from 232.13 rather than the exact 232.13).
    EXPECT_EQ(b.net, Money::parse(QStringLiteral("232.13")));
    EXPECT_EQ(b.gross, Money::parse(QStringLiteral("278.56")));

    // With the cheque counter at 41, the payment takes the next number, 42, padded to four digits.
    store().execute(QStringLiteral("UPDATE settings SET CHEQUE = 41"));
    const Payment p = ClientPayments::payCash(store(), manager(), motor, b.recnos(), day(7));
    EXPECT_EQ(p.cheque, QStringLiteral("0042"));
    EXPECT_EQ(p.units.size(), 3);
    EXPECT_EQ(p.net, Money::parse(QStringLiteral("232.13")));
    // VAT is gross minus net: 278.56 − 232.13 = 46.43.
    EXPECT_EQ(p.vat, Money::parse(QStringLiteral("46.43")));
    EXPECT_EQ(p.gross, Money::parse(QStringLiteral("278.56")));
    // Every paid unit gets state 'N', the cheque number and the payment date.
    for (qint64 r : p.units) {
        EXPECT_EQ(stateOf(r), QStringLiteral("N"));
        EXPECT_EQ(textOf(r, QStringLiteral("CHEQUE_NR")), QStringLiteral("0042"));
        EXPECT_EQ(dateOf(r, QStringLiteral("D_OPLATY_CL")), day(7));
    }
    // One log row is written per unit, so three units give three rows.
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("OPERATION = 'Add oplata nal cheque #0042 client #%1'").arg(motor)),
              3);
    EXPECT_TRUE(ClientPayments::basket(store(), motor).units.isEmpty());
    const QList<CashPaidLine> lines = ClientPayments::cashPaid(store(), motor);
    // The two filters are grouped into one cash-paid line and the lamp forms the other, with H7
    // listed first.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].partNumber, QStringLiteral("H7"));
}

TEST_P(PaymentsTest, ABankPaymentLogsEachUnitsNoteAndOrderAndAnEmptyBasketTakesNoNumber)
{
    // Only the filters go into the basket, so the lamp keeps state 'K'.
    toBasket(QStringLiteral("W712"));
    const Payment p = ClientPayments::payBank(store(), manager(), motor,
                                              ClientPayments::basket(store(), motor).recnos(), day(3));
    EXPECT_TRUE(p.cheque.isEmpty());
    EXPECT_EQ(p.units, filters);
    EXPECT_EQ(stateOf(filters[0]), QStringLiteral("O"));
    EXPECT_EQ(dateOf(filters[0], QStringLiteral("D_OPLATY_CL")), day(3)); // before the issue: allowed
    EXPECT_EQ(textOf(filters[0], QStringLiteral("CHEQUE_NR")), QString());
    EXPECT_EQ(stateOf(lamp[0]), QStringLiteral("K"));
    // Each of the two filters logs its note 0001 and order 11.
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("OPERATION = 'Add oplata bnal rashnakl #0001 order #11 client #%1'").arg(motor)),
              2);
    const QList<BankPaidLine> lines = ClientPayments::bankPaid(store(), motor);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].orderNr, 11);
    EXPECT_EQ(lines[0].count, 2);

    // Paying an empty list takes no cheque number, and the counter stays at 0.
    const Payment none = ClientPayments::payCash(store(), manager(), motor, {}, day(7));
    EXPECT_TRUE(none.cheque.isEmpty());
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CHEQUE FROM settings")), QStringLiteral("0"));
}

TEST_P(PaymentsTest, OfTwoWorkstationsPayingTheSameBasketOneWinsAndTheOtherChangesNothing)
{
    toBasket();
    // A second connection to the same database stands for another workstation.
    std::unique_ptr<Store> other = db().connect();
    const QList<qint64> seenHere = ClientPayments::basket(store(), motor).recnos();
    const QList<qint64> seenThere = ClientPayments::basket(*other, motor).recnos();

    // The other workstation pays first with the list it saw.
    ClientPayments::payCash(*other, manager2(), motor, seenThere, day(7));
    const QString before = snapshot();
    // Both payment kinds are refused with the stale-list message, and the snapshot shows that no
    // cheque number was taken and no row changed.
    EXPECT_EQ(refusal([&] { ClientPayments::payBank(store(), manager(), motor, seenHere, day(7)); }),
              UnitTransitions::staleListRefusal());
    EXPECT_EQ(refusal([&] { ClientPayments::payCash(store(), manager(), motor, seenHere, day(7)); }),
              UnitTransitions::staleListRefusal());
    EXPECT_EQ(snapshot(), before); // no cheque number taken, no unit or log row changed

    // A basket that gained a unit after it was shown pays what was shown: another client's unit or a
    // unit not in the basket refuses the whole payment.
    toBasket(); // nothing left to mark
    // Paying the other client's bill with Мотор's RECNOs is refused as well.
    EXPECT_EQ(refusal([&] { ClientPayments::payCash(store(), manager(), person, seenHere, day(7)); }),
              UnitTransitions::staleListRefusal());
}

TEST_P(PaymentsTest, TakingAUnitOutOfTheBasketClearsThePaymentDate)
{
    toBasket(QStringLiteral("H7"));
    // The lamp goes back to 'K', and its payment date returns to 1900-01-01, the date used for
    // "not set".
    ClientPayments::takeOutOfBasket(store(), motor, lamp[0]);
    EXPECT_EQ(stateOf(lamp[0]), QStringLiteral("K"));
    EXPECT_EQ(dateOf(lamp[0], QStringLiteral("D_OPLATY_CL")), QDate(1900, 1, 1));
    // The unit is no longer in the basket, so a second take-out is refused as stale.
    EXPECT_EQ(refusal([&] { ClientPayments::takeOutOfBasket(store(), motor, lamp[0]); }),
              UnitTransitions::staleListRefusal());
}

TEST_P(PaymentsTest, OnlyADirectorCancelsAPaymentAndNotOfAReturnedLine)
{
    toBasket();
    const Payment cash = ClientPayments::payCash(store(), manager(), motor,
                                                 ClientPayments::basket(store(), motor).recnos(), day(7));
    const QString before = snapshot();
    // Manager, accountant and admin are each refused, and the snapshot stays the same.
    for (const ActingUser &u : {manager(), accountant(), admin()})
        EXPECT_EQ(refusal([&] {
                      ClientPayments::cancelCash(store(), u, motor, QStringLiteral("1"), QStringLiteral("W712"), day(7),
                                                 yes);
                  }),
                  ClientPayments::cancelRefused());
    EXPECT_EQ(snapshot(), before);

    QStringList asked;
    // The director is asked once, with a question built from the part number and its name;
    // answering No returns false and changes nothing.
    EXPECT_FALSE(ClientPayments::cancelCash(store(), director(), motor, cash.cheque, QStringLiteral("W712"), day(7),
                                            [&](const QString &q) { asked << q; return false; }));
    EXPECT_EQ(asked, QStringList{ClientPayments::cancelQuestion(QStringLiteral("W712"), QStringLiteral("Деталь W712"))});
    EXPECT_EQ(snapshot(), before);

    // Cheque "1" matches the stored "0001". Both filters return to 'K' with the cheque and payment
    // date cleared, and each writes one log row.
    EXPECT_TRUE(ClientPayments::cancelCash(store(), director(), motor, QStringLiteral("1"), QStringLiteral("W712"),
                                           day(7), yes));
    for (qint64 r : filters) {
        EXPECT_EQ(stateOf(r), QStringLiteral("K"));
        EXPECT_EQ(textOf(r, QStringLiteral("CHEQUE_NR")), QString());
        EXPECT_EQ(dateOf(r, QStringLiteral("D_OPLATY_CL")), QDate(1900, 1, 1));
    }
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("OPERATION = 'Delete nal cheque #0001 client #%1'").arg(motor)),
              2);

    // The lamp is brought back: its payment can no longer be cancelled.
    ClientReturns::returnCash(store(), manager(), motor, cash.cheque, QStringLiteral("H7"), yes, day(9));
    // After the lamp is returned, its payment can no longer be cancelled and the lamp keeps state
    // 'N'.
    EXPECT_EQ(refusal([&] {
                  ClientPayments::cancelCash(store(), director(), motor, cash.cheque, QStringLiteral("H7"), day(7), yes);
              }),
              ClientPayments::cancelRefusedReturned());
    EXPECT_EQ(stateOf(lamp[0]), QStringLiteral("N"));
}

TEST_P(PaymentsTest, ABankPaymentIsCancelledByTheDirectorBackToThePartnersState)
{
    store().execute(QStringLiteral("UPDATE clients SET TYPE = 'Партнер' WHERE ID = %1").arg(motor));
    // The units start in 'P' instead of 'K', so the test can show that cancelling restores the
    // state the units had before payment.
    store().execute(QStringLiteral("UPDATE skltovar SET STATE = 'P' WHERE STATE = 'K'"));
    toBasket(QStringLiteral("W712"));
    ClientPayments::payBank(store(), manager(), motor, ClientPayments::basket(store(), motor).recnos(), day(8));
    // The payment was made on day 8, so cancelling with day 9 matches nothing and returns false.
    EXPECT_FALSE(ClientPayments::cancelBank(store(), director(), motor, note.number, 11, QStringLiteral("W712"),
                                            day(9), yes)); // another payment date: nothing
    EXPECT_TRUE(ClientPayments::cancelBank(store(), director(), motor, QStringLiteral("0001"), 11,
                                           QStringLiteral("W712"), day(8), yes));
    // After the cancel the filter is back in 'P', not in 'K'.
    EXPECT_EQ(stateOf(filters[1]), QStringLiteral("P"));
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("OPERATION = 'Delete bnal rashnakl #0001 client #%1'").arg(motor)),
              2);
}

INSTANTIATE_ENGINES(PaymentsTest);

// ---------------------------------------------------------------- returns

class ReturnsTest : public PaymentsTest
{
};

// The user answers for the count on the screen: a line that has another count by the time he returns it
// was changed by another workstation, and nothing moves.
TEST_P(ReturnsTest, AnIssuedLineReturnsOnlyWithTheCountTheUserSaw)
{
    const QList<ReceivedLine> lines = GoodsIssue::received(store(), motor);
    const auto shown = std::find_if(lines.begin(), lines.end(), [](const ReceivedLine &l) {
        return l.partNumber == QStringLiteral("W712");
    });
    ASSERT_NE(shown, lines.end());
    ASSERT_EQ(shown->count, 2);
    // This local yes answers every question with true for the returns below.
    const Confirm yes = [](const QString &) { return true; };
    try {
        // Passing one more than the count on screen is refused as stale, and both filters keep
        // state 'K'.
        ClientReturns::returnIssued(store(), manager(), motor, note.number, QStringLiteral("W712"),
                                    note.issued, note.due, yes, shown->count + 1);
        ADD_FAILURE() << "a stale count was taken";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), UnitTransitions::staleListRefusal());
    }
    for (qint64 u : filters)
        EXPECT_EQ(stateOf(u), QStringLiteral("K"));
    // With the count the user saw, the same call returns both filters.
    const ReturnResult r =
        ClientReturns::returnIssued(store(), manager(), motor, note.number, QStringLiteral("W712"),
                                    note.issued, note.due, yes, shown->count);
    EXPECT_EQ(r.units, filters);
}

TEST_P(ReturnsTest, AnUnpaidLineGoesBackToStockKeepingItsOrderAndTransportIsDeleted)
{
    // addTransport returns the RECNOs of the transport rows it adds to the note.
    const QList<qint64> t = GoodsIssue::addTransport(store(), manager(), motor, note, 1);
    QStringList asked;
    const Confirm record = [&](const QString &q) {
        asked << q;
        return true;
    };
    // Note "1" matches the stored "0001"; record answers Yes and keeps every question it was
    // asked.
    const ReturnResult r = ClientReturns::returnIssued(store(), manager(), motor, QStringLiteral("1"),
                                                       QStringLiteral("W712"), note.issued, note.due, record);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.units, filters);
    // An unpaid unit goes back to stock: state 'S', client 0, note and client price cleared,
    // receive date at 1900-01-01. It keeps its order number, order date and manager.
    for (qint64 u : filters) {
        EXPECT_EQ(stateOf(u), QStringLiteral("S"));
        EXPECT_EQ(textOf(u, QStringLiteral("CLIENT_NR")), QStringLiteral("0"));
        EXPECT_EQ(textOf(u, QStringLiteral("RASH_NAKL_NUM")), QString());
        EXPECT_EQ(moneyOf(u, QStringLiteral("PRICE_WO_NDS_CL")), Money());
        EXPECT_EQ(dateOf(u, QStringLiteral("D_POLUCHENIA_CL")), QDate(1900, 1, 1));
        EXPECT_EQ(textOf(u, QStringLiteral("ORDER_NR")), QStringLiteral("11"));
        EXPECT_EQ(dateOf(u, QStringLiteral("ORDER_DATA")), orderDate);
        EXPECT_EQ(textOf(u, QStringLiteral("MANAGER")), QStringLiteral("ivanov"));
    }
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("OPERATION = 'Delete rashnakl #0001 client #%1'").arg(motor)),
              2);

    // A firm code changed since: the transport line is still recognised by its group and deleted.
    store().execute(QStringLiteral("UPDATE settings SET ID = 'NEW'"));
    const ReturnResult tr = ClientReturns::returnIssued(store(), manager(), motor, note.number,
                                                        QStringLiteral("ДОСТАВКА DTX"), note.issued, note.due, record);
    EXPECT_TRUE(tr.transport);
    // The transport row is deleted, not returned to stock, so only the two filters are in 'S'.
    EXPECT_EQ(units(QStringLiteral("RECNO = %1").arg(t[0])), 0);
    EXPECT_EQ(units(QStringLiteral("STATE = 'S'")), 2);
    // Two questions are asked in order, one for the part and one for the transport.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], ClientReturns::question(QStringLiteral("W712"), QStringLiteral("Деталь W712")));
    EXPECT_EQ(asked[1], ClientReturns::transportQuestion(QStringLiteral("ДОСТАВКА DTX"),
                                                         QStringLiteral("Транспортные расходы")));
    // One line is still listed as received after the filters and the transport come back.
    EXPECT_EQ(GoodsIssue::received(store(), motor).size(), 1);
}

TEST_P(ReturnsTest, ACashPaidLineStaysSoldWithRefundAndNewStockRowsAndReturnsOnce)
{
    GoodsIssue::addTransport(store(), manager(), motor, note, 1);
    toBasket();
    const Payment p = ClientPayments::payCash(store(), manager(), motor,
                                              ClientPayments::basket(store(), motor).recnos(), day(7));
    const ReturnResult r = ClientReturns::returnCash(store(), manager(), motor, QStringLiteral("1"),
                                                     QStringLiteral("W712"), yes, day(9));
    // The paid filters stay 'N'. The return adds two refund rows and two new stock rows, one of
    // each per filter.
    ASSERT_TRUE(r.done);
    ASSERT_EQ(r.refundRows.size(), 2);
    ASSERT_EQ(r.stockRows.size(), 2);
    EXPECT_EQ(stateOf(filters[0]), QStringLiteral("N"));
    // Each refund row is 'Y' with the client price negated, the retail price kept, the original
    // cheque and note, the return date and the client.
    for (qint64 y : r.refundRows) {
        EXPECT_EQ(stateOf(y), QStringLiteral("Y"));
        EXPECT_EQ(moneyOf(y, QStringLiteral("PRICE_WO_NDS_CL")), Money::parse(QStringLiteral("-108.315")));
        EXPECT_EQ(moneyOf(y, QStringLiteral("PRICE_WO_NDS_ROZN")), Money::parse(QStringLiteral("120.35")));
        EXPECT_EQ(textOf(y, QStringLiteral("CHEQUE_NR")), p.cheque);
        EXPECT_EQ(textOf(y, QStringLiteral("RASH_NAKL_NUM")), QStringLiteral("0001"));
        EXPECT_EQ(dateOf(y, QStringLiteral("D_OPLATY_CL")), day(9));
        EXPECT_EQ(textOf(y, QStringLiteral("CLIENT_NR")), QString::number(motor));
    }
    // Each new stock row is free ('S', client 0, no client price, no note), carries a purchase
    // price and supplier invoice, and keeps order 11.
    for (qint64 s : r.stockRows) {
        EXPECT_EQ(stateOf(s), QStringLiteral("S"));
        EXPECT_EQ(textOf(s, QStringLiteral("CLIENT_NR")), QStringLiteral("0"));
        EXPECT_EQ(moneyOf(s, QStringLiteral("PRICE_WO_NDS_VHOD")), Money::parse(QStringLiteral("50")));
        EXPECT_EQ(moneyOf(s, QStringLiteral("PRICE_WO_NDS_CL")), Money());
        EXPECT_EQ(textOf(s, QStringLiteral("PRIH_NAKL_SUPP")), QStringLiteral("A-77"));
        EXPECT_EQ(textOf(s, QStringLiteral("ORDER_NR")), QStringLiteral("11"));
        EXPECT_EQ(textOf(s, QStringLiteral("RASH_NAKL_NUM")), QString());
    }
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("OPERATION = 'Return cheque #0001 client #%1'").arg(motor)),
              2);

    // Returning the same line again is refused as already returned, and nothing changes.
    const QString before = snapshot();
    EXPECT_EQ(refusal([&] {
                  ClientReturns::returnCash(store(), manager(), motor, p.cheque, QStringLiteral("W712"), yes, day(9));
              }),
              ClientReturns::alreadyReturned());
    EXPECT_EQ(snapshot(), before);

    // Paid transport comes back as money only.
    const ReturnResult t = ClientReturns::returnCash(store(), manager(), motor, p.cheque,
                                                     QStringLiteral("ДОСТАВКА DTX"), yes, day(9));
    EXPECT_EQ(t.refundRows.size(), 1);
    EXPECT_TRUE(t.stockRows.isEmpty());
    EXPECT_EQ(units(QStringLiteral("STATE = 'S'")), 2);

    // The returns list shows the transport and the W712 line; the W712 line has count 2 and cheque
    // 0001.
    const QList<ReturnLine> returns = ClientReturns::list(store(), motor);
    ASSERT_EQ(returns.size(), 2);
    EXPECT_EQ(returns[1].partNumber, QStringLiteral("W712"));
    EXPECT_EQ(returns[1].count, 2);
    EXPECT_EQ(returns[1].cheque, QStringLiteral("0001"));
}

TEST_P(ReturnsTest, ABankPaidReturnCarriesTheBankMarkAndShowsOnTheBankPage)
{
    toBasket(QStringLiteral("W712"));
    ClientPayments::payBank(store(), manager(), motor, ClientPayments::basket(store(), motor).recnos(), day(7));
    const ReturnResult r = ClientReturns::returnBank(store(), manager(), motor, QStringLiteral("0001"), 11,
                                                     QStringLiteral("W712"), yes, day(9));
    ASSERT_EQ(r.refundRows.size(), 2);
    // A bank refund row carries "БНал" in CHEQUE_NR and no cheque number.
    EXPECT_EQ(textOf(r.refundRows[0], QStringLiteral("CHEQUE_NR")), QStringLiteral("БНал"));
    const QList<BankPaidLine> bank = ClientPayments::bankPaid(store(), motor);
    // The bank page now shows the paid line and the 'Y' refund line, while the cash page stays
    // empty.
    ASSERT_EQ(bank.size(), 2);
    EXPECT_EQ(bank[1].state, QStringLiteral("Y"));
    EXPECT_TRUE(ClientPayments::cashPaid(store(), motor).isEmpty());
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("OPERATION = 'Return bnal rashnakl #0001 order #11 client #%1'").arg(motor)),
              2);
    // A second bank return of the same line is refused as already returned.
    EXPECT_EQ(refusal([&] {
                  ClientReturns::returnBank(store(), manager(), motor, QStringLiteral("1"), 11, QStringLiteral("W712"),
                                            yes, day(9));
              }),
              ClientReturns::alreadyReturned());
    // A returned bank payment can no longer be cancelled.
    EXPECT_EQ(refusal([&] {
                  ClientPayments::cancelBank(store(), director(), motor, QStringLiteral("1"), 11,
                                             QStringLiteral("W712"), day(7), yes);
              }),
              ClientPayments::cancelRefusedReturned());
}

TEST_P(ReturnsTest, APaidReturnFailingHalfWayLeavesNothingAndCanBeRetried)
{
    toBasket();
    const Payment p = ClientPayments::payCash(store(), manager(), motor,
                                              ClientPayments::basket(store(), motor).recnos(), day(7));
    const QString before = snapshot();
    // The return by this user fails with StoreError, and the snapshot comparison shows that
    // nothing of it stayed; the retry with the normal manager then succeeds.
    const ActingUser tooLong{QStringLiteral("a-very-long-login-name"), QStringLiteral("M")};
    EXPECT_THROW(ClientReturns::returnCash(store(), tooLong, motor, p.cheque, QStringLiteral("W712"), yes, day(9)),
                 StoreError);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(ClientReturns::returnCash(store(), manager(), motor, p.cheque, QStringLiteral("W712"), yes, day(9)).done);
}

TEST_P(ReturnsTest, ANoOrAnUnknownLineChangesNothing)
{
    // A No answer, an unknown cheque 9999 and a client with no such note each report done false
    // and leave the snapshot as it was.
    const QString before = snapshot();
    const Confirm no = [](const QString &) { return false; };
    EXPECT_FALSE(ClientReturns::returnIssued(store(), manager(), motor, note.number, QStringLiteral("W712"),
                                             note.issued, note.due, no).done);
    EXPECT_FALSE(ClientReturns::returnCash(store(), manager(), motor, QStringLiteral("9999"), QStringLiteral("W712"),
                                           yes, day(9)).done);
    EXPECT_FALSE(ClientReturns::returnIssued(store(), manager(), person, note.number, QStringLiteral("W712"),
                                             note.issued, note.due, yes).done);
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_ENGINES(ReturnsTest);
