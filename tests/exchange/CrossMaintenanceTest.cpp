/*
 * Tests the tools that maintain the "cross" table, where part numbers share ten-digit cross
 * numbers. CrossImport reads groups from an SQLite exchange file and asks a CrossImportListener
 * how to settle conflicts; settled groups leave the file, so a later run resumes with the rest.
 * CrossMerge folds several numbers into the first given across cross, price, prihtovar and
 * skltovar. Recrossing aligns copies of the number in stock and price and writes a cp1251 log. Two
 * command-line imports running at once must never hand out the same number.
 */
#include "ExchangeFixture.h"

#include "catalogue/cross/CrossExchangeFile.h"
#include "catalogue/cross/CrossImport.h"
#include "catalogue/cross/CrossMerge.h"
#include "catalogue/cross/CrossNumbers.h"
#include "catalogue/cross/Recrossing.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Records each conflict and answers with the queued decisions in order. Once they run out it
// returns a default CrossDecision, which the abort case shows stops the import.
class ScriptedCross : public CrossImportListener
{
public:
    QList<CrossConflict> conflicts;
    QList<CrossDecision> decisions;
    CrossDecision conflict(const CrossConflict &c) override
    {
        conflicts.append(c);
        return decisions.isEmpty() ? CrossDecision{} : decisions.takeFirst();
    }
};

