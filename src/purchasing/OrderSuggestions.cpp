/*
 * Suggests, for one supplier, how many units of each part to order from the demand of a recent
 * period. It then turns the suggestions into a stock order or raised minimums. compute links cross
 * numbers into families through replaced-by links and picks one live price row per family. It then
 * tallies sales, free and pending stock and unmet searches per family, and sizes each line from
 * demand, lead time and cover. send hands the positive suggestions to MinimumStock::orderForStock,
 * and raiseMinimums saves targets above the current list minimums. compute, send and raiseMinimums
 * first check the orderSuggestions right.
 */
#include "purchasing/OrderSuggestions.h"

#include "catalogue/PartSearch.h"
#include "purchasing/LargePageCache.h"
#include "sales/OrderSourcing.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/RetiredCross.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitState.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

void requireRight(const ActingUser &user)
{
    if (!user.may(UserLevel::Right::orderSuggestions))
        throw UserError(OrderSuggestions::refusedText());
}

// Groups joined by replaced-by links: a link between numbers of two groups makes them one for demand and
// stock, since the old boxes fill the new number's place.
class Families
{
public:
    // Follows parent links until a number with no parent, which names the family; a number never
    // joined is its own family.
    QString of(const QString &cross)
    {
        QString at = cross;
        for (auto it = m_parent.constFind(at); it != m_parent.constEnd() && *it != at;
             it = m_parent.constFind(at))
            at = *it;
        return at;
    }
    void join(const QString &a, const QString &b)
    {
        const QString ra = of(a), rb = of(b);
        if (ra == rb)
            return;
        // The smaller number names the family, so the naming does not hang on the order links are read in.
        if (ra < rb)
            m_parent.insert(rb, ra);
        else
            m_parent.insert(ra, rb);
    }

private:
    QHash<QString, QString> m_parent;
};

struct Candidate
{
    QString part, group, name, cross;
    Money purchase;
    // Stock per supplier warehouse, read from WH0 ... WH8 and passed to OrderSourcing::choose.
    std::array<int, 9> stock{};
    // Set when the part is the old number of some replaced-by link.
    bool replaced = false;
};

// The row to order of a family: one not replaced by a newer number first, then the cheapest, then by
// number, so the choice does not hang on the order rows are read in.
bool better(const Candidate &a, const Candidate &b)
{
    if (a.replaced != b.replaced)
        return !a.replaced;
    if (a.purchase != b.purchase)
        return a.purchase < b.purchase;
    if (a.part != b.part)
        return a.part < b.part;
    return a.group < b.group;
}

} // namespace

QString OrderSuggestions::refusedText()
{
    return QStringLiteral("Предложение заказа доступно только директору и администратору");
}

int OrderSuggestions::targetFor(int demand, int days, int horizon)
{
    // Zero or negative inputs give no target, which also keeps the division below away from zero.
    if (demand <= 0 || days <= 0 || horizon <= 0)
        return 0;
    const qint64 num = qint64(demand) * horizon;
    // Rounded up: demand 10 over days 30 with horizon 7 gives (70 + 29) / 30 = 3 units. The
    // product is taken in 64 bits.
    return int((num + days - 1) / days);
}

