/*
 * Moves a client's units through the issue states and lists them for the sales pages. issue,
 * shared by issueReserved and issueBasket, draws a note number, picks every unit of the client in
 * one state and hands them to UnitTransitions with the note fields and a log entry, all in one
 * transaction. handOverBasket and received group units into display lines; takeOutOfBasket and
 * addTransport take such a line and recheck it against the store before writing. The state an
 * issued unit ends in comes from the client's terms, not from a constant.
 */
#include "sales/GoodsIssue.h"

#include "sales/SalesUnits.h"
#include "shell/ActingUser.h"
#include "store/Counters.h"
#include "store/OperationLog.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitTransitions.h"
#include "store/Vat.h"

namespace {

using UnitState::State;

IssuedNote issue(Store &store, const ActingUser &user, qint64 client, const QDate &today, State from)
{
    Transaction tx(store);
    const SalesUnits::ClientTerms terms = SalesUnits::client(store, client);
    IssuedNote result;
    result.state = terms.issued;
    // The due date is the issue date plus the client's term in days: issued on day 10 with a
    // 14-day term, payment is due on day 24.
    result.note = {Counters::format(Counters::next(store, Counter::RashNakl)), today,
                   today.addDays(terms.kredit)};
    // Units are collected in RECNO order, so the list passed on is in that order.
    SqlQuery q(store, QStringLiteral("SELECT RECNO FROM skltovar WHERE CLIENT_NR = :c AND STATE = :s "
                                     "ORDER BY RECNO"));
    q.bind(QStringLiteral("c"), client).bind(QStringLiteral("s"), UnitState::letter(from)).exec();
    QList<qint64> recnos;
    while (q.next())
        recnos << q.integer(QStringLiteral("RECNO"));
    // The move names `from` as the allowed starting state and the client's issued state as the
    // target, writes the note number and both dates onto the units, and logs the note under the
    // acting user.
    result.units = UnitTransitions::apply(
        store, recnos,
        UnitMove{{from},
                 terms.issued,
                 {{QStringLiteral("RASH_NAKL_NUM"), result.note.number},
                  {QStringLiteral("D_POLUCHENIA_CL"), result.note.issued},
                  {QStringLiteral("D_OPLATY_CL_ORIENTIR"), result.note.due}},
                 {},
                 OperationLog::addRashNakl(result.note.number, client),
                 user.name,
                 client});
    tx.commit();
    return result;
}

} // namespace

// An unset due date is never overdue, and a note due today is not yet overdue; only a date
// strictly before today counts.
bool ReceivedLine::overdue(const QDate &today) const { return StoreDates::isSet(due) && due < today; }

IssuedNote GoodsIssue::issueReserved(Store &store, const ActingUser &user, qint64 client, const QDate &today)
{
    return issue(store, user, client, today, State::Reserved);
}

IssuedNote GoodsIssue::issueBasket(Store &store, const ActingUser &user, qint64 client, const QDate &today)
{
    return issue(store, user, client, today, State::HandOverBasket);
}

QList<HandOverLine> GoodsIssue::handOverBasket(Store &store, qint64 client)
{
    // One line per order, part and expected delivery date; the LEFT JOIN keeps units whose
    // supplier has no row, with no supplier name.
    SqlQuery q(store, QStringLiteral(
                          "SELECT t.ORDER_DATA, t.ORDER_NR, t.PARTNUMBER, t.PARTNAME, t.D_POSTAVKI_ORIENTIR, "
                          "COUNT(*) AS N, s.NAME FROM skltovar t LEFT JOIN supplier s ON t.SUPPLIER = s.SUPPLIER "
                          "WHERE t.CLIENT_NR = :c AND t.STATE = :s "
                          "GROUP BY t.ORDER_DATA, t.ORDER_NR, t.PARTNUMBER, t.PARTNAME, t.D_POSTAVKI_ORIENTIR, s.NAME "
                          "ORDER BY t.ORDER_DATA, t.ORDER_NR, t.PARTNUMBER, t.PARTNAME, s.NAME"));
    q.bind(QStringLiteral("c"), client)
        .bind(QStringLiteral("s"), UnitState::letter(State::HandOverBasket))
        .exec();
    QList<HandOverLine> out;
    while (q.next())
        out << HandOverLine{q.date(QStringLiteral("ORDER_DATA")),    q.integer(QStringLiteral("ORDER_NR")),
                            q.text(QStringLiteral("PARTNUMBER")),    q.text(QStringLiteral("PARTNAME")),
                            q.date(QStringLiteral("D_POSTAVKI_ORIENTIR")), int(q.integer(QStringLiteral("N"))),
                            q.text(QStringLiteral("NAME"))};
    return out;
}