class CrossMaintenanceTest : public EngineTest
{
protected:
    QString exchange() { return QDir(db().home().importDir()).filePath(CrossExchangeFile::fileName()); }
    QString crossOf(const QString &part)
    {
        SqlQuery q(store(), QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = :p"));
        q.bind(QStringLiteral("p"), part).exec();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    QStringList remaining(const QString &file)
    {
        QStringList out;
        {
            // Reads the exchange file through its own named SQLite connection. The inner block
            // ends the database and query handles before removeDatabase, since Qt warns when a
            // connection still in use is removed.
            QSqlDatabase x = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            x.setDatabaseName(file);
            x.open();
            QSqlQuery q(x);
            // The rows still in the file, ordered by RECNO, are the groups the import has not
            // settled.
            q.exec(QStringLiteral("SELECT PARTNUMBER FROM \"cross\" ORDER BY RECNO"));
            while (q.next())
                out << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return out;
    }
};

TEST_P(CrossMaintenanceTest, ImportHandlesKnownNewAndConflictingGroups)
{
    addCross(store(), QStringLiteral("A1"), QStringLiteral("A1"), QStringLiteral("0000000005"));
    addCross(store(), QStringLiteral("A2"), QStringLiteral("A2"), QStringLiteral("0000000005"));
    addCross(store(), QStringLiteral("X-1"), QStringLiteral("X1"), QStringLiteral("0000000007"));
    // Group 10 holds only known parts under one number, and group 20 holds only new parts. Group
    // 30 holds new parts that the import links to 0000000007, the number of X-1.
    CrossExchangeFile::build(exchange(), {QStringLiteral("10\tA1"), QStringLiteral("10\ta2"),
                                          QStringLiteral("20\tnew-1"), QStringLiteral("20\tNEW 2\tNEW2"),
                                          QStringLiteral("30\tX 1"), QStringLiteral("30\tX-2")});
    ScriptedCross skip;
    skip.decisions = {{CrossDecision::Skip, {}}};
    CrossImportResult r = CrossImport(store(), QStringLiteral("M"), skip).run(exchange());
    // Two groups are done and one is skipped. The new group took 0000000008, one above the largest
    // number in use, and NEW-1's short number came out as NEW1.
    EXPECT_EQ(r.groups, 2);
    EXPECT_EQ(r.skipped, 1);
    // The known group went without a question; only the group with a known short number asked.
    ASSERT_EQ(skip.conflicts.size(), 1);
    EXPECT_EQ(skip.conflicts[0].collected, QStringList{QStringLiteral("0000000007")});
    EXPECT_EQ(crossOf(QStringLiteral("NEW-1")), QStringLiteral("0000000008"));
    EXPECT_EQ(crossOf(QStringLiteral("NEW 2")), QStringLiteral("0000000008"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT SHORTPARTNUMBER FROM \"cross\" WHERE PARTNUMBER = 'NEW-1'")), QStringLiteral("NEW1"));
    // The skipped group stays in the file for the next run.
    EXPECT_EQ(remaining(exchange()), (QStringList{QStringLiteral("X 1"), QStringLiteral("X-2")}));

    // The next run resumes with the skipped group; "add" puts the new parts under the current number.
    ScriptedCross add;
    add.decisions = {{CrossDecision::Add, QStringLiteral("0000000007")}};
    r = CrossImport(store(), QStringLiteral("M"), add).run(exchange());
    EXPECT_EQ(r.groups, 1);
    EXPECT_EQ(crossOf(QStringLiteral("X 1")), QStringLiteral("0000000007"));
    EXPECT_EQ(crossOf(QStringLiteral("X-2")), QStringLiteral("0000000007"));
    EXPECT_TRUE(remaining(exchange()).isEmpty());

    // Abort stops before the group; "new" takes the next number.
    CrossExchangeFile::build(exchange(), {QStringLiteral("1\tX.1"), QStringLiteral("2\tX1")});
    ScriptedCross abort;
    r = CrossImport(store(), QStringLiteral("M"), abort).run(exchange());
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(remaining(exchange()).size(), 2);
    ScriptedCross fresh;
    fresh.decisions = {{CrossDecision::New, {}}, {CrossDecision::New, {}}};
    CrossImport(store(), QStringLiteral("M"), fresh).run(exchange());
    // Each New answer takes the next free number: 9, then 10, since 8 was taken above.
    EXPECT_EQ(crossOf(QStringLiteral("X.1")), QStringLiteral("0000000009"));
    EXPECT_EQ(crossOf(QStringLiteral("X1")), QStringLiteral("0000000010"));

    EXPECT_THROW(CrossImport(store(), QStringLiteral("M"), fresh).run(exchange() + QStringLiteral(".missing")), StoreError);
}

TEST_P(CrossMaintenanceTest, MergeLeavesOnlyTheFirstNumberEverywhere)
{
    // The first number, 3, is not the smallest, so the result shows that the merge keeps the first
    // number given rather than the lowest.
    const QStringList abc = {QStringLiteral("0000000003"), QStringLiteral("0000000001"), QStringLiteral("0000000002")};
    for (int i = 0; i < 3; ++i) {
        const QString part = QStringLiteral("P%1").arg(i);
        addCross(store(), part, part, abc[i]);
        RowWriter::insert(store(), QStringLiteral("price"), {{QStringLiteral("SUPPLIER"), QStringLiteral("S")},
                                                             {QStringLiteral("PARTNUMBER"), part},
                                                             {QStringLiteral("GROUPCODE"), QStringLiteral("G")},
                                                             {QStringLiteral("CROSSNUMBER"), abc[i]}});
        RowWriter::insert(store(), QStringLiteral("skltovar"), {{QStringLiteral("PARTNUMBER"), part}, {QStringLiteral("CROSSNUMBER"), abc[i]}});
        RowWriter::insert(store(), QStringLiteral("prihtovar"),
                          {{QStringLiteral("PRIH_NAKL_TYPE"), QStringLiteral("ПР")}, {QStringLiteral("PRIH_NAKL_DATA"), QDate(2024, 1, 1)},
                           {QStringLiteral("PRIH_NAKL_NUM"), QStringLiteral("0001")}, {QStringLiteral("PARTNUMBER"), part},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("G")}, {QStringLiteral("CROSSNUMBER"), abc[i]}});
    }
    addCross(store(), QStringLiteral("OTHER"), QStringLiteral("OTHER"), QStringLiteral("0000000004"));
    QStringList texts;
    // merge returns the number it kept and reports each table stage through the callback.
    EXPECT_EQ(CrossMerge::merge(store(), abc, [&](const QString &t) { texts << t; }), abc[0]);
    // In each table the P rows must have one distinct number whose minimum is 3, which together
    // mean every row carries 3.
    for (const char *table : {"\"cross\"", "price", "prihtovar", "skltovar"}) {
        const QString t = QString::fromLatin1(table);
        EXPECT_EQ(scalar(store(), QStringLiteral("SELECT COUNT(DISTINCT CROSSNUMBER) FROM %1 WHERE PARTNUMBER LIKE 'P%'").arg(t)),
                  QStringLiteral("1")) << table;
        EXPECT_EQ(scalar(store(), QStringLiteral("SELECT MIN(CROSSNUMBER) FROM %1 WHERE PARTNUMBER LIKE 'P%'").arg(t)), abc[0]) << table;
    }
    EXPECT_EQ(crossOf(QStringLiteral("OTHER")), QStringLiteral("0000000004"));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Изменение кроссов в прайсах..."), QStringLiteral("Изменение кроссов в приходе..."),
                                  QStringLiteral("Изменение кроссов на складе...")}));
    try {
        // Merging a single number is refused with its own message.
        CrossMerge::merge(store(), {abc[0]});
        ADD_FAILURE();
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), CrossMerge::onlyOneSelectedMessage());
    }
}

