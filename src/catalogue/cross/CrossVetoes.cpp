/*
 * Keeps the crossveto table, which forbids particular parts from particular cross groups, and
 * enforces it. veto moves a part out of its group and records why, and lift deletes such records.
 * checkLink and checkMerge throw UserError before an edit or merge would restore a forbidden link,
 * and followMerge renames vetoes when groups merge. CrossVetoSet caches all vetoes by part for
 * bulk checks. veto and lift both check the acting user's right first and do their work in one
 * transaction that commits at the end.
 */
#include "catalogue/cross/CrossVetoes.h"

#include "catalogue/cross/CrossHistory.h"
#include "catalogue/cross/CrossNumbers.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/RetiredCross.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

namespace {

// This order matches the field order that read() builds and the placeholders of the INSERT in
// veto.
const QString Columns = QStringLiteral("PARTNUMBER, CROSSNUMBER, MOVEDTO, REASON, USERNAME, VETOED");

// Executes the query itself, so callers bind parameters before passing it in.
QList<CrossVeto> read(SqlQuery &q)
{
    QList<CrossVeto> out;
    q.exec();
    while (q.next())
        out.append({q.text(QStringLiteral("PARTNUMBER")), q.text(QStringLiteral("CROSSNUMBER")),
                    q.text(QStringLiteral("MOVEDTO")), q.text(QStringLiteral("REASON")),
                    q.text(QStringLiteral("USERNAME")), q.timestamp(QStringLiteral("VETOED"))});
    return out;
}

QString groupOf(Store &store, const QString &part)
{
    SqlQuery q(store, QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = :p"));
    q.bind(QStringLiteral("p"), part).exec();
    return q.next() ? q.text(QStringLiteral("CROSSNUMBER")) : QString();
}

qint64 membersOf(Store &store, const QString &crossNumber)
{
    SqlQuery q(store, QStringLiteral("SELECT COUNT(*) FROM \"cross\" WHERE CROSSNUMBER = :c"));
    q.bind(QStringLiteral("c"), crossNumber).exec();
    return q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace

// Clears first, so a reload replaces the cache rather than adding to it.
void CrossVetoSet::load(Store &store)
{
    m_byPart.clear();
    for (const CrossVeto &v : CrossVetoes::all(store))
        m_byPart[v.partNumber].append(v);
}

// Looks up the part's list and scans it for the group; the returned pointer refers into m_byPart
// and stays valid only until the next load.
const CrossVeto *CrossVetoSet::find(const QString &partNumber, const QString &crossNumber) const
{
    const auto it = m_byPart.constFind(partNumber);
    if (it == m_byPart.constEnd())
        return nullptr;
    for (const CrossVeto &v : *it)
        if (v.crossNumber == crossNumber)
            return &v;
    return nullptr;
}

QString CrossVetoes::vetoedText(const CrossVeto &v)
{
    return QStringLiteral("Связь запрещена: %1 не входит в группу %2 (%3)")
        .arg(v.partNumber, v.crossNumber, v.reason);
}

QString CrossVetoes::skippedLine(const CrossVeto &v)
{
    return QStringLiteral("Пропущена запрещенная связь %1 -> %2: %3")
        .arg(v.partNumber, v.crossNumber, v.reason);
}

QString CrossVetoes::veto(Store &store, const ActingUser &user, const QString &partNumber,
                          const QString &crossNumber, const QString &reason)
{
    if (!user.may(UserLevel::Right::crossVeto))
        throw UserError(refusedText());
    // The width limit applies to the trimmed reason and is read from the schema's REASON column.
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw UserError(QStringLiteral("Не указана причина запрета"));
    const int reasonWidth =
        Schema::require(QStringLiteral("crossveto")).column(QStringLiteral("REASON"))->width;
    if (why.size() > reasonWidth)
        throw UserError(QStringLiteral("Причина запрета длиннее %1 символов").arg(reasonWidth));
    // The part is normalised to upper case without surrounding spaces, and every lookup below uses
    // that form.
    const QString part = partNumber.trimmed().toUpper();
    Transaction tx(store);
    const QString current = groupOf(store, part);
    if (current.isEmpty())
        throw UserError(QStringLiteral("Номер %1 не найден в справочнике замен").arg(part));
    if (current != crossNumber)
        throw UserError(
            QStringLiteral("Номер %1 не входит в группу %2 (его группа %3)").arg(part, crossNumber, current));
    // A part alone in group 42 has nothing to be separated from, so it is refused.
    if (membersOf(store, crossNumber) < 2)
        throw UserError(QStringLiteral("Номер %1 один в группе %2: запрещать нечего").arg(part, crossNumber));

    // The group the part had before a merge is reused only while no other part holds that number, so the
    // veto never joins the part to a third group by accident.
    QString target = CrossHistory::groupBeforeMerge(store, part, crossNumber);
    // Suppose X came into 42 by a merge from 17. If no `cross` row holds 17 now, X returns to 17;
    // otherwise it gets a new number, e.g. 0000000121 when the highest in `cross` is 120. The
    // allocation runs inside tx, as CrossNumbers::next requires.
    if (!target.isEmpty() && (target == RetiredCross::number() || membersOf(store, target) > 0))
        target.clear();
    if (target.isEmpty())
        target = CrossNumbers(store).next();

    SqlQuery(store, QStringLiteral("UPDATE \"cross\" SET CROSSNUMBER = :t WHERE PARTNUMBER = :p"))
        .bind(QStringLiteral("t"), target)
        .bind(QStringLiteral("p"), part)
        .exec();
    // Only rows that carry both this part and the old group follow it; the same part under another
    // group stays as it is.
    for (const char *table : {"price", "prihtovar", "skltovar"}) {
        SqlQuery(store,
                 QStringLiteral("UPDATE %1 SET CROSSNUMBER = :t WHERE PARTNUMBER = :p AND CROSSNUMBER = :c")
                     .arg(QLatin1String(table)))
            .bind(QStringLiteral("t"), target)
            .bind(QStringLiteral("p"), part)
            .bind(QStringLiteral("c"), crossNumber)
            .exec();
    }
    // MOVEDTO keeps the target, so the veto shows where the part went.
    SqlQuery(store, QStringLiteral("INSERT INTO crossveto (%1) VALUES (:p, :c, :t, :r, :u, :v)").arg(Columns))
        .bind(QStringLiteral("p"), part)
        .bind(QStringLiteral("c"), crossNumber)
        .bind(QStringLiteral("t"), target)
        .bind(QStringLiteral("r"), why)
        .bind(QStringLiteral("u"), user.name)
        .bind(QStringLiteral("v"), QDateTime::currentDateTime())
        .exec();
    // The history entry stores the reason as its origin.
    CrossLogEntry e;
    e.partNumber = part;
    e.crossNumber = target;
    e.oldCross = crossNumber;
    e.source = CrossLogEntry::Veto;
    e.origin = why;
    e.user = user.name;
    CrossHistory::record(store, e);
    tx.commit();
    return target;
}

int CrossVetoes::lift(Store &store, const ActingUser &user, const QString &partNumber,
                      const QString &crossNumber)
{
    if (!user.may(UserLevel::Right::crossVeto))
        throw UserError(refusedText());
    const QString part = partNumber.trimmed().toUpper();
    Transaction tx(store);
    QList<CrossVeto> lifted;
    // An empty crossNumber selects every veto of the part.
    for (const CrossVeto &v : ofPart(store, part))
        if (crossNumber.isEmpty() || v.crossNumber == crossNumber)
            lifted << v;
    if (lifted.isEmpty())
        throw UserError(crossNumber.isEmpty()
                            ? QStringLiteral("Для номера %1 нет запретов").arg(part)
                            : QStringLiteral("Номеру %1 не запрещена группа %2").arg(part, crossNumber));
    SqlQuery del(store, QStringLiteral("DELETE FROM crossveto WHERE PARTNUMBER = :p AND CROSSNUMBER = :c"));
    for (const CrossVeto &v : lifted) {
        del.bind(QStringLiteral("p"), part).bind(QStringLiteral("c"), v.crossNumber).exec();
        // The part stays in its current group, so the entry shows the same number before and
        // after, and the lifted group goes into the origin text.
        CrossLogEntry e;
        e.partNumber = part;
        e.crossNumber = groupOf(store, part);
        e.oldCross = e.crossNumber;
        e.source = CrossLogEntry::VetoLifted;
        e.origin = QStringLiteral("группа ") + v.crossNumber;
        e.user = user.name;
        CrossHistory::record(store, e);
    }
    tx.commit();
    return int(lifted.size());
}

QList<CrossVeto> CrossVetoes::all(Store &store)
{
    SqlQuery q(store,
               QStringLiteral("SELECT %1 FROM crossveto ORDER BY PARTNUMBER, CROSSNUMBER").arg(Columns));
    return read(q);
}

// Matches the part number exactly as given; veto and lift pass it trimmed and upper-cased.
QList<CrossVeto> CrossVetoes::ofPart(Store &store, const QString &partNumber)
{
    SqlQuery q(store,
               QStringLiteral(
                   "SELECT %1 FROM crossveto WHERE PARTNUMBER = :p ORDER BY PARTNUMBER, CROSSNUMBER")
                   .arg(Columns));
    q.bind(QStringLiteral("p"), partNumber);
    return read(q);
}

// Matches part and group exactly; a vetoed pair throws with the veto's text.
void CrossVetoes::checkLink(Store &store, const QString &partNumber, const QString &crossNumber)
{
    for (const CrossVeto &v : ofPart(store, partNumber))
        if (v.crossNumber == crossNumber)
            throw UserError(vetoedText(v));
}

void CrossVetoes::checkMerge(Store &store, const QStringList &numbers)
{
    // A veto of group G stands in the way when its part now sits in another of the merged groups.
    SqlQuery q(store,
               QStringLiteral(
                   "SELECT v.PARTNUMBER, v.CROSSNUMBER, v.MOVEDTO, v.REASON, v.USERNAME, v.VETOED, "
                   "c.CROSSNUMBER AS NOWIN FROM crossveto v, \"cross\" c "
                   "WHERE v.CROSSNUMBER = :g AND c.PARTNUMBER = v.PARTNUMBER"));
    // Only vetoes of the listed groups are scanned. With X vetoed from 42 and now in 17, merging
    // {17, 42} throws, while merging {17, 55} passes because X's veto names an unlisted group. The
    // first conflicting row ends the check.
    for (const QString &g : numbers) {
        q.bind(QStringLiteral("g"), g).exec();
        while (q.next())
            if (numbers.contains(q.text(QStringLiteral("NOWIN"))))
                throw UserError(
                    vetoedText({q.text(QStringLiteral("PARTNUMBER")), q.text(QStringLiteral("CROSSNUMBER")),
                                q.text(QStringLiteral("MOVEDTO")), q.text(QStringLiteral("REASON")),
                                q.text(QStringLiteral("USERNAME")), q.timestamp(QStringLiteral("VETOED"))}));
    }
}

void CrossVetoes::followMerge(Store &store, const QStringList &others, const QString &survivor)
{
    // Two vetoes of one part may meet in the survivor: one row is enough.
    SqlQuery dup(store,
                 QStringLiteral("DELETE FROM crossveto WHERE CROSSNUMBER = :o AND PARTNUMBER IN "
                                "(SELECT PARTNUMBER FROM crossveto WHERE CROSSNUMBER = :m)"));
    SqlQuery move(store, QStringLiteral("UPDATE crossveto SET CROSSNUMBER = :m WHERE CROSSNUMBER = :o"));
    // For each group, the duplicate delete runs before the move. If X is vetoed from both 17 and
    // 42 and 42 is merged into 17, the 42 row is deleted and X keeps one veto of 17. Because the
    // others are handled in turn, a part vetoed from two merged-away groups also ends with one
    // row: once the first is moved, the second is deleted as its duplicate.
    for (const QString &o : others) {
        dup.bind(QStringLiteral("o"), o).bind(QStringLiteral("m"), survivor).exec();
        move.bind(QStringLiteral("m"), survivor).bind(QStringLiteral("o"), o).exec();
    }
}
