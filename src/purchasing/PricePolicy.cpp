/*
 * Computes shop retail prices from markup rules and writes them into price rows. Rules are checked
 * and stored by add, read back ordered by supplier, group, band start and id, and indexed per
 * supplier by PriceRules::load with group rules ahead of supplier-wide ones; find then takes the
 * first rule that covers a row. walk reads the live price rows of each supplier that has rules and
 * reports every row whose rule price differs from its stored retail price. preview hands those
 * rows to a callback, while apply collects them per supplier and writes them under a guard on the
 * old values in one transaction. All price arithmetic runs on ten-thousandths in 128-bit integers
 * and is narrowed back to 64 bits, refusing on overflow.
 */
#include "purchasing/PricePolicy.h"

#include "purchasing/LargePageCache.h"

#include "shell/ActingUser.h"
#include "shell/Regional.h"
#include "shell/UserLevel.h"
#include "store/RetiredCross.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitTransitions.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

using Wide = __int128;

// Percent of a percent-as-Money: 100 % is 100 × Scale ten-thousandths, so (1 + p) is (Hundred + p) / Hundred.
constexpr std::int64_t Hundred = 100 * Money::Scale;

// Expects a positive denominator; callers pass Hundred, den × step or a checked positive
// denominator. Example: ceilDiv(7, 2) gives q = 3 with remainder 1, so 4.
Wide ceilDiv(Wide num, Wide den)
{
    // Amounts here are never negative; still, a negative numerator must not round towards zero.
    const Wide q = num / den;
    return (num % den != 0 && num > 0) ? q + 1 : q;
}

std::int64_t narrow(Wide value)
{
    // Turns an out-of-range result into a user-facing refusal instead of silently truncating it.
    if (value > std::numeric_limits<std::int64_t>::max() || value < std::numeric_limits<std::int64_t>::min())
        throw UserError(QStringLiteral("Переполнение при расчете цены"));
    return std::int64_t(value);
}

// The least rounded price not below num / den ten-thousandths.
std::int64_t roundUp(PriceRounding::Kind kind, std::int64_t raw, Wide num, Wide den)
{
    switch (kind) {
    // Lifts the exact amount to the next value whose last four digits equal the ending. Example
    // with ",90" (raw 9000) and 12.3456 (123456): (9000 − 123456) % 10000 is −4456, normalised to
    // 5544, giving 129000 = 12,90. An amount of exactly 12,90 gets up = 0 and stays.
    case PriceRounding::Kind::Ending: {
        const Wide least = ceilDiv(num, den);
        Wide up = (Wide(raw) - least) % Money::Scale;
        if (up < 0)
            up += Money::Scale;
        return narrow(least + up);
    }
    case PriceRounding::Kind::Kopeck:
    case PriceRounding::Kind::Step:
        break;
    }
    // Kopeck and step both round up to a multiple of raw. Example with step 0.50 (5000) and
    // 123456: ceil(123456 / 5000) = 25, giving 125000 = 12,50. With kopecks (100) the result is
    // 123500.
    return narrow(ceilDiv(num, den * raw) * raw);
}

void requireRight(const ActingUser &user)
{
    if (!user.may(UserLevel::Right::pricePolicy))
        throw UserError(PricePolicy::refusedText());
}

PriceRule readRule(SqlQuery &q)
{
    PriceRule r;
    r.id = q.integer(QStringLiteral("ID"));
    r.supplier = q.text(QStringLiteral("SUPPLIER"));
    r.group = q.text(QStringLiteral("GROUPCODE"));
    r.from = q.optMoney(QStringLiteral("PRICEFROM"));
    r.to = q.optMoney(QStringLiteral("PRICETO"));
    r.markup = q.money(QStringLiteral("MARKUP"));
    r.floor = q.money(QStringLiteral("FLOORPCT"));
    // A stored rounding text that parse refuses is read as kopeck rounding, so the rule still
    // loads.
    r.rounding = PriceRounding::parse(q.text(QStringLiteral("ROUNDING"))).value_or(PriceRounding());
    r.user = q.text(QStringLiteral("USERNAME"));
    r.changed = q.timestamp(QStringLiteral("CHANGED"));
    return r;
}

