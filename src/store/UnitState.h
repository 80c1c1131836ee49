#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

class SqlQuery;

// The life of a stock unit (`skltovar` row): its state letters, the named sets of states that readers
// count, the texts the screens show and which columns a transition clears. Every operation and report
// takes its letters from here; none writes its own list.
namespace UnitState {

enum class State : char {
    ToOrder = 'Z',           // to be ordered from a supplier's warehouse, not yet sent
    Ordered = 'W',           // order file sent, awaiting delivery
    OnStock = 'S',           // own stock, free
    Reserved = 'R',          // own stock, reserved for a client order
    HandOverBasket = 'B',    // reserved and put into the basket of goods to hand over
    IssuedPartner = 'P',     // issued to a partner, unpaid; still counted as own stock
    Issued = 'K',            // issued to any other client, unpaid
    PaymentBasket = 'T',     // issued and put into the payment basket
    PaidBank = 'O',          // paid by bank transfer
    PaidCash = 'N',          // paid in cash under a cheque
    Refund = 'Y',            // refund record of a paid unit brought back
    ReturnedToSupplier = 'X' // on a return-to-supplier note
};

QString letter(State s);
State fromLetter(const QString &letter); // throws StoreError for an unknown letter
const QList<State> &all();

// The client kind whose issued units are "P"; every other kind gives "K".
QString partnerKind();
State issuedStateFor(const QString &clientKind);

// Texts of the own-stock grid of the search view ("на складе", "на клиенте", "у партнера"); empty for
// other states.
QString stockText(State s);
// The client window page that lists units in this state.
QString pageName(State s);

class StateSet
{
public:
    StateSet(std::initializer_list<State> states) : m_states(states) {}
    const QList<State> &states() const { return m_states; }
    bool contains(State s) const { return m_states.contains(s); }
    QStringList letters() const;
    // ":prefix0, :prefix1, ..." for "STATE IN (...)"; bind with bind().
    QString placeholders(const QString &prefix = QStringLiteral("st")) const;
    void bind(SqlQuery &query, const QString &prefix = QStringLiteral("st")) const;

private:
    QList<State> m_states;
};

// The fixed sets readers count by.
const StateSet &ownStockInSearch();  // S R P
const StateSet &stockOnHand();       // S R B (stock report)
const StateSet &unpaidByClients();   // S R B K P T (supplier debt and balance)
const StateSet &issuedUnpaid();      // K P
const StateSet &reserved();          // R B
const StateSet &awaitingDelivery();  // W
const StateSet &sold();              // O N Y (Y subtracts)
const StateSet &availableForExport(); // S P
const StateSet &minimumStockOwn();   // S P R, plus W Z without a client (see minimumStockPending)
const StateSet &minimumStockPending(); // W Z, counted only without a client
const StateSet &sentToSuppliers();   // Z
const StateSet &orderPage();         // R W Z: the order page of the client window
const StateSet &paidByClients();     // O N: sold and paid, without the refund rows
const StateSet &freeStock();         // S: free units on hand (stock against minimum, own price list)

// Columns a transition clears (dates to 01.01.1900, text to blank, numbers to 0).
const QStringList &clearOnOrderLineRelease();   // R -> S when an order line is deleted
const QStringList &clearOnPaymentBasketTakeOut(); // T -> P/K
const QStringList &clearOnPaymentCancel();      // O/N -> P/K
const QStringList &clearOnIssuedTakeBack();     // P/K -> S when issued goods come back
const QStringList &clearOnReturnNoteTakeOff();  // X -> S

} // namespace UnitState
