/*
 * Handles client payments on skltovar rows: reading the payment basket, paying it in cash or by
 * bank, taking a unit back out, listing paid lines and cancelling a paid line. payCash and payBank
 * both run the shared pay helper, which moves the shown basket units into a paid state in one
 * transaction, stamps the payment date (and, for cash, a new cheque number), logs each unit and
 * returns the totals. bankPaid and cashPaid group paid and refund rows into display lines.
 * cancelCash and cancelBank each fill a CancelSpec with their line's conditions and binders and
 * hand it to the shared cancel helper, which checks the right, the refunds and the user's answer
 * before moving the units back to the client's issued state.
 */
#include "sales/ClientPayments.h"

#include "sales/SalesUnits.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/Counters.h"
#include "store/OperationLog.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitTransitions.h"
#include "store/Vat.h"

#include <functional>

using UnitState::State;

namespace {

// Adds the unrounded client prices; callers round only the total. If prices carry fractions of a
// kopeck, the sum is rounded once and not unit by unit.
Money sumOf(const QList<SalesUnits::Unit> &units)
{
    Money sum;
    for (const SalesUnits::Unit &u : units)
        sum += u.priceCl;
    return sum;
}

// An empty list returns before the date check and before any transaction, so it needs no date and
// draws no cheque number. `cash` chooses both the target state and whether a cheque is drawn.
Payment pay(Store &store, const ActingUser &user, qint64 client, const QList<qint64> &shown, const QDate &date,
            bool cash)
{
    Payment p;
    p.date = date;
    // The returned Payment then has only its date set: no units, notes or cheque.
    if (shown.isEmpty())
        return p;
    if (!date.isValid())
        throw UserError(QStringLiteral("Не задана дата оплаты"));
    // Everything from here to the commit runs in one transaction, so the move, the cheque number,
    // the log and the totals belong to the same payment.
    Transaction tx(store);
    SalesUnits::client(store, client);
    // Only units in the payment-basket state are taken, and each gets the payment date in
    // D_OPLATY_CL.
    UnitMove m{{State::PaymentBasket}, cash ? State::PaidCash : State::PaidBank,
               {{QStringLiteral("D_OPLATY_CL"), date}}};
    if (cash) {
        // Only a cash payment draws from the cheque counter. The formatted number is both returned
        // and written to CHEQUE_NR on every paid unit.
        p.cheque = Counters::format(Counters::next(store, Counter::Cheque));
        m.set.append({QStringLiteral("CHEQUE_NR"), p.cheque});
    }
    m.client = client;
    // Together with the client set above, this turns a basket that changed since it was shown into
    // a refusal of the whole list rather than a partial payment.
    m.requireAll = true;
    p.units = UnitTransitions::apply(store, shown, m);
    // The paid units are read back from the store, so the notes, log lines and totals come from
    // the stored rows and not from the caller's list.
    const QList<SalesUnits::Unit> paid = SalesUnits::units(store, p.units);
    // Collects each delivery note number once. For example, three units on notes "12", "9" and
    // "12" give "12" and "9", which the sort then orders as text.
    for (const SalesUnits::Unit &u : paid)
        if (!p.notes.contains(u.rashNaklNum))
            p.notes << u.rashNaklNum;
    p.notes.sort();
    QList<QPair<qint64, QString>> logged;
    // Writes one log entry per unit. Cash entries name the cheque and the client; bank entries
    // name the delivery note, the order and the client.
    for (const SalesUnits::Unit &u : paid)
        logged.append({u.recno,
                       cash ? OperationLog::addCashPayment(p.cheque, u.clientNr)
                            : OperationLog::addBankPayment(u.rashNaklNum, u.orderNr, u.clientNr)});
    OperationLog::appendEach(store, user.name, logged);
    // The net is rounded first, VAT is taken from that rounded net, and gross is their sum. This
    // way gross always equals net plus vat exactly, to the kopeck.
    p.net = sumOf(paid).roundedToKopecks();
    p.vat = Vat::fromSettings(store).taxRounded(p.net);
    p.gross = p.net + p.vat;
    tx.commit();
    return p;
}

// Runs a COUNT query whose column is named N. A query that returns no row counts as zero.
qint64 countOf(SqlQuery &q)
{
    q.exec();
    return q.next() ? q.integer(QStringLiteral("N")) : 0;
}

} // namespace

// Keeps the order of `units`, which basket() fills by RECNO.
QList<qint64> PaymentBasket::recnos() const
{
    QList<qint64> out;
    for (const Unit &u : units)
        out << u.recno;
    return out;
}

