/*
 * Searches part numbers by prefix in the "cross" table and collects the distinct cross numbers
 * (variants) found, up to VariantCap. Variants that are successors of replaced numbers are moved
 * to the front, and only variants with at least one price row are kept. find() retries with
 * look-alike letters swapped when the text as typed finds nothing. For a chosen variant, priceRows
 * and ownStock return its price list and its own stock, and ownStock adds units of older part
 * numbers that this variant replaced.
 */
#include "catalogue/PartSearch.h"

#include "catalogue/cross/Supersessions.h"
#include "store/RetiredCross.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/UnitState.h"

#include <QSet>

namespace {

// A line of the own-stock grid from a row of its grouped query (both queries name the columns alike).
OwnStockLine ownStockLine(const SqlQuery &q)
{
    // Used by both own-stock queries, which select the same column aliases.
    OwnStockLine l;
    l.partNumber = q.text(QStringLiteral("PARTNUMBER"));
    l.partName = q.text(QStringLiteral("PARTNAME"));
    l.count = int(q.integer(QStringLiteral("CNT")));
    l.state = q.text(QStringLiteral("STATE"));
    l.clientName = q.text(QStringLiteral("CLIENTNAME"));
    l.supplierName = q.text(QStringLiteral("POSTAV"));
    l.supplier = q.text(QStringLiteral("SUPPLIER"));
    l.groupCode = q.text(QStringLiteral("GROUPCODE"));
    return l;
}

// Rows of `cross` read per statement while collecting variants. A typical number finds a handful of rows,
// so the first page ends the search; a one-letter search pages on until the cap.
constexpr int CrossPage = 128;

// Deciding test for filter(): digits, Latin letters, А to я and six Ukrainian letters are kept,
// and everything else, such as spaces, dashes and dots, is dropped. "AB-12 34" becomes "AB1234".
bool keptLetter(char16_t u)
{
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    // The Windows-1251 codes 192-255 are А ... я; 170, 175, 178, 179, 186, 191 are Є Ї І і є ї.
    if (u >= u'\u0410' && u <= u'\u044F')
        return true;
    switch (u) {
    case u'\u0404': case u'\u0407': case u'\u0406': case u'\u0456': case u'\u0454': case u'\u0457':
        return true;
    default:
        return false;
    }
}

// Letters that look the same in both alphabets, Cyrillic first; upper and lower case.
constexpr char16_t Twins[][2] = {
    {u'А', u'A'}, {u'В', u'B'}, {u'Е', u'E'}, {u'К', u'K'}, {u'М', u'M'}, {u'Н', u'H'}, {u'О', u'O'},
    {u'Р', u'P'}, {u'С', u'C'}, {u'Т', u'T'}, {u'Х', u'X'}, {u'І', u'I'},
    {u'а', u'a'}, {u'е', u'e'}, {u'к', u'k'}, {u'о', u'o'}, {u'р', u'p'}, {u'с', u'c'}, {u'х', u'x'},
    {u'і', u'i'},
};

// Column 0 of Twins is Cyrillic and column 1 is Latin, so (0, 1) turns Cyrillic look-alikes into
// Latin and (1, 0) does the reverse. Each character takes its first matching twin; characters
// without a twin stay as they are.
QString respell(const QString &text, int from, int to)
{
    QString out = text;
    for (QChar &c : out)
        for (const auto &twin : Twins)
            if (c.unicode() == twin[from]) {
                c = QChar(twin[to]);
                break;
            }
    return out;
}

} // namespace

QString PartSearch::latinSpelling(const QString &text) { return respell(text, 0, 1); }
QString PartSearch::cyrillicSpelling(const QString &text) { return respell(text, 1, 0); }

QString SearchResult::foundLabel() const
{
    if (!found())
        return PartSearch::notFoundText();
    switch (spelling) {
    case Spelling::Latin:
        return PartSearch::foundLatinText();
    case Spelling::Cyrillic:
        return PartSearch::foundCyrillicText();
    case Spelling::AsTyped:
        break;
    }
    return PartSearch::foundText();
}

QString PartSearch::priceColumns()
{
    // The column list must agree with readPriceRow, which reads these names, including WH0 to WH8.
    return QStringLiteral("SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, PRICE, ROZNICA, "
                          "WH0, WH1, WH2, WH3, WH4, WH5, WH6, WH7, WH8, SUPNAME, PRICEDATA");
}

