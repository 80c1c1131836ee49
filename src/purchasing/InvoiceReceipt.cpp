#include "purchasing/InvoiceReceipt.h"

#include "store/OperationLog.h"
#include "store/RecnoChunks.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitState.h"
#include "store/UnitTransitions.h"
#include "store/Vat.h"

using UnitState::State;

namespace InvoiceReceipt {

namespace {

const UnitState::StateSet &zeroCostCandidates()
{
    // Units that were reserved, issued or sold before any invoice gave them a cost.
    static const UnitState::StateSet set{State::PaidBank, State::PaidCash, State::Issued, State::IssuedPartner,
                                         State::Reserved, State::PaymentBasket, State::HandOverBasket};
    return set;
}

QString partWhere(Store &store)
{
    const Dialect &d = store.dialect();
    return QStringLiteral("%1 = %2 AND %3 = %4")
        .arg(d.fold(QStringLiteral("PARTNUMBER")), d.fold(QStringLiteral(":part")), d.fold(QStringLiteral("GROUPCODE")),
             d.fold(QStringLiteral(":grp")));
}

QList<QPair<QString, QVariant>> receiptColumns(const Receipt &r)
{
    return {{QStringLiteral("PRICE_WO_NDS_VHOD"), QVariant::fromValue(r.price)},
            {QStringLiteral("PRIH_NAKL_TYPE"), r.key.type},
            {QStringLiteral("PRIH_NAKL_NUM"), r.key.number},
            {QStringLiteral("PRIH_NAKL_DATA"), r.key.date},
            {QStringLiteral("PRIH_NAKL_SUPP"), r.supplierNumber}};
}

// Step 1: zero-cost units of the part and group that already left take this invoice's cost; as many new
// free units re-enter stock with the old attribution and no cost.
int reattribute(Store &store, const Receipt &r)
{
    SqlQuery q(store, QStringLiteral("SELECT RECNO, SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, SO_SKLADA, PRIH_NAKL_TYPE, "
                                     "PRIH_NAKL_NUM, PRIH_NAKL_DATA, CROSSNUMBER, PRIH_NAKL_SUPP, CLIENT_NR FROM skltovar "
                                     "WHERE ")
                          + partWhere(store)
                          // The state set covers most of the table: written as an expression, it keeps the
                          // engine on the part index instead of the state index.
                          + QStringLiteral(" AND (STATE || '') IN (%1) "
                                           "AND COALESCE(PRICE_WO_NDS_VHOD, 0) = 0 ORDER BY RECNO LIMIT :n")
                                .arg(zeroCostCandidates().placeholders()));
    q.bind(QStringLiteral("part"), r.row.partNumber).bind(QStringLiteral("grp"), r.row.groupCode).bind(QStringLiteral("n"), r.count);
    zeroCostCandidates().bind(q);
    q.exec();
    struct Taken { qint64 recno, client; Row copy; };
    QList<Taken> taken;
    while (q.next()) {
        Row copy{{QStringLiteral("STATE"), UnitState::letter(State::OnStock)}, {QStringLiteral("CLIENT_NR"), 0}};
        for (const char *c : {"SUPPLIER", "PARTNUMBER", "GROUPCODE", "PARTNAME", "SO_SKLADA", "PRIH_NAKL_TYPE",
                              "PRIH_NAKL_NUM", "PRIH_NAKL_DATA", "CROSSNUMBER", "PRIH_NAKL_SUPP"}) {
            const QString col = QString::fromLatin1(c);
            copy.append({col, col == QLatin1String("PRIH_NAKL_DATA") ? QVariant(q.date(col)) : QVariant(q.text(col))});
        }
        taken.append({q.integer(QStringLiteral("RECNO")), q.integer(QStringLiteral("CLIENT_NR")), copy});
    }
    if (taken.isEmpty())
        return 0;
    QList<qint64> recnos;
    for (const Taken &t : taken) {
        const qint64 recno = RowWriter::insertReturning(store, QStringLiteral("skltovar"), t.copy, QStringLiteral("RECNO"));
        OperationLog::append(store, r.manager, IncomingInvoices::addLogText(r.key, 0), recno);
        OperationLog::append(store, r.manager, IncomingInvoices::addLogText(r.key, t.client), t.recno);
        RowWriter::insert(store, QStringLiteral("prihreattr"),
                          {{QStringLiteral("PRIH_NAKL_TYPE"), r.key.type},
                           {QStringLiteral("PRIH_NAKL_DATA"), r.key.date},
                           {QStringLiteral("PRIH_NAKL_NUM"), r.key.number},
                           {QStringLiteral("PARTNUMBER"), r.row.partNumber},
                           {QStringLiteral("GROUPCODE"), r.row.groupCode},
                           {QStringLiteral("UNIT_RECNO"), t.recno},
                           {QStringLiteral("COPY_RECNO"), recno}});
        recnos << t.recno;
    }
    // Only units still without a cost and in one of those states take it.
    QList<QPair<QString, QVariant>> set = receiptColumns(r);
    for (const RecnoChunks::Chunk &chunk : RecnoChunks(recnos)) {
        QStringList sets;
        for (int i = 0; i < set.size(); ++i)
            sets << QStringLiteral("%1 = :v%2").arg(set[i].first).arg(i);
        SqlQuery u(store, QStringLiteral("UPDATE skltovar SET %1 WHERE %2 AND STATE IN (%3) "
                                         "AND COALESCE(PRICE_WO_NDS_VHOD, 0) = 0")
                              .arg(sets.join(QStringLiteral(", ")), chunk.condition(),
                                   zeroCostCandidates().placeholders()));
        const TableDef &units = Schema::require(QStringLiteral("skltovar"));
        for (int i = 0; i < set.size(); ++i)
            u.bindAs(QStringLiteral("v%1").arg(i), units.column(set[i].first)->type, set[i].second);
        chunk.bind(u);
        zeroCostCandidates().bind(u);
        u.exec();
        if (u.rowsAffected() != chunk.size())
            throw UserError(IncomingInvoices::changedByOthersText());
    }
    return int(taken.size());
}

// Step 2: waiting units of the part, "W" before "Z", in RECNO order, whatever supplier they were ordered
// from (they keep it). Returns how many were filled.
int fillWaiting(Store &store, const Receipt &r, int wanted, LinePosted &posted)
{
    int filled = 0;
    for (State waiting : {State::Ordered, State::ToOrder}) {
        if (filled >= wanted)
            break;
        SqlQuery q(store, QStringLiteral("SELECT RECNO, CLIENT_NR FROM skltovar WHERE ") + partWhere(store)
                              + QStringLiteral(" AND STATE = :st ORDER BY RECNO LIMIT :n"));
        q.bind(QStringLiteral("part"), r.row.partNumber)
            .bind(QStringLiteral("grp"), r.row.groupCode)
            .bind(QStringLiteral("st"), UnitState::letter(waiting))
            .bind(QStringLiteral("n"), wanted - filled);
        q.exec();
        QList<qint64> forClients, forStock;
        QList<QPair<qint64, qint64>> logged;
        while (q.next()) {
            const qint64 client = q.integer(QStringLiteral("CLIENT_NR"));
            (client > 0 ? forClients : forStock) << q.integer(QStringLiteral("RECNO"));
            logged.append({q.integer(QStringLiteral("RECNO")), client});
        }
        QList<QPair<QString, QVariant>> set = receiptColumns(r);
        set.append({QStringLiteral("CROSSNUMBER"), r.row.crossNumber});
        for (const auto &[recnos, to] : {std::pair{forClients, State::Reserved}, std::pair{forStock, State::OnStock}}) {
            if (recnos.isEmpty())
                continue;
            UnitMove move{{waiting}, to, set};
            move.requireAll = true;
            const QList<qint64> moved = UnitTransitions::apply(store, recnos, move);
            (to == State::Reserved ? posted.reserved : posted.stocked) += int(moved.size());
        }
        for (const auto &[recno, client] : logged)
            OperationLog::append(store, r.manager, IncomingInvoices::addLogText(r.key, client), recno);
        filled += int(logged.size());
    }
    return filled;
}

} // namespace

bool hasLine(Store &store, const InvoiceKey &key, const QString &partNumber, const QString &groupCode)
{
    SqlQuery q(store, QStringLiteral("SELECT 1 FROM prihtovar WHERE ") + InvoiceKey::where()
                          + QStringLiteral(" AND PARTNUMBER = :part AND GROUPCODE = :grp"));
    key.bindTo(q).bind(QStringLiteral("part"), partNumber).bind(QStringLiteral("grp"), groupCode).exec();
    return q.next();
}

void checkCount(int count)
{
    if (count < 0 || count > IncomingInvoices::MaxCount)
        throw UserError(IncomingInvoices::countRangeText());
}

LinePosted receive(Store &store, const Receipt &r)
{
    checkCount(r.count);
    Transaction tx(store);
    RowWriter::insert(store, QStringLiteral("prihtovar"),
                      {{QStringLiteral("PRIH_NAKL_TYPE"), r.key.type},
                       {QStringLiteral("PRIH_NAKL_DATA"), r.key.date},
                       {QStringLiteral("PRIH_NAKL_NUM"), r.key.number},
                       {QStringLiteral("PARTNUMBER"), r.row.partNumber},
                       {QStringLiteral("GROUPCODE"), r.row.groupCode},
                       {QStringLiteral("PARTNAME"), r.row.partName},
                       {QStringLiteral("PARTCOUNT"), r.count},
                       {QStringLiteral("PRICE_WO_NDS"), QVariant::fromValue(r.price)},
                       {QStringLiteral("PRICE_W_NDS"), QVariant::fromValue(r.priceWithVat)},
                       {QStringLiteral("CROSSNUMBER"), r.row.crossNumber}});
    LinePosted posted;
    if (r.count > 0) {
        posted.reattributed = reattribute(store, r);
        const int rest = r.count - posted.reattributed;
        const int filled = rest > 0 ? fillWaiting(store, r, rest, posted) : 0;
        Row unit{{QStringLiteral("STATE"), UnitState::letter(State::OnStock)},
                 {QStringLiteral("SUPPLIER"), r.supplier},
                 {QStringLiteral("PARTNUMBER"), r.row.partNumber},
                 {QStringLiteral("GROUPCODE"), r.row.groupCode},
                 {QStringLiteral("PARTNAME"), r.row.partName},
                 {QStringLiteral("CROSSNUMBER"), r.row.crossNumber},
                 {QStringLiteral("CLIENT_NR"), 0}};
        unit += receiptColumns(r);
        for (int i = filled; i < rest; ++i) {
            const qint64 recno = RowWriter::insertReturning(store, QStringLiteral("skltovar"), unit, QStringLiteral("RECNO"));
            OperationLog::append(store, r.manager, IncomingInvoices::addLogText(r.key, 0), recno);
            ++posted.created;
        }
    }
    tx.commit();
    return posted;
}

InvoiceTotals recomputeTotals(Store &store, const InvoiceKey &key)
{
    // Prices are kept in ten-thousandths, so the engine's integer sum is the exact total.
    SqlQuery sum(store, QStringLiteral("SELECT COALESCE(SUM(PRICE_WO_NDS * PARTCOUNT), 0) AS S FROM prihtovar WHERE ")
                            + InvoiceKey::where());
    key.bindTo(sum).exec();
    // PostgreSQL sums BIGINT products as NUMERIC: a total beyond the 64-bit range arrives as text that does
    // not convert, and must be refused rather than read as zero.
    bool exact = true;
    const qint64 raw = sum.next() ? sum.value(0).toLongLong(&exact) : 0;
    if (!exact)
        throw StoreError(QStringLiteral("Сумма приходной накладной %1 вне допустимых пределов").arg(key.displayed()));
    const Money goods = Money::fromRaw(raw);
    SqlQuery t(store, QStringLiteral("SELECT TRANSPRASH FROM prihnakl WHERE ") + InvoiceKey::where());
    key.bindTo(t).exec();
    if (!t.next())
        throw UserError(QStringLiteral("Приходная накладная %1 не найдена").arg(key.displayed()));
    const Money transport = t.money(QStringLiteral("TRANSPRASH"));
    const Money vat = Vat::fromSettings(store).taxRounded(goods + transport);
    SqlQuery u(store, QStringLiteral("UPDATE prihnakl SET SUMMA_WO_NDS = :goods, NDS = :vat WHERE ") + InvoiceKey::where());
    key.bindTo(u).bind(QStringLiteral("goods"), goods).bind(QStringLiteral("vat"), vat).exec();
    return {goods, vat, transport};
}

} // namespace InvoiceReceipt
