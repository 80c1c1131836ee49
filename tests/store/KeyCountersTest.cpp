#include "store/KeyCounters.h"
#include "shell/SqlConsole.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "support/TestStore.h"
#include "upkeep/StoreCheck.h"

#include <QDateTime>

namespace {

struct Counted
{
    const char *table;
    const char *column;
    QList<QPair<QString, QVariant>> row; // what an ordinary insert of the program writes
};

QList<Counted> countedTables()
{
    const QVariant now = QDateTime::currentDateTime();
    return {
        {"skltovar", "RECNO", {{QStringLiteral("STATE"), QStringLiteral("S")}}},
        {"clients",
         "ID",
         {{QStringLiteral("NAME"), QStringLiteral("Клиент")},
          {QStringLiteral("TYPE"), QStringLiteral("Розница")}}},
        {"sendorders",
         "ID",
         {{QStringLiteral("DIRECTION"), QStringLiteral("OUT")},
          {QStringLiteral("DATA"), now},
          {QStringLiteral("STATE"), QStringLiteral("N")},
          {QStringLiteral("USERNAME"), QStringLiteral("Admin")}}},
        {"groups", "EXPCODE", {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")}}},
    };
}

// An ordinary insert of the program (the key drawn from the counter); returns the key it got.
qint64 insertOrdinary(Store &store, const Counted &c, int n)
{
    QList<QPair<QString, QVariant>> row = c.row;
    if (QLatin1String(c.table) != QLatin1String("groups"))
        return RowWriter::insertReturning(store, QString::fromLatin1(c.table), row,
                                          QString::fromLatin1(c.column));
    // SQLite numbers a column outside the key after the row is in, so the code is read back.
    const QString code = QStringLiteral("G%1").arg(n);
    row << qMakePair(QStringLiteral("CODE"), QVariant(code));
    RowWriter::insert(store, QStringLiteral("groups"), row);
    SqlQuery q(store, QStringLiteral("SELECT EXPCODE FROM groups WHERE CODE = :c"));
    q.bind(QStringLiteral("c"), code).exec();
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

class KeyCountersTest : public EngineTest
{
};

// An administrator writes keys by hand through the console, by insert and by update; the program's own
// inserts afterwards never reach them, on every counted table.
TEST_P(KeyCountersTest, KeysWrittenThroughTheConsoleCarryTheCountersPastThem)
{
    SqlConsole console(db().config());
    const QStringList byHand = {
        QStringLiteral("INSERT INTO skltovar (RECNO, STATE) VALUES (40, 'S')"),
        QStringLiteral("INSERT INTO clients (ID, NAME, TYPE) VALUES (40, 'Вручную', 'Розница')"),
        QStringLiteral("INSERT INTO sendorders (ID, DIRECTION, DATA, STATE, USERNAME) "
                       "VALUES (40, 'OUT', '2026-12-01 10:00:00', 'N', 'Admin')"),
        QStringLiteral("INSERT INTO groups (CODE, SUPPLIER, EXPCODE) VALUES ('HAND', 'AVT', 40)"),
        QStringLiteral("UPDATE clients SET ID = 90 WHERE ID = 40"),
    };
    for (const QString &sql : byHand) {
        const SqlConsole::Outcome o = console.run(sql);
        ASSERT_TRUE(o.error.isEmpty()) << sql.toStdString() << ": " << o.error.toStdString();
    }
    EXPECT_TRUE(KeyCounters::behind(store()).isEmpty());

    for (const Counted &c : countedTables()) {
        const qint64 floor = QLatin1String(c.table) == QLatin1String("clients") ? 90 : 40;
        for (int i = 0; i < 3; ++i) {
            qint64 key = 0;
            ASSERT_NO_THROW(key = insertOrdinary(store(), c, i)) << c.table;
            EXPECT_GT(key, floor) << c.table;
        }
    }
    EXPECT_TRUE(KeyCounters::behind(store()).isEmpty());
}

// A counter set back by hand (as an old restore might leave it) is reported by the check and moved by the
// repair, never below what it had handed out.
TEST_P(KeyCountersTest, TheCheckReportsACounterSetBackAndTheRepairMovesIt)
{
    const Counted groups = countedTables().last();
    for (int i = 0; i < 3; ++i)
        insertOrdinary(store(), groups, i);
    if (engine() == Engine::Postgres)
        store().execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('groups', 'expcode'), 1)"));
    else
        store().execute(QStringLiteral("UPDATE dx_sequence SET VALUE = 1 WHERE NAME = 'groups.EXPCODE'"));

    const CheckResult broken = StoreCheck::run(store());
    ASSERT_EQ(broken.problems.size(), 1);
    EXPECT_EQ(broken.problems[0].line(),
              QStringLiteral(
                  "groups EXPCODE: счетчик ключа (1) ниже наибольшего значения 3 (detalix-cli repair-keys)"));

    EXPECT_EQ(KeyCounters::repair(store()).size(), 1);
    EXPECT_EQ(KeyCounters::repair(store()).size(), 0);
    EXPECT_TRUE(StoreCheck::run(store()).ok());
    EXPECT_EQ(insertOrdinary(store(), groups, 3), 4);
}

INSTANTIATE_ENGINES(KeyCountersTest);
