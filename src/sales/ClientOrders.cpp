/*
 * Reads a client's order page from the unit table, places an order from the user's preorder basket
 * and deletes order lines, with the price and text helpers they use. Each unit is one skltovar row
 * with a RECNO and a state letter; a page line groups units of one order, part and state.
 * placeFromBasket runs in one transaction. It takes the order number and prices each basket line,
 * then reserves free own-stock units in rounds through freeUnits and a guarded update. The
 * shortfall goes to OrderSourcing, after which it logs and clears the basket lines it handled.
 * deleteLine confirms, rereads the line's units, and either returns reserved ones to stock or
 * deletes the rest.
 */
#include "sales/ClientOrders.h"

#include "sales/ClientDiscounts.h"
#include "sales/Clients.h"
#include "sales/OrderSourcing.h"
#include "sales/PreorderBasket.h"
#include "shell/ActingUser.h"
#include "store/ChangeFeed.h"
#include "store/Counters.h"
#include "store/OperationLog.h"
#include "store/RecnoChunks.h"
#include "store/RetiredCross.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitState.h"
#include "store/UnitTransitions.h"
#include "store/Vat.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <tuple>

using UnitState::State;

namespace {

void requireUser(const ActingUser &user)
{
    // An empty name is refused before anything is read.
    if (user.name.isEmpty())
        throw UserError(QStringLiteral("Не указан пользователь"));
}

// Free units on own stock for each wanted line: up to `want` of the line's part and group, lowest RECNO
// first; letter case is ignored and the supplier is not compared. One statement for all lines. Each
// unit comes with the identity it keeps when reserved and the index of the line it was found for.
struct FreeUnit
{
    // An index into the list passed to freeUnits; placeFromBasket fills it with indexes into its
    // work list.
    int line;
    PlacedUnit unit;
};

// Each tuple is line index, part, group and wanted count. ROW_NUMBER numbers each line's matches
// by RECNO, so free units 5, 7 and 9 for a line wanting 2 return only 5 and 7. One unit may come
// back for several lines with the same part and group.
QList<FreeUnit> freeUnits(Store &store, const QList<std::tuple<int, QString, QString, int>> &wanted)
{
    const Dialect &d = store.dialect();
    BoundRows lines(store,
                    {{QStringLiteral("LINE"), ColumnType::Long},
                     {QStringLiteral("PART"), ColumnType::Text},
                     {QStringLiteral("GRP"), ColumnType::Text},
                     {QStringLiteral("WANT"), ColumnType::Long}});
    for (const auto &[line, part, group, want] : wanted)
        lines.append({line, part, group, want});
    SqlQuery q(store,
               QStringLiteral(
                   "SELECT RECNO, SUPPLIER, PARTNUMBER, GROUPCODE, SO_SKLADA, D_POSTAVKI_ORIENTIR, "
                   "LINE FROM (SELECT t.RECNO, t.SUPPLIER, t.PARTNUMBER, t.GROUPCODE, t.SO_SKLADA, "
                   "t.D_POSTAVKI_ORIENTIR, v.LINE, v.WANT, "
                   "ROW_NUMBER() OVER (PARTITION BY v.LINE ORDER BY t.RECNO) AS N "
                   "FROM (%1) v JOIN skltovar t ON %2 = %3 AND %4 = %5 AND t.STATE = :sState) f "
                   "WHERE N <= WANT ORDER BY LINE, RECNO")
                   .arg(lines.select(), d.fold(QStringLiteral("t.PARTNUMBER")),
                        d.fold(QStringLiteral("v.PART")), d.fold(QStringLiteral("t.GROUPCODE")),
                        d.fold(QStringLiteral("v.GRP"))));
    lines.bind(q);
    q.bind(QStringLiteral("sState"), UnitState::letter(State::OnStock)).exec();
    QList<FreeUnit> out;
    while (q.next()) {
        PlacedUnit u;
        u.recno = q.integer(QStringLiteral("RECNO"));
        // Set to the reserved letter in advance; the unit is reported only if the later guarded
        // update actually moves it.
        u.state = UnitState::letter(State::Reserved);
        u.supplier = q.text(QStringLiteral("SUPPLIER"));
        u.partNumber = q.text(QStringLiteral("PARTNUMBER"));
        u.groupCode = q.text(QStringLiteral("GROUPCODE"));
        u.warehouse = q.text(QStringLiteral("SO_SKLADA"));
        u.delivery = q.date(QStringLiteral("D_POSTAVKI_ORIENTIR"));
        out << FreeUnit{int(q.integer(QStringLiteral("LINE"))), u};
    }
    return out;
}

// The live price rows of the user's basket lines, by line key; one statement for the whole basket.
QHash<BasketKey, SourcePriceRow> basketPriceRows(Store &store, const ActingUser &user)
{
    // Supplier, part and group must match exactly. Price rows carrying the retired cross number
    // are left out, while rows without a cross number are kept.
    SqlQuery q(store,
               QStringLiteral(
                   "SELECT p.SUPPLIER, p.PARTNUMBER, p.GROUPCODE, p.PARTNAME, p.CROSSNUMBER, "
                   "p.ROZNICA, p.WH0, p.WH1, p.WH2, p.WH3, p.WH4, p.WH5, p.WH6, p.WH7, p.WH8 "
                   "FROM preorder b JOIN price p ON p.SUPPLIER = b.SUPPLIER "
                   "AND p.PARTNUMBER = b.PARTNUMBER AND p.GROUPCODE = b.GROUPCODE "
                   "WHERE b.SALESMAN = :sUser AND (p.CROSSNUMBER IS NULL OR p.CROSSNUMBER <> :sRetired)"));
    q.bind(QStringLiteral("sUser"), user.name).bind(QStringLiteral("sRetired"), RetiredCross::number()).exec();
    QHash<BasketKey, SourcePriceRow> out;
    while (q.next()) {
        const SourcePriceRow r = OrderSourcing::readPriceRow(q);
        // A second price row under the same key replaces the first.
        out.insert(BasketKey{r.partNumber, r.groupCode, r.supplier}, r);
    }
    return out;
}

// Delivery date, part name and supplier take no part, so one key may cover several page lines.
const QString lineWhere = QStringLiteral("CLIENT_NR = :iClient AND ORDER_NR = :iOrderNr AND ORDER_DATA = :dOrder "
                                         "AND PARTNUMBER = :sPart AND STATE = :sState");

void bindKey(SqlQuery &q, qint64 client, const OrderLineKey &key)
{
    q.bind(QStringLiteral("iClient"), client)
        .bind(QStringLiteral("iOrderNr"), key.orderNr)
        .bind(QStringLiteral("dOrder"), key.orderDate)
        .bind(QStringLiteral("sPart"), key.partNumber)
        .bind(QStringLiteral("sState"), key.state);
}

} // namespace

