/*
 * Takes sold units back from a client. returnIssued handles issued, unpaid units: goods go back to
 * stock through UnitTransitions, while transport-cost units are deleted. returnCash and returnBank
 * describe a paid line in a PaidLine and share returnPaid. returnPaid leaves the paid rows as they
 * are, inserts a refund row with the client price negated for each one, and adds a fresh stock row
 * with no client. Each path reads the line, asks the user, re-reads the line inside a transaction
 * and refuses when its RECNO list has changed. list groups the refund rows for display.
 */
#include "sales/ClientReturns.h"

#include "sales/ClientPayments.h"
#include "sales/SalesUnits.h"
#include "shell/ActingUser.h"
#include "store/ChangeFeed.h"
#include "store/OperationLog.h"
#include "store/RecnoChunks.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitTransitions.h"

#include <algorithm>
#include <functional>

using UnitState::State;
using SalesUnits::Unit;

namespace {

// Keeps the input order. Since every unit list here comes ordered by RECNO, two lists compare
// equal only when they hold the same rows.
QList<qint64> recnosOf(const QList<Unit> &units)
{
    QList<qint64> out;
    for (const Unit &u : units)
        out << u.recno;
    return out;
}

// What a unit brought back keeps on either new row: identity, purchase, order and receipt columns.
const QString carried =
    QStringLiteral("SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, SO_SKLADA, PRICE_WO_NDS_VHOD, "
                   "ORDER_NR, ORDER_DATA, D_POSTAVKI_ORIENTIR, PRIH_NAKL_TYPE, PRIH_NAKL_NUM, "
                   "PRIH_NAKL_DATA, CROSSNUMBER, PRIH_NAKL_SUPP");

// Collects the RECNO values returned by the insert and sorts them ascending, whatever order the
// database hands them back in.
QList<qint64> returnedRecnos(SqlQuery &q)
{
    q.exec();
    QList<qint64> out;
    while (q.next())
        out << q.value(0).toLongLong();
    std::sort(out.begin(), out.end());
    return out;
}

// The refund rows: copies of the sold units with the client price negated and the return date; one
// statement for the whole line. An empty cheque keeps each unit's own.
QList<qint64> insertRefunds(Store &store, const RecnoList &units, const QString &cheque, const QDate &today)
{
    SqlQuery q(store,
               QStringLiteral("INSERT INTO skltovar (%1, PRICE_WO_NDS_ROZN, PRICE_WO_NDS_CL, CLIENT_NR, "
                              "CLIENT_DISCOUNT, D_OPLATY_CL_ORIENTIR, D_POLUCHENIA_CL, RASH_NAKL_NUM, STATE, "
                              "D_OPLATY_CL, CHEQUE_NR) "
                              "SELECT %1, PRICE_WO_NDS_ROZN, -PRICE_WO_NDS_CL, CLIENT_NR, CLIENT_DISCOUNT, "
                              "D_OPLATY_CL_ORIENTIR, D_POLUCHENIA_CL, RASH_NAKL_NUM, %2, %3, "
                              "COALESCE(%4, CHEQUE_NR) FROM skltovar WHERE %5 ORDER BY RECNO RETURNING RECNO")
                   .arg(carried, typedParameter(store, QStringLiteral("sRefund"), ColumnType::Text),
                        typedParameter(store, QStringLiteral("dToday"), ColumnType::Date),
                        typedParameter(store, QStringLiteral("sCheque"), ColumnType::Text),
                        units.condition()));
    q.bind(QStringLiteral("sRefund"), UnitState::letter(State::Refund))
        .bind(QStringLiteral("dToday"), today)
        .bind(QStringLiteral("sCheque"), cheque);
    units.bind(q);
    return returnedRecnos(q);
}

// The units back on the shelf, without a client. Transport costs paid and brought back are a refund of
// money only; nothing re-enters stock.
QList<qint64> insertStock(Store &store, const RecnoList &units)
{
    SqlQuery q(store,
               QStringLiteral("INSERT INTO skltovar (%1, CLIENT_NR, STATE) SELECT %1, 0, %2 FROM skltovar "
                              "WHERE %3 AND (GROUPCODE IS NULL OR GROUPCODE <> :sTransport) ORDER BY RECNO "
                              "RETURNING RECNO")
                   .arg(carried, typedParameter(store, QStringLiteral("sStock"), ColumnType::Text),
                        units.condition()));
    q.bind(QStringLiteral("sStock"), UnitState::letter(State::OnStock))
        .bind(QStringLiteral("sTransport"), SalesUnits::transportGroup());
    units.bind(q);
    return returnedRecnos(q);
}

// Holds what differs between a cash return and a bank return: the two conditions, the paid state
// the units must be in, the cheque written on the refund rows, and the log text.
struct PaidLine
{
    QString refundsWhere, unitsWhere;
    // Binds the values of the line; `refunds` selects the refund condition, else the paid units'.
    std::function<void(SqlQuery &, bool refunds)> bind;
    State paid;
    QString refundCheque; // empty: the unit's own cheque number
    std::function<QString(const Unit &)> logText;
};

// Runs the refund check and the unit select once before the question and again inside the
// transaction. The early pass refuses before asking anything; the second pass catches changes made
// by others while the question was open.
ReturnResult returnPaid(Store &store, const ActingUser &user, qint64 client, const PaidLine &line,
                        const QString &partNumber, const Confirm &confirm, const QDate &today)
{
    SalesUnits::client(store, client);
    auto refunds = [&] {
        SqlQuery q(store, QStringLiteral("SELECT COUNT(*) AS N FROM skltovar WHERE ") + line.refundsWhere);
        line.bind(q, true);
        // :y is bound here, after the line's own values, because every refund condition compares
        // the state with it.
        q.bind(QStringLiteral("y"), UnitState::letter(State::Refund)).exec();
        return q.next() ? q.integer(QStringLiteral("N")) : 0;
    };
    if (refunds() > 0)
        throw UserError(ClientReturns::alreadyReturned());
    auto select = [&] {
        SqlQuery q(store, QStringLiteral("SELECT %1 FROM skltovar WHERE %2 ORDER BY RECNO")
                              .arg(SalesUnits::unitColumns(), line.unitsWhere));
        line.bind(q, false);
        // :s is bound to the line's paid state, so only units still paid in that way are selected.
        q.bind(QStringLiteral("s"), UnitState::letter(line.paid)).exec();
        return SalesUnits::readUnits(q);
    };
    const QList<Unit> shown = select();
    ReturnResult r;
    // With no paid units the result has done false and nothing is asked.
    if (shown.isEmpty())
        return r;
    if (!confirm(ClientReturns::question(partNumber, shown.first().partName)))
        return r;
    Transaction tx(store);
    // Checked again inside the transaction: another workstation may have taken the same line back, or
    // cancelled its payment, since the question was asked.
    if (refunds() > 0)
        throw UserError(ClientReturns::alreadyReturned());
    const QList<Unit> units = select();
    // Any difference in the RECNO list, whether a unit was added, removed or replaced, refuses the
    // whole return.
    if (recnosOf(units) != recnosOf(shown))
        throw UserError(UnitTransitions::staleListRefusal());
    QList<QPair<qint64, QString>> logged;
    for (const Unit &u : units)
        logged.append({u.recno, line.logText(u)});
    OperationLog::appendEach(store, user.name, logged);
    // One RecnoList feeds both inserts, so the refund rows and the stock rows are built from the
    // same rows.
    const RecnoList listed(store, recnosOf(units));
    r.refundRows = insertRefunds(store, listed, line.refundCheque, today);
    r.stockRows = insertStock(store, listed);
    // A listed row that vanished before the insert would give fewer refund rows. The throw then
    // leaves the transaction uncommitted, so no logs or inserted rows remain.
    if (r.refundRows.size() != units.size())
        throw UserError(UnitTransitions::staleListRefusal());
    // Both the stock view and this client's views are told, because new stock rows were added and
    // new refund rows now belong to the client.
    store.announce(ChangeTopic::ownStock());
    store.announce(ChangeTopic::client(client));
    tx.commit();
    // done and units are set only after the commit, so a caller that sees done true knows the
    // return is stored.
    r.done = true;
    r.units = recnosOf(units);
    return r;
}

} // namespace

