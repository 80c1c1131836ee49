/*
 * Receives one goods line of an incoming invoice into the unit table `skltovar`: `receive` writes
 * the `prihtovar` row and then, inside one transaction, runs three steps in a fixed order. First,
 * zero-cost units of the part that already left take the line's cost. Next, waiting units are
 * filled. Last, the remaining count becomes new stock units. Each step reduces the count the next
 * one sees, logs every unit it touches to the operation log and announces the stock change feed.
 * `recomputeTotals` is separate: it rewrites the header's goods sum and VAT from the saved lines
 * and is not called by `receive`.
 */
#include "purchasing/InvoiceReceipt.h"

#include "store/ChangeFeed.h"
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

#include <QSet>
#include <algorithm>

using UnitState::State;

namespace InvoiceReceipt {

namespace {

// A function-local static built once and used for both the candidate SELECT and the guarded UPDATE
// in `reattribute`, so both statements test the same state list and bind its placeholders the same
// way.
const UnitState::StateSet &zeroCostCandidates()
{
    // Units that were reserved, issued or sold before any invoice gave them a cost.
    static const UnitState::StateSet set{State::PaidBank, State::PaidCash, State::Issued, State::IssuedPartner,
                                         State::Reserved, State::PaymentBasket, State::HandOverBasket};
    return set;
}

// Both the columns and the `:part`/`:grp` parameters go through the dialect's fold, so matching is
// done on folded values. Every caller must bind `part` and `grp`.
QString partWhere(Store &store)
{
    const Dialect &d = store.dialect();
    return QStringLiteral("%1 = %2 AND %3 = %4")
        .arg(d.fold(QStringLiteral("PARTNUMBER")), d.fold(QStringLiteral(":part")), d.fold(QStringLiteral("GROUPCODE")),
             d.fold(QStringLiteral(":grp")));
}

// The five columns that give a unit this line's cost (without VAT) and its invoice attribution.
// They are written on reattributed, filled and newly created units alike.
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
    // At most `r.count` candidates, oldest RECNO first, so a line never reattributes more units
    // than it brings. A NULL cost counts as zero.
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
    // The identity columns are kept so that each copy returned by the INSERT can be checked
    // against its original.
    struct Taken
    {
        qint64 recno, client;
        QString supplier, partName, invoiceNumber;
    };
    QList<Taken> taken;
    while (q.next())
        taken.append({q.integer(QStringLiteral("RECNO")), q.integer(QStringLiteral("CLIENT_NR")),
                      q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("PARTNAME")),
                      q.text(QStringLiteral("PRIH_NAKL_NUM"))});
    // With no zero-cost candidates nothing is written, and the whole count goes on to
    // `fillWaiting`.
    if (taken.isEmpty())
        return 0;
    QList<qint64> recnos;
    for (const Taken &t : taken)
        recnos << t.recno;
    const RecnoList listed(store, recnos);
    // The copies are written in RECNO order of their originals, so the n-th new RECNO is the copy of the
    // n-th unit; the returned identity columns confirm each pair.
    const QString copied =
        QStringLiteral("SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, SO_SKLADA, PRIH_NAKL_TYPE, "
                       "PRIH_NAKL_NUM, PRIH_NAKL_DATA, CROSSNUMBER, PRIH_NAKL_SUPP");
    // Each original is copied as a free "S" unit with client 0. The copy keeps the original's
    // supplier, names and old invoice columns but gets no cost column, so it re-enters stock
    // uncosted.
    SqlQuery copy(store,
                  QStringLiteral("INSERT INTO skltovar (STATE, CLIENT_NR, %1) SELECT %2, 0, %1 FROM skltovar "
                                 "WHERE %3 ORDER BY RECNO RETURNING RECNO, SUPPLIER, PARTNAME, PRIH_NAKL_NUM")
                      .arg(copied, typedParameter(store, QStringLiteral("sStock"), ColumnType::Text),
                           listed.condition()));
    copy.bind(QStringLiteral("sStock"), UnitState::letter(State::OnStock));
    listed.bind(copy);
    copy.exec();
    struct Copy
    {
        qint64 recno;
        QString supplier, partName, invoiceNumber;
    };
    QList<Copy> copies;
    while (copy.next())
        copies.append({copy.integer(QStringLiteral("RECNO")), copy.text(QStringLiteral("SUPPLIER")),
                       copy.text(QStringLiteral("PARTNAME")), copy.text(QStringLiteral("PRIH_NAKL_NUM"))});
    // RETURNING order is not relied upon. Sorting by RECNO lines the copies up with `taken`, which
    // is already in RECNO order.
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) { return a.recno < b.recno; });
    // A different number of copies means some original stopped matching between the SELECT and the
    // INSERT. The thrown error leaves `receive`'s transaction uncommitted.
    if (copies.size() != taken.size())
        throw UserError(IncomingInvoices::changedByOthersText());
    QList<QPair<qint64, QString>> logged;
    BoundRows pairs(store,
                    {{QStringLiteral("UNIT"), ColumnType::Long}, {QStringLiteral("COPY"), ColumnType::Long}});
    for (int i = 0; i < taken.size(); ++i) {
        const Taken &t = taken[i];
        const Copy &c = copies[i];
        // A mismatch here is not a user situation but broken pairing, hence StoreError rather than
        // UserError.
        if (c.supplier != t.supplier || c.partName != t.partName || c.invoiceNumber != t.invoiceNumber)
            throw StoreError(QStringLiteral("Копии единиц товара записаны не по порядку"));
        // Two log entries per pair: the copy under client 0 and the original under the client it
        // belonged to.
        logged.append({c.recno, IncomingInvoices::addLogText(r.key, 0)});
        logged.append({t.recno, IncomingInvoices::addLogText(r.key, t.client)});
        pairs.append({t.recno, c.recno});
    }
    OperationLog::appendEach(store, r.manager, logged);
    // Each original/copy pair is recorded under the invoice key, part and group. These
    // `prihreattr` rows are what `InvoiceLine::reattributed` counts.
    SqlQuery reattr(store,
                    QStringLiteral("INSERT INTO prihreattr (PRIH_NAKL_TYPE, PRIH_NAKL_DATA, PRIH_NAKL_NUM, "
                                   "PARTNUMBER, GROUPCODE, UNIT_RECNO, COPY_RECNO) "
                                   "SELECT %1, %2, %3, %4, %5, v.UNIT, v.COPY FROM (%6) v")
                        .arg(typedParameter(store, QStringLiteral("kType"), ColumnType::Text),
                             typedParameter(store, QStringLiteral("kDate"), ColumnType::Date),
                             typedParameter(store, QStringLiteral("kNum"), ColumnType::Text),
                             typedParameter(store, QStringLiteral("part"), ColumnType::Text),
                             typedParameter(store, QStringLiteral("grp"), ColumnType::Text), pairs.select()));
    reattr.bind(QStringLiteral("kType"), r.key.type)
        .bind(QStringLiteral("kDate"), r.key.date)
        .bind(QStringLiteral("kNum"), r.key.number)
        .bind(QStringLiteral("part"), r.row.partNumber)
        .bind(QStringLiteral("grp"), r.row.groupCode);
    pairs.bind(reattr);
    reattr.exec();
    store.announce(ChangeTopic::ownStock());
    // Only units still without a cost and in one of those states take it.
    QList<QPair<QString, QVariant>> set = receiptColumns(r);
    {
        const RecnoList listed(store, recnos);
        QStringList sets;
        for (int i = 0; i < set.size(); ++i)
            sets << QStringLiteral("%1 = :v%2").arg(set[i].first).arg(i);
        // The update is guarded by the same state set and a still-zero cost. For example, a line
        // of 5 that found 3 candidates must update exactly 3 rows. Otherwise another workstation
        // changed a unit meanwhile, and the line is refused.
        SqlQuery u(store,
                   QStringLiteral("UPDATE skltovar SET %1 WHERE %2 AND STATE IN (%3) "
                                  "AND COALESCE(PRICE_WO_NDS_VHOD, 0) = 0")
                       .arg(sets.join(QStringLiteral(", ")), listed.condition(),
                            zeroCostCandidates().placeholders()));
        // Column types come from the schema, so each value, including the Money price, is bound
        // with its column's type.
        const TableDef &units = Schema::require(QStringLiteral("skltovar"));
        for (int i = 0; i < set.size(); ++i)
            u.bindAs(QStringLiteral("v%1").arg(i), units.column(set[i].first)->type, set[i].second);
        listed.bind(u);
        zeroCostCandidates().bind(u);
        u.exec();
        if (u.rowsAffected() != listed.size())
            throw UserError(IncomingInvoices::changedByOthersText());
    }
    // Returns how many units took the cost; `receive` subtracts this from the line count.
    return int(taken.size());
}

