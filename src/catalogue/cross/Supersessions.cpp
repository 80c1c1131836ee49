/*
 * Keeps the one-way "replaced by" links of the crossreplace table and walks them. The writers
 * (supersede, remove) check the acting user's right, normalise numbers to trimmed upper case and
 * work inside a Transaction; remove also records the dropped link through CrossHistory. The
 * readers build on chainAfter, which follows successors one step at a time, and predecessors,
 * which spreads back level by level. Both stop at MaxChain and at a number already seen. touching
 * and replacedByPrefix combine these walks with plain SELECTs.
 */
#include "catalogue/cross/Supersessions.h"

#include "catalogue/PartSearch.h"
#include "catalogue/cross/CrossHistory.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QSet>

namespace {

const QString Columns = QStringLiteral("OLDPART, NEWPART, REPLACED, SOURCE, USERNAME");

// Runs whatever is bound on the query, so callers bind first; fields are read in Supersession's
// member order.
QList<Supersession> read(SqlQuery &q)
{
    QList<Supersession> out;
    q.exec();
    while (q.next())
        out.append({q.text(QStringLiteral("OLDPART")), q.text(QStringLiteral("NEWPART")),
                    q.date(QStringLiteral("REPLACED")), q.text(QStringLiteral("SOURCE")),
                    q.text(QStringLiteral("USERNAME"))});
    return out;
}

// Reads only the first NEWPART row; an empty result means the part has no successor.
QString successorOf(SqlQuery &q, const QString &part)
{
    q.bind(QStringLiteral("p"), part).exec();
    return q.next() ? q.text(QStringLiteral("NEWPART")) : QString();
}

bool inDictionary(Store &store, const QString &part)
{
    SqlQuery q(store, QStringLiteral("SELECT 1 FROM \"cross\" WHERE PARTNUMBER = :p"));
    q.bind(QStringLiteral("p"), part).exec();
    return q.next();
}

} // namespace

void Supersessions::supersede(Store &store, const ActingUser &user, const QString &oldPart,
                              const QString &newPart, const QDate &date, const QString &source)
{
    if (!user.may(UserLevel::Right::crossSupersede))
        throw UserError(refusedText());
    const QString from = oldPart.trimmed().toUpper();
    const QString to = newPart.trimmed().toUpper();
    if (from.isEmpty() || to.isEmpty())
        throw UserError(QStringLiteral("Не задан старый или новый номер"));
    Transaction tx(store);
    // Both checks run inside the transaction, before anything is written.
    for (const QString &p : {from, to})
        if (!inDictionary(store, p))
            throw UserError(QStringLiteral("Номер %1 не найден в справочнике замен").arg(p));
    QStringList cycle = {from, to};
    if (from == to)
        throw UserError(QStringLiteral("Замена образует цикл: %1").arg(cycle.join(QStringLiteral(" -> "))));
    // Walks on from the new part; if the chain comes back to the old part, the link would close a
    // loop. With B -> C and C -> A stored, A -> B is refused with "A -> B -> C -> A".
    for (const QString &next : chainAfter(store, to)) {
        cycle << next;
        if (next == from)
            throw UserError(
                QStringLiteral("Замена образует цикл: %1").arg(cycle.join(QStringLiteral(" -> "))));
    }
    // Deleting first keeps one successor per old part, so a repeated call re-points the link
    // instead of adding a second one.
    SqlQuery(store, QStringLiteral("DELETE FROM crossreplace WHERE OLDPART = :o"))
        .bind(QStringLiteral("o"), from)
        .exec();
    // OLDSHORT holds PartSearch::searchText of the old number for replacedByPrefix. An invalid
    // date becomes today, and an empty source becomes the user's name.
    SqlQuery(store,
             QStringLiteral(
                 "INSERT INTO crossreplace (OLDPART, OLDSHORT, NEWPART, REPLACED, SOURCE, USERNAME, "
                 "ENTERED) VALUES (:o, :s, :n, :d, :src, :u, :t)"))
        .bind(QStringLiteral("o"), from)
        .bind(QStringLiteral("s"), PartSearch::searchText(from))
        .bind(QStringLiteral("n"), to)
        .bind(QStringLiteral("d"), date.isValid() ? date : QDate::currentDate())
        .bind(QStringLiteral("src"), source.isEmpty() ? user.name : source)
        .bind(QStringLiteral("u"), user.name)
        .bind(QStringLiteral("t"), QDateTime::currentDateTime())
        .exec();
    tx.commit();
}