QList<PriceRule> readRules(Store &store, const QString &supplier)
{
    // With an empty supplier there is no WHERE clause and no bind, so every supplier's rules are
    // read.
    SqlQuery q(store,
               QStringLiteral(
                   "SELECT ID, SUPPLIER, GROUPCODE, PRICEFROM, PRICETO, MARKUP, FLOORPCT, ROUNDING, "
                   "USERNAME, CHANGED FROM pricerule%1 ORDER BY SUPPLIER, GROUPCODE, PRICEFROM, ID")
                   .arg(supplier.isEmpty() ? QString() : QStringLiteral(" WHERE SUPPLIER = :s")));
    if (!supplier.isEmpty())
        q.bind(QStringLiteral("s"), supplier);
    q.exec();
    QList<PriceRule> out;
    while (q.next())
        out << readRule(q);
    return out;
}

// Bands are half-open, and a missing lower end counts as zero. Example: [100, 500) and [500, open)
// do not overlap, because 500 <= 500. A group rule never overlaps its supplier's rule for every
// group, since the groups differ.
bool overlaps(const PriceRule &a, const PriceRule &b)
{
    if (a.supplier != b.supplier || a.group != b.group)
        return false;
    const Money aFrom = a.from.value_or(Money());
    const Money bFrom = b.from.value_or(Money());
    // An open upper end reaches past any price.
    const bool aBelowB = a.to && *a.to <= bFrom;
    const bool bBelowA = b.to && *b.to <= aFrom;
    return !aBelowB && !bBelowA;
}

// A zero or negative purchase price gives a zero margin instead of a division by zero. Example:
// purchase 100, retail 125 gives 25.
Money marginPercent(Money purchase, Money retail)
{
    if (purchase.raw() <= 0)
        return Money();
    return (retail - purchase).mulDivToKopecks(Hundred, purchase.raw());
}

} // namespace

std::optional<PriceRounding> PriceRounding::parse(const QString &text)
{
    QString t = text.trimmed();
    PriceRounding r;
    // Empty text is kopeck rounding, the default kind.
    if (t.isEmpty())
        return r;
    static const QRegularExpression ending(QStringLiteral("^[,.](\\d\\d)$"));
    // Either a comma or a dot may start an ending, so ".50" is read as an ending, while "0.50" is
    // read as a step.
    if (const QRegularExpressionMatch m = ending.match(t); m.hasMatch()) {
        r.m_kind = Kind::Ending;
        // The two digits are hundredths of a hryvnia: ",90" becomes 9000 ten-thousandths.
        r.m_raw = m.captured(1).toLongLong() * 100;
        return r;
    }
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Money> step = Money::tryParse(t);
    if (!step)
        return std::nullopt;
    // Only these four exact steps are accepted: 0.10, 0.50, 1 and 5. Example: "2" parses to 20000,
    // matches none of them, and returns nullopt.
    for (std::int64_t allowed : {std::int64_t(1000), std::int64_t(5000), Money::Scale, 5 * Money::Scale})
        if (step->raw() == allowed) {
            r.m_kind = Kind::Step;
            r.m_raw = allowed;
            return r;
        }
    return std::nullopt;
}

QString PriceRounding::text() const
{
    switch (m_kind) {
    case Kind::Kopeck:
        return {};
    case Kind::Ending:
        // Pads to two digits, so a raw value of 500 prints as ",05" and parses back to the same
        // ending.
        return QStringLiteral(",%1").arg(m_raw / 100, 2, 10, QLatin1Char('0'));
    case Kind::Step:
        break;
    }
    // Steps below one hryvnia print with decimals, such as "0.10", and the rest as whole hryvnias,
    // such as "5".
    return m_raw < Money::Scale ? Money::fromRaw(m_raw).toPlainString(2)
                                : QString::number(m_raw / Money::Scale);
}