// Reads only this client's units in the payment-basket state, in RECNO order. Net rounds the raw
// sum of prices; gross applies the VAT to the unrounded sum and rounds the result once.
PaymentBasket ClientPayments::basket(Store &store, qint64 client)
{
    SqlQuery q(store, QStringLiteral("SELECT RECNO, PARTNUMBER, PARTNAME, PRICE_WO_NDS_CL, STATE FROM skltovar "
                                     "WHERE CLIENT_NR = :c AND STATE = :s ORDER BY RECNO"));
    q.bind(QStringLiteral("c"), client).bind(QStringLiteral("s"), UnitState::letter(State::PaymentBasket)).exec();
    PaymentBasket b;
    Money sum;
    while (q.next()) {
        b.units << PaymentBasket::Unit{q.integer(QStringLiteral("RECNO")), q.text(QStringLiteral("PARTNUMBER")),
                                       q.text(QStringLiteral("PARTNAME")),
                                       q.money(QStringLiteral("PRICE_WO_NDS_CL")), q.text(QStringLiteral("STATE"))};
        sum += b.units.last().price;
    }
    const Vat vat = Vat::fromSettings(store);
    b.net = sum.roundedToKopecks();
    b.gross = vat.grossRounded(sum);
    return b;
}

Payment ClientPayments::payCash(Store &store, const ActingUser &user, qint64 client, const QList<qint64> &shown,
                                const QDate &date)
{
    return pay(store, user, client, shown, date, true);
}

Payment ClientPayments::payBank(Store &store, const ActingUser &user, qint64 client, const QList<qint64> &shown,
                                const QDate &date)
{
    return pay(store, user, client, shown, date, false);
}

// The unit goes back to whatever state the client's terms call issued, with the columns named by
// clearOnPaymentBasketTakeOut cleared. With requireAll set, a single RECNO that is no longer in
// this client's basket refuses the call.
void ClientPayments::takeOutOfBasket(Store &store, qint64 client, qint64 recno)
{
    Transaction tx(store);
    const SalesUnits::ClientTerms terms = SalesUnits::client(store, client);
    UnitMove m{{State::PaymentBasket}, terms.issued, {}, UnitState::clearOnPaymentBasketTakeOut()};
    m.client = client;
    m.requireAll = true;
    UnitTransitions::apply(store, {recno}, m);
    tx.commit();
}

// Lists bank-paid units together with refund rows that carry the bank mark in CHEQUE_NR. Units
// with the same note, order, part, date and state collapse into one line with N units. Refund rows
// form lines of their own through STATE, and their D_OPLATY_CL is the return date.
QList<BankPaidLine> ClientPayments::bankPaid(Store &store, qint64 client)
{
    SqlQuery q(store, QStringLiteral(
                          "SELECT RASH_NAKL_NUM, ORDER_NR, PARTNUMBER, PARTNAME, D_OPLATY_CL, COUNT(*) AS N, STATE "
                          "FROM skltovar WHERE CLIENT_NR = :c AND (STATE = :o OR (STATE = :y AND CHEQUE_NR = :b)) "
                          "GROUP BY RASH_NAKL_NUM, ORDER_NR, PARTNUMBER, PARTNAME, D_OPLATY_CL, STATE "
                          "ORDER BY D_OPLATY_CL, RASH_NAKL_NUM, ORDER_NR, PARTNUMBER, STATE"));
    q.bind(QStringLiteral("c"), client)
        .bind(QStringLiteral("o"), UnitState::letter(State::PaidBank))
        .bind(QStringLiteral("y"), UnitState::letter(State::Refund))
        .bind(QStringLiteral("b"), bankMark())
        .exec();
    QList<BankPaidLine> out;
    while (q.next())
        out << BankPaidLine{q.text(QStringLiteral("RASH_NAKL_NUM")), q.integer(QStringLiteral("ORDER_NR")),
                            q.text(QStringLiteral("PARTNUMBER")),    q.text(QStringLiteral("PARTNAME")),
                            q.date(QStringLiteral("D_OPLATY_CL")),   int(q.integer(QStringLiteral("N"))),
                            q.text(QStringLiteral("STATE"))};
    return out;
}