bool OrderLineKey::matches(const OrderLine &line) const
{
    // The client is not compared; callers pass lines of a single client.
    return line.orderNr == orderNr && line.orderDate == orderDate && line.partNumber == partNumber
        && line.state == state;
}

QList<OrderLine> ClientOrders::lines(Store &store, qint64 client)
{
    // A left join: units of a supplier no longer in the directory stay on the page.
    SqlQuery q(store, QStringLiteral("SELECT t.ORDER_DATA, t.ORDER_NR, t.PARTNUMBER, t.PARTNAME, "
                                     "t.D_POSTAVKI_ORIENTIR, COUNT(*) AS KOLVO, t.STATE, s.NAME "
                                     "FROM skltovar t LEFT JOIN supplier s ON t.SUPPLIER = s.SUPPLIER "
                                     "WHERE t.CLIENT_NR = :iClientNr AND t.STATE IN (%1) "
                                     "GROUP BY t.ORDER_DATA, t.ORDER_NR, t.PARTNUMBER, t.PARTNAME, "
                                     "t.D_POSTAVKI_ORIENTIR, t.STATE, s.NAME "
                                     "ORDER BY t.ORDER_DATA, t.ORDER_NR, t.PARTNUMBER, t.STATE, "
                                     "t.D_POSTAVKI_ORIENTIR, t.PARTNAME, s.NAME")
                          .arg(UnitState::orderPage().placeholders()));
    // The GROUP BY also holds delivery date, part name and supplier name, so units of one order
    // and part with different delivery dates show as separate lines.
    q.bind(QStringLiteral("iClientNr"), client);
    UnitState::orderPage().bind(q);
    q.exec();
    QList<OrderLine> out;
    while (q.next()) {
        OrderLine l;
        l.orderDate = q.date(QStringLiteral("ORDER_DATA"));
        l.orderNr = q.integer(QStringLiteral("ORDER_NR"));
        l.partNumber = q.text(QStringLiteral("PARTNUMBER"));
        l.partName = q.text(QStringLiteral("PARTNAME"));
        l.delivery = q.date(QStringLiteral("D_POSTAVKI_ORIENTIR"));
        l.count = int(q.integer(QStringLiteral("KOLVO")));
        l.state = q.text(QStringLiteral("STATE"));
        l.supplierName = q.text(QStringLiteral("NAME"));
        out << l;
    }
    return out;
}