Money PriceRounding::apply(Money amount) const
{
    return Money::fromRaw(roundUp(m_kind, m_raw, amount.raw(), 1));
}

Money PriceRounding::applyScaled(Money amount, std::int64_t numerator, std::int64_t denominator) const
{
    if (denominator <= 0)
        throw UserError(QStringLiteral("Деление на ноль"));
    // The product is formed in 128 bits, so amount × numerator cannot overflow before the single
    // division.
    return Money::fromRaw(roundUp(m_kind, m_raw, Wide(amount.raw()) * numerator, denominator));
}

QString PriceRounding::choicesText() { return QStringLiteral("0.10, 0.50, 1, 5 или окончание вида ,90"); }

bool PriceRule::covers(const QString &groupCode, Money purchase) const
{
    if (!group.isEmpty() && group != groupCode)
        return false;
    if (from && purchase < *from)
        return false;
    return !(to && purchase >= *to);
}

Money PriceRule::retail(Money purchase) const
{
    // The larger of markup and floor wins. Example: purchase 100.0000 with markup 20 and floor 25
    // gives 1000000 × (1000000 + 250000) / 1000000 = 1250000, which is 125,00 before rounding.
    return rounding.applyScaled(purchase, Hundred + std::max(markup, floor).raw(), Hundred);
}

Money PriceRule::floorPrice(Money purchase) const
{
    // Uses no shop rounding, only an upward rounding to the ten-thousandth. Example: 33.3333 with
    // a 10 % floor gives 366666.3, rounded up to 36.6667.
    return Money::fromRaw(narrow(ceilDiv(Wide(purchase.raw()) * (Hundred + floor.raw()), Hundred)));
}

QString PriceRule::groupText() const { return group.isEmpty() ? QStringLiteral("все") : group; }

QString PriceRule::bandText() const
{
    QStringList parts;
    if (from)
        parts << QStringLiteral("от %1").arg(Regional::formatMoney(*from));
    if (to)
        parts << QStringLiteral("до %1").arg(Regional::formatMoney(*to));
    return parts.isEmpty() ? QStringLiteral("любая") : parts.join(QLatin1Char(' '));
}

PriceRules PriceRules::load(Store &store, const QString &supplier)
{
    PriceRules rules;
    for (PriceRule &r : readRules(store, supplier))
        rules.m_rules.push_back(std::move(r));
    // Prepending puts each group rule before all of its supplier's wide rules. The reversed order
    // among group rules does not matter, because each covers only its own group and its bands
    // never overlap.
    for (int i = 0; i < int(rules.m_rules.size()); ++i) {
        QList<int> &of = rules.m_bySupplier[rules.m_rules[std::size_t(i)].supplier];
        // A group's own rules are tried before the supplier's rules for every group.
        if (rules.m_rules[std::size_t(i)].group.isEmpty())
            of.append(i);
        else
            of.prepend(i);
    }
    return rules;
}

const PriceRule *PriceRules::find(const QString &supplier, const QString &group, Money purchase) const
{
    const auto at = m_bySupplier.constFind(supplier);
    if (at == m_bySupplier.constEnd())
        return nullptr;
    // The first covering rule wins. Example: with a wide rule and an "ЗАПЧ" rule for [0, 100), a
    // "ЗАПЧ" row priced at 150 falls through to the wide rule.
    for (int i : *at) {
        const PriceRule &r = m_rules[std::size_t(i)];
        if (r.covers(group, purchase))
            return &r;
    }
    return nullptr;
}

Money PriceChange::newMarginPercent() const { return marginPercent(purchase, newRetail); }
Money PriceChange::oldMarginPercent() const { return marginPercent(purchase, oldRetail); }

QString PricePolicy::refusedText()
{
    return QStringLiteral("Наценки может менять только директор или администратор");
}

QString PricePolicy::overlapText(qint64 other)
{
    return QStringLiteral("Диапазон цен пересекается с правилом №%1 того же поставщика и группы").arg(other);
}

