#include "shell/SqlConsole.h"
#include "shell/SqlConsoleModel.h"
#include "store/RowWriter.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "support/TestStore.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SqlConsoleDialect, OldDialectBecomesTheStoresSql)
{
    struct Case
    {
        const char *typed;
        const char *sqlite;
        const char *postgres;
    };
    const Case cases[] = {
        {"SELECT * FROM clients.db WHERE ID > 0 ;", "SELECT * FROM clients WHERE ID > 0",
         "SELECT * FROM clients WHERE ID > 0"},
        {"select s.\"ORDER\", s.\"ON\", s.\"OR\" from settings.DB s", "select s.\"ORDER\", s.\"ON\", s.\"OR\" from settings s",
         "select s.\"order\", s.\"on\", s.\"or\" from settings s"},
        {"UPDATE skltovar.db SET D_OPLATY_CL = \"01.02.2026\" WHERE ORDER_DATA < \"31.12.2025\"",
         "UPDATE skltovar SET D_OPLATY_CL = '2026-02-01' WHERE ORDER_DATA < '2025-12-31'",
         "UPDATE skltovar SET D_OPLATY_CL = '2026-02-01' WHERE ORDER_DATA < '2025-12-31'"},
        // Quoted text, comments and names that merely contain ".db" stay as they are.
        {"SELECT 'a.db; \"01.01.2020\"', x.dbx FROM \"gorod.db\" -- c.db;\n", "SELECT 'a.db; \"01.01.2020\"', x.dbx FROM \"gorod\" -- c.db",
         "SELECT 'a.db; \"01.01.2020\"', x.dbx FROM \"gorod\" -- c.db"},
        // Not a date: an identifier.
        {"SELECT \"31.02.2026\" FROM t", "SELECT \"31.02.2026\" FROM t", "SELECT \"31.02.2026\" FROM t"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SqlConsole::prepare(QString::fromUtf8(c.typed), Engine::Sqlite), QString::fromUtf8(c.sqlite)) << c.typed;
        EXPECT_EQ(SqlConsole::prepare(QString::fromUtf8(c.typed), Engine::Postgres), QString::fromUtf8(c.postgres)) << c.typed;
    }
    for (const char *refused : {"SELECT 1; SELECT 2", "DELETE FROM price; DROP TABLE cross", "BEGIN", "commit",
                                "/* x */ ATTACH DATABASE '/tmp/x' AS x", "DETACH x", "VACUUM INTO '/tmp/copy'",
                                "  ;  "})
        for (Engine e : {Engine::Sqlite, Engine::Postgres})
            EXPECT_THROW(SqlConsole::prepare(QString::fromUtf8(refused), e), UserError) << refused;
    // PostgreSQL reads these as two statements (a backslash-escaped quote, a comment ended by a lone CR) or
    // as a transaction command; SQLite reads one quoted text or one comment.
    for (const char *pgOnly : {"SELECT E'\\'' ; DELETE FROM price; --'", "SELECT 1 -- c\r; DELETE FROM price",
                               "-- c\rCOMMIT", "SELECT e'\\\\', 1E'\\'' ; DELETE FROM price; '"}) {
        EXPECT_THROW(SqlConsole::prepare(QString::fromUtf8(pgOnly), Engine::Postgres), UserError) << pgOnly;
        if (QByteArray(pgOnly).startsWith("SELECT")) {
            EXPECT_NO_THROW(SqlConsole::prepare(QString::fromUtf8(pgOnly), Engine::Sqlite)) << pgOnly;
        }
    }
    // SQLite reads a name in backquotes or brackets, where a double quote is only a character: the ";" after
    // it starts a second statement there. PostgreSQL reads the double quotes as the name.
    for (const char *sqliteOnly : {"SELECT `a\"b` ; DELETE FROM price --\"", "SELECT [a\"b] ; DELETE FROM price --\"",
                                   "SELECT `a``\"b` ; DELETE FROM price --\""}) {
        EXPECT_THROW(SqlConsole::prepare(QString::fromUtf8(sqliteOnly), Engine::Sqlite), UserError) << sqliteOnly;
        EXPECT_NO_THROW(SqlConsole::prepare(QString::fromUtf8(sqliteOnly), Engine::Postgres)) << sqliteOnly;
    }
    EXPECT_EQ(SqlConsole::prepare(QStringLiteral("SELECT [x;\"01.01.2026\".db], `y;.db` FROM t"), Engine::Sqlite),
              QStringLiteral("SELECT [x;\"01.01.2026\".db], `y;.db` FROM t"));
    // PostgreSQL reads $1 as a parameter: a tag never starts with a digit, so no quote opens here.
    EXPECT_THROW(SqlConsole::prepare(QStringLiteral("SELECT $1$ ; DELETE FROM price; SELECT $1$"), Engine::Postgres),
                 UserError);
    EXPECT_EQ(SqlConsole::prepare(QStringLiteral("SELECT $a1$;$a1$, $$x;$$"), Engine::Postgres),
              QStringLiteral("SELECT $a1$;$a1$, $$x;$$"));
    // A backslash ends nothing in a plain string, nor in the text of a name ending in E.
    EXPECT_EQ(SqlConsole::prepare(QStringLiteral("SELECT 'a\\', NAME'b' FROM t"), Engine::Postgres),
              QStringLiteral("SELECT 'a\\', NAME'b' FROM t"));
    EXPECT_EQ(SqlConsole::commandWord(QStringLiteral("  select *\nfrom x")), QStringLiteral("SELECT"));
    EXPECT_EQ(SqlConsole::commandWord(QStringLiteral("SELECT\n* from x")), QString());
}

