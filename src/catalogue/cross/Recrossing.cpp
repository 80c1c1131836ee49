/*
 * Brings the CROSSNUMBER copied into skltovar, prihtovar and price in line with the "cross"
 * dictionary in two stages, logging each change as it goes. The anonymous changes() helper runs a
 * SELECT that yields (PARTNUMBER, OLD_CROSS, NEW_CROSS) triples. run() feeds each list to one
 * apply() lambda, which updates all three tables for a triple under its own Transaction. Stage 1
 * takes its triples from skltovar; stage 2 takes them from the live price rows that still differ
 * after stage 1.
 */
#include "catalogue/cross/Recrossing.h"

#include "catalogue/cross/CrossNumbers.h"
#include "shell/Regional.h"
#include "shell/UserLevel.h"
#include "store/RetiredCross.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace {

struct Change
{
    QString part, oldCross, newCross;
};

QList<Change> changes(Store &store, const QString &sql)
{
    QList<Change> out;
    SqlQuery q(store, sql);
    // Only a query that names :r gets the retired number bound; stage 1's SELECT has none, stage
    // 2's does.
    if (sql.contains(QLatin1String(":r")))
        q.bind(QStringLiteral("r"), RetiredCross::number());
    q.exec();
    while (q.next())
        out.append({q.text(QStringLiteral("PARTNUMBER")), q.text(QStringLiteral("OLD_CROSS")),
                    q.text(QStringLiteral("NEW_CROSS"))});
    return out;
}

} // namespace

QString Recrossing::refusedText()
{
    return QStringLiteral("Кроссировка товара доступна только менеджеру, директору и администратору");
}

RecrossingResult Recrossing::run(Store &store, const QString &level, const QString &reportsDir,
                                 const std::function<void(const QString &)> &waitText)
{
    if (!UserLevel::may(level, QStringLiteral("actionCrossing")))
        throw UserError(refusedText());
    RecrossingResult result;
    if (waitText)
        waitText(QStringLiteral("Кроссировка номеров. Этап 1 ..."));
    result.logFile = QDir(reportsDir).filePath(logName());
    QFile file(result.logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StoreError(QStringLiteral("Не могу создать файл ") + result.logFile);
    // Each log write is encoded to Windows-1251 and flushed at once, so the file shows every
    // change up to the one that failed.
    QStringEncoder enc("windows-1251");
    auto write = [&](const QString &text) { file.write(enc(text)); file.flush(); };
    const QDateTime now = QDateTime::currentDateTime();
    write(QStringLiteral("КРОССИРОВКА НОМЕРОВ\r\n\r\nВыполнено ") + Regional::formatDate(now.date())
          + QLatin1Char(' ') + Regional::formatTime(now.time()) + QStringLiteral("\r\n\r\nЭтап 1\r\n"));

    // Appended only to the price update: prihtovar and skltovar rows are changed whatever their
    // number.
    const QString onlyLive = QStringLiteral(" AND CROSSNUMBER <> :r");
    SqlQuery upPrice(store, QStringLiteral("UPDATE price SET CROSSNUMBER = :n WHERE PARTNUMBER = :p AND CROSSNUMBER = :o") + onlyLive);
    SqlQuery upPrih(store, QStringLiteral("UPDATE prihtovar SET CROSSNUMBER = :n WHERE PARTNUMBER = :p AND CROSSNUMBER = :o"));
    SqlQuery upSkl(store, QStringLiteral("UPDATE skltovar SET CROSSNUMBER = :n WHERE PARTNUMBER = :p AND CROSSNUMBER = :o"));
    auto apply = [&](const QList<Change> &list) {
        for (const Change &c : list) {
            // The part is padded on the right to 23 characters: part "AB12" with old 5 and new 7
            // writes "AB12", 19 spaces, then "|5|7|". "Ok" closes the line only after the commit.
            write(QStringLiteral("%1|%2|%3|").arg(c.part, -23).arg(c.oldCross, c.newCross));
            Transaction tx(store);
            upPrice.bind(QStringLiteral("n"), c.newCross).bind(QStringLiteral("p"), c.part)
                .bind(QStringLiteral("o"), c.oldCross).bind(QStringLiteral("r"), RetiredCross::number()).exec();
            upPrih.bind(QStringLiteral("n"), c.newCross).bind(QStringLiteral("p"), c.part).bind(QStringLiteral("o"), c.oldCross).exec();
            upSkl.bind(QStringLiteral("n"), c.newCross).bind(QStringLiteral("p"), c.part).bind(QStringLiteral("o"), c.oldCross).exec();
            tx.commit();
            write(QStringLiteral("Ok\r\n"));
        }
    };
    const QList<Change> stage1 = changes(store, QStringLiteral(
        "SELECT DISTINCT s.PARTNUMBER, s.CROSSNUMBER AS OLD_CROSS, c.CROSSNUMBER AS NEW_CROSS FROM skltovar s, \"cross\" c "
        "WHERE s.PARTNUMBER = c.PARTNUMBER AND s.CROSSNUMBER <> c.CROSSNUMBER "
        "ORDER BY s.PARTNUMBER"));
    apply(stage1);
    // Counts the listed triples, which SELECT DISTINCT keeps unique, not the table rows updated.
    result.stage1 = int(stage1.size());
    if (waitText)
        waitText(QStringLiteral("Кроссировка номеров. Этап 2 ..."));
    write(QStringLiteral("Этап 2\r\n"));
    const QList<Change> stage2 = changes(store, QStringLiteral(
        "SELECT DISTINCT p.PARTNUMBER, p.CROSSNUMBER AS OLD_CROSS, c.CROSSNUMBER AS NEW_CROSS FROM price p, \"cross\" c "
        "WHERE p.CROSSNUMBER <> :r AND p.PARTNUMBER = c.PARTNUMBER AND p.CROSSNUMBER <> c.CROSSNUMBER "
        "ORDER BY p.PARTNUMBER"));
    apply(stage2);
    result.stage2 = int(stage2.size());
    file.close();
    return result;
}
