/*
 * Lists and moves single stock units of one client window line into the hand-over or payment
 * basket. list builds one query from a shared client-and-state prefix plus the conditions of the
 * chosen mode; move runs the matching state transition inside a transaction. In both pay modes the
 * source state is the client's issued state, so an unknown client id makes both methods throw
 * UserError. move expects the RECNOs that list returned for the same Selection.
 */
#include "sales/StockMarking.h"

#include "sales/SalesUnits.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/Transaction.h"
#include "store/UnitTransitions.h"

using UnitState::State;

QString StockMarking::caption(Mode mode)
{
    return mode == Mode::Receive ? QStringLiteral("Добавление в корзину для выдачи")
                                 : QStringLiteral("Добавление в корзину для оплаты");
}

QList<StockMarking::Unit> StockMarking::list(Store &store, const Selection &s)
{
    // The trailing space lets the mode conditions below start directly with AND.
    const QString columns = QStringLiteral("SELECT RECNO, PARTNUMBER, PARTNAME, PRICE_WO_NDS_CL, STATE "
                                           "FROM skltovar WHERE CLIENT_NR = :c AND STATE = :s ");
    QString where;
    QString state;
    switch (s.mode) {
    case Mode::Receive:
        where = QStringLiteral("AND ORDER_NR = :o AND ORDER_DATA = :od AND PARTNUMBER = :p");
        state = UnitState::letter(State::Reserved);
        break;
    case Mode::PayLine:
        where = QStringLiteral("AND RASH_NAKL_NUM = :n AND PARTNUMBER = :p AND D_POLUCHENIA_CL = :i "
                               "AND D_OPLATY_CL_ORIENTIR = :d");
        // A partner and any other client keep issued units in different states, so the state is
        // looked up per client; client() throws UserError for a missing client before any query
        // runs.
        state = UnitState::letter(SalesUnits::client(store, s.client).issued);
        break;
    case Mode::PayNote:
        where = QStringLiteral("AND RASH_NAKL_NUM = :n AND D_POLUCHENIA_CL = :i");
        state = UnitState::letter(SalesUnits::client(store, s.client).issued);
        break;
    }
    SqlQuery q(store, columns + where + QStringLiteral(" ORDER BY RECNO"));
    q.bind(QStringLiteral("c"), s.client).bind(QStringLiteral("s"), state);
    // Receive binds o, od and p; PayLine binds n, i, p and d; PayNote binds only n and i, matching
    // the placeholders each where clause contains.
    if (s.mode == Mode::Receive)
        q.bind(QStringLiteral("o"), s.orderNr).bind(QStringLiteral("od"), s.orderDate);
    else
        q.bind(QStringLiteral("n"), SalesUnits::documentNumber(s.note)).bind(QStringLiteral("i"), s.issued);
    if (s.mode != Mode::PayNote)
        q.bind(QStringLiteral("p"), s.partNumber);
    if (s.mode == Mode::PayLine)
        q.bind(QStringLiteral("d"), s.due);
    q.exec();
    QList<Unit> out;
    while (q.next())
        out << Unit{q.integer(QStringLiteral("RECNO")), q.text(QStringLiteral("PARTNUMBER")),
                    q.text(QStringLiteral("PARTNAME")), q.money(QStringLiteral("PRICE_WO_NDS_CL")),
                    q.text(QStringLiteral("STATE"))};
    return out;
}

int StockMarking::move(Store &store, const Selection &s, const QList<qint64> &recnos)
{
    // With nothing chosen, no transaction is opened and 0 is returned.
    if (recnos.isEmpty())
        return 0;
    Transaction tx(store);
    // Receive moves from Reserved; both pay modes replace this with the client's issued state as
    // the only source.
    UnitMove m{{State::Reserved}, State::HandOverBasket};
    if (s.mode != Mode::Receive)
        m = UnitMove{{SalesUnits::client(store, s.client).issued}, State::PaymentBasket};
    m.client = s.client;
    m.requireAll = true;
    const int moved = int(UnitTransitions::apply(store, recnos, m).size());
    // If apply throws, commit is never reached and the exception leaves the method.
    tx.commit();
    return moved;
}