QString PricePolicy::percentText()
{
    return QStringLiteral("Наценка и минимальная наценка должны быть от 0 до %1 %").arg(MaxPercent);
}

qint64 PricePolicy::add(Store &store, const ActingUser &user, PriceRule rule)
{
    requireRight(user);
    // Supplier and group are trimmed and upper-cased before the supplier lookup and the overlap
    // check, so both compare the stored form.
    rule.supplier = rule.supplier.trimmed().toUpper();
    rule.group = rule.group.trimmed().toUpper();
    const Money most = Money::fromInt(MaxPercent);
    for (Money p : {rule.markup, rule.floor})
        if (p < Money() || p > most)
            throw UserError(percentText());
    // The lower end may be zero, but the upper end must be positive.
    if ((rule.from && *rule.from < Money()) || (rule.to && *rule.to <= Money()))
        throw UserError(QStringLiteral("Границы цены закупки должны быть положительными"));
    if (rule.from && rule.to && *rule.from >= *rule.to)
        throw UserError(QStringLiteral("Нижняя граница цены должна быть меньше верхней"));
    // The supplier check, the overlap read and the insert all run in one transaction.
    Transaction tx(store);
    SqlQuery s(store, QStringLiteral("SELECT 1 FROM supplier WHERE SUPPLIER = :s"));
    s.bind(QStringLiteral("s"), rule.supplier).exec();
    if (!s.next())
        throw UserError(QStringLiteral("Поставщик %1 не найден").arg(rule.supplier));
    for (const PriceRule &other : readRules(store, rule.supplier))
        if (overlaps(rule, other))
            throw UserError(overlapText(other.id));
    // A typed null stands for a missing band end.
    const QVariant noMoney(QMetaType::fromType<qlonglong>());
    const qint64 id = RowWriter::insertReturning(
        store, QStringLiteral("pricerule"),
        {{QStringLiteral("SUPPLIER"), rule.supplier},
         {QStringLiteral("GROUPCODE"), rule.group},
         {QStringLiteral("PRICEFROM"), rule.from ? QVariant::fromValue(*rule.from) : noMoney},
         {QStringLiteral("PRICETO"), rule.to ? QVariant::fromValue(*rule.to) : noMoney},
         {QStringLiteral("MARKUP"), QVariant::fromValue(rule.markup)},
         {QStringLiteral("FLOORPCT"), QVariant::fromValue(rule.floor)},
         {QStringLiteral("ROUNDING"), rule.rounding.text()},
         {QStringLiteral("USERNAME"), user.name},
         {QStringLiteral("CHANGED"), QDateTime::currentDateTime()}},
        QStringLiteral("ID"));
    tx.commit();
    return id;
}

QList<PriceRule> PricePolicy::list(Store &store) { return readRules(store, {}); }

bool PricePolicy::remove(Store &store, const ActingUser &user, qint64 id)
{
    requireRight(user);
    // Runs with no transaction; an unknown id deletes nothing and returns false.
    SqlQuery d(store, QStringLiteral("DELETE FROM pricerule WHERE ID = :id"));
    d.bind(QStringLiteral("id"), id).exec();
    return d.rowsAffected() > 0;
}

qint64 PricePolicy::preview(Store &store, const QString &supplier,
                            const std::function<void(const PriceChange &)> &onChange)
{
    // Needs no right and writes nothing, because walk is only given a callback.
    return walk(store, supplier, onChange, {});
}