int ClientOrders::unitsShown(const QList<OrderLine> &lines, const OrderLineKey &key)
{
    // Sums every page line the key matches, which is the count deleteLine expects when it rereads
    // the units.
    int n = 0;
    for (const OrderLine &l : lines)
        if (key.matches(l))
            n += l.count;
    return n;
}

bool ClientOrders::hasOverduePayment(Store &store, qint64 client, const QDate &today)
{
    // Only issued, unpaid units whose expected payment date is strictly before today count; a unit
    // due today is not overdue.
    SqlQuery q(store, QStringLiteral("SELECT COUNT(*) AS N FROM skltovar WHERE CLIENT_NR = :iClientNr "
                                     "AND STATE IN (%1) AND D_OPLATY_CL_ORIENTIR < :dOplatyOrientir")
                          .arg(UnitState::issuedUnpaid().placeholders()));
    q.bind(QStringLiteral("iClientNr"), client).bind(QStringLiteral("dOplatyOrientir"), today);
    UnitState::issuedUnpaid().bind(q);
    q.exec();
    return q.next() && q.integer(QStringLiteral("N")) > 0;
}

QString ClientOrders::overdueText() { return QStringLiteral("У клиента просрочена оплата товара!"); }

QString ClientOrders::notInPriceText(const QString &partNumber, const QString &partName)
{
    return QStringLiteral("Не найден в прайсе :\r") + partNumber + QStringLiteral("   ") + partName
        + QStringLiteral("\rВозможно сбой в работе программы.\rПропускаем и работаем дальше.");
}

Money ClientOrders::retailWithoutVat(Money roznica, int vatPercent)
{
    return Vat(vatPercent).netRounded(roznica);
}

Money ClientOrders::clientPrice(Money retailWithoutVat, int discount)
{
    // The discount share is subtracted and the result rounded to kopecks; 1000.00 at 15% gives
    // 850.00.
    return (retailWithoutVat - retailWithoutVat.mulDiv(discount, 100)).roundedToKopecks();
}

