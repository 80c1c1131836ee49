/*
 * Keeps the per-supplier list of parts with minimum quantities and turns its shortfalls into
 * orders for the shop's own stock. Every call that writes first refuses an empty user name, and
 * save and setMinimum also hold the count to 0 ... MaxCount. replenish and orderForStock each take
 * a new order number and open one transaction. They hand every part to be ordered to a single
 * OrderSourcing built on first need. They collect the ordered parts, and the rows skipped for lack
 * of a price row, into a ReplenishResult.
 */
#include "purchasing/MinimumStock.h"

#include "catalogue/cross/Supersessions.h"
#include "sales/OrderSourcing.h"
#include "shell/ActingUser.h"
#include "store/Counters.h"
#include "store/RetiredCross.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitState.h"

#include <QHash>

namespace {

void requireUser(const ActingUser &user)
{
    if (user.name.isEmpty())
        throw UserError(QStringLiteral("Не указан пользователь"));
}

// Both bounds are inclusive: 0 and 32767 pass, while -1 and 32768 are refused.
void checkCount(int minCount)
{
    if (minCount < 0 || minCount > MinimumStock::MaxCount)
        throw UserError(MinimumStock::countRangeText());
}

// Shared by the select, update and delete on minsklad. bindKey fills its three names, so the two
// must change together.
const QString keyWhere =
    QStringLiteral("SUPPLIER = :cSupplier AND PARTNUMBER = :sPart AND GROUPCODE = :sGroup");

void bindKey(SqlQuery &q, const MinStockKey &key)
{
    q.bind(QStringLiteral("cSupplier"), key.supplier)
        .bind(QStringLiteral("sPart"), key.partNumber)
        .bind(QStringLiteral("sGroup"), key.groupCode);
}

} // namespace

// Total of units ordered over all parts; 0 for a run that ordered nothing.
int ReplenishResult::units() const
{
    int n = 0;
    for (const ReplenishedPart &p : parts)
        n += p.ordered;
    return n;
}

QString MinimumStock::notInPriceListText() { return QStringLiteral("Указан несуществующий товар."); }
QString MinimumStock::partNotFoundText() { return QStringLiteral("Товар не найден!"); }
QString MinimumStock::noSupplierText() { return QStringLiteral("Для заказа выберите поставщика!"); }

QString MinimumStock::doneText()
{
    return QStringLiteral("Товар добавлен к заказу на склад.\rНе забудьте выгрузить и отправить заказы!");
}

QString MinimumStock::failedText(const QString &error)
{
    return QStringLiteral("Ошибка при добавлении товара к заказу на склад:\r\r") + error;
}

QString MinimumStock::notInPriceText(const QString &partNumber, const QString &partName)
{
    return QStringLiteral("Не найден в прайсе :\r") + partNumber + QStringLiteral("   ") + partName
        + QStringLiteral("\rВозможен сбой в работе программы.\rПропускаем и работаем дальше.");
}

QString MinimumStock::countRangeText()
{
    return QStringLiteral("Количество должно быть от 0 до %1").arg(MaxCount);
}

QString MinimumStock::deleteQuestion(const QString &partNumber, const QString &partName)
{
    return QStringLiteral("Вы действительно хотите удалить строку\r") + partNumber + QStringLiteral(" --> ")
        + partName + QStringLiteral(" ?");
}

QList<MinStockSupplier> MinimumStock::suppliers(Store &store)
{
    // The code is the second sort key, so suppliers of the same name keep a fixed order.
    SqlQuery q(store, QStringLiteral("SELECT SUPPLIER, NAME FROM supplier ORDER BY NAME, SUPPLIER"));
    q.exec();
    QList<MinStockSupplier> out;
    while (q.next())
        out << MinStockSupplier{q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("NAME"))};
    return out;
}

QList<MinStockRow> MinimumStock::list(Store &store, const QString &supplier)
{
    SqlQuery q(store,
               QStringLiteral("SELECT SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, MINCOUNT FROM minsklad "
                              "WHERE SUPPLIER = :sSupplier ORDER BY PARTNUMBER, GROUPCODE"));
    q.bind(QStringLiteral("sSupplier"), supplier).exec();
    QList<MinStockRow> out;
    while (q.next()) {
        MinStockRow r;
        r.supplier = q.text(QStringLiteral("SUPPLIER"));
        r.partNumber = q.text(QStringLiteral("PARTNUMBER"));
        r.groupCode = q.text(QStringLiteral("GROUPCODE"));
        r.partName = q.text(QStringLiteral("PARTNAME"));
        r.minCount = int(q.integer(QStringLiteral("MINCOUNT")));
        out << r;
    }
    return out;
}