QList<OrderSuggestion> OrderSuggestions::compute(Store &store, const ActingUser &user,
                                                 const SuggestionOptions &options)
{
    requireRight(user);
    const QString supplier = options.supplier.trimmed().toUpper();
    if (supplier.isEmpty())
        throw UserError(MinimumStock::noSupplierText());
    if (options.days < 1 || options.days > MaxDays || options.cover < 0 || options.cover > MaxDays)
        throw UserError(QStringLiteral("Период и запас должны быть от 1 до %1 дней").arg(MaxDays));
    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    // The window includes today: days 30 starts it 29 days back.
    const QDate from = today.addDays(1 - options.days);
    // The cache size is put back when compute returns or throws.
    LargePageCache cache(store);

    Families families;
    QSet<QString> replacedParts;
    {
        // Every old part of a link is marked replaced. Families are joined only when both numbers
        // have a cross number, since the LEFT JOINs give empty text otherwise.
        SqlQuery q(store,
                   QStringLiteral("SELECT r.OLDPART, o.CROSSNUMBER AS OLDCROSS, n.CROSSNUMBER AS NEWCROSS "
                                  "FROM crossreplace r LEFT JOIN \"cross\" o ON o.PARTNUMBER = r.OLDPART "
                                  "LEFT JOIN \"cross\" n ON n.PARTNUMBER = r.NEWPART"));
        q.exec();
        while (q.next()) {
            replacedParts.insert(q.text(QStringLiteral("OLDPART")));
            const QString a = q.text(QStringLiteral("OLDCROSS")), b = q.text(QStringLiteral("NEWCROSS"));
            if (!a.isEmpty() && !b.isEmpty())
                families.join(a, b);
        }
    }

    // The supplier's live rows, one candidate per family.
    QHash<QString, Candidate> chosen;
    QHash<QString, QString> familyOfShort; // reduced numbers of the supplier's parts, for searches not found
    {
        SqlQuery q(store,
                   QStringLiteral(
                       "SELECT PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, PRICE, WH0, WH1, WH2, WH3, "
                       "WH4, WH5, WH6, WH7, WH8 FROM price WHERE SUPPLIER = :s AND CROSSNUMBER IS NOT "
                       "NULL AND CROSSNUMBER <> :r"));
        q.bind(QStringLiteral("s"), supplier).bind(QStringLiteral("r"), RetiredCross::number()).exec();
        while (q.next()) {
            Candidate c;
            c.part = q.text(QStringLiteral("PARTNUMBER"));
            c.group = q.text(QStringLiteral("GROUPCODE"));
            c.name = q.text(QStringLiteral("PARTNAME"));
            c.cross = q.text(QStringLiteral("CROSSNUMBER"));
            c.purchase = q.money(QStringLiteral("PRICE"));
            for (int i = 0; i < 9; ++i)
                c.stock[std::size_t(i)] = int(q.value(5 + i).toLongLong());
            c.replaced = replacedParts.contains(c.part);
            const QString family = families.of(c.cross);
            // Maps the search form of each part number to its family, so searches logged without a
            // cross number can still be tied to one.
            familyOfShort.insert(PartSearch::searchText(c.part), family);
            auto at = chosen.find(family);
            if (at == chosen.end())
                chosen.insert(family, c);
            else if (better(c, *at))
                *at = c;
        }
    }

    struct Tally
    {
        int sold = 0, lost = 0, free = 0, way = 0;
    };
    QHash<QString, Tally> tally; // by family
    {
        const UnitState::StateSet &free = UnitState::freeStock();
        const UnitState::StateSet &pending = UnitState::minimumStockPending();
        const UnitState::StateSet refunds = {UnitState::State::Refund};
        // Per cross number: sold counts units ordered for a client within the window, except
        // refunds. Free counts units in free-stock states, and on the way counts clientless units
        // in pending states. A family of several cross numbers adds up their rows.
        SqlQuery q(store,
                   QStringLiteral(
                       "SELECT CROSSNUMBER, "
                       "SUM(CASE WHEN CLIENT_NR <> 0 AND ORDER_DATA >= :dFrom AND ORDER_DATA <= :dTo "
                       "AND STATE NOT IN (%1) THEN 1 ELSE 0 END) AS SOLD, "
                       "SUM(CASE WHEN STATE IN (%2) THEN 1 ELSE 0 END) AS FREE, "
                       "SUM(CASE WHEN CLIENT_NR = 0 AND STATE IN (%3) THEN 1 ELSE 0 END) AS WAY "
                       "FROM skltovar WHERE CROSSNUMBER IS NOT NULL GROUP BY CROSSNUMBER")
                       .arg(refunds.placeholders(QStringLiteral("y")), free.placeholders(QStringLiteral("f")),
                            pending.placeholders(QStringLiteral("w"))));
        q.bind(QStringLiteral("dFrom"), from).bind(QStringLiteral("dTo"), today);
        refunds.bind(q, QStringLiteral("y"));
        free.bind(q, QStringLiteral("f"));
        pending.bind(q, QStringLiteral("w"));
        q.exec();
        while (q.next()) {
            const QString family = families.of(q.text(QStringLiteral("CROSSNUMBER")));
            // Only families the supplier offers are tallied, so every tally key has a chosen
            // candidate.
            if (!chosen.contains(family))
                continue;
            Tally &t = tally[family];
            t.sold += int(q.integer(QStringLiteral("SOLD")));
            t.free += int(q.integer(QStringLiteral("FREE")));
            t.way += int(q.integer(QStringLiteral("WAY")));
        }
    }
    {
        // A search counts as sold when a unit of its variant went into a client order that day, as in the
        // list of lost demand.
        SqlQuery q(store,
                   QStringLiteral(
                       "SELECT d.CROSSNUMBER, d.SHORTNUMBER, COUNT(*) AS N FROM lostdemand d "
                       "WHERE d.SEARCH_DAY >= :dFrom AND d.SEARCH_DAY <= :dTo AND (d.CROSSNUMBER IS "
                       "NULL OR NOT EXISTS (SELECT 1 FROM skltovar t WHERE t.CROSSNUMBER = "
                       "d.CROSSNUMBER AND t.ORDER_DATA = d.SEARCH_DAY AND t.CLIENT_NR <> 0)) "
                       "GROUP BY d.CROSSNUMBER, d.SHORTNUMBER"));
        q.bind(QStringLiteral("dFrom"), from).bind(QStringLiteral("dTo"), today).exec();
        while (q.next()) {
            const QString cross = q.text(QStringLiteral("CROSSNUMBER"));
            // A search without a cross number is matched through its short number. One that none
            // of the supplier's parts gives yields an empty family and is dropped.
            const QString family = cross.isEmpty()
                ? familyOfShort.value(q.text(QStringLiteral("SHORTNUMBER")))
                : families.of(cross);
            if (!family.isEmpty() && chosen.contains(family))
                tally[family].lost += int(q.integer(QStringLiteral("N")));
        }
    }

    // The supplier's current list minimums, shown on each line; -1 below marks a part not in the
    // list.
    QHash<QPair<QString, QString>, int> minimums;
    for (const MinStockRow &m : MinimumStock::list(store, supplier))
        minimums.insert({m.partNumber, m.groupCode}, m.minCount);

    // Order number 0 and no user: here it is used only to choose a warehouse from a candidate's
    // stock.
    OrderSourcing sourcing(store, 0, today, QString());
    QList<OrderSuggestion> out;
    for (auto it = tally.constBegin(); it != tally.constEnd(); ++it) {
        const Tally &t = *it;
        // A family with no sale and no unmet search in the window gets no line, even when it has
        // stock.
        if (t.sold + t.lost <= 0)
            continue;
        // The key is always in chosen, because both tally loops skip families outside it.
        const Candidate &c = chosen[it.key()];
        OrderSuggestion s;
        s.partNumber = c.part;
        s.groupCode = c.group;
        s.partName = c.name;
        s.crossNumber = c.cross;
        s.sold = t.sold;
        s.lost = t.lost;
        s.free = t.free;
        s.onTheWay = t.way;
        // When choose throws UserError, leadDays and warehouse keep their default values, and that
        // leadDays still feeds the target.
        try {
            const SupplierWarehouse &w = sourcing.choose(c.stock);
            s.leadDays = w.srok;
            s.warehouse = w.id;
        } catch (const UserError &) {
            // No warehouse to order from: the line still shows its demand; sending it will say why.
        }
        s.target = targetFor(t.sold + t.lost, options.days, s.leadDays + options.cover);
        // Free and pending units are taken off the target; a surplus shows as 0, not a negative
        // count.
        s.suggested = std::max(0, s.target - t.free - t.way);
        s.minimum = minimums.value({c.part, c.group}, -1);
        out << s;
    }
    // Lines come from a hash in no fixed order, so they are sorted by part number and group.
    std::sort(out.begin(), out.end(), [](const OrderSuggestion &a, const OrderSuggestion &b) {
        return a.partNumber != b.partNumber ? a.partNumber < b.partNumber : a.groupCode < b.groupCode;
    });
    return out;
}

