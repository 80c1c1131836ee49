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
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitState.h"
#include "store/UnitTransitions.h"
#include "store/Vat.h"

#include <memory>
#include <optional>

using UnitState::State;

namespace {

void requireUser(const ActingUser &user)
{
    if (user.name.isEmpty())
        throw UserError(QStringLiteral("Не указан пользователь"));
}

// Free units of the part and group on own stock, lowest RECNO first; letter case is ignored and the
// supplier is not compared. Each comes with the identity it keeps when reserved.
QList<PlacedUnit> freeUnits(Store &store, const QString &part, const QString &group, int limit)
{
    const Dialect &d = store.dialect();
    SqlQuery q(store, QStringLiteral("SELECT RECNO, SUPPLIER, PARTNUMBER, GROUPCODE, SO_SKLADA, D_POSTAVKI_ORIENTIR "
                                     "FROM skltovar WHERE %1 = %2 AND %3 = %4 AND STATE = :sState "
                                     "ORDER BY RECNO LIMIT :iLimit")
                          .arg(d.fold(QStringLiteral("PARTNUMBER")), d.fold(QStringLiteral(":sPart")),
                               d.fold(QStringLiteral("GROUPCODE")), d.fold(QStringLiteral(":sGroup"))));
    q.bind(QStringLiteral("sPart"), part)
        .bind(QStringLiteral("sGroup"), group)
        .bind(QStringLiteral("sState"), UnitState::letter(State::OnStock))
        .bind(QStringLiteral("iLimit"), limit)
        .exec();
    QList<PlacedUnit> out;
    while (q.next()) {
        PlacedUnit u;
        u.recno = q.integer(QStringLiteral("RECNO"));
        u.state = UnitState::letter(State::Reserved);
        u.supplier = q.text(QStringLiteral("SUPPLIER"));
        u.partNumber = q.text(QStringLiteral("PARTNUMBER"));
        u.groupCode = q.text(QStringLiteral("GROUPCODE"));
        u.warehouse = q.text(QStringLiteral("SO_SKLADA"));
        u.delivery = q.date(QStringLiteral("D_POSTAVKI_ORIENTIR"));
        out << u;
    }
    return out;
}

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
    int n = 0;
    for (const OrderLine &l : lines)
        if (key.matches(l))
            n += l.count;
    return n;
}

bool ClientOrders::hasOverduePayment(Store &store, qint64 client, const QDate &today)
{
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
    return (retailWithoutVat - retailWithoutVat.mulDiv(discount, 100)).roundedToKopecks();
}

