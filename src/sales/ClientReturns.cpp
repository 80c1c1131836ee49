#include "sales/ClientReturns.h"

#include "sales/ClientPayments.h"
#include "sales/SalesUnits.h"
#include "shell/ActingUser.h"
#include "store/ChangeFeed.h"
#include "store/OperationLog.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitTransitions.h"

#include <functional>

using UnitState::State;
using SalesUnits::Unit;

namespace {

QList<qint64> recnosOf(const QList<Unit> &units)
{
    QList<qint64> out;
    for (const Unit &u : units)
        out << u.recno;
    return out;
}

QVariant money(Money m) { return QVariant::fromValue(m); }

// What a unit brought back keeps on either new row: identity, purchase, order and receipt columns.
Row carried(const Unit &u)
{
    return {{QStringLiteral("SUPPLIER"), u.supplier},
            {QStringLiteral("PARTNUMBER"), u.partNumber},
            {QStringLiteral("GROUPCODE"), u.groupCode},
            {QStringLiteral("PARTNAME"), u.partName},
            {QStringLiteral("SO_SKLADA"), u.soSklada},
            {QStringLiteral("PRICE_WO_NDS_VHOD"), money(u.priceVhod)},
            {QStringLiteral("ORDER_NR"), u.orderNr},
            {QStringLiteral("ORDER_DATA"), u.orderData},
            {QStringLiteral("D_POSTAVKI_ORIENTIR"), u.postavkiOrientir},
            {QStringLiteral("PRIH_NAKL_TYPE"), u.prihNaklType},
            {QStringLiteral("PRIH_NAKL_NUM"), u.prihNaklNum},
            {QStringLiteral("PRIH_NAKL_DATA"), u.prihNaklData},
            {QStringLiteral("CROSSNUMBER"), u.crossNumber},
            {QStringLiteral("PRIH_NAKL_SUPP"), u.prihNaklSupp}};
}

// The refund row: a copy of the sold unit with the client price negated and the return date.
qint64 insertRefund(Store &store, const Unit &u, const QString &cheque, const QDate &today)
{
    Row row = carried(u);
    row += {{QStringLiteral("PRICE_WO_NDS_ROZN"), money(u.priceRozn)},
            {QStringLiteral("PRICE_WO_NDS_CL"), money(-u.priceCl)},
            {QStringLiteral("CLIENT_NR"), u.clientNr},
            {QStringLiteral("CLIENT_DISCOUNT"), u.clientDiscount},
            {QStringLiteral("D_OPLATY_CL_ORIENTIR"), u.oplatyOrientir},
            {QStringLiteral("D_POLUCHENIA_CL"), u.polucheniaCl},
            {QStringLiteral("RASH_NAKL_NUM"), u.rashNaklNum},
            {QStringLiteral("STATE"), UnitState::letter(State::Refund)},
            {QStringLiteral("D_OPLATY_CL"), today},
            {QStringLiteral("CHEQUE_NR"), cheque}};
    return RowWriter::insertReturning(store, QStringLiteral("skltovar"), row, QStringLiteral("RECNO"));
}

// The unit back on the shelf, without a client.
qint64 insertStock(Store &store, const Unit &u)
{
    Row row = carried(u);
    row += {{QStringLiteral("CLIENT_NR"), 0}, {QStringLiteral("STATE"), UnitState::letter(State::OnStock)}};
    return RowWriter::insertReturning(store, QStringLiteral("skltovar"), row, QStringLiteral("RECNO"));
}

struct PaidLine
{
    QString refundsWhere, unitsWhere;
    // Binds the values of the line; `refunds` selects the refund condition, else the paid units'.
    std::function<void(SqlQuery &, bool refunds)> bind;
    State paid;
    QString refundCheque; // empty: the unit's own cheque number
    std::function<QString(const Unit &)> logText;
};

ReturnResult returnPaid(Store &store, const ActingUser &user, qint64 client, const PaidLine &line,
                        const QString &partNumber, const Confirm &confirm, const QDate &today)
{
    SalesUnits::client(store, client);
    auto refunds = [&] {
        SqlQuery q(store, QStringLiteral("SELECT COUNT(*) AS N FROM skltovar WHERE ") + line.refundsWhere);
        line.bind(q, true);
        q.bind(QStringLiteral("y"), UnitState::letter(State::Refund)).exec();
        return q.next() ? q.integer(QStringLiteral("N")) : 0;
    };
    if (refunds() > 0)
        throw UserError(ClientReturns::alreadyReturned());
    auto select = [&] {
        SqlQuery q(store, QStringLiteral("SELECT %1 FROM skltovar WHERE %2 ORDER BY RECNO")
                              .arg(SalesUnits::unitColumns(), line.unitsWhere));
        line.bind(q, false);
        q.bind(QStringLiteral("s"), UnitState::letter(line.paid)).exec();
        return SalesUnits::readUnits(q);
    };
    const QList<Unit> shown = select();
    ReturnResult r;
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
    if (recnosOf(units) != recnosOf(shown))
        throw UserError(UnitTransitions::staleListRefusal());
    for (const Unit &u : units) {
        OperationLog::append(store, user.name, line.logText(u), u.recno);
        r.refundRows << insertRefund(store, u, line.refundCheque.isEmpty() ? u.chequeNr : line.refundCheque, today);
        // Transport costs paid and brought back are a refund of money only; nothing re-enters stock.
        if (!u.isTransport())
            r.stockRows << insertStock(store, u);
    }
    tx.commit();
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

ReturnResult ClientReturns::returnIssued(Store &store, const ActingUser &user, qint64 client, const QString &note,
                                         const QString &partNumber, const QDate &issued, const QDate &due,
                                         const Confirm &confirm)
{
    SalesUnits::client(store, client);
    const QString number = SalesUnits::documentNumber(note);
    auto select = [&] {
        SqlQuery q(store, QStringLiteral("SELECT %1 FROM skltovar WHERE RASH_NAKL_NUM = :n AND PARTNUMBER = :p "
                                         "AND STATE IN (:k, :pp) AND D_POLUCHENIA_CL = :i "
                                         "AND D_OPLATY_CL_ORIENTIR = :d AND CLIENT_NR = :c ORDER BY RECNO")
                              .arg(SalesUnits::unitColumns()));
        q.bind(QStringLiteral("n"), number)
            .bind(QStringLiteral("p"), partNumber)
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
    r.transport = shown.first().isTransport();
    const QString name = shown.first().partName;
    if (!confirm(r.transport ? transportQuestion(partNumber, name) : question(partNumber, name)))
        return r;
    Transaction tx(store);
    const QList<Unit> units = select();
    if (recnosOf(units) != recnosOf(shown))
        throw UserError(UnitTransitions::staleListRefusal());
    QList<qint64> goods, transport;
    for (const Unit &u : units)
        (u.isTransport() ? transport : goods) << u.recno;
    const QString firm = SalesUnits::firmCode(store);
    UnitMove back{{State::Issued, State::IssuedPartner},
                  State::OnStock,
                  {},
                  UnitState::clearOnIssuedTakeBack(),
                  OperationLog::deleteRashNakl(number, client),
                  user.name,
                  client,
                  true};
    UnitTransitions::apply(store, goods, back);
    for (qint64 recno : transport) {
        OperationLog::append(store, user.name,
                             OperationLog::deleteRashNakl(number, client) + QLatin1Char(' ') +
                                 SalesUnits::transportPart(firm),
                             recno);
        SqlQuery del(store, QStringLiteral("DELETE FROM skltovar WHERE RECNO = :r AND STATE IN (:k, :pp) "
                                           "AND CLIENT_NR = :c"));
        del.bind(QStringLiteral("r"), recno)
            .bind(QStringLiteral("k"), UnitState::letter(State::Issued))
            .bind(QStringLiteral("pp"), UnitState::letter(State::IssuedPartner))
            .bind(QStringLiteral("c"), client)
            .exec();
        if (del.rowsAffected() != 1)
            throw UserError(UnitTransitions::staleListRefusal());
        store.announce(ChangeTopic::client(client));
    }
    tx.commit();
    r.done = true;
    r.units = recnosOf(units);
    return r;
}

ReturnResult ClientReturns::returnCash(Store &store, const ActingUser &user, qint64 client, const QString &cheque,
                                       const QString &partNumber, const Confirm &confirm, const QDate &today)
{
    const QString number = SalesUnits::documentNumber(cheque);
    PaidLine line{QStringLiteral("CHEQUE_NR = :q AND PARTNUMBER = :p AND STATE = :y AND CLIENT_NR = :c"),
                  QStringLiteral("CHEQUE_NR = :q AND PARTNUMBER = :p AND STATE = :s AND CLIENT_NR = :c"),
                  [&](SqlQuery &q, bool) {
                      q.bind(QStringLiteral("q"), number)
                          .bind(QStringLiteral("p"), partNumber)
                          .bind(QStringLiteral("c"), client);
                  },
                  State::PaidCash,
                  {},
                  [](const Unit &u) { return OperationLog::returnCheque(u.chequeNr, u.clientNr); }};
    return returnPaid(store, user, client, line, partNumber, confirm, today);
}

ReturnResult ClientReturns::returnBank(Store &store, const ActingUser &user, qint64 client, const QString &note,
                                       qint64 orderNr, const QString &partNumber, const Confirm &confirm,
                                       const QDate &today)
{
    const QString number = SalesUnits::documentNumber(note);
    PaidLine line{QStringLiteral("RASH_NAKL_NUM = :n AND ORDER_NR = :o AND PARTNUMBER = :p AND STATE = :y "
                                 "AND CHEQUE_NR = :b AND CLIENT_NR = :c"),
                  QStringLiteral("RASH_NAKL_NUM = :n AND ORDER_NR = :o AND PARTNUMBER = :p AND STATE = :s "
                                 "AND CLIENT_NR = :c"),
                  [&](SqlQuery &q, bool refunds) {
                      q.bind(QStringLiteral("n"), number)
                          .bind(QStringLiteral("o"), orderNr)
                          .bind(QStringLiteral("p"), partNumber)
                          .bind(QStringLiteral("c"), client);
                      if (refunds)
                          q.bind(QStringLiteral("b"), ClientPayments::bankMark());
                  },
                  State::PaidBank,
                  ClientPayments::bankMark(),
                  [](const Unit &u) { return OperationLog::returnBank(u.rashNaklNum, u.orderNr, u.clientNr); }};
    return returnPaid(store, user, client, line, partNumber, confirm, today);
}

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