TEST_P(CrossMaintenanceTest, RecrossingAlignsCopiesAndNeverTouchesRetiredRows)
{
    // The part's current number is 0000000009. Price A holds an older number, while price B and
    // the stock unit hold 0000000000.
    addCross(store(), QStringLiteral("P1"), QStringLiteral("P1"), QStringLiteral("0000000009"));
    auto price = [&](const QString &supplier, const QString &cross) {
        RowWriter::insert(store(), QStringLiteral("price"), {{QStringLiteral("SUPPLIER"), supplier},
                                                             {QStringLiteral("PARTNUMBER"), QStringLiteral("P1")},
                                                             {QStringLiteral("GROUPCODE"), QStringLiteral("G")},
                                                             {QStringLiteral("CROSSNUMBER"), cross}});
    };
    price(QStringLiteral("A"), QStringLiteral("0000000001"));
    price(QStringLiteral("B"), QStringLiteral("0000000000"));
    // A stock unit under the retired number must not drag retired price rows back to life.
    RowWriter::insert(store(), QStringLiteral("skltovar"), {{QStringLiteral("PARTNUMBER"), QStringLiteral("P1")}, {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000000")}});
    // Stage 1 moved the stock unit to the current number and stage 2 moved price A, one row each;
    // price B stays under 0000000000.
    const RecrossingResult r = Recrossing::run(store(), QStringLiteral("M"), db().home().reportsDir());
    EXPECT_EQ(r.stage1, 1);
    EXPECT_EQ(r.stage2, 1);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CROSSNUMBER FROM price WHERE SUPPLIER = 'A'")), QStringLiteral("0000000009"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CROSSNUMBER FROM price WHERE SUPPLIER = 'B'")), QStringLiteral("0000000000"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CROSSNUMBER FROM skltovar")), QStringLiteral("0000000009"));
    // The log is cp1251 with CRLF line ends, and each line index checked here is fixed. After the
    // title comes a line starting Выполнено, then each stage's heading followed by its rows. Each
    // row holds the part number padded to 23 characters, the old number, the new number and a
    // status.
    QStringDecoder dec("windows-1251");
    const QString log = dec(readAll(r.logFile));
    const QStringList lines = log.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("КРОССИРОВКА НОМЕРОВ"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Выполнено ")));
    EXPECT_EQ(lines[4], QStringLiteral("Этап 1"));
    EXPECT_EQ(lines[5], QStringLiteral("P1                     |0000000000|0000000009|Ok"));
    EXPECT_EQ(lines[6], QStringLiteral("Этап 2"));
    EXPECT_EQ(lines[7], QStringLiteral("P1                     |0000000001|0000000009|Ok"));
}

TEST_P(CrossMaintenanceTest, TwoProcessesAllocatingAtOnceNeverShareANumber)
{
    // Numbers start from 0000000100, so the final maximum shows how many numbers were handed out.
    addCross(store(), QStringLiteral("SEED"), QStringLiteral("SEED"), QStringLiteral("0000000100"));
    const int groups = 40;
    QList<QProcess *> procs;
    for (int p = 0; p < 2; ++p) {
        QStringList lines;
        // Each process's file has 40 groups of two parts named W<process>-<group>-<k>, so every
        // part name is unique across both files.
        for (int g = 0; g < groups; ++g)
            for (int k = 0; k < 2; ++k)
                lines << QStringLiteral("%1\tW%2-%3-%4").arg(g).arg(p).arg(g).arg(k);
        const QString file = QDir(db().home().importDir()).filePath(QStringLiteral("x%1.db").arg(p));
        CrossExchangeFile::build(file, lines);
        auto *proc = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each child runs the command-line import-cross on the same home as Admin, with the
        // password passed through DETALIX_PASSWORD.
        env.insert(QStringLiteral("DETALIX_PASSWORD"), TestStore::adminPassword());
        proc->setProcessEnvironment(env);
        proc->start(QStringLiteral(DETALIX_CLI_PATH), {QStringLiteral("import-cross"), QStringLiteral("--home"),
                                                       db().home().path(), QStringLiteral("--user"),
                                                       QStringLiteral("Admin"), QStringLiteral("--file"), file});
        procs << proc;
    }
    for (QProcess *proc : procs) {
        // Each process gets up to 120 seconds and must exit with 0; its stderr is shown on
        // failure.
        ASSERT_TRUE(proc->waitForFinished(120000));
        EXPECT_EQ(proc->exitCode(), 0) << proc->readAllStandardError().toStdString();
        delete proc;
    }
    // Each exchange group got a number of its own: 80 groups, 80 distinct numbers, two parts each.
    EXPECT_EQ(count(store(), QStringLiteral("cross"), QStringLiteral("PARTNUMBER LIKE 'W%'")), 4 * groups);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT COUNT(DISTINCT CROSSNUMBER) FROM \"cross\" WHERE PARTNUMBER LIKE 'W%'")),
              QString::number(2 * groups));
    // The maximum must be exactly 100 + 2 × 40 = 180, one step per group above the seed.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT MAX(CROSSNUMBER) FROM \"cross\"")), CrossNumbers::format(100 + 2 * groups));
    // Counts the numbers that hold other than two parts, or whose two parts differ before the last
    // character, meaning they come from different groups. There must be none.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT COUNT(*) FROM (SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER LIKE 'W%' "
                                             "GROUP BY CROSSNUMBER HAVING COUNT(*) <> 2 OR SUBSTR(MIN(PARTNUMBER), 1, LENGTH(MIN(PARTNUMBER)) - 1) <> "
                                             "SUBSTR(MAX(PARTNUMBER), 1, LENGTH(MAX(PARTNUMBER)) - 1)) t")),
              QStringLiteral("0"));
}

INSTANTIATE_ENGINES(CrossMaintenanceTest);

} // namespace