int GoodsIssue::takeOutOfBasket(Store &store, qint64 client, const HandOverLine &line)
{
    Transaction tx(store);
    SqlQuery q(store, QStringLiteral("SELECT RECNO FROM skltovar WHERE CLIENT_NR = :c AND STATE = :s "
                                     "AND ORDER_NR = :o AND ORDER_DATA = :d AND PARTNUMBER = :p ORDER BY RECNO"));
    q.bind(QStringLiteral("c"), client)
        .bind(QStringLiteral("s"), UnitState::letter(State::HandOverBasket))
        .bind(QStringLiteral("o"), line.orderNr)
        .bind(QStringLiteral("d"), line.orderDate)
        .bind(QStringLiteral("p"), line.partNumber)
        .exec();
    QList<qint64> recnos;
    while (q.next())
        recnos << q.integer(QStringLiteral("RECNO"));
    // The line's count is what the user saw; if the store now holds a different number of matching
    // units, another workstation changed them and the whole take-out is refused before anything
    // moves.
    if (recnos.size() != line.count)
        throw UserError(UnitTransitions::staleListRefusal());
    // Units go from the basket state back to Reserved with no fields, log or user; the result
    // counts what was moved.
    const QList<qint64> moved = UnitTransitions::apply(
        store, recnos, UnitMove{{State::HandOverBasket}, State::Reserved, {}, {}, {}, {}, client, true});
    tx.commit();
    return int(moved.size());
}

QList<ReceivedLine> GoodsIssue::received(Store &store, qint64 client)
{
    // The shop itself (ID 0) and a client deleted meanwhile have nothing issued.
    const std::optional<SalesUnits::ClientTerms> terms = SalesUnits::findClient(store, client);
    if (!terms)
        return {};
    SqlQuery q(store, QStringLiteral(
                          "SELECT RASH_NAKL_NUM, PARTNUMBER, PARTNAME, D_POLUCHENIA_CL, D_OPLATY_CL_ORIENTIR, "
                          "COUNT(*) AS N, STATE FROM skltovar WHERE CLIENT_NR = :c AND STATE = :s "
                          "GROUP BY RASH_NAKL_NUM, PARTNUMBER, PARTNAME, D_POLUCHENIA_CL, D_OPLATY_CL_ORIENTIR, STATE "
                          "ORDER BY D_POLUCHENIA_CL, RASH_NAKL_NUM, PARTNUMBER, PARTNAME, D_OPLATY_CL_ORIENTIR"));
    // Only units in this client's issued state are listed, so the page follows the client's own
    // terms.
    q.bind(QStringLiteral("c"), client).bind(QStringLiteral("s"), UnitState::letter(terms->issued)).exec();
    QList<ReceivedLine> out;
    while (q.next())
        out << ReceivedLine{q.text(QStringLiteral("RASH_NAKL_NUM")),
                            q.text(QStringLiteral("PARTNUMBER")),
                            q.text(QStringLiteral("PARTNAME")),
                            q.date(QStringLiteral("D_POLUCHENIA_CL")),
                            q.date(QStringLiteral("D_OPLATY_CL_ORIENTIR")),
                            int(q.integer(QStringLiteral("N"))),
                            q.text(QStringLiteral("STATE"))};
    return out;
}

