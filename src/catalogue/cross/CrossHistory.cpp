/*
 * Writes and reads `crosslog`, the history of `cross` links. record inserts one entry, and
 * recordMerge inserts one entry per part of a merged group in a single INSERT…SELECT. The readers
 * return entries in RECNO order, and groupBeforeMerge walks one part's history backwards. ORIGIN
 * and USERNAME are cut to their schema widths before record writes them.
 */
#include "catalogue/cross/CrossHistory.h"

#include "shell/Regional.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

namespace {

// ORIGIN is narrower than a reason or a list of merged numbers may be; the record keeps what fits.
QString fit(const QString &text, const char *column)
{
    // Looks up the column's declared width in the `crosslog` schema and keeps that many leading
    // characters.
    return text.left(Schema::require(QStringLiteral("crosslog")).column(QString::fromLatin1(column))->width);
}

// Executes the query itself, so callers only prepare and bind it.
QList<CrossLogEntry> read(SqlQuery &q)
{
    QList<CrossLogEntry> out;
    q.exec();
    while (q.next()) {
        CrossLogEntry e;
        e.changed = q.timestamp(QStringLiteral("CHANGED"));
        e.partNumber = q.text(QStringLiteral("PARTNUMBER"));
        e.crossNumber = q.text(QStringLiteral("CROSSNUMBER"));
        e.oldCross = q.text(QStringLiteral("OLDCROSS"));
        const QString s = q.text(QStringLiteral("SOURCE"));
        // A blank SOURCE reads as UserEdit. Otherwise the first character is taken as the source
        // code.
        e.source = s.isEmpty() ? char(CrossLogEntry::UserEdit) : s.at(0).toLatin1();
        e.origin = q.text(QStringLiteral("ORIGIN"));
        e.originDate = q.date(QStringLiteral("ORIGINDATE"));
        e.user = q.text(QStringLiteral("USERNAME"));
        out << e;
    }
    return out;
}

// Both readers use the alias `l`; ofGroup needs it because it also joins `cross`.
const QString Columns =
    QStringLiteral("l.CHANGED, l.PARTNUMBER, l.CROSSNUMBER, l.OLDCROSS, l.SOURCE, l.ORIGIN, "
                   "l.ORIGINDATE, l.USERNAME");

} // namespace

// An unknown code is shown as its own letter.
QString CrossLogEntry::sourceText(char source)
{
    switch (source) {
    case CrossImport:
        return QStringLiteral("импорт кроссов");
    case PriceImport:
        return QStringLiteral("прайс-лист");
    case UserEdit:
        return QStringLiteral("правка");
    case Merge:
        return QStringLiteral("объединение");
    case Veto:
        return QStringLiteral("запрет связи");
    case VetoLifted:
        return QStringLiteral("запрет снят");
    case Deleted:
        return QStringLiteral("удаление");
    case ReplacementRemoved:
        return QStringLiteral("замена снята");
    default:
        return QString(QLatin1Char(source));
    }
}

// Joins the fields with tabs in this order: time, part, old group, new group, source, origin,
// origin date, user. Empty groups print as "-", and an invalid origin date leaves its field blank.
QString CrossLogEntry::describe() const
{
    QStringList parts = {Regional::formatDate(changed.date()) + QLatin1Char(' ')
                             + Regional::formatTime(changed.time()),
                         partNumber,
                         oldCross.isEmpty() ? QStringLiteral("-") : oldCross,
                         crossNumber.isEmpty() ? QStringLiteral("-") : crossNumber,
                         sourceText(source),
                         origin,
                         originDate.isValid() ? Regional::formatDate(originDate) : QString(),
                         user};
    return parts.join(QLatin1Char('\t'));
}

// An entry without a valid time is stamped with the current local time.
void CrossHistory::record(Store &store, const CrossLogEntry &e)
{
    SqlQuery q(store,
               QStringLiteral(
                   "INSERT INTO crosslog (CHANGED, PARTNUMBER, CROSSNUMBER, OLDCROSS, SOURCE, ORIGIN, "
                   "ORIGINDATE, USERNAME) VALUES (:t, :p, :c, :o, :s, :g, :d, :u)"));
    q.bind(QStringLiteral("t"), e.changed.isValid() ? e.changed : QDateTime::currentDateTime())
        .bind(QStringLiteral("p"), e.partNumber)
        .bind(QStringLiteral("c"), e.crossNumber)
        .bind(QStringLiteral("o"), e.oldCross)
        .bind(QStringLiteral("s"), QString(QLatin1Char(e.source)))
        .bind(QStringLiteral("g"), fit(e.origin, "ORIGIN"))
        .bind(QStringLiteral("d"), e.originDate)
        .bind(QStringLiteral("u"), fit(e.user, "USERNAME"))
        .exec();
}

// Selects the parts still filed under `from`, so it must run before the rows are renumbered.
// ORIGIN reads like "12 -> 34", and ORIGINDATE is left unset.
void CrossHistory::recordMerge(Store &store, const QString &from, const QString &to, const QString &user)
{
    SqlQuery q(store,
               QStringLiteral(
                   "INSERT INTO crosslog (CHANGED, PARTNUMBER, CROSSNUMBER, OLDCROSS, SOURCE, ORIGIN, "
                   "USERNAME) SELECT :t, PARTNUMBER, :to, CROSSNUMBER, :s, :g, :u FROM \"cross\" "
                   "WHERE CROSSNUMBER = :from"));
    q.bind(QStringLiteral("t"), QDateTime::currentDateTime())
        .bind(QStringLiteral("to"), to)
        .bind(QStringLiteral("s"), QString(QLatin1Char(CrossLogEntry::Merge)))
        .bind(QStringLiteral("g"), from + QStringLiteral(" -> ") + to)
        .bind(QStringLiteral("u"), fit(user, "USERNAME"))
        .bind(QStringLiteral("from"), from)
        .exec();
}

// The part number is fixed by the WHERE, so RECNO alone decides the order.
QList<CrossLogEntry> CrossHistory::ofPart(Store &store, const QString &partNumber)
{
    SqlQuery q(store,
               QStringLiteral(
                   "SELECT %1 FROM crosslog l WHERE l.PARTNUMBER = :p ORDER BY l.PARTNUMBER, l.RECNO")
                   .arg(Columns));
    q.bind(QStringLiteral("p"), partNumber);
    return read(q);
}

// Joins on the group's present members, so each part's entries from before it joined the group are
// included.
QList<CrossLogEntry> CrossHistory::ofGroup(Store &store, const QString &crossNumber)
{
    SqlQuery q(store,
               QStringLiteral("SELECT %1 FROM crosslog l, \"cross\" c WHERE c.CROSSNUMBER = :c "
                              "AND l.PARTNUMBER = c.PARTNUMBER ORDER BY l.RECNO")
                   .arg(Columns));
    q.bind(QStringLiteral("c"), crossNumber);
    return read(q);
}

// Walks from newest to oldest. Entries that left the group unchanged are stepped over. For
// example, with [I: cross 5, old ""], [M: cross 9, old 5], asking for group 9 returns "5". Any
// earlier change of group, or an entry naming another group, gives "".
QString CrossHistory::groupBeforeMerge(Store &store, const QString &partNumber, const QString &crossNumber)
{
    const QList<CrossLogEntry> all = ofPart(store, partNumber);
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->crossNumber != crossNumber)
            return {}; // the part reached the group by some other way than a merge
        if (it->source == CrossLogEntry::Merge)
            return it->oldCross;
        if (it->oldCross != crossNumber)
            return {};
    }
    return {};
}