PlacedOrder ClientOrders::placeFromBasket(Store &store, const ActingUser &user, qint64 client, const QDate &today)
{
    // Checked before the transaction opens: a user without basket rights or without a name is
    // refused.
    if (!user.mayUseBasket() || user.name.isEmpty())
        throw UserError(SalesRights::basketRefused());
    Transaction tx(store);
    PlacedOrder order;
    // The number comes first: the counter's row lock also makes a second workstation's order wait here
    // until this one is done, so both see the units the other reserved.
    order.orderNr = Counters::next(store, Counter::Order);
    order.orderDate = today;
    const int vat = Vat::fromSettings(store).percent();
    const BasketView basket = PreorderBasket::view(store, user, client);
    // Priced once for the user's whole basket; lines are looked up in this hash by key.
    QHash<BasketKey, SourcePriceRow> prices = basketPriceRows(store, user);
    const QString logText = OperationLog::addOrder(order.orderNr, client);

    // The whole basket is worked as sets: the price rows, the free units of every line, the reservation,
    // the units ordered from suppliers and the log each take one statement, whatever the number of lines.
    struct Work
    {
        // Points into basket.lines, which lives until the method returns.
        const BasketLine *line;
        // Points into prices; the hash is not changed once the work list is built, which keeps
        // these pointers valid.
        SourcePriceRow *price;
        UnitOrderTerms terms;
        QList<PlacedUnit> reserved;
        // Units still to find: starts at the line's count and drops by one per unit reserved.
        int missing = 0;
        // Set when a look-up offered fewer units than wanted; a line with a count of 0 or less
        // starts set and is never searched.
        bool exhausted = false;
    };
    QList<Work> work;
    QList<BasketKey> done;
    for (const BasketLine &line : basket.lines) {
        const auto price = prices.find(line.key());
        // A line without a live price row only gets a warning; it is not added to done and so
        // stays in the basket.
        if (price == prices.end()) {
            order.warnings << notInPriceText(line.partNumber, line.partName);
            continue;
        }
        const int discount = line.discount.value_or(0);
        // One out-of-range discount throws and abandons the whole order, as the transaction is
        // never committed.
        if (discount < 0 || discount > 100)
            throw UserError(QStringLiteral("Скидка клиента на группу %1 (%2%) вне пределов от 0% до 100%")
                                .arg(line.groupCode)
                                .arg(discount));
        Work w{&line, &price.value(), {}, {}, line.count, line.count <= 0};
        w.terms.client = client;
        w.terms.discount = discount;
        w.terms.retailPrice = retailWithoutVat(price->roznica, vat);
        w.terms.clientPrice = clientPrice(w.terms.retailPrice, discount);
        w.terms.manager = user.name;
        work << w;
        done << line.key();
    }

    QList<qint64> logged;
    // Another workstation may take a candidate between the look-up and the guarded update; the look-up
    // then runs again for the lines still short, and a line stops when no free unit is left for it.
    for (int round = 0; round < 100; ++round) {
        QList<std::tuple<int, QString, QString, int>> wanted;
        for (int i = 0; i < work.size(); ++i)
            if (!work[i].exhausted && work[i].missing > 0)
                wanted.append({i, work[i].line->partNumber, work[i].line->groupCode, work[i].missing});
        if (wanted.isEmpty())
            break;
        const QList<FreeUnit> found = freeUnits(store, wanted);
        // Lines of the same part and group under different suppliers see the same free units: the
        // earlier line of the basket takes them first.
        QSet<qint64> taken;
        QHash<int, int> offered;
        QHash<qint64, int> lineOf;
        BoundRows reserve(store,
                          {{QStringLiteral("UNIT"), ColumnType::Long},
                           {QStringLiteral("ROZN"), ColumnType::Money},
                           {QStringLiteral("CL"), ColumnType::Money},
                           {QStringLiteral("DISC"), ColumnType::Long}});
        for (const FreeUnit &f : found) {
            // Counts every unit found for the line, including those an earlier line already took.
            ++offered[f.line];
            if (taken.contains(f.unit.recno))
                continue;
            taken.insert(f.unit.recno);
            // A unit is booked only for the first line that claimed it in this round, and lineOf
            // records that line.
            lineOf.insert(f.unit.recno, f.line);
            const Work &w = work[f.line];
            reserve.append({f.unit.recno, QVariant::fromValue(w.terms.retailPrice),
                            QVariant::fromValue(w.terms.clientPrice), w.terms.discount});
        }
        // Fewer free units than wanted: the line has seen all there are.
        for (const auto &[line, part, group, want] : wanted)
            if (offered.value(line) < want)
                work[line].exhausted = true;
        // Empty only when the look-up found no unit at all.
        if (reserve.isEmpty())
            break;
        // The STATE condition skips any unit another workstation reserved since the look-up;
        // RETURNING lists the RECNOs actually moved.
        SqlQuery update(store,
                        QStringLiteral(
                            "UPDATE skltovar SET STATE = :sNew, PRICE_WO_NDS_ROZN = v.ROZN, "
                            "PRICE_WO_NDS_CL = v.CL, CLIENT_DISCOUNT = v.DISC, CLIENT_NR = :iClient, "
                            "ORDER_NR = :iOrderNr, ORDER_DATA = :dOrder, MANAGER = :sManager "
                            "FROM (%1) v WHERE skltovar.RECNO = v.UNIT AND skltovar.STATE = :sState "
                            "RETURNING RECNO")
                            .arg(reserve.select()));
        reserve.bind(update);
        update.bind(QStringLiteral("sNew"), UnitState::letter(State::Reserved))
            .bind(QStringLiteral("iClient"), client)
            .bind(QStringLiteral("iOrderNr"), order.orderNr)
            .bind(QStringLiteral("dOrder"), today)
            .bind(QStringLiteral("sManager"), user.name)
            .bind(QStringLiteral("sState"), UnitState::letter(State::OnStock))
            .exec();
        QSet<qint64> moved;
        while (update.next())
            moved.insert(update.value(0).toLongLong());
        for (const FreeUnit &f : found) {
            // A unit found for several lines is credited only to the line in lineOf, so it is
            // never counted twice.
            if (!moved.contains(f.unit.recno) || lineOf.value(f.unit.recno) != f.line)
                continue;
            Work &w = work[f.line];
            PlacedUnit u = f.unit;
            u.retailPrice = w.terms.retailPrice;
            u.clientPrice = w.terms.clientPrice;
            u.discount = w.terms.discount;
            w.reserved << u;
            --w.missing;
            logged << u.recno;
        }
        // A unit taken by another workstation meanwhile: its line looks again.
        for (const FreeUnit &f : found)
            if (lineOf.value(f.unit.recno) == f.line && !moved.contains(f.unit.recno))
                work[f.line].exhausted = false;
        // With nothing moved there is nothing to announce; lines reset above are tried again in
        // the next round.
        if (moved.isEmpty())
            continue;
        store.announce(ChangeTopic::ownStock());
        store.announce(ChangeTopic::client(client));
    }
    // All reserved units are logged in one call, in RECNO order, after the rounds end.
    std::sort(logged.begin(), logged.end());
    OperationLog::appendForUnits(store, user.name, logText, logged);

    QList<OrderSourcing::Request> requests;
    // requestOf maps a work index to its request index, with -1 for lines fully reserved; sourced
    // is indexed like requests.
    QList<int> requestOf(work.size(), -1);
    for (int i = 0; i < work.size(); ++i)
        if (work[i].missing > 0) {
            requestOf[i] = int(requests.size());
            requests.append({work[i].price, work[i].line->partName, work[i].missing, work[i].terms});
        }
    QList<QList<SourcedUnit>> sourced;
    if (!requests.isEmpty()) {
        OrderSourcing sourcing(store, order.orderNr, today, user.name);
        sourced = sourcing.orderAll(requests);
    }
    for (int i = 0; i < work.size(); ++i) {
        const Work &w = work[i];
        // Each line's reserved units come first, then its units ordered from suppliers in the
        // ToOrder state with the line's prices.
        order.units += w.reserved;
        if (requestOf[i] < 0)
            continue;
        for (const SourcedUnit &s : sourced[requestOf[i]]) {
            PlacedUnit u;
            u.recno = s.recno;
            u.state = UnitState::letter(State::ToOrder);
            u.supplier = w.price->supplier;
            u.partNumber = w.price->partNumber;
            u.groupCode = w.price->groupCode;
            u.warehouse = s.warehouse;
            u.delivery = s.delivery;
            u.retailPrice = w.terms.retailPrice;
            u.clientPrice = w.terms.clientPrice;
            u.discount = w.terms.discount;
            order.units << u;
        }
    }
    // Removes every priced line, including those only partly reserved and sent to suppliers;
    // unpriced lines stay.
    PreorderBasket::removeLines(store, user, done);

    tx.commit();
    return order;
}