// Lists cash-paid units and refund rows whose cheque is not the bank mark. Refunds of bank sales
// therefore appear only in bankPaid, never here.
QList<CashPaidLine> ClientPayments::cashPaid(Store &store, qint64 client)
{
    // CHEQUE_NR is never blank on these rows; the COALESCE keeps a damaged row visible all the same.
    SqlQuery q(store, QStringLiteral(
                          "SELECT CHEQUE_NR, PARTNUMBER, PARTNAME, D_OPLATY_CL, COUNT(*) AS N, STATE FROM skltovar "
                          "WHERE CLIENT_NR = :c AND STATE IN (:n, :y) AND COALESCE(CHEQUE_NR, '') <> :b "
                          "GROUP BY CHEQUE_NR, PARTNUMBER, PARTNAME, D_OPLATY_CL, STATE "
                          "ORDER BY D_OPLATY_CL, CHEQUE_NR, PARTNUMBER, STATE"));
    q.bind(QStringLiteral("c"), client)
        .bind(QStringLiteral("n"), UnitState::letter(State::PaidCash))
        .bind(QStringLiteral("y"), UnitState::letter(State::Refund))
        .bind(QStringLiteral("b"), bankMark())
        .exec();
    QList<CashPaidLine> out;
    while (q.next())
        out << CashPaidLine{q.text(QStringLiteral("CHEQUE_NR")),  q.text(QStringLiteral("PARTNUMBER")),
                            q.text(QStringLiteral("PARTNAME")),   q.date(QStringLiteral("D_OPLATY_CL")),
                            int(q.integer(QStringLiteral("N"))), q.text(QStringLiteral("STATE"))};
    return out;
}

QString ClientPayments::cancelRefused() { return QStringLiteral("Отменить оплату может только директор"); }

QString ClientPayments::cancelRefusedReturned()
{
    return QStringLiteral("Указанный товар возвращен на склад. Удаление не возможно!");
}

QString ClientPayments::cancelQuestion(const QString &partNumber, const QString &partName)
{
    return QStringLiteral("Вы хотите отменить оплату товара ?\r(после отмены товар будет перемещен в "
                          "\"Получено\")\r\r%1 --> %2")
        .arg(partNumber, partName);
}

QString ClientPayments::bankMark() { return QStringLiteral("БНал"); }

namespace {

// Holds what differs between cancelling a cash line and a bank line: the two WHERE fragments with
// their binders, the paid state to leave, and the log text for each unit.
struct CancelSpec
{
    QString refundWhere;   // the line's refund rows
    QString unitsWhere;    // the line's paid units on the payment date
    std::function<void(SqlQuery &)> bindRefunds;
    std::function<void(SqlQuery &)> bindUnits;
    State paid;
    std::function<QString(const SalesUnits::Unit &)> logText;
};

// Checks run in this order: the user's right, the client, the line's refund rows, the line's paid
// units, then the question. Refusals throw before anything is asked; a line with no paid units
// returns false without asking.
bool cancel(Store &store, const ActingUser &user, qint64 client, const CancelSpec &spec, const QString &part,
            const Confirm &confirm)
{
    if (!UserLevel::may(user.level, UserLevel::Right::paymentDelete))
        throw UserError(ClientPayments::cancelRefused());
    const SalesUnits::ClientTerms terms = SalesUnits::client(store, client);
    // A line with any refund row cannot be cancelled, because part of its money has already gone
    // back.
    SqlQuery returned(store, QStringLiteral("SELECT COUNT(*) AS N FROM skltovar WHERE ") + spec.refundWhere);
    spec.bindRefunds(returned);
    if (countOf(returned) > 0)
        throw UserError(ClientPayments::cancelRefusedReturned());
    SqlQuery select(store, QStringLiteral("SELECT %1 FROM skltovar WHERE %2 ORDER BY RECNO")
                               .arg(SalesUnits::unitColumns(), spec.unitsWhere));
    spec.bindUnits(select);
    select.exec();
    const QList<SalesUnits::Unit> units = SalesUnits::readUnits(select);
    // Nothing was paid on this line on that date, so nothing is asked and nothing changes.
    if (units.isEmpty())
        return false;
    // The question shows the part name of the lowest-RECNO unit.
    if (!confirm(ClientPayments::cancelQuestion(part, units.first().partName)))
        return false;
    Transaction tx(store);
    QList<qint64> recnos;
    for (const SalesUnits::Unit &u : units)
        recnos << u.recno;
    // The units leave the paid state for the client's issued state, and the payment columns named
    // by clearOnPaymentCancel are cleared.
    UnitMove m{{spec.paid}, terms.issued, {}, UnitState::clearOnPaymentCancel()};
    m.client = client;
    m.requireAll = true;
    // With requireAll set, a unit that changed between the select and this point refuses the whole
    // cancel, and the transaction is not committed.
    UnitTransitions::apply(store, recnos, m);
    // The refund check is repeated inside the transaction: a return booked meanwhile wins.
    SqlQuery again(store, QStringLiteral("SELECT COUNT(*) AS N FROM skltovar WHERE ") + spec.refundWhere);
    spec.bindRefunds(again);
    if (countOf(again) > 0)
        throw UserError(ClientPayments::cancelRefusedReturned());
    // Writes one log line per cancelled unit, using the spec's text so that cash and bank cancels
    // are logged differently.
    QList<QPair<qint64, QString>> logged;
    for (const SalesUnits::Unit &u : units)
        logged.append({u.recno, spec.logText(u)});
    OperationLog::appendEach(store, user.name, logged);
    tx.commit();
    return true;
}

} // namespace