QList<MinStockPick> MinimumStock::picks(Store &store, const QString &supplier, const QString &partNumber)
{
    // Rows whose cross number is the retired marker are left out, but rows with no cross number at
    // all are kept. The part number is trimmed before matching.
    SqlQuery q(store,
               QStringLiteral("SELECT PARTNUMBER, GROUPCODE, PARTNAME FROM price WHERE SUPPLIER = :cSupplier "
                              "AND PARTNUMBER = :sPart AND (CROSSNUMBER IS NULL OR CROSSNUMBER <> :sRetired) "
                              "ORDER BY GROUPCODE"));
    q.bind(QStringLiteral("cSupplier"), supplier)
        .bind(QStringLiteral("sPart"), partNumber.trimmed())
        .bind(QStringLiteral("sRetired"), RetiredCross::number())
        .exec();
    QList<MinStockPick> out;
    while (q.next())
        out << MinStockPick{q.text(QStringLiteral("PARTNUMBER")), q.text(QStringLiteral("GROUPCODE")),
                            q.text(QStringLiteral("PARTNAME"))};
    return out;
}

void MinimumStock::save(Store &store, const ActingUser &user, const MinStockKey &key, int minCount)
{
    requireUser(user);
    checkCount(minCount);
    Transaction tx(store);
    // The pick is checked again here: the price row may have been retired since it was shown.
    const std::optional<SourcePriceRow> price =
        OrderSourcing::priceRow(store, key.supplier, key.partNumber, key.groupCode);
    if (!price)
        throw UserError(notInPriceListText());
    // Counting first keeps one row per supplier, part and group: an existing row only gets its
    // minimum changed.
    SqlQuery exists(store, QStringLiteral("SELECT COUNT(*) AS N FROM minsklad WHERE ") + keyWhere);
    bindKey(exists, key);
    exists.exec();
    if (exists.next() && exists.integer(QStringLiteral("N")) > 0) {
        SqlQuery u(store, QStringLiteral("UPDATE minsklad SET MINCOUNT = :iMin WHERE ") + keyWhere);
        u.bind(QStringLiteral("iMin"), minCount);
        bindKey(u, key);
        u.exec();
    } else {
        // Name and group are written from the price row, not from the caller, so the list stores
        // the supplier's current name.
        RowWriter::insert(store, QStringLiteral("minsklad"),
                          {{QStringLiteral("PARTNUMBER"), price->partNumber},
                           {QStringLiteral("GROUPCODE"), price->groupCode},
                           {QStringLiteral("SUPPLIER"), price->supplier},
                           {QStringLiteral("PARTNAME"), price->partName},
                           {QStringLiteral("MINCOUNT"), minCount}});
    }
    tx.commit();
}

void MinimumStock::setMinimum(Store &store, const ActingUser &user, const MinStockKey &key, int minCount)
{
    requireUser(user);
    checkCount(minCount);
    // No transaction and no price-list check here. Only a row already in the list can change, and
    // zero affected rows is reported as a missing row.
    SqlQuery u(store, QStringLiteral("UPDATE minsklad SET MINCOUNT = :iMin WHERE ") + keyWhere);
    u.bind(QStringLiteral("iMin"), minCount);
    bindKey(u, key);
    u.exec();
    if (u.rowsAffected() == 0)
        throw UserError(
            QStringLiteral("Строки %1 (%2) нет в списке минимума склада").arg(key.partNumber, key.groupCode));
}

bool MinimumStock::remove(Store &store, const ActingUser &user, const MinStockKey &key,
                          const Confirm &confirm)
{
    requireUser(user);
    SqlQuery q(store, QStringLiteral("SELECT PARTNAME FROM minsklad WHERE ") + keyWhere);
    bindKey(q, key);
    q.exec();
    // A row already gone returns false without asking.
    if (!q.next())
        return false;
    // A declined question also returns false, so the caller cannot tell it from a missing row. The
    // question shows the name stored in the list row.
    if (!confirm(deleteQuestion(key.partNumber, q.text(QStringLiteral("PARTNAME")))))
        return false;
    SqlQuery d(store, QStringLiteral("DELETE FROM minsklad WHERE ") + keyWhere);
    bindKey(d, key);
    d.exec();
    return d.rowsAffected() > 0;
}