QString ClientReturns::alreadyReturned() { return QStringLiteral("Указанный товар уже возвращен!"); }

QString ClientReturns::question(const QString &partNumber, const QString &partName)
{
    return QStringLiteral("Вы хотите вернуть товар на склад ?\r\r%1 --> %2").arg(partNumber, partName);
}

QString ClientReturns::transportQuestion(const QString &partNumber, const QString &partName)
{
    return QStringLiteral("Вы хотите удалить транспортные расходы из накладной ?\r\r%1 --> %2")
        .arg(partNumber, partName);
}

// The line is fixed by delivery note, part, issue date, due payment date and client, and it takes
// both issued states.
ReturnResult ClientReturns::returnIssued(Store &store, const ActingUser &user, qint64 client,
                                         const QString &note, const QString &partNumber, const QDate &issued,
                                         const QDate &due, const Confirm &confirm,
                                         std::optional<int> shownCount)
{
    SalesUnits::client(store, client);
    const QString number = SalesUnits::documentNumber(note);
    auto select = [&] {
        SqlQuery q(store,
                   QStringLiteral("SELECT %1 FROM skltovar WHERE RASH_NAKL_NUM = :n AND %2 "
                                  "AND (STATE || '') IN (:k, :pp) AND D_POLUCHENIA_CL = :i "
                                  "AND D_OPLATY_CL_ORIENTIR = :d AND CLIENT_NR + 0 = :c ORDER BY RECNO")
                       .arg(SalesUnits::unitColumns(), SalesUnits::partOfLine(store)));
        q.bind(QStringLiteral("n"), number)
            .bind(QStringLiteral("p"), partNumber)
            .bind(QStringLiteral("pf"), partNumber)
            .bind(QStringLiteral("k"), UnitState::letter(State::Issued))
            .bind(QStringLiteral("pp"), UnitState::letter(State::IssuedPartner))
            .bind(QStringLiteral("i"), issued)
            .bind(QStringLiteral("d"), due)
            .bind(QStringLiteral("c"), client)
            .exec();
        return SalesUnits::readUnits(q);
    };
    const QList<Unit> shown = select();
    ReturnResult r;
    if (shown.isEmpty())
        return r;
    // The user answers for the count on the screen: a line that has grown or shrunk since is not his.
    if (shownCount && *shownCount != shown.size())
        throw UserError(UnitTransitions::staleListRefusal());
    // Whether the line counts as transport is taken from its first unit; that choice picks the
    // question only.
    r.transport = shown.first().isTransport();
    const QString name = shown.first().partName;
    if (!confirm(r.transport ? transportQuestion(partNumber, name) : question(partNumber, name)))
        return r;
    Transaction tx(store);
    const QList<Unit> units = select();
    if (recnosOf(units) != recnosOf(shown))
        throw UserError(UnitTransitions::staleListRefusal());
    // The line may mix goods and transport units: goods are returned to stock and transport units
    // are deleted.
    QList<qint64> goods, transport;
    for (const Unit &u : units)
        (u.isTransport() ? transport : goods) << u.recno;
    const QString firm = SalesUnits::firmCode(store);
    // Goods leave either issued state for stock, with the take-back columns cleared; the move
    // carries the delete-note log text, the user and the client.
    UnitMove back{{State::Issued, State::IssuedPartner},
                  State::OnStock,
                  {},
                  UnitState::clearOnIssuedTakeBack(),
                  OperationLog::deleteRashNakl(number, client),
                  user.name,
                  client,
                  true};
    UnitTransitions::apply(store, goods, back);
    // Transport units are logged with the transport part appended to the note text, then deleted
    // only while they are still issued to this client. If the deleted count differs from the list,
    // the whole return is refused.
    if (!transport.isEmpty()) {
        OperationLog::appendForUnits(store, user.name,
                                     OperationLog::deleteRashNakl(number, client) + QLatin1Char(' ')
                                         + SalesUnits::transportPart(firm),
                                     transport);
        const RecnoList listed(store, transport);
        SqlQuery del(store,
                     QStringLiteral("DELETE FROM skltovar WHERE %1 AND STATE IN (:k, :pp) AND CLIENT_NR = :c")
                         .arg(listed.condition()));
        listed.bind(del);
        del.bind(QStringLiteral("k"), UnitState::letter(State::Issued))
            .bind(QStringLiteral("pp"), UnitState::letter(State::IssuedPartner))
            .bind(QStringLiteral("c"), client)
            .exec();
        if (del.rowsAffected() != transport.size())
            throw UserError(UnitTransitions::staleListRefusal());
        // Only the client is announced here, since deleting transport rows adds nothing to stock.
        store.announce(ChangeTopic::client(client));
    }
    tx.commit();
    r.done = true;
    r.units = recnosOf(units);
    return r;
}