QString PartSearch::inStockCondition()
{
    // Builds, for instance, "(WH0 > 0 OR WH1 > 0 OR ...)" from the schema's warehouse columns.
    QStringList any;
    for (const QString &wh : Schema::warehouseColumns())
        any << wh + QStringLiteral(" > 0");
    return QStringLiteral("(") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

PriceRow PartSearch::readPriceRow(const SqlQuery &q)
{
    PriceRow p;
    p.supplier = q.text(QStringLiteral("SUPPLIER"));
    p.partNumber = q.text(QStringLiteral("PARTNUMBER"));
    p.groupCode = q.text(QStringLiteral("GROUPCODE"));
    p.partName = q.text(QStringLiteral("PARTNAME"));
    p.crossNumber = q.text(QStringLiteral("CROSSNUMBER"));
    p.price = q.money(QStringLiteral("PRICE"));
    p.roznica = q.money(QStringLiteral("ROZNICA"));
    // Reads the first nine warehouse column names into the nine slots of wh.
    for (int i = 0; i < 9; ++i)
        p.wh[size_t(i)] = int(q.integer(Schema::warehouseColumns().at(i)));
    p.supName = q.text(QStringLiteral("SUPNAME"));
    p.priceDate = q.date(QStringLiteral("PRICEDATA"));
    return p;
}

bool PriceRow::inStock() const
{
    for (int q : wh)
        if (q > 0)
            return true;
    return false;
}

QString OwnStockLine::whereText() const
{
    // A state must be a single character to name a UnitState; any other length shows nothing.
    if (state.size() != 1)
        return {};
    return UnitState::stockText(UnitState::State(state.at(0).toLatin1()));
}

QString SearchResult::markOf(const QString &variant) const
{
    return replacements.contains(variant) ? Supersessions::markText() : QString();
}

QString SearchResult::balloonText() const
{
    // A single variant needs no balloon; with several, `cut` chooses the warning text over the
    // plain note.
    if (variants.size() <= 1)
        return {};
    return cut ? PartSearch::tooManyText() : PartSearch::severalText();
}

QString PartSearch::tooManyText()
{
    return QStringLiteral("Найдено слишком много вариантов замен! Показаны только некоторые из них.\r"
                          "Если результат поиска не устраивает, уточние номер для поиска и повторите запрос.");
}

QString PartSearch::severalText() { return QStringLiteral("Имеется несколько замен"); }

QString PartSearch::filter(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed)
        if (keptLetter(c.unicode()))
            out += c;
    return out;
}

QString PartSearch::prefixEnd(const QString &prefix)
{
    QString end = prefix;
    while (!end.isEmpty()) {
        const char16_t last = end.back().unicode();
        if (last != 0xFFFF) {
            end.back() = QChar(char16_t(last + 1));
            return end;
        }
        end.chop(1);
    }
    return end;
}

SearchResult PartSearch::find(Store &store, const QString &searchText, bool lookAlikeLetters)
{
    SearchResult r = findSpelled(store, searchText);
    if (r.found() || !lookAlikeLetters)
        return r;
    // Salesmen type Cyrillic look-alikes for Latin letters and the reverse; the result still names the
    // text as typed, so the history and the record of demand keep what the customer asked for.
    const std::pair<QString, Spelling> tries[] = {{latinSpelling(searchText), Spelling::Latin},
                                                  {cyrillicSpelling(searchText), Spelling::Cyrillic}};
    for (const auto &[text, spelling] : tries) {
        // A text with no look-alike letters to swap would repeat the same query, so it is skipped.
        // The Latin spelling is tried before the Cyrillic one.
        if (text == searchText)
            continue;
        SearchResult twin = findSpelled(store, text);
        if (twin.found()) {
            twin.searchText = searchText;
            twin.spelling = spelling;
            return twin;
        }
    }
    return r;
}

