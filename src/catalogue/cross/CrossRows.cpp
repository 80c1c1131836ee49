/*
 * Reads and edits `cross` rows by part number, checking each new link against the vetoes and
 * writing history entries after each statement. Insert and update refuse a vetoed part/group pair
 * before touching the table. Update and remove read the part's current group first, so the history
 * can show where it came from.
 */
#include "catalogue/cross/CrossRows.h"

#include "catalogue/cross/CrossHistory.h"
#include "catalogue/cross/CrossVetoes.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

QList<CrossRow> CrossRows::ofNumber(Store &store, const QString &crossNumber)
{
    QList<CrossRow> out;
    SqlQuery q(store, QStringLiteral("SELECT PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER FROM \"cross\" WHERE CROSSNUMBER = :c "
                                     "ORDER BY CROSSNUMBER, PARTNUMBER"));
    q.bind(QStringLiteral("c"), crossNumber).exec();
    while (q.next())
        out.append({q.text(QStringLiteral("PARTNUMBER")), q.text(QStringLiteral("SHORTPARTNUMBER")),
                    q.text(QStringLiteral("CROSSNUMBER"))});
    return out;
}

namespace {

// An empty `now` marks the entry as a deletion; the user is stored both as the origin and as the
// editor, dated today.
void recordEdit(Store &store, const QString &part, const QString &now, const QString &before, const QString &user)
{
    CrossLogEntry e;
    e.partNumber = part;
    e.crossNumber = now;
    e.oldCross = before;
    e.source = now.isEmpty() ? CrossLogEntry::Deleted : CrossLogEntry::UserEdit;
    e.origin = user;
    e.originDate = QDate::currentDate();
    e.user = user;
    CrossHistory::record(store, e);
}

// Empty when the part has no row in `cross`.
QString groupOf(Store &store, const QString &part)
{
    SqlQuery q(store, QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = :p"));
    q.bind(QStringLiteral("p"), part).exec();
    return q.next() ? q.text(QStringLiteral("CROSSNUMBER")) : QString();
}

} // namespace

void CrossRows::insert(Store &store, const CrossRow &row, const QString &user)
{
    CrossVetoes::checkLink(store, row.partNumber, row.crossNumber);
    SqlQuery(store, QStringLiteral("INSERT INTO \"cross\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) VALUES (:p, :s, :c)"))
        .bind(QStringLiteral("p"), row.partNumber)
        .bind(QStringLiteral("s"), row.shortNumber)
        .bind(QStringLiteral("c"), row.crossNumber)
        .exec();
    recordEdit(store, row.partNumber, row.crossNumber, {}, user);
}

void CrossRows::update(Store &store, const QString &key, const CrossRow &row, const QString &user)
{
    CrossVetoes::checkLink(store, row.partNumber, row.crossNumber);
    // Read before the UPDATE, because afterwards the key may no longer exist. When the part number
    // changes, the old key is logged as deleted and the new part as a fresh link: key X in group 5
    // rewritten as Y in group 7 gives X 5→empty and Y empty→7, while an unchanged key gives one
    // entry 5→7.
    const QString before = groupOf(store, key);
    SqlQuery(store, QStringLiteral("UPDATE \"cross\" SET PARTNUMBER = :p, SHORTPARTNUMBER = :s, CROSSNUMBER = :c WHERE PARTNUMBER = :k"))
        .bind(QStringLiteral("p"), row.partNumber)
        .bind(QStringLiteral("s"), row.shortNumber)
        .bind(QStringLiteral("c"), row.crossNumber)
        .bind(QStringLiteral("k"), key)
        .exec();
    if (key != row.partNumber)
        recordEdit(store, key, {}, before, user);
    recordEdit(store, row.partNumber, row.crossNumber, key != row.partNumber ? QString() : before, user);
}

void CrossRows::remove(Store &store, const QString &partNumber, const QString &user)
{
    const QString before = groupOf(store, partNumber);
    SqlQuery(store, QStringLiteral("DELETE FROM \"cross\" WHERE PARTNUMBER = :p")).bind(QStringLiteral("p"), partNumber).exec();
    // Nothing is logged for a part that had no row.
    if (!before.isEmpty())
        recordEdit(store, partNumber, {}, before, user);
}