QString ClientOrders::deleteQuestion(const QString &clientName, const QString &partNumber, const QString &partName)
{
    return QStringLiteral("Вы хотите удалить из заказа клиента\r\"") + clientName + QStringLiteral("\" товар\r")
        + partNumber + QStringLiteral(" --> ") + partName + QStringLiteral(" ?");
}

QString ClientOrders::changedText() { return UnitTransitions::staleListRefusal(); }

bool ClientOrders::deleteLine(Store &store, const ActingUser &user, qint64 client, const OrderLineKey &key,
                              int shown, const Confirm &confirm)
{
    requireUser(user);
    const State state = UnitState::fromLetter(key.state);
    // Only states of the order page can be deleted; any other letter is refused before anything is
    // read.
    if (!UnitState::orderPage().contains(state))
        throw UserError(QStringLiteral("Удалить из заказа можно только строки в состоянии R, W или Z"));
    QString partName;
    {
        // The part name of the lowest RECNO is read only for the question. With no unit it stays
        // empty, and the reread below refuses.
        SqlQuery q(store, QStringLiteral("SELECT PARTNAME FROM skltovar WHERE ") + lineWhere
                              + QStringLiteral(" ORDER BY RECNO LIMIT 1"));
        bindKey(q, client, key);
        q.exec();
        if (q.next())
            partName = q.text(QStringLiteral("PARTNAME"));
    }
    const auto c = Clients::find(store, client);
    // Asked before the transaction opens; No returns false with nothing changed.
    if (!confirm(deleteQuestion(c ? c->name : QString(), key.partNumber, partName)))
        return false;

    Transaction tx(store);
    SqlQuery q(store, QStringLiteral("SELECT RECNO FROM skltovar WHERE ") + lineWhere + QStringLiteral(" ORDER BY RECNO"));
    bindKey(q, client, key);
    q.exec();
    QList<qint64> recnos;
    while (q.next())
        recnos << q.value(0).toLongLong();
    // A count different from what the page showed means the line changed since it was listed, and
    // nothing is changed.
    if (recnos.size() != shown || recnos.isEmpty())
        throw UserError(changedText());

    const QString logText = OperationLog::deleteOrder(key.orderNr, client);
    if (state == State::Reserved) {
        // Reserved units return to own stock, with the fields named by clearOnOrderLineRelease
        // cleared and requireAll set on the move.
        UnitMove release{UnitState::StateSet{State::Reserved}, State::OnStock, {},
                         UnitState::clearOnOrderLineRelease(), logText, user.name};
        release.requireAll = true;
        UnitTransitions::apply(store, recnos, release);
    } else {
        // Logged first, as the rows are gone afterwards.
        OperationLog::appendForUnits(store, user.name, logText, recnos);
        // The delete is limited to the listed RECNOs still in the line's state and belonging to
        // this client. Fewer deleted rows than listed throws before the commit.
        const RecnoList listed(store, recnos);
        SqlQuery d(store,
                   QStringLiteral("DELETE FROM skltovar WHERE ") + listed.condition()
                       + QStringLiteral(" AND STATE = :sState AND CLIENT_NR = :iClient"));
        listed.bind(d);
        d.bind(QStringLiteral("sState"), key.state).bind(QStringLiteral("iClient"), client).exec();
        if (d.rowsAffected() != recnos.size())
            throw UserError(changedText());
        store.announce(ChangeTopic::client(client));
    }
    tx.commit();
    return true;
}