// An empty refund cheque makes each refund row keep the unit's own cheque. The binder ignores the
// flag because both conditions use the same named values.
ReturnResult ClientReturns::returnCash(Store &store, const ActingUser &user, qint64 client, const QString &cheque,
                                       const QString &partNumber, const Confirm &confirm, const QDate &today)
{
    const QString number = SalesUnits::documentNumber(cheque);
    PaidLine line{QStringLiteral("CHEQUE_NR = :q AND ") + SalesUnits::partOfLine(store)
                      + QStringLiteral(" AND (STATE || '') = :y AND CLIENT_NR + 0 = :c"),
                  QStringLiteral("CHEQUE_NR = :q AND ") + SalesUnits::partOfLine(store)
                      + QStringLiteral(" AND (STATE || '') = :s AND CLIENT_NR + 0 = :c"),
                  [&](SqlQuery &q, bool) {
                      q.bind(QStringLiteral("q"), number)
                          .bind(QStringLiteral("p"), partNumber)
                          .bind(QStringLiteral("pf"), partNumber)
                          .bind(QStringLiteral("c"), client);
                  },
                  State::PaidCash,
                  {},
                  [](const Unit &u) { return OperationLog::returnCheque(u.chequeNr, u.clientNr); }};
    return returnPaid(store, user, client, line, partNumber, confirm, today);
}