// Step 2: waiting units of the part, "W" before "Z", in RECNO order, whatever supplier they were ordered
// from (they keep it): a client's unit is reserved for him, a unit for the shop's own stock goes on it.
// Returns how many were filled.
int fillWaiting(Store &store, const Receipt &r, int wanted, LinePosted &posted)
{
    // The ordering CASE puts Ordered units before ToOrder ones, and RECNO orders units within each
    // group.
    const QString ordered = UnitState::letter(State::Ordered), toOrder = UnitState::letter(State::ToOrder);
    SqlQuery q(store,
               QStringLiteral("SELECT RECNO, CLIENT_NR FROM skltovar WHERE ") + partWhere(store)
                   + QStringLiteral(" AND STATE IN (:w, :z) ORDER BY CASE WHEN STATE = :w THEN 0 ELSE 1 END, "
                                    "RECNO LIMIT :n"));
    q.bind(QStringLiteral("part"), r.row.partNumber)
        .bind(QStringLiteral("grp"), r.row.groupCode)
        .bind(QStringLiteral("w"), ordered)
        .bind(QStringLiteral("z"), toOrder)
        .bind(QStringLiteral("n"), wanted);
    q.exec();
    QList<qint64> recnos;
    QList<QPair<qint64, QString>> logged;
    QSet<qint64> clients;
    // The client set removes duplicates, so each client's feed is announced once however many of
    // his units are filled.
    while (q.next()) {
        const qint64 recno = q.integer(QStringLiteral("RECNO")),
                     client = q.integer(QStringLiteral("CLIENT_NR"));
        recnos << recno;
        logged.append({recno, IncomingInvoices::addLogText(r.key, client)});
        clients.insert(client);
    }
    // No waiting units: the whole `wanted` count becomes new units in `receive`.
    if (recnos.isEmpty())
        return 0;
    QList<QPair<QString, QVariant>> set = receiptColumns(r);
    // Unlike reattribution, filling also overwrites the unit's cross number with the line's.
    set.append({QStringLiteral("CROSSNUMBER"), r.row.crossNumber});
    QStringList sets;
    const TableDef &units = Schema::require(QStringLiteral("skltovar"));
    for (int i = 0; i < set.size(); ++i)
        sets << QStringLiteral("%1 = :v%2").arg(set[i].first).arg(i);
    const RecnoList listed(store, recnos);
    // Guarded by the states read: a unit another workstation moved meanwhile refuses the whole line.
    SqlQuery u(store,
               QStringLiteral("UPDATE skltovar SET STATE = CASE WHEN CLIENT_NR > 0 THEN :r ELSE :s END, %1 "
                              "WHERE %2 AND STATE IN (:w, :z) RETURNING STATE")
                   .arg(sets.join(QStringLiteral(", ")), listed.condition()));
    for (int i = 0; i < set.size(); ++i)
        u.bindAs(QStringLiteral("v%1").arg(i), units.column(set[i].first)->type, set[i].second);
    // A unit with a client number above zero becomes reserved ("R"); one with 0 goes on stock
    // ("S"). The returned STATE tells `posted` which counter to raise.
    u.bind(QStringLiteral("r"), UnitState::letter(State::Reserved))
        .bind(QStringLiteral("s"), UnitState::letter(State::OnStock))
        .bind(QStringLiteral("w"), ordered)
        .bind(QStringLiteral("z"), toOrder);
    listed.bind(u);
    u.exec();
    int moved = 0;
    while (u.next()) {
        ++moved;
        (u.text(QStringLiteral("STATE")) == UnitState::letter(State::Reserved) ? posted.reserved
                                                                               : posted.stocked)++;
    }
    // Fewer returned rows than units read means some unit left the waiting states meanwhile, and
    // the whole line is refused.
    if (moved != recnos.size())
        throw UserError(UnitTransitions::staleListRefusal());
    // Logging and announcements happen only after the update has been checked complete.
    OperationLog::appendEach(store, r.manager, logged);
    store.announce(ChangeTopic::ownStock());
    for (qint64 client : clients)
        store.announce(ChangeTopic::client(client));
    return moved;
}

} // namespace