PlacedOrder ClientOrders::placeFromBasket(Store &store, const ActingUser &user, qint64 client, const QDate &today)
{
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
    std::unique_ptr<OrderSourcing> sourcing;
    const QString logText = OperationLog::addOrder(order.orderNr, client);

    for (const BasketLine &line : basket.lines) {
        std::optional<SourcePriceRow> price =
            OrderSourcing::priceRow(store, line.supplier, line.partNumber, line.groupCode);
        if (!price) {
            order.warnings << notInPriceText(line.partNumber, line.partName);
            continue;
        }
        const std::optional<DiscountRow> discountRow =
            ClientDiscounts::find(store, {client, line.groupCode, line.supplier});
        const int discount = discountRow ? discountRow->discount : 0;
        if (discount < 0 || discount > 100)
            throw UserError(QStringLiteral("Скидка клиента на группу %1 (%2%) вне пределов от 0% до 100%")
                                .arg(line.groupCode)
                                .arg(discount));
        UnitOrderTerms terms;
        terms.client = client;
        terms.discount = discount;
        terms.retailPrice = retailWithoutVat(price->roznica, vat);
        terms.clientPrice = clientPrice(terms.retailPrice, discount);
        terms.manager = user.name;

        auto priced = [&](PlacedUnit u) {
            u.retailPrice = terms.retailPrice;
            u.clientPrice = terms.clientPrice;
            u.discount = discount;
            order.units << u;
        };
        int missing = line.count;
        // Another workstation may take a candidate between the look-up and the guarded update; the
        // look-up then runs again, and stops when no free unit is left.
        for (int round = 0; missing > 0 && round < 100; ++round) {
            const QList<PlacedUnit> candidates = freeUnits(store, line.partNumber, line.groupCode, missing);
            if (candidates.isEmpty())
                break;
            QList<qint64> recnos;
            for (const PlacedUnit &c : candidates)
                recnos << c.recno;
            UnitMove reserve{UnitState::StateSet{State::OnStock}, State::Reserved,
                             {{QStringLiteral("PRICE_WO_NDS_ROZN"), terms.retailPrice.toStore()},
                              {QStringLiteral("PRICE_WO_NDS_CL"), terms.clientPrice.toStore()},
                              {QStringLiteral("CLIENT_NR"), client},
                              {QStringLiteral("CLIENT_DISCOUNT"), discount},
                              {QStringLiteral("ORDER_NR"), order.orderNr},
                              {QStringLiteral("ORDER_DATA"), today},
                              {QStringLiteral("MANAGER"), user.name}},
                             {},
                             logText,
                             user.name};
            const QList<qint64> moved = UnitTransitions::apply(store, recnos, reserve);
            for (const PlacedUnit &c : candidates)
                if (moved.contains(c.recno))
                    priced(c);
            missing -= int(moved.size());
        }
        if (missing > 0) {
            if (!sourcing)
                sourcing = std::make_unique<OrderSourcing>(store, order.orderNr, today, user.name);
            for (const SourcedUnit &s : sourcing->order(*price, line.partName, missing, terms)) {
                PlacedUnit u;
                u.recno = s.recno;
                u.state = UnitState::letter(State::ToOrder);
                u.supplier = price->supplier;
                u.partNumber = price->partNumber;
                u.groupCode = price->groupCode;
                u.warehouse = s.warehouse;
                u.delivery = s.delivery;
                priced(u);
            }
        }
        PreorderBasket::remove(store, user, line.key());
    }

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
    if (!UnitState::orderPage().contains(state))
        throw UserError(QStringLiteral("Удалить из заказа можно только строки в состоянии R, W или Z"));
    QString partName;
    {
        SqlQuery q(store, QStringLiteral("SELECT PARTNAME FROM skltovar WHERE ") + lineWhere
                              + QStringLiteral(" ORDER BY RECNO LIMIT 1"));
        bindKey(q, client, key);
        q.exec();
        if (q.next())
            partName = q.text(QStringLiteral("PARTNAME"));
    }
    const auto c = Clients::find(store, client);
    if (!confirm(deleteQuestion(c ? c->name : QString(), key.partNumber, partName)))
        return false;

    Transaction tx(store);
    SqlQuery q(store, QStringLiteral("SELECT RECNO FROM skltovar WHERE ") + lineWhere + QStringLiteral(" ORDER BY RECNO"));
    bindKey(q, client, key);
    q.exec();
    QList<qint64> recnos;
    while (q.next())
        recnos << q.value(0).toLongLong();
    if (recnos.size() != shown || recnos.isEmpty())
        throw UserError(changedText());

    const QString logText = OperationLog::deleteOrder(key.orderNr, client);
    if (state == State::Reserved) {
        UnitMove release{UnitState::StateSet{State::Reserved}, State::OnStock, {},
                         UnitState::clearOnOrderLineRelease(), logText, user.name};
        release.requireAll = true;
        UnitTransitions::apply(store, recnos, release);
    } else {
        // Logged first, as the rows are gone afterwards.
        for (qint64 recno : recnos)
            OperationLog::append(store, user.name, logText, recno);
        int deleted = 0;
        for (const RecnoChunks::Chunk &chunk : RecnoChunks(recnos)) {
            SqlQuery d(store, QStringLiteral("DELETE FROM skltovar WHERE ") + chunk.condition()
                                  + QStringLiteral(" AND STATE = :sState AND CLIENT_NR = :iClient"));
            chunk.bind(d);
            d.bind(QStringLiteral("sState"), key.state).bind(QStringLiteral("iClient"), client).exec();
            deleted += d.rowsAffected();
        }
        if (deleted != recnos.size())
            throw UserError(changedText());
        store.announce(ChangeTopic::client(client));
    }
    tx.commit();
    return true;
}