// The refund condition has no date, so a refund on any date blocks the cancel; the unit condition
// also matches D_OPLATY_CL. Both binders set :p and :pf to the part number for the fragment from
// partOfLine.
bool ClientPayments::cancelCash(Store &store, const ActingUser &user, qint64 client, const QString &cheque,
                                const QString &partNumber, const QDate &paid, const Confirm &confirm)
{
    const QString number = SalesUnits::documentNumber(cheque);
    CancelSpec spec{
        QStringLiteral("CHEQUE_NR = :q AND ") + SalesUnits::partOfLine(store)
            + QStringLiteral(" AND (STATE || '') = :y AND CLIENT_NR + 0 = :c"),
        QStringLiteral("CHEQUE_NR = :q AND D_OPLATY_CL = :d AND ") + SalesUnits::partOfLine(store)
            + QStringLiteral(" AND (STATE || '') = :s AND CLIENT_NR + 0 = :c"),
        [&](SqlQuery &q) {
            q.bind(QStringLiteral("q"), number)
                .bind(QStringLiteral("p"), partNumber)
                .bind(QStringLiteral("pf"), partNumber)
                .bind(QStringLiteral("c"), client);
            q.bind(QStringLiteral("y"), UnitState::letter(State::Refund));
        },
        [&](SqlQuery &q) {
            q.bind(QStringLiteral("q"), number)
                .bind(QStringLiteral("p"), partNumber)
                .bind(QStringLiteral("pf"), partNumber)
                .bind(QStringLiteral("c"), client);
            q.bind(QStringLiteral("d"), paid).bind(QStringLiteral("s"), UnitState::letter(State::PaidCash));
        },
        State::PaidCash,
        [](const SalesUnits::Unit &u) { return OperationLog::deleteCashPayment(u.chequeNr, u.clientNr); }};
    return cancel(store, user, client, spec, partNumber, confirm);
}

// ORDER_NR narrows the line to one order of the note. Only the refund binder sets :b, because only
// the refund condition compares CHEQUE_NR with the bank mark.
bool ClientPayments::cancelBank(Store &store, const ActingUser &user, qint64 client, const QString &note,
                                qint64 orderNr, const QString &partNumber, const QDate &paid,
                                const Confirm &confirm)
{
    const QString number = SalesUnits::documentNumber(note);
    // Refund rows of a bank sale carry the bank mark; a cash refund of the same note is another line.
    CancelSpec spec{
        QStringLiteral("RASH_NAKL_NUM = :n AND ORDER_NR = :o AND ") + SalesUnits::partOfLine(store)
            + QStringLiteral(" AND (STATE || '') = :y "
                             "AND CHEQUE_NR = :b AND CLIENT_NR + 0 = :c"),
        QStringLiteral("RASH_NAKL_NUM = :n AND ORDER_NR = :o AND D_OPLATY_CL = :d AND ")
            + SalesUnits::partOfLine(store)
            + QStringLiteral(" "
                             "AND (STATE || '') = :s AND CLIENT_NR + 0 = :c"),
        [&](SqlQuery &q) {
            q.bind(QStringLiteral("n"), number)
                .bind(QStringLiteral("o"), orderNr)
                .bind(QStringLiteral("p"), partNumber)
                .bind(QStringLiteral("pf"), partNumber);
            q.bind(QStringLiteral("c"), client).bind(QStringLiteral("y"), UnitState::letter(State::Refund));
            q.bind(QStringLiteral("b"), bankMark());
        },
        [&](SqlQuery &q) {
            q.bind(QStringLiteral("n"), number)
                .bind(QStringLiteral("o"), orderNr)
                .bind(QStringLiteral("p"), partNumber)
                .bind(QStringLiteral("pf"), partNumber);
            q.bind(QStringLiteral("c"), client).bind(QStringLiteral("d"), paid);
            q.bind(QStringLiteral("s"), UnitState::letter(State::PaidBank));
        },
        State::PaidBank,
        [](const SalesUnits::Unit &u) { return OperationLog::deleteBankPayment(u.rashNaklNum, u.clientNr); }};
    return cancel(store, user, client, spec, partNumber, confirm);
}