// True when the invoice already has a line for this part and group. Unlike `partWhere`, the
// comparison here is a plain `=` on the raw values.
bool hasLine(Store &store, const InvoiceKey &key, const QString &partNumber, const QString &groupCode)
{
    SqlQuery q(store, QStringLiteral("SELECT 1 FROM prihtovar WHERE ") + InvoiceKey::where()
                          + QStringLiteral(" AND PARTNUMBER = :part AND GROUPCODE = :grp"));
    key.bindTo(q).bind(QStringLiteral("part"), partNumber).bind(QStringLiteral("grp"), groupCode).exec();
    return q.next();
}

// Zero is allowed and records a line without units. For example, -1 or 32768 is refused, while
// 32767 is accepted.
void checkCount(int count)
{
    if (count < 0 || count > IncomingInvoices::MaxCount)
        throw UserError(IncomingInvoices::countRangeText());
}

LinePosted receive(Store &store, const Receipt &r)
{
    // Checked before the transaction opens, so an out-of-range count writes nothing.
    checkCount(r.count);
    Transaction tx(store);
    // The line row is written first and for every accepted count, including 0.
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
    // A zero count keeps only the `prihtovar` row, and no unit is touched.
    if (r.count > 0) {
        posted.reattributed = reattribute(store, r);
        // For example, a count of 10 with 3 reattributed leaves 7. If `fillWaiting` finds 4, then
        // 3 new units are created.
        const int rest = r.count - posted.reattributed;
        // When reattribution covered the whole count, waiting units are not searched.
        const int filled = rest > 0 ? fillWaiting(store, r, rest, posted) : 0;
        if (filled < rest) {
            // The rest are new units on stock, written by one statement.
            QStringList columns, values;
            QList<QPair<QString, QVariant>> unit{{QStringLiteral("STATE"), UnitState::letter(State::OnStock)},
                                                 {QStringLiteral("SUPPLIER"), r.supplier},
                                                 {QStringLiteral("PARTNUMBER"), r.row.partNumber},
                                                 {QStringLiteral("GROUPCODE"), r.row.groupCode},
                                                 {QStringLiteral("PARTNAME"), r.row.partName},
                                                 {QStringLiteral("CROSSNUMBER"), r.row.crossNumber},
                                                 {QStringLiteral("CLIENT_NR"), 0}};
            unit += receiptColumns(r);
            const TableDef &units = Schema::require(QStringLiteral("skltovar"));
            for (int i = 0; i < unit.size(); ++i) {
                columns << unit[i].first;
                values << typedParameter(store, QStringLiteral("v%1").arg(i),
                                         units.column(unit[i].first)->type);
            }
            // The recursive CTE yields rows 1..`iCount`, so a single INSERT writes that many
            // identical units. With `iCount` = 3 it inserts three rows.
            SqlQuery insert(store,
                            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                           "WHERE i < :iCount) INSERT INTO skltovar (%1) SELECT %2 FROM n "
                                           "RETURNING RECNO")
                                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
            for (int i = 0; i < unit.size(); ++i)
                insert.bindAs(QStringLiteral("v%1").arg(i), units.column(unit[i].first)->type,
                              unit[i].second);
            insert.bind(QStringLiteral("iCount"), rest - filled).exec();
            QList<qint64> created;
            while (insert.next())
                created << insert.value(0).toLongLong();
            // Sorted so the log entries follow RECNO order whatever order RETURNING used.
            std::sort(created.begin(), created.end());
            OperationLog::appendForUnits(store, r.manager, IncomingInvoices::addLogText(r.key, 0), created);
            posted.created = int(created.size());
            store.announce(ChangeTopic::ownStock());
        }
    }
    // The only commit. Any exception above leaves the line and all unit changes uncommitted.
    // Totals are not refreshed here.
    tx.commit();
    return posted;
}

