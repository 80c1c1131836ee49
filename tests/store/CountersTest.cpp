/*
 * Exercises Counters, the store's numbered series. It checks numbers drawn by two processes at
 * once, the rollback of a failed operation, the 32-bit limits and column widths, a migration that
 * refreshes column checks, and formatting and series choice. The concurrency test relaunches this
 * test binary with a gtest filter that runs only CounterWorker.TakeNumbers. It passes the store's
 * location and engine in environment variables. The worker prints one "N <number>" line per
 * number, and the parent parses those lines.
 */
#include "store/Counters.h"
#include "store/Migrations.h"
#include "store/StoreOpening.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "support/TestStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>

// The worker half of the concurrency test: a separate process that takes numbers from the store named by
// DETALIX_COUNTER_WORKER (a detalix.ini path) and prints them.
TEST(CounterWorker, TakeNumbers)
{
    const QString ini = qEnvironmentVariable("DETALIX_COUNTER_WORKER");
    // In an ordinary test run the variable is unset, so the worker does nothing and draws no
    // numbers.
    if (ini.isEmpty())
        GTEST_SKIP() << "runs only as the child of CountersTest";
    const QString engine = qEnvironmentVariable("DETALIX_COUNTER_ENGINE");
    StoreConfig c;
    // Any value other than "postgres" selects SQLite. The same variable then holds either a SQLite
    // file or a PostgreSQL connection string.
    c.engine = engine == QLatin1String("postgres") ? Engine::Postgres : Engine::Sqlite;
    if (c.engine == Engine::Sqlite)
        c.sqliteFile = ini;
    else
        c.pgConnection = ini;
    Store store(c);
    store.open();
    QTextStream out(stdout);
    for (int i = 0; i < 500; ++i) {
        // Each number is drawn and committed in its own transaction, so the two processes can
        // interleave between draws.
        Transaction tx(store);
        out << "N " << Counters::next(store, Counter::Order) << "\n";
        tx.commit();
    }
}

class Counters_ : public EngineTest
{
};

TEST_P(Counters_, TwoProcessesGetDistinctConsecutiveNumbers)
{
    // Points the children at the store this test itself opened, so both workers and the final
    // check use one store.
    const QString target = engine() == Engine::Sqlite ? db().config().sqliteFile : db().config().pgConnection;
    QList<QProcess *> workers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DETALIX_COUNTER_WORKER"), target);
        env.insert(QStringLiteral("DETALIX_COUNTER_ENGINE"), engine() == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres"));
        p->setProcessEnvironment(env);
        // applicationFilePath() is this very binary, so each child runs the worker test above.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CounterWorker.TakeNumbers")});
        workers << p;
    }
    QSet<qint64> seen;
    for (QProcess *p : workers) {
        // The wait is 240000 ms, that is four minutes, for 500 transactions per process.
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        int mine = 0;
        for (const QByteArray &line : p->readAllStandardOutput().split('\n'))
            if (line.startsWith("N ")) {
                // mid(2) drops the "N " prefix before parsing the number.
                seen.insert(line.mid(2).toLongLong());
                ++mine;
            }
        EXPECT_EQ(mine, 500);
        delete p;
    }
    // Each worker printed 500 lines. With 1000 distinct values seen in total, no number was handed
    // out twice.
    EXPECT_EQ(seen.size(), 1000);
    for (qint64 n = 1; n <= 1000; ++n)
        EXPECT_TRUE(seen.contains(n)) << n;
    // Reads the current value of the series after both workers have finished.
    EXPECT_EQ(Counters::current(store(), Counter::Order), 1000);
}

TEST_P(Counters_, AFailedOperationLeavesCounterAndTablesAsTheyWere)
{
    // Drawn outside any transaction, this first number, 1, is kept.
    Counters::next(store(), Counter::RashNakl);
    try {
        Transaction tx(store());
        const qint64 n = Counters::next(store(), Counter::RashNakl);
        RowWriter::insert(store(), QStringLiteral("skltovar"),
                          {{QStringLiteral("STATE"), QStringLiteral("K")}, {QStringLiteral("RASH_NAKL_NUM"), Counters::format(n)}});
        // The second unit breaks a rule of the store half-way through the operation.
        RowWriter::insert(store(), QStringLiteral("skltovar"), {{QStringLiteral("STATE"), QStringLiteral("KK")}});
        // Never reached: the second insert throws, and leaving the block with tx uncommitted
        // undoes the number drawn inside it and the first insert.
        tx.commit();
        FAIL() << "the operation should have failed";
    } catch (const StoreError &) {
    }
    // The counter still stands at 1, so the rolled-back draw consumed nothing.
    EXPECT_EQ(Counters::current(store(), Counter::RashNakl), 1);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 0);
    // Because the rolled-back draw was undone, the next draw gives 2, not 3.
    EXPECT_EQ(Counters::next(store(), Counter::RashNakl), 2);
}