ReplenishResult OrderSuggestions::send(Store &store, const ActingUser &user, const QString &supplier,
                                       const QList<OrderSuggestion> &lines, const QDate &today)
{
    requireRight(user);
    QList<StockOrderLine> order;
    // Only lines with a positive suggestion are ordered. orderForStock takes the new order number
    // and skips lines with no live price row, adding a warning.
    for (const OrderSuggestion &s : lines)
        if (s.suggested > 0)
            order << StockOrderLine{s.partNumber, s.groupCode, s.suggested};
    return MinimumStock::orderForStock(store, user, supplier.trimmed().toUpper(), order, today);
}

int OrderSuggestions::raiseMinimums(Store &store, const ActingUser &user, const QString &supplier,
                                    const QList<OrderSuggestion> &lines)
{
    requireRight(user);
    const QString code = supplier.trimmed().toUpper();
    Transaction tx(store);
    // A part not in the list counts as minimum 0, so any positive target adds its row through
    // save, which needs a live price row.
    QHash<QPair<QString, QString>, int> current;
    for (const MinStockRow &m : MinimumStock::list(store, code))
        current.insert({m.partNumber, m.groupCode}, m.minCount);
    int changed = 0;
    for (const OrderSuggestion &s : lines) {
        // Targets above MaxCount are cut to it before comparing, so save never sees an
        // out-of-range count.
        const int target = std::min(s.target, int(MinimumStock::MaxCount));
        // Minimums are only raised, never lowered: a target equal to or below the current minimum
        // is skipped.
        if (target <= current.value({s.partNumber, s.groupCode}, 0))
            continue;
        MinimumStock::save(store, user, {code, s.partNumber, s.groupCode}, target);
        ++changed;
    }
    tx.commit();
    return changed;
}