qint64 PricePolicy::walk(Store &store, const QString &supplier,
                         const std::function<void(const PriceChange &)> &onChange,
                         const std::function<void()> &supplierDone)
{
    LargePageCache cache(store);
    const QString only = supplier.trimmed().toUpper();
    const PriceRules rules = PriceRules::load(store, only);
    QStringList suppliers;
    // Only suppliers that have rules are walked, in the order the rules were read.
    for (const PriceRule &r : readRules(store, only))
        if (!suppliers.contains(r.supplier))
            suppliers << r.supplier;
    // One supplier at a time along the price key: rows of suppliers without rules are never read.
    SqlQuery q(store,
               QStringLiteral("SELECT PARTNUMBER, GROUPCODE, PARTNAME, PRICE, ROZNICA FROM price "
                              "WHERE SUPPLIER = :s AND (CROSSNUMBER IS NULL OR CROSSNUMBER <> :r) "
                              "ORDER BY SUPPLIER, PARTNUMBER, GROUPCODE"));
    qint64 n = 0;
    for (const QString &s : std::as_const(suppliers)) {
        // The same query is rebound and run again for each supplier.
        q.bind(QStringLiteral("s"), s).bind(QStringLiteral("r"), RetiredCross::number()).exec();
        while (q.next()) {
            const Money purchase = q.money(QStringLiteral("PRICE"));
            // A row without a purchase price gives no base for a markup.
            if (purchase.raw() <= 0)
                continue;
            const QString group = q.text(QStringLiteral("GROUPCODE"));
            const PriceRule *rule = rules.find(s, group, purchase);
            if (!rule)
                continue;
            const Money old = q.money(QStringLiteral("ROZNICA"));
            const Money fresh = rule->retail(purchase);
            // Rows already at the rule's price are neither counted nor reported, so apply never
            // rewrites them.
            if (fresh == old)
                continue;
            PriceChange c;
            c.supplier = s;
            c.partNumber = q.text(QStringLiteral("PARTNUMBER"));
            c.groupCode = group;
            c.partName = q.text(QStringLiteral("PARTNAME"));
            c.purchase = purchase;
            c.oldRetail = old;
            c.newRetail = fresh;
            c.ruleId = rule->id;
            // Compares the old price with the exact floor price, not with a rounded one.
            c.belowFloor = old < rule->floorPrice(purchase);
            ++n;
            onChange(c);
        }
        if (supplierDone)
            supplierDone();
    }
    return n;
}

QList<PriceChange> PricePolicy::previewList(Store &store, const QString &supplier)
{
    QList<PriceChange> out;
    preview(store, supplier, [&out](const PriceChange &c) { out << c; });
    return out;
}

PriceApplyResult PricePolicy::apply(Store &store, const ActingUser &user, const QString &supplier)
{
    requireRight(user);
    PriceApplyResult result;
    // Every supplier's updates share this transaction.
    Transaction tx(store);
    // Guarded by the prices read: a row another workstation changed since is not overwritten blindly.
    SqlQuery u(store,
               QStringLiteral("UPDATE price SET ROZNICA = :n WHERE SUPPLIER = :s AND PARTNUMBER = :p "
                              "AND GROUPCODE = :g AND PRICE = :buy AND ROZNICA = :o"));
    // Preview's own walk gives the rows, so apply changes exactly the rows the preview lists. They are
    // written after each supplier's walk: a PostgreSQL connection reading rows one by one runs no other
    // statement until the reading is over.
    std::vector<PriceChange> pending;
    walk(
        store, supplier, [&pending](const PriceChange &c) { pending.push_back(c); },
        [&] {
            for (const PriceChange &c : pending) {
                u.bind(QStringLiteral("n"), c.newRetail)
                    .bind(QStringLiteral("s"), c.supplier)
                    .bind(QStringLiteral("p"), c.partNumber)
                    .bind(QStringLiteral("g"), c.groupCode)
                    .bind(QStringLiteral("buy"), c.purchase)
                    .bind(QStringLiteral("o"), c.oldRetail)
                    .exec();
                // The guard compares both the purchase price and the old retail price. A row
                // changed since it was read matches nothing, and the throw leaves the transaction
                // uncommitted.
                if (u.rowsAffected() != 1)
                    throw UserError(UnitTransitions::staleListRefusal());
                ++result.changed;
                if (c.belowFloor)
                    ++result.belowFloor;
            }
            // Clearing the list keeps the next supplier's flush from writing these rows again,
            // which would fail the guard now that their retail price has changed.
            pending.clear();
        });
    tx.commit();
    return result;
}