TEST_P(Counters_, EveryCounterIs32BitAndNumbersPass9999)
{
    // 32767 is the largest 16-bit signed value, so getting 32768 from next proves both counters
    // are wider. "on" is quoted because ON is an SQL keyword.
    SqlQuery(store(), QStringLiteral("UPDATE settings SET PN = :v, \"on\" = :v")).bind(QStringLiteral("v"), 32767).exec();
    EXPECT_EQ(Counters::next(store(), Counter::PN), 32768);
    EXPECT_EQ(Counters::next(store(), Counter::ON), 32768);
    // 2147483646 is one below the 32-bit maximum. The draw after 2147483647 throws UserError and
    // leaves the counter at its maximum.
    SqlQuery(store(), QStringLiteral("UPDATE settings SET VN = :v")).bind(QStringLiteral("v"), 2147483646).exec();
    EXPECT_EQ(Counters::next(store(), Counter::VN), 2147483647);
    EXPECT_THROW(Counters::next(store(), Counter::VN), UserError);
    EXPECT_EQ(Counters::current(store(), Counter::VN), 2147483647);
    // Every document number column takes the widest number a counter gives.
    const QString widest = Counters::format(2147483647);
    for (const auto &[table, column] : {std::pair{"skltovar", "PRIH_NAKL_NUM"}, {"skltovar", "VOZV_NAKL_NUM"},
                                        {"skltovar", "RASH_NAKL_NUM"}, {"skltovar", "CHEQUE_NR"},
                                        {"oplpostav", "DOC_NUM"}, {"buhrashod", "DOC_NUM"}})
        EXPECT_NO_THROW(RowWriter::insert(store(), QString::fromLatin1(table), {{QString::fromLatin1(column), widest}}))
            << table << "." << column;
}

TEST_P(Counters_, WideningMigrationKeepsRowsIndexesAndTheUnitSequence)
{
    for (int i = 0; i < 3; ++i)
        RowWriter::insert(store(), QStringLiteral("skltovar"),
                          {{QStringLiteral("STATE"), QStringLiteral("S")}, {QStringLiteral("PRIH_NAKL_NUM"), QStringLiteral("0012")}});
    // Deletes the highest unit, RECNO 3, so the next insert shows whether the key sequence was
    // kept.
    store().execute(QStringLiteral("DELETE FROM skltovar WHERE RECNO = (SELECT MAX(RECNO) FROM skltovar)"));
    Transaction tx(store());
    for (const char *table : {"skltovar", "prihnakl", "settings"})
        Migrations::refreshColumnChecks(store(), QString::fromLatin1(table));
    tx.commit();
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 2);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT MAX(PRIH_NAKL_NUM) FROM skltovar")), QStringLiteral("0012"));
    // A new unit never takes the number of the deleted one.
    RowWriter::insert(store(), QStringLiteral("skltovar"), {{QStringLiteral("STATE"), QStringLiteral("S")}});
    // The migration did not reset the sequence, so the new unit gets 4 and does not reuse the
    // deleted 3.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT MAX(RECNO) FROM skltovar")).toLongLong(), 4);
    // Eleven digits are more than the refreshed check allows, so the insert throws.
    EXPECT_THROW(RowWriter::insert(store(), QStringLiteral("skltovar"), {{QStringLiteral("PRIH_NAKL_NUM"), QStringLiteral("12345678901")}}),
                 StoreError);
    // CLIENT_DISCOUNT 40000 breaks its column check and is refused.
    EXPECT_THROW(store().execute(QStringLiteral("INSERT INTO skltovar (STATE, CLIENT_DISCOUNT) VALUES ('S', 40000)")), StoreError);
    auto second = db().connect();
    // A second connection runs the full opening with a progress callback that ignores its
    // messages. The later count of 3 shows opening removed no rows.
    StoreOpening::open(*second, [](const QString &) {});
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 3);
}

INSTANTIATE_ENGINES(Counters_);

TEST(CounterFormat, FourDigitsAndSeriesByTypeFilter)
{
    // Numbers are padded to four digits, and longer ones are kept whole, never cut.
    EXPECT_EQ(Counters::format(7), QStringLiteral("0007"));
    EXPECT_EQ(Counters::format(12345), QStringLiteral("12345"));
    EXPECT_EQ(Counters::forTypeFilter(QChar(0x041F), QStringLiteral("ПН")), Counter::PN);
    EXPECT_EQ(Counters::forTypeFilter(QChar(0x041F), QStringLiteral("ПР")), Counter::PR);
    // With the filter "Все", the same series as "ПР" is chosen for that type letter.
    EXPECT_EQ(Counters::forTypeFilter(QChar(0x041F), QStringLiteral("Все")), Counter::PR);
    EXPECT_EQ(Counters::forTypeFilter(QChar(0x0412), QStringLiteral("ВН")), Counter::VN);
    EXPECT_EQ(Counters::forTypeFilter(QChar(0x041E), QStringLiteral("ОР")), Counter::OR);
    // The filter "РН" maps to the WN series.
    EXPECT_EQ(Counters::forTypeFilter(QChar(0x0420), QStringLiteral("РН")), Counter::WN);
}
