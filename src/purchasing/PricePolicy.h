#pragma once

#include "store/Money.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class Store;
struct ActingUser;

// How a computed retail price is brought to a shop price. Always upwards, so that a rounded price never
// falls below the margin it was computed for: to a step of the ladder (0.10, 0.50, 1, 5 грн.), to the
// next price with a given ending (",90": 12,90, 13,90, ...), or, with nothing chosen, to the kopeck.
class PriceRounding
{
public:
    enum class Kind
    {
        Kopeck,
        Step,
        Ending
    };

    PriceRounding() = default;
    // "", "0.10" (or "0,10"), "0.50", "1", "5", ",90" (any two-digit ending); nullopt for anything else.
    static std::optional<PriceRounding> parse(const QString &text);
    // What parse() reads back: "", "0.10", "0.50", "1", "5", ",90".
    QString text() const;
    // The smallest price of this kind that is not below the amount (amounts of ten-thousandths are exact).
    Money apply(Money amount) const;
    // apply() of the exact amount × numerator / denominator, with no rounding before this one.
    Money applyScaled(Money amount, std::int64_t numerator, std::int64_t denominator) const;
    Kind kind() const { return m_kind; }
    bool operator==(const PriceRounding &) const = default;

    static QString choicesText(); // the accepted forms, for messages and help

private:
    Kind m_kind = Kind::Kopeck;
    std::int64_t m_raw = 100; // the step, or the ending's fraction of a hryvnia, in ten-thousandths
};

// One markup rule: a supplier, optionally one of its groups, optionally a band of purchase prices
// [from, to). Percentages are exact decimals kept as Money ("12,5" % is 12.5000).
struct PriceRule
{
    qint64 id = 0;
    QString supplier;
    QString group;             // empty: every group of the supplier
    std::optional<Money> from; // inclusive
    std::optional<Money> to;   // exclusive
    Money markup;              // percent on the purchase price
    Money floor;               // the least margin in percent the price may carry
    PriceRounding rounding;
    QString user;
    QDateTime changed;

    bool covers(const QString &groupCode, Money purchase) const;
    // purchase × (1 + markup), lifted to purchase × (1 + floor) when the markup is lower, then rounded.
    // The exact products are rounded, never an intermediate four-decimal value, so the floor holds to
    // the last ten-thousandth.
    Money retail(Money purchase) const;
    // The least retail price the floor allows, exactly (rounded up to the ten-thousandth).
    Money floorPrice(Money purchase) const;
    // "все", "ЗАПЧ": the group as the screens show it; "от 100,00 до 500,00": the band.
    QString groupText() const;
    QString bandText() const;
};

// The rules in force, looked up by supplier and group; a group's own rule wins over the supplier's rule
// for every group. Bands of one supplier and group never overlap (adding refuses it), so at most one rule
// of each kind covers a price.
class PriceRules
{
public:
    static PriceRules load(Store &store, const QString &supplier = {});
    const PriceRule *find(const QString &supplier, const QString &group, Money purchase) const;
    // The rule's price where one covers the row, else `otherwise`; a row without a purchase price keeps
    // `otherwise` too. Cheap when the supplier has no rules: a price load asks it for every line.
    Money retailOr(const QString &supplier, const QString &group, Money purchase, Money otherwise) const
    {
        if (m_rules.empty() || purchase.raw() <= 0)
            return otherwise;
        const PriceRule *rule = find(supplier, group, purchase);
        return rule ? rule->retail(purchase) : otherwise;
    }
    bool isEmpty() const { return m_rules.empty(); }
    bool hasSupplier(const QString &supplier) const { return m_bySupplier.contains(supplier); }

private:
    std::vector<PriceRule> m_rules;
    QHash<QString, QList<int>> m_bySupplier; // indexes into m_rules, group rules first
};

// A price row whose retail price a rule changes.
struct PriceChange
{
    QString supplier;
    QString partNumber;
    QString groupCode;
    QString partName;
    Money purchase;
    Money oldRetail;
    Money newRetail;
    qint64 ruleId = 0;
    bool belowFloor = false; // the old price is below the rule's floor
    // The new margin in percent of the purchase price, to two decimals.
    Money newMarginPercent() const;
    Money oldMarginPercent() const;
};

struct PriceApplyResult
{
    qint64 changed = 0;
    qint64 belowFloor = 0; // of them, rows whose old price was below the floor
};

// The shop's markup rules: kept in `pricerule`, applied to the retail prices of live price rows on demand
// (preview, then apply) and by every price list load in place of the load's coefficient where a rule
// covers the row.
class PricePolicy
{
public:
    static constexpr int MaxPercent = 1000;

    // Adds the rule and returns its number. Directors and administrators only.
    static qint64 add(Store &store, const ActingUser &user, PriceRule rule);
    static QList<PriceRule> list(Store &store);
    // False when there is no such rule.
    static bool remove(Store &store, const ActingUser &user, qint64 id);

    // Calls `onChange` for every live price row (of the supplier, or all) whose retail price the rules
    // would change, in supplier, part, group order. Returns how many.
    static qint64 preview(Store &store, const QString &supplier,
                          const std::function<void(const PriceChange &)> &onChange);
    static QList<PriceChange> previewList(Store &store, const QString &supplier);
    // Writes exactly what preview() lists, in one transaction. A row changed by someone else since it was
    // read rolls everything back with the concurrency text.
    static PriceApplyResult apply(Store &store, const ActingUser &user, const QString &supplier);

    static QString refusedText();
    static QString overlapText(qint64 other);
    static QString percentText(); // markup and floor out of range

private:
    // The preview's walk; `supplierDone` runs after each supplier's rows were read to the end.
    static qint64 walk(Store &store, const QString &supplier,
                       const std::function<void(const PriceChange &)> &onChange,
                       const std::function<void()> &supplierDone);
};