SearchResult PartSearch::findSpelled(Store &store, const QString &searchText)
{
    SearchResult r;
    r.searchText = searchText;
    // An empty reduced text returns "not found" without a query.
    if (searchText.isEmpty())
        return r;

    // A prefix is a range on the ordered index (SHORTPARTNUMBER, CROSSNUMBER): a bound LIKE pattern would
    // scan the whole index. Later pages continue after the last key read.
    const QString end = prefixEnd(searchText);
    const QString firstPage = QStringLiteral(
        "SELECT SHORTPARTNUMBER, CROSSNUMBER FROM \"cross\" "
        "WHERE SHORTPARTNUMBER >= :sPrefix AND SHORTPARTNUMBER < :sPrefixEnd "
        "ORDER BY SHORTPARTNUMBER, CROSSNUMBER LIMIT %1").arg(CrossPage);
    // Keyset paging: this matches keys after (lastShort, lastCross) in index order, with the same
    // value bound under two names.
    const QString nextPage = QStringLiteral(
        "SELECT SHORTPARTNUMBER, CROSSNUMBER FROM \"cross\" "
        "WHERE SHORTPARTNUMBER >= :sLast AND (SHORTPARTNUMBER > :sLast2 OR CROSSNUMBER > :cLast) "
        "AND SHORTPARTNUMBER < :sPrefixEnd "
        "ORDER BY SHORTPARTNUMBER, CROSSNUMBER LIMIT %1").arg(CrossPage);

    QStringList collected;
    QSet<QString> seen;
    QString lastShort, lastCross;
    bool first = true;
    while (!r.cut) {
        SqlQuery q(store, first ? firstPage : nextPage);
        if (first)
            q.bind(QStringLiteral("sPrefix"), searchText);
        else
            q.bind(QStringLiteral("sLast"), lastShort).bind(QStringLiteral("sLast2"), lastShort)
                .bind(QStringLiteral("cLast"), lastCross);
        q.bind(QStringLiteral("sPrefixEnd"), end);
        q.exec();
        int rows = 0;
        while (q.next()) {
            ++rows;
            lastShort = q.text(QStringLiteral("SHORTPARTNUMBER"));
            lastCross = q.text(QStringLiteral("CROSSNUMBER"));
            // Rows that are skipped are still counted in `rows`, so a page full of duplicates
            // still leads to the next page.
            if (!lastShort.startsWith(searchText) || lastCross.isEmpty() || seen.contains(lastCross))
                continue;
            seen.insert(lastCross);
            collected << lastCross;
            if (collected.size() == VariantCap) {
                r.cut = true;
                break;
            }
        }
        // A short page means the range is used up; a full page may have more rows after it.
        if (rows < CrossPage)
            break;
        first = false;
    }

    // A found number that was replaced leads to the end of its chain first: that is what is ordered now.
    QStringList ahead;
    // Each link's second member is looked up as a PARTNUMBER to find its cross group. Those groups
    // go first, in link order, and are removed from their earlier places, so collected [X, Y, Z]
    // with ahead [Z] becomes [Z, X, Y].
    const auto replaced = Supersessions::replacedByPrefix(store, searchText, VariantCap);
    if (!replaced.isEmpty()) {
        SqlQuery groupOf(store, QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = :p"));
        for (const auto &link : replaced) {
            groupOf.bind(QStringLiteral("p"), link.second).exec();
            if (groupOf.next()) {
                const QString c = groupOf.text(QStringLiteral("CROSSNUMBER"));
                if (!c.isEmpty() && !ahead.contains(c))
                    ahead << c;
            }
        }
        for (const QString &c : std::as_const(ahead))
            collected.removeAll(c);
        collected = ahead + collected;
    }

    // A variant with no price row cannot be offered and is dropped. The retired cross number is
    // never shown.
    SqlQuery live(store, QStringLiteral("SELECT 1 FROM price WHERE CROSSNUMBER = :c LIMIT 1"));
    for (const QString &c : collected) {
        if (c == RetiredCross::number())
            continue;
        live.bind(QStringLiteral("c"), c).exec();
        if (live.next()) {
            r.variants << c;
            if (ahead.contains(c))
                r.replacements << c;
        }
    }
    // The moved-up successors can push the list past the cap, so it is cut again here.
    if (r.variants.size() > VariantCap) {
        r.variants.resize(VariantCap);
        r.cut = true;
    }
    return r;
}

QList<PriceRow> PartSearch::priceRows(Store &store, const QString &crossNumber, bool inStockOnly)
{
    QList<PriceRow> rows;
    if (crossNumber.isEmpty() || crossNumber == RetiredCross::number())
        return rows;
    QString sql = QStringLiteral("SELECT %1 FROM price WHERE CROSSNUMBER = :c").arg(priceColumns());
    if (inStockOnly)
        sql += QStringLiteral(" AND ") + inStockCondition();
    // Cheapest first; the other keys make the order repeatable between calls.
    sql += QStringLiteral(" ORDER BY PRICE, SUPPLIER, PARTNUMBER, GROUPCODE");
    SqlQuery q(store, sql);
    q.bind(QStringLiteral("c"), crossNumber).exec();
    while (q.next())
        rows << readPriceRow(q);
    return rows;
}

QList<OwnStockLine> PartSearch::ownStock(Store &store, const QString &crossNumber)
{
    const UnitState::StateSet &states = UnitState::ownStockInSearch();
    // The inner joins with clients and supplier count only units whose client and supplier rows
    // exist. The state order sorts the states in descending order.
    SqlQuery q(store, QStringLiteral(
        "SELECT t.PARTNUMBER, t.PARTNAME, COUNT(*) AS CNT, t.STATE, c.NAME AS CLIENTNAME, s.NAME AS POSTAV, "
        "t.SUPPLIER, t.GROUPCODE FROM skltovar t, clients c, supplier s "
        "WHERE t.STATE IN (%1) AND t.CROSSNUMBER = :cCrossNumber AND t.CLIENT_NR = c.ID "
        "AND t.SUPPLIER = s.SUPPLIER "
        "GROUP BY t.PARTNUMBER, t.PARTNAME, t.STATE, c.NAME, s.NAME, t.SUPPLIER, t.GROUPCODE "
        "ORDER BY t.STATE DESC, t.PARTNUMBER, c.NAME").arg(states.placeholders()));
    states.bind(q);
    q.bind(QStringLiteral("cCrossNumber"), crossNumber).exec();
    QList<OwnStockLine> lines;
    while (q.next()) {
        lines << ownStockLine(q);
    }
    appendReplacedStock(store, crossNumber, lines);
    return lines;
}

void PartSearch::appendReplacedStock(Store &store, const QString &crossNumber, QList<OwnStockLine> &lines)
{
    // Finds the old part numbers that any part of this variant's group replaced directly.
    SqlQuery newer(store, QStringLiteral("SELECT r.OLDPART FROM crossreplace r, \"cross\" c "
                                         "WHERE c.CROSSNUMBER = :c AND r.NEWPART = c.PARTNUMBER ORDER BY r.OLDPART"));
    newer.bind(QStringLiteral("c"), crossNumber).exec();
    QStringList parts;
    while (newer.next())
        parts << newer.text(QStringLiteral("OLDPART"));
    if (parts.isEmpty())
        return;
    // Iterates over a copy because the loop appends predecessors to `parts`; the contains test
    // keeps each part once.
    for (const QString &direct : QStringList(parts))
        for (const QString &p : Supersessions::predecessors(store, direct))
            if (!parts.contains(p))
                parts << p;
    const UnitState::StateSet &states = UnitState::ownStockInSearch();
    // Units of an old number that still carry this variant's number are already listed above.
    SqlQuery q(store, QStringLiteral(
        "SELECT t.PARTNUMBER, t.PARTNAME, COUNT(*) AS CNT, t.STATE, c.NAME AS CLIENTNAME, s.NAME AS POSTAV, "
        "t.SUPPLIER, t.GROUPCODE FROM skltovar t, clients c, supplier s "
        "WHERE t.STATE IN (%1) AND t.PARTNUMBER = :p AND (t.CROSSNUMBER IS NULL OR t.CROSSNUMBER <> :c) "
        "AND t.CLIENT_NR = c.ID AND t.SUPPLIER = s.SUPPLIER "
        "GROUP BY t.PARTNUMBER, t.PARTNAME, t.STATE, c.NAME, s.NAME, t.SUPPLIER, t.GROUPCODE "
        "ORDER BY t.STATE DESC, t.PARTNUMBER, c.NAME").arg(states.placeholders()));
    for (const QString &p : std::as_const(parts)) {
        // value(0) gives the first number after p in its chain, or an empty string when chainAfter
        // returns nothing, and that empty string then shows no note in the grid.
        const QString successor = Supersessions::chainAfter(store, p).value(0);
        // The same query is rebound and run once per old part.
        states.bind(q);
        q.bind(QStringLiteral("p"), p).bind(QStringLiteral("c"), crossNumber).exec();
        while (q.next()) {
            OwnStockLine l = ownStockLine(q);
            l.replacedBy = successor;
            lines << l;
        }
    }
}