ReplenishResult MinimumStock::replenish(Store &store, const ActingUser &user, const QString &supplier,
                                        const QDate &today)
{
    requireUser(user);
    if (supplier.trimmed().isEmpty())
        throw UserError(noSupplierText());
    Transaction tx(store);
    ReplenishResult result;
    // The number is taken before any row is checked, so it is drawn even when no part ends up
    // ordered.
    result.orderNr = Counters::next(store, Counter::Order);

    // Counted by part and group only: a part renamed in the price list is still the same part. Numbers of
    // a replaced-by chain count whatever their group.
    QHash<QPair<QString, QString>, int> own;
    // Own units per part over all groups. These are used for the other numbers of a replaced-by
    // chain, whose group may differ from the list row's.
    QHash<QString, int> ownOfPart;
    {
        const UnitState::StateSet &held = UnitState::minimumStockOwn();
        const UnitState::StateSet &pending = UnitState::minimumStockPending();
        // Held states count whatever the client. Pending states count only without a client
        // (CLIENT_NR = 0), so units on their way to customers do not fill the shelf.
        SqlQuery q(store,
                   QStringLiteral("SELECT GROUPCODE, PARTNUMBER, COUNT(*) AS KOLVO FROM skltovar "
                                  "WHERE SUPPLIER = :cSupplier AND (STATE IN (%1) OR "
                                  "(CLIENT_NR = 0 AND STATE IN (%2))) GROUP BY GROUPCODE, PARTNUMBER")
                       .arg(held.placeholders(QStringLiteral("h")),
                            pending.placeholders(QStringLiteral("w"))));
        q.bind(QStringLiteral("cSupplier"), supplier);
        held.bind(q, QStringLiteral("h"));
        pending.bind(q, QStringLiteral("w"));
        q.exec();
        while (q.next()) {
            const int n = int(q.integer(QStringLiteral("KOLVO")));
            own.insert({q.text(QStringLiteral("PARTNUMBER")), q.text(QStringLiteral("GROUPCODE"))}, n);
            ownOfPart[q.text(QStringLiteral("PARTNUMBER"))] += n;
        }
    }

    std::unique_ptr<OrderSourcing> sourcing;
    for (const MinStockRow &row : list(store, supplier)) {
        // The numbers that replaced this part, in chain order; the price search below walks them
        // from the end, newest first.
        const QStringList after = Supersessions::chainAfter(store, row.partNumber);
        int have = own.value({row.partNumber, row.groupCode}, 0);
        // Only a part in a chain adds other numbers' units. Example: row ABC in G1 has minimum 5
        // and 2 own units of ABC in G1, plus predecessor X with 1 unit and successor Y with 1 unit
        // in any group. Then have = 2 + 1 + 1 = 4 and need = 1.
        if (!after.isEmpty() || !Supersessions::predecessors(store, row.partNumber).isEmpty()) {
            QStringList chain = Supersessions::predecessors(store, row.partNumber);
            chain << after;
            // The row's own part is skipped, since its units were already counted by part and
            // group.
            for (const QString &p : std::as_const(chain))
                if (p != row.partNumber)
                    have += ownOfPart.value(p, 0);
        }
        const int need = row.minCount - have;
        // Rows at or above their minimum order nothing and give no warning.
        if (need <= 0)
            continue;
        std::optional<SourcePriceRow> price;
        // The newest number the supplier still offers; the list's own part when he offers none of them.
        for (auto it = after.crbegin(); it != after.crend() && !price; ++it) {
            price = OrderSourcing::priceRow(store, supplier, *it, row.groupCode);
            if (!price) {
                const QList<MinStockPick> other = picks(store, supplier, *it);
                if (!other.isEmpty())
                    price = OrderSourcing::priceRow(store, supplier, *it, other.first().groupCode);
            }
        }
        // Records whether a newer number was found before the fallback to the list's own part
        // fills price.
        const bool successor = price.has_value();
        if (!price)
            price = OrderSourcing::priceRow(store, supplier, row.partNumber, row.groupCode);
        if (!price) {
            // The row is skipped with a warning rather than failing the whole run.
            result.warnings << notInPriceText(row.partNumber, row.partName);
            continue;
        }
        // Built on the first part that needs ordering, so a run with nothing to order creates no
        // OrderSourcing.
        if (!sourcing)
            sourcing = std::make_unique<OrderSourcing>(store, result.orderNr, today, user.name);
        // Units for the shop's own stock: no client, no prices, no manager.
        sourcing->order(*price, successor ? price->partName : row.partName, need, UnitOrderTerms{});
        result.parts << ReplenishedPart{row.partNumber, row.groupCode,     row.partName,
                                        need,           price->partNumber, price->groupCode};
    }
    tx.commit();
    return result;
}

ReplenishResult MinimumStock::orderForStock(Store &store, const ActingUser &user, const QString &supplier,
                                            const QList<StockOrderLine> &lines, const QDate &today)
{
    requireUser(user);
    if (supplier.trimmed().isEmpty())
        throw UserError(noSupplierText());
    Transaction tx(store);
    ReplenishResult result;
    result.orderNr = Counters::next(store, Counter::Order);
    std::unique_ptr<OrderSourcing> sourcing;
    for (const StockOrderLine &line : lines) {
        // Zero and negative counts are skipped silently; only a count above MaxCount stops the
        // run.
        if (line.count <= 0)
            continue;
        // Thrown before tx.commit(), so the orders of earlier lines are not committed either.
        if (line.count > MaxCount)
            throw UserError(countRangeText());
        std::optional<SourcePriceRow> price =
            OrderSourcing::priceRow(store, supplier, line.partNumber, line.groupCode);
        if (!price) {
            // Lines carry no name, so the warning shows the part number with an empty name.
            result.warnings << notInPriceText(line.partNumber, QString());
            continue;
        }
        if (!sourcing)
            sourcing = std::make_unique<OrderSourcing>(store, result.orderNr, today, user.name);
        // Unlike replenish, the name always comes from the price row and no replaced-by chain is
        // followed.
        sourcing->order(*price, price->partName, line.count, UnitOrderTerms{});
        result.parts << ReplenishedPart{line.partNumber, line.groupCode,    price->partName,
                                        line.count,      price->partNumber, price->groupCode};
    }
    tx.commit();
    return result;
}