bool Supersessions::remove(Store &store, const ActingUser &user, const QString &oldPart)
{
    if (!user.may(UserLevel::Right::crossSupersede))
        throw UserError(refusedText());
    const QString from = oldPart.trimmed().toUpper();
    Transaction tx(store);
    SqlQuery q(store, QStringLiteral("SELECT NEWPART FROM crossreplace WHERE OLDPART = :o"));
    q.bind(QStringLiteral("o"), from).exec();
    // Returns false with nothing written and the transaction never committed.
    if (!q.next())
        return false;
    const QString to = q.text(QStringLiteral("NEWPART"));
    SqlQuery(store, QStringLiteral("DELETE FROM crossreplace WHERE OLDPART = :o")).bind(QStringLiteral("o"), from).exec();
    // The part's own row does not change: the record says which link went and who took it away.
    SqlQuery c(store, QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = :p"));
    c.bind(QStringLiteral("p"), from).exec();
    // crossNumber and oldCross get the same value, the part's current group, or empty when it has
    // no dictionary row. origin names the removed link as "A -> B".
    CrossLogEntry e;
    e.changed = QDateTime::currentDateTime();
    e.partNumber = from;
    e.crossNumber = c.next() ? c.text(QStringLiteral("CROSSNUMBER")) : QString();
    e.oldCross = e.crossNumber;
    e.source = CrossLogEntry::ReplacementRemoved;
    e.origin = from + QStringLiteral(" -> ") + to;
    e.user = user.name;
    CrossHistory::record(store, e);
    tx.commit();
    return true;
}

QList<Supersession> Supersessions::all(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT %1 FROM crossreplace ORDER BY OLDPART").arg(Columns));
    return read(q);
}

QList<Supersession> Supersessions::touching(Store &store, const QString &part)
{
    const QString p = part.trimmed().toUpper();
    // Order: predecessors, the part, then its successors. Each is looked up as OLDPART, so the
    // chain's last number adds no link of its own.
    QStringList parts = predecessors(store, p);
    parts << p << chainAfter(store, p);
    QList<Supersession> out;
    SqlQuery q(store, QStringLiteral("SELECT %1 FROM crossreplace WHERE OLDPART = :p").arg(Columns));
    for (const QString &x : parts) {
        q.bind(QStringLiteral("p"), x);
        out << read(q);
    }
    return out;
}

QStringList Supersessions::chainAfter(Store &store, const QString &part)
{
    SqlQuery q(store, QStringLiteral("SELECT NEWPART FROM crossreplace WHERE OLDPART = :p"));
    QStringList chain;
    QSet<QString> seen = {part};
    QString at = part;
    // With A -> B and B -> C stored, chainAfter(A) gives [B, C]. A link B -> A would stop the walk
    // at A, because the start is already in seen.
    while (chain.size() < MaxChain) {
        at = successorOf(q, at);
        if (at.isEmpty() || seen.contains(at))
            break;
        seen.insert(at);
        chain << at;
    }
    return chain;
}

QStringList Supersessions::predecessors(Store &store, const QString &part)
{
    SqlQuery q(store, QStringLiteral("SELECT OLDPART FROM crossreplace WHERE NEWPART = :p ORDER BY OLDPART"));
    QStringList out;
    QSet<QString> seen = {part};
    QStringList queue = {part};
    // Breadth first: depth counts levels, not parts, and each level's parts come in OLDPART order.
    for (int depth = 0; !queue.isEmpty() && depth < MaxChain; ++depth) {
        QStringList next;
        for (const QString &p : std::as_const(queue)) {
            q.bind(QStringLiteral("p"), p).exec();
            while (q.next()) {
                const QString o = q.text(QStringLiteral("OLDPART"));
                if (!seen.contains(o)) {
                    seen.insert(o);
                    out << o;
                    next << o;
                }
            }
        }
        queue = next;
    }
    return out;
}

QList<QPair<QString, QString>> Supersessions::replacedByPrefix(Store &store, const QString &prefix, int limit)
{
    QList<QPair<QString, QString>> out;
    // An empty prefix returns nothing without querying.
    if (prefix.isEmpty())
        return out;
    SqlQuery q(store,
               QStringLiteral("SELECT OLDPART FROM crossreplace WHERE OLDSHORT >= :s AND OLDSHORT < :e "
                              "ORDER BY OLDSHORT, OLDPART LIMIT %1")
                   .arg(limit));
    // The half-open range from prefix to PartSearch::prefixEnd(prefix) picks the short numbers.
    // The limit caps the old parts read, not the pairs returned.
    q.bind(QStringLiteral("s"), prefix).bind(QStringLiteral("e"), PartSearch::prefixEnd(prefix)).exec();
    QStringList olds;
    while (q.next())
        olds << q.text(QStringLiteral("OLDPART"));
    for (const QString &o : olds) {
        const QStringList chain = chainAfter(store, o);
        // Each old part is paired with the last member of its chain; parts with no successor are
        // skipped.
        if (!chain.isEmpty())
            out.append({o, chain.last()});
    }
    return out;
}