class SqlConsole_ : public EngineTest
{
protected:
    void addRegions(int n)
    {
        Transaction tx(store());
        for (int i = 0; i < n; ++i)
            RowWriter::insert(store(), QStringLiteral("region"), {{QStringLiteral("RNAME"), QStringLiteral("R%1").arg(i, 5, 10, QLatin1Char('0'))}});
        tx.commit();
    }
};

TEST_P(SqlConsole_, SelectUpdateAndErrorsLeaveTheConsoleUsable)
{
    addRegions(3);
    SqlConsole console(db().config());
    SqlConsole::Outcome o = console.run(QStringLiteral("SELECT RNAME FROM region.db ORDER BY RNAME"));
    EXPECT_EQ(o.log, QStringLiteral("Open SELECT ..."));
    EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    ASSERT_TRUE(o.opened);
    EXPECT_EQ(console.fetch(10).size(), 3);

    o = console.run(QStringLiteral("UPDATE region.db SET RNAME = 'Юг' WHERE RNAME = 'R00001' ;"));
    EXPECT_EQ(o.log, QStringLiteral("Execute UPDATE ..."));
    EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    EXPECT_FALSE(o.opened);
    EXPECT_EQ(count(store(), QStringLiteral("region"), QStringLiteral("RNAME = 'Юг'")), 1);

    // A failed statement is rolled back; on PostgreSQL the session is not left aborted.
    o = console.run(QStringLiteral("INSERT INTO region (RNAME) VALUES ('Юг')"));
    EXPECT_FALSE(o.error.isEmpty());
    o = console.run(QStringLiteral("UPDATE region SET RNAME = 'Север' WHERE RNAME = 'R00002'"));
    EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    EXPECT_EQ(count(store(), QStringLiteral("region"), QStringLiteral("RNAME = 'Север'")), 1);

    // A first line without a blank is executed, not opened.
    o = console.run(QStringLiteral("SELECT\n* FROM region"));
    EXPECT_EQ(o.log, QStringLiteral("Execute  ..."));
    EXPECT_FALSE(o.opened);

    o = console.run(QStringLiteral("SELECT 1; DELETE FROM region"));
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_EQ(count(store(), QStringLiteral("region")), 3);
}

TEST_P(SqlConsole_, TheEngineRefusesAttachingFilesWhateverTheStatementLooksLike)
{
    if (engine() != Engine::Sqlite)
        GTEST_SKIP() << "an SQLite authorizer";
    QTemporaryDir dir;
    SqlConsole console(db().config());
    const SqlConsole::Outcome o =
        console.run(QStringLiteral("EXPLAIN ATTACH DATABASE '%1' AS x").arg(dir.filePath(QStringLiteral("x.db"))));
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.db"))));
}

TEST_P(SqlConsole_, ALargeSelectOpensAPageAndTheExportStreamsEveryRow)
{
    addRegions(SqlConsoleModel::PageRows * 3);
    SqlConsole console(db().config());
    ASSERT_TRUE(console.run(QStringLiteral("SELECT RNAME FROM region ORDER BY RNAME")).opened);
    SqlConsoleModel model;
    model.reset(&console);
    EXPECT_EQ(model.rowCount(), SqlConsoleModel::PageRows);
    EXPECT_TRUE(model.canFetchMore());

    // A writer on another connection is not blocked by the open result.
    RowWriter::insert(store(), QStringLiteral("region"), {{QStringLiteral("RNAME"), QStringLiteral("Запад")}});

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.txt"));
    EXPECT_EQ(console.exportText(QStringLiteral("SELECT RNAME, NULL AS X FROM region.db WHERE RNAME < 'R00002' ORDER BY RNAME"), file), 2);
    EXPECT_EQ(read(file), QByteArray("RNAME\tX\r\nR00000\t\r\nR00001\t\r\n"));
    EXPECT_EQ(console.exportText(QStringLiteral("SELECT RNAME FROM region WHERE RNAME = 'нет'"),
                                 dir.filePath(QStringLiteral("none.txt"))), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.txt"))));
    // The grid's result is still open after the export.
    model.fetchMore();
    EXPECT_EQ(model.rowCount(), 2 * SqlConsoleModel::PageRows);
}

INSTANTIATE_ENGINES(SqlConsole_);
