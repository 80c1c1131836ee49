/*
 * Records, for every part search, one lostdemand row saying what was typed, which variant was
 * found and whether free own stock existed at that moment. list() later folds those rows into one
 * line per number and kind, after dropping searches that ended in a sale. Both record() overloads
 * are noexcept and return false instead of throwing. list() and purgeBefore() throw UserError for
 * a level that may not view. The Kinds table is indexed by the enum's value, which links kindName,
 * kindCaption and kindFromName.
 */
#include "catalogue/LostDemand.h"

#include "catalogue/PartSearch.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitState.h"

#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <exception>

namespace LostDemand {

namespace {

Q_LOGGING_CATEGORY(lostDemandLog, "detalix.lostdemand")

const QString Gate = QStringLiteral("actionReportsLostDemand");

// Used by list() and purgeBefore(); record() has no gate, because every user's search must be
// recorded.
void requireViewer(const ActingUser &user)
{
    if (!mayView(user.level))
        throw UserError(refusedText());
}

// Typed text can be as long as the box allows; the record keeps what fits, it never refuses a search.
QString fitted(const QString &column, const QString &value)
{
    // Takes the column width from the schema. With no column or a width of 0 the value goes
    // through whole; with a width of 20, a 30-character input keeps its first 20.
    const ColumnDef *c = Schema::require(QStringLiteral("lostdemand")).column(column);
    return c && c->width > 0 ? value.left(c->width) : value;
}

bool hasFreeStock(Store &store, const QString &crossNumber)
{
    // The free-stock states expand into an IN list of placeholders, which free.bind fills. LIMIT 1
    // turns the query into an existence test.
    const UnitState::StateSet &free = UnitState::freeStock();
    SqlQuery q(store, QStringLiteral("SELECT 1 FROM skltovar WHERE CROSSNUMBER = :c AND STATE IN (%1) LIMIT 1")
                          .arg(free.placeholders()));
    free.bind(q);
    q.bind(QStringLiteral("c"), crossNumber).exec();
    return q.next();
}

void insertRow(Store &store, const Search &search)
{
    // Own stock is looked up only for a found variant; a search that found nothing is stored with
    // false.
    const bool own = !search.crossNumber.isEmpty() && hasFreeStock(store, search.crossNumber);
    SqlQuery q(store, QStringLiteral(
        "INSERT INTO lostdemand (SEARCHED, SEARCH_DAY, USERNAME, TYPED, SHORTNUMBER, CROSSNUMBER, OWNSTOCK) "
        "VALUES (:tAt, :dDay, :sUser, :sTyped, :sShort, :cCross, :bOwn)"));
    // SEARCH_DAY repeats the date of the timestamp so list() can select and group by day. The
    // cross number goes in unfitted.
    q.bind(QStringLiteral("tAt"), search.at)
        .bind(QStringLiteral("dDay"), search.at.date())
        .bind(QStringLiteral("sUser"), fitted(QStringLiteral("USERNAME"), search.userName))
        .bind(QStringLiteral("sTyped"), fitted(QStringLiteral("TYPED"), search.typed))
        .bind(QStringLiteral("sShort"), fitted(QStringLiteral("SHORTNUMBER"), search.number))
        .bind(QStringLiteral("cCross"), search.crossNumber)
        .bind(QStringLiteral("bOwn"), own)
        .exec();
}

struct KindText
{
    Kind kind;
    const char *name;    // on the command line
    const char *caption; // in the window and the printed list
};

// The order must follow Kind's enumerators, because kindText indexes this array with int(kind).
const KindText Kinds[] = {
    {Kind::NotFound, "notfound", "не найден"},
    {Kind::NoStock, "nostock", "нет на складе"},
    {Kind::NotBought, "notbought", "не куплен"},
};

const KindText &kindText(Kind kind) { return Kinds[int(kind)]; }

// Decides the kind from what the row stored at search time. An empty variant gives NotFound. A
// variant that had free own stock gives NotBought, because the customer could have bought it. A
// variant without such stock gives NoStock.
Kind kindOf(const QString &crossNumber, bool ownStock)
{
    if (crossNumber.isEmpty())
        return Kind::NotFound;
    return ownStock ? Kind::NotBought : Kind::NoStock;
}

} // namespace

QString kindName(Kind kind) { return QString::fromLatin1(kindText(kind).name); }
QString kindCaption(Kind kind) { return QString::fromUtf8(kindText(kind).caption); }

std::optional<Kind> kindFromName(const QString &name)
{
    for (const KindText &k : Kinds)
        if (name == QLatin1String(k.name))
            return k.kind;
    return std::nullopt;
}

bool mayView(const QString &level) { return UserLevel::may(level, Gate); }

QString refusedText() { return QStringLiteral("Неудовлетворенный спрос доступен только директору и администратору"); }

Search searchOf(const QString &userName, const QString &typed, const SearchResult &result, const QDateTime &at)
{
    // The reduced search text becomes the number, and the first variant, if any, becomes the cross
    // number.
    return {at, userName, typed, result.searchText, result.found() ? result.variants.first() : QString()};
}

bool record(Store &store, const QString &userName, const QString &typed, const SearchResult &result,
            const QDateTime &at) noexcept
{
    try {
        // searchOf builds QStrings and can throw before the inner record is reached.
        return record(store, searchOf(userName, typed, result, at));
    } catch (...) {
        return false; // building the row itself failed (out of memory): the search goes on
    }
}

bool record(Store &store, const Search &search) noexcept
{
    // A search that reduced to nothing leaves no row and never touches the store.
    if (search.number.isEmpty())
        return false;
    try {
        // Inside someone else's transaction a failed statement would spoil it on PostgreSQL: the row
        // then goes under a savepoint of its own.
        if (store.inTransaction()) {
            Transaction tx(store);
            insertRow(store, search);
            tx.commit();
        } else {
            insertRow(store, search);
        }
        return true;
    } catch (const StoreError &e) {
        qCWarning(lostDemandLog, "search of %s not recorded: %s", qUtf8Printable(search.number),
                  qUtf8Printable(e.message()));
    } catch (const std::exception &e) {
        qCWarning(lostDemandLog, "search of %s not recorded: %s", qUtf8Printable(search.number), e.what());
    }
    return false;
}

QList<Line> list(Store &store, const ActingUser &user, const QDate &from, const QDate &to, std::optional<Kind> kind,
                 const QDate &today)
{
    requireViewer(user);
    // Rows are first gathered per number, variant, day and stock, so the test for a sale runs once per
    // such group rather than once per search. A unit went to a client (not the shop's own replenishment)
    // on that day, or, today, a basket holds the variant: the customer got it.
    SqlQuery q(store, QStringLiteral(
        "SELECT g.SHORTNUMBER, g.CROSSNUMBER, g.OWNSTOCK, g.N, g.LAST_AT, "
        "(SELECT MIN(p.PARTNAME) FROM price p WHERE p.CROSSNUMBER = g.CROSSNUMBER) AS PARTNAME "
        "FROM (SELECT d.SHORTNUMBER, d.CROSSNUMBER, d.SEARCH_DAY, d.OWNSTOCK, COUNT(*) AS N, "
        "MAX(d.SEARCHED) AS LAST_AT FROM lostdemand d WHERE d.SEARCH_DAY >= :dFrom AND d.SEARCH_DAY <= :dTo "
        "GROUP BY d.SHORTNUMBER, d.CROSSNUMBER, d.SEARCH_DAY, d.OWNSTOCK) g "
        "WHERE g.CROSSNUMBER IS NULL OR (NOT EXISTS (SELECT 1 FROM skltovar t WHERE t.CROSSNUMBER = g.CROSSNUMBER "
        "AND t.ORDER_DATA = g.SEARCH_DAY AND t.CLIENT_NR <> 0) "
        "AND NOT (g.SEARCH_DAY = :dToday AND EXISTS (SELECT 1 FROM preorder b, price p "
        "WHERE p.SUPPLIER = b.SUPPLIER AND p.PARTNUMBER = b.PARTNUMBER AND p.GROUPCODE = b.GROUPCODE "
        "AND p.CROSSNUMBER = g.CROSSNUMBER)))"));
    // `today` is a parameter, so the basket test applies only to the search day passed in.
    q.bind(QStringLiteral("dFrom"), from).bind(QStringLiteral("dTo"), to).bind(QStringLiteral("dToday"), today);
    q.exec();

    QList<Line> lines;
    // Maps (number, kind) to the line's position in `lines`. The SQL groups also by variant and
    // day, so one number can arrive in several rows that fold into one line. For example, two
    // NoStock searches of "ABC" on Monday and one on Tuesday arrive as rows with N=2 and N=1 and
    // become one line with a count of 3.
    QHash<QPair<QString, int>, qsizetype> index;
    while (q.next()) {
        const QString cross = q.text(QStringLiteral("CROSSNUMBER"));
        const Kind k = kindOf(cross, q.logical(QStringLiteral("OWNSTOCK")));
        // The kind filter runs here rather than in SQL, because the kind is derived from the
        // variant and the stock flag.
        if (kind && *kind != k)
            continue;
        const QString number = q.text(QStringLiteral("SHORTNUMBER"));
        const QDateTime last = q.timestamp(QStringLiteral("LAST_AT"));
        const QPair<QString, int> key(number, int(k));
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, lines.size());
            lines.append(Line{number, k, {}, {}, 0, {}});
        }
        Line &l = lines[*it];
        l.count += int(q.integer(QStringLiteral("N")));
        // The variant and part name shown are those of the group with the latest search, so a
        // number whose variant changed shows the newest one.
        if (!l.last.isValid() || last > l.last) {
            l.last = last;
            l.crossNumber = cross;
            l.partName = q.text(QStringLiteral("PARTNAME"));
        }
    }
    // Most searched first; equal counts go by number and then by the enum order of the kinds.
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (a.number != b.number)
            return a.number < b.number;
        return int(a.kind) < int(b.kind);
    });
    return lines;
}

int purgeBefore(Store &store, const ActingUser &user, const QDate &day)
{
    requireViewer(user);
    // The comparison is strictly less than, so rows of `day` itself are kept.
    if (!day.isValid())
        throw UserError(QStringLiteral("Не задана дата"));
    SqlQuery q(store, QStringLiteral("DELETE FROM lostdemand WHERE SEARCH_DAY < :dDay"));
    q.bind(QStringLiteral("dDay"), day).exec();
    return q.rowsAffected();
}

} // namespace LostDemand