// Rewrites the header's SUMMA_WO_NDS and NDS from the current lines. It opens no transaction
// itself, so it runs in whatever transaction the caller holds.
InvoiceTotals recomputeTotals(Store &store, const InvoiceKey &key)
{
    // Prices are kept in ten-thousandths, so the engine's integer sum is the exact total.
    SqlQuery sum(store, QStringLiteral("SELECT COALESCE(SUM(PRICE_WO_NDS * PARTCOUNT), 0) AS S FROM prihtovar WHERE ")
                            + InvoiceKey::where());
    key.bindTo(sum).exec();
    // PostgreSQL sums BIGINT products as NUMERIC: a total beyond the 64-bit range arrives as text that does
    // not convert, and must be refused rather than read as zero.
    bool exact = true;
    // COALESCE makes an invoice without lines sum to 0. `exact` turns false only when the summed
    // value does not convert to a 64-bit integer.
    const qint64 raw = sum.next() ? sum.value(0).toLongLong(&exact) : 0;
    if (!exact)
        throw StoreError(QStringLiteral("Сумма приходной накладной %1 вне допустимых пределов").arg(key.displayed()));
    const Money goods = Money::fromRaw(raw);
    SqlQuery t(store, QStringLiteral("SELECT TRANSPRASH FROM prihnakl WHERE ") + InvoiceKey::where());
    key.bindTo(t).exec();
    // The header row must exist. Its absence is a user-facing refusal, not a zero transport cost.
    if (!t.next())
        throw UserError(QStringLiteral("Приходная накладная %1 не найдена").arg(key.displayed()));
    const Money transport = t.money(QStringLiteral("TRANSPRASH"));
    // VAT is taken on goods plus transport together. For example, goods of 1000.00 and transport
    // of 100.00 give a VAT base of 1100.00, rounded per `Vat`.
    const Money vat = Vat::fromSettings(store).taxRounded(goods + transport);
    SqlQuery u(store, QStringLiteral("UPDATE prihnakl SET SUMMA_WO_NDS = :goods, NDS = :vat WHERE ") + InvoiceKey::where());
    key.bindTo(u).bind(QStringLiteral("goods"), goods).bind(QStringLiteral("vat"), vat).exec();
    // The order follows the InvoiceTotals fields: goods, vat, transport.
    return {goods, vat, transport};
}

} // namespace InvoiceReceipt
