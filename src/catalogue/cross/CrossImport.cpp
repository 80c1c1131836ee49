/*
 * Imports the exchange file's groups into the `cross` dictionary one group at a time. Each handled
 * group's rows are deleted from the exchange file, so a later run sees only what remains. For each
 * group it finds which parts already have a group, drops rows vetoed from a group another row sits
 * in, and then either discards a group that matches one number, gives a wholly unknown group a
 * fresh number, or asks the listener. Dictionary inserts and their history entries share one store
 * Transaction. The exchange-file deletes commit separately once it has committed.
 */
#include "catalogue/cross/CrossImport.h"

#include "catalogue/cross/CrossExchangeFile.h"
#include "catalogue/cross/CrossHistory.h"
#include "catalogue/cross/CrossVetoes.h"
#include "catalogue/cross/CrossNumbers.h"
#include "catalogue/cross/ShortNumber.h"
#include "shell/UserLevel.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

CrossImportListener::~CrossImportListener() = default;
// The default listener reports nothing and never asks to stop.
void CrossImportListener::state(const QString &) {}
void CrossImportListener::progress(qint64, qint64, qint64) {}
bool CrossImportListener::stopRequested() { return false; }
CrossDecision CrossImportListener::conflict(const CrossConflict &) { return {}; }

namespace {

// Throws with the database message, or with the driver message when that is blank.
void check(QSqlQuery &q, bool ok)
{
    if (!ok) {
        QString t = q.lastError().databaseText().trimmed();
        throw StoreError(t.isEmpty() ? q.lastError().driverText() : t);
    }
}

// Returns "" when the part has no `cross` row, and the first row's group otherwise.
QString crossOf(Store &store, const QString &part)
{
    SqlQuery q(store, QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = :p"));
    q.bind(QStringLiteral("p"), part).exec();
    return q.next() ? q.text(QStringLiteral("CROSSNUMBER")) : QString();
}

} // namespace

CrossImport::CrossImport(Store &store, const QString &level, CrossImportListener &listener)
    : m_store(store)
    , m_level(level)
    , m_listener(listener)
{
}

QString CrossImport::refusedText()
{
    return QStringLiteral("Импорт кроссов доступен только менеджеру, директору и администратору");
}

CrossImportResult CrossImport::run(const QString &exchangeFile)
{
    // The user's level is checked before any file or table is opened.
    if (!UserLevel::may(m_level, QStringLiteral("actImportCross")))
        throw UserError(refusedText());
    CrossImportResult result;
    m_listener.state(QStringLiteral("Открытие баз данных"));
    // The destructor reports completion on every way out of run, exceptions and early returns
    // included.
    struct Finish {
        CrossImportListener &l;
        ~Finish() { l.state(QStringLiteral("Завершено")); }
    } finish{m_listener};
    // Holds the file's exclusive lock until `exchange` goes out of scope at the end of run.
    CrossExchangeFile exchange(exchangeFile);
    QSqlDatabase &xdb = exchange.database();
    const QFileInfo fileInfo(exchangeFile);
    CrossVetoSet vetoes;
    vetoes.load(m_store);

    QStringList groups;
    {
        QSqlQuery q(xdb);
        q.setForwardOnly(true);
        // Groups are walked in the case-insensitive text order the I_CROSSNUMBER index supports.
        check(q, q.exec(QStringLiteral("SELECT DISTINCT CROSSNUMBER FROM \"cross\" WHERE CROSSNUMBER IS NOT NULL "
                                       "ORDER BY CROSSNUMBER COLLATE NOCASE")));
        while (q.next())
            groups << q.value(0).toString();
    }
    if (groups.isEmpty())
        return result;
    // Progress is reported as first group, last group and current group, each read as an integer
    // by toLongLong().
    m_listener.progress(groups.first().toLongLong(), groups.last().toLongLong(), groups.first().toLongLong());
    m_listener.state(QStringLiteral("Импорт данных"));

    QSqlQuery rowsOf(xdb);
    rowsOf.prepare(QStringLiteral("SELECT RECNO, PARTNUMBER, SHORTPARTNUMBER FROM \"cross\" WHERE CROSSNUMBER = ? ORDER BY RECNO"));
    QSqlQuery deleteRow(xdb);
    deleteRow.prepare(QStringLiteral("DELETE FROM \"cross\" WHERE RECNO = ?"));
    // Opens its own transaction on the exchange file, separate from any store transaction.
    auto deleteRows = [&](const QList<CrossExchangeRow> &rows) {
        QSqlQuery b(xdb);
        check(b, b.exec(QStringLiteral("BEGIN")));
        for (const CrossExchangeRow &r : rows) {
            deleteRow.bindValue(0, r.recno);
            check(deleteRow, deleteRow.exec());
        }
        QSqlQuery c(xdb);
        check(c, c.exec(QStringLiteral("COMMIT")));
    };
    // Adds one upper-cased row to the dictionary, with a CrossImport history entry naming the
    // exchange file and its modification date.
    auto addRow = [&](const CrossExchangeRow &r, const QString &number) {
        SqlQuery ins(m_store, QStringLiteral("INSERT INTO \"cross\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) VALUES (:p, :s, :c)"));
        ins.bind(QStringLiteral("p"), r.partNumber).bind(QStringLiteral("s"), r.shortNumber).bind(QStringLiteral("c"), number).exec();
        CrossLogEntry e;
        e.partNumber = r.partNumber;
        e.crossNumber = number;
        e.source = CrossLogEntry::CrossImport;
        e.origin = fileInfo.fileName();
        e.originDate = fileInfo.lastModified().date();
        CrossHistory::record(m_store, e);
        ++result.added;
    };
    // A row vetoed from the number it would join is left out, and the import's log says why.
    auto vetoedFrom = [&](const CrossExchangeRow &r, const QString &number) {
        const CrossVeto *v = vetoes.find(r.partNumber, number);
        if (v)
            result.vetoed << CrossVetoes::skippedLine(*v);
        return v != nullptr;
    };

    for (const QString &group : groups) {
        // Stop is checked only between groups. Groups already handled have already left the file.
        if (m_listener.stopRequested()) {
            result.stopped = true;
            break;
        }
        m_listener.progress(groups.first().toLongLong(), groups.last().toLongLong(), group.toLongLong());
        QList<CrossExchangeRow> rows;
        rowsOf.bindValue(0, group);
        check(rowsOf, rowsOf.exec());
        while (rowsOf.next()) {
            CrossExchangeRow r;
            r.recno = rowsOf.value(0).toLongLong();
            // Rows enter the dictionary upper-cased, so they are looked up upper-cased too: a second run
            // then finds what the first one added.
            r.partNumber = rowsOf.value(1).toString().trimmed().toUpper();
            r.shortNumber = rowsOf.value(2).toString().trimmed().toUpper();
            if (r.shortNumber.isEmpty())
                r.shortNumber = ShortNumber::reduce(r.partNumber);
            r.group = group;
            rows.append(r);
        }
        // Releases the result set so the prepared query can run again for the next group.
        rowsOf.finish();
        if (rows.isEmpty())
            continue;

        QStringList collected;
        int found = 0;
        // Maps each part already in the dictionary to its current group number.
        QHash<QString, QString> known;
        for (const CrossExchangeRow &r : rows) {
            const QString c = crossOf(m_store, r.partNumber);
            if (!c.isEmpty())
                known.insert(r.partNumber, c);
        }
        // Each row is tested against every known number except its own. For example, with A in
        // group 5, B in group 7 and C new, a veto of C from 7 drops C. Dropped rows are deleted
        // from the file, and their group counts as handled once none are left.
        if (!vetoes.isEmpty() && !known.isEmpty()) {
            // A part vetoed from a group another row of this one sits in must not pull the groups together.
            QStringList numbers;
            for (const QString &c : std::as_const(known))
                numbers << c;
            QList<CrossExchangeRow> kept;
            QList<CrossExchangeRow> dropped;
            for (const CrossExchangeRow &r : rows) {
                bool out = false;
                for (const QString &c : std::as_const(numbers))
                    if (c != known.value(r.partNumber) && vetoedFrom(r, c)) {
                        out = true;
                        break;
                    }
                (out ? dropped : kept) << r;
            }
            if (!dropped.isEmpty()) {
                deleteRows(dropped);
                rows = kept;
                if (rows.isEmpty()) {
                    ++result.groups;
                    continue;
                }
            }
        }
        // found counts the known rows, and collected gathers their distinct numbers in row order.
        for (const CrossExchangeRow &r : rows) {
            const QString c = known.value(r.partNumber);
            if (!c.isEmpty()) {
                ++found;
                if (!collected.contains(c))
                    collected << c;
            }
        }
        bool ask = false;
        // When every part already sits in one single group, there is nothing to add, and the group
        // is just removed from the file.
        if (found == rows.size()) {
            if (collected.size() == 1) {
                deleteRows(rows);
                ++result.groups;
                continue;
            }
            ask = true;
        } else {
            // Not every part is known, so rows are also matched by short number. Each number met
            // this way joins the candidates.
            bool met = false;
            for (const CrossExchangeRow &r : rows) {
                SqlQuery q(m_store, QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE SHORTPARTNUMBER = :s "
                                                   "ORDER BY SHORTPARTNUMBER, CROSSNUMBER"));
                q.bind(QStringLiteral("s"), r.shortNumber).exec();
                while (q.next()) {
                    met = true;
                    const QString c = q.text(QStringLiteral("CROSSNUMBER"));
                    if (!collected.contains(c))
                        collected << c;
                }
            }
            // Nothing matched at all, so the group gets a fresh number with no question.
            if (!met) {
                Transaction tx(m_store);
                CrossNumbers numbers(m_store);
                const QString number = numbers.next();
                for (const CrossExchangeRow &r : rows)
                    if (crossOf(m_store, r.partNumber).isEmpty()) // a part listed twice in the group
                        addRow(r, number);
                tx.commit();
                // Deleted only after the store commits. If the delete fails, the rows stay in the
                // file, and a rerun finds their parts already in the dictionary.
                deleteRows(rows);
                ++result.groups;
                continue;
            }
            ask = true;
        }
        if (!ask)
            continue;
        // The listener sees the group's rows and every candidate number collected above.
        const CrossDecision d = m_listener.conflict(CrossConflict{rows, collected});
        if (d.kind == CrossDecision::Skip) {
            ++result.skipped;
            continue;
        }
        if (d.kind == CrossDecision::Abort) {
            result.stopped = true;
            break;
        }
        Transaction tx(m_store);
        // With no number chosen, the first number collected is used.
        QString current = d.current.isEmpty() ? collected.first() : d.current;
        if (d.kind == CrossDecision::New) {
            CrossNumbers numbers(m_store);
            current = numbers.next();
        }
        if (d.kind == CrossDecision::Add)
            vetoes.load(m_store); // the dialog may have merged numbers, and vetoes follow merges
        // Only rows without a group are added. Parts that already sit in another group are left
        // there.
        for (const CrossExchangeRow &r : rows)
            if (crossOf(m_store, r.partNumber).isEmpty() && !vetoedFrom(r, current))
                addRow(r, current);
        tx.commit();
        deleteRows(rows);
        ++result.groups;
    }
    return result;
}