// Refund rows get the bank mark as their cheque, which is what bankPaid and cancelBank look for.
// :b is bound only for the refund condition, the only one that uses it.
ReturnResult ClientReturns::returnBank(Store &store, const ActingUser &user, qint64 client, const QString &note,
                                       qint64 orderNr, const QString &partNumber, const Confirm &confirm,
                                       const QDate &today)
{
    const QString number = SalesUnits::documentNumber(note);
    PaidLine line{QStringLiteral("RASH_NAKL_NUM = :n AND ORDER_NR = :o AND ") + SalesUnits::partOfLine(store)
                      + QStringLiteral(" AND (STATE || '') = :y "
                                       "AND CHEQUE_NR = :b AND CLIENT_NR + 0 = :c"),
                  QStringLiteral("RASH_NAKL_NUM = :n AND ORDER_NR = :o AND ") + SalesUnits::partOfLine(store)
                      + QStringLiteral(" AND (STATE || '') = :s "
                                       "AND CLIENT_NR + 0 = :c"),
                  [&](SqlQuery &q, bool refunds) {
                      q.bind(QStringLiteral("n"), number)
                          .bind(QStringLiteral("o"), orderNr)
                          .bind(QStringLiteral("p"), partNumber)
                          .bind(QStringLiteral("pf"), partNumber)
                          .bind(QStringLiteral("c"), client);
                      if (refunds)
                          q.bind(QStringLiteral("b"), ClientPayments::bankMark());
                  },
                  State::PaidBank,
                  ClientPayments::bankMark(),
                  [](const Unit &u) {
                      return OperationLog::returnBank(u.rashNaklNum, u.orderNr, u.clientNr);
                  }};
    return returnPaid(store, user, client, line, partNumber, confirm, today);
}

// Lists every refund row of the client, whether from a cash or a bank sale, grouped by order,
// note, cheque, part and return date; N is the number of units in each group.
QList<ReturnLine> ClientReturns::list(Store &store, qint64 client)
{
    SqlQuery q(store, QStringLiteral("SELECT ORDER_NR, RASH_NAKL_NUM, CHEQUE_NR, PARTNUMBER, PARTNAME, D_OPLATY_CL, "
                                     "COUNT(*) AS N FROM skltovar WHERE CLIENT_NR = :c AND STATE = :y "
                                     "GROUP BY ORDER_NR, RASH_NAKL_NUM, CHEQUE_NR, PARTNUMBER, PARTNAME, D_OPLATY_CL "
                                     "ORDER BY D_OPLATY_CL, ORDER_NR, RASH_NAKL_NUM, CHEQUE_NR, PARTNUMBER"));
    q.bind(QStringLiteral("c"), client).bind(QStringLiteral("y"), UnitState::letter(State::Refund)).exec();
    QList<ReturnLine> out;
    while (q.next())
        out << ReturnLine{q.integer(QStringLiteral("ORDER_NR")), q.text(QStringLiteral("RASH_NAKL_NUM")),
                          q.text(QStringLiteral("CHEQUE_NR")),   q.text(QStringLiteral("PARTNUMBER")),
                          q.text(QStringLiteral("PARTNAME")),    q.date(QStringLiteral("D_OPLATY_CL")),
                          int(q.integer(QStringLiteral("N")))};
    return out;
}