QString GoodsIssue::noteNotFound(const QString &number)
{
    return QStringLiteral("Расходная накладная №%1 клиента не найдена").arg(number);
}

QString GoodsIssue::transportCountRange()
{
    return QStringLiteral("Количество транспортных расходов: от 1 до 99");
}

Money GoodsIssue::transportPrice(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT TRANSPRASH_W_NDS FROM settings"));
    q.exec();
    // Without a settings row the price is a default Money; otherwise the stored price including
    // VAT is turned into a rounded net price.
    if (!q.next())
        return {};
    return Vat::fromSettings(store).netRounded(q.money(QStringLiteral("TRANSPRASH_W_NDS")));
}

QList<qint64> GoodsIssue::addTransport(Store &store, const ActingUser &user, qint64 client, const NoteKey &note,
                                       int count)
{
    // The range is checked before any transaction or read.
    if (count < 1 || count > 99)
        throw UserError(transportCountRange());
    Transaction tx(store);
    const SalesUnits::ClientTerms terms = SalesUnits::client(store, client);
    // The typed note number is normalised by SalesUnits before it is matched and written, so the
    // new rows carry the stored form.
    const QString number = SalesUnits::documentNumber(note.number);
    SqlQuery exists(store, QStringLiteral("SELECT COUNT(*) AS N FROM skltovar WHERE CLIENT_NR = :c AND STATE = :s "
                                          "AND RASH_NAKL_NUM = :n AND D_POLUCHENIA_CL = :i "
                                          "AND D_OPLATY_CL_ORIENTIR = :d"));
    exists.bind(QStringLiteral("c"), client)
        .bind(QStringLiteral("s"), UnitState::letter(terms.issued))
        .bind(QStringLiteral("n"), number)
        .bind(QStringLiteral("i"), note.issued)
        .bind(QStringLiteral("d"), note.due)
        .exec();
    // The note must already hold at least one unit of this client in his issued state with the
    // same number, issue date and due date; otherwise the new rows would form a note that does not
    // exist.
    if (!exists.next() || exists.integer(QStringLiteral("N")) == 0)
        throw UserError(noteNotFound(number));
    const QString firm = SalesUnits::firmCode(store);
    const Money price = transportPrice(store);
    QList<qint64> added;
    // One row per transport unit, so a count of 3 adds three rows, each issued on the note with a
    // purchase price of 1 kopeck and the net transport price as both retail and client price.
    for (int i = 0; i < count; ++i)
        added << RowWriter::insertReturning(
            store, QStringLiteral("skltovar"),
            {{QStringLiteral("SUPPLIER"), firm},
             {QStringLiteral("PARTNUMBER"), SalesUnits::transportPart(firm)},
             {QStringLiteral("GROUPCODE"), SalesUnits::transportGroup()},
             {QStringLiteral("PARTNAME"), SalesUnits::transportName()},
             {QStringLiteral("STATE"), UnitState::letter(terms.issued)},
             {QStringLiteral("CLIENT_NR"), client},
             {QStringLiteral("RASH_NAKL_NUM"), number},
             {QStringLiteral("D_POLUCHENIA_CL"), note.issued},
             {QStringLiteral("D_OPLATY_CL_ORIENTIR"), note.due},
             {QStringLiteral("MANAGER"), user.name},
             {QStringLiteral("PRICE_WO_NDS_VHOD"), QVariant::fromValue(Money::fromKopecks(1))},
             {QStringLiteral("PRICE_WO_NDS_ROZN"), QVariant::fromValue(price)},
             {QStringLiteral("PRICE_WO_NDS_CL"), QVariant::fromValue(price)}},
            QStringLiteral("RECNO"));
    tx.commit();
    // Returns the new RECNOs in insertion order.
    return added;
}
