/*
 * Exercises the server-init command against the PostgreSQL server named by DETALIX_TEST_PG, and
 * skips every test when that variable is not set. SetUp picks a fresh name that is used for both
 * the database and the role. serverInit runs the command with that name and with fixed password
 * variables. TearDown drops both as the server's superuser and swallows any error. The first test
 * checks the created database and role, then follows the printed init line through init, sql and
 * check as a workstation would. The second test checks that duplicate and unsafe names are
 * refused.
 */
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "support/TestStore.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// server-init runs against the test server's superuser and is undone afterwards: the database and the
// role are the server's, not a schema's.
class ServerInitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves m_name empty, so TearDown has nothing to drop.
        if (!TestStore::postgresAvailable())
            GTEST_SKIP() << "DETALIX_TEST_PG is not set";
        TestStore ensureApp(Engine::Sqlite, false); // Qt SQL needs an application object
        // QUuid::Id128 gives 32 lowercase hex digits with no braces or dashes, so the name is
        // "dx_shop_" plus 10 hex characters, 18 in all. That makes it a plain identifier, which is
        // what lets TearDown splice it unquoted into DROP statements, and it differs on each run.
        m_name = QStringLiteral("dx_shop_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    }
    void TearDown() override
    {
        // Empty only when SetUp skipped before naming the store.
        if (m_name.isEmpty())
            return;
        // Cleanup must not fail a test: the IF EXISTS clauses cover a run where server-init never
        // created anything, and the catch covers a server that cannot be reached.
        try {
            Store admin(adminConfig());
            admin.open();
            // The database goes first because a role that still owns a database cannot be dropped.
            // FORCE ends any sessions still connected to the database.
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
            admin.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_name));
        } catch (...) {
        }
    }
    static StoreConfig adminConfig()
    {
        // Connects with the superuser connection string taken straight from the environment.
        return StoreConfig{Engine::Postgres, {}, qEnvironmentVariable("DETALIX_TEST_PG")};
    }
    // Returns the CLI's exit code, with extra arguments appended after the fixed ones. The role
    // password contains a single quote and a colon: the quote must be escaped in SQL, and the
    // colon separates fields in the line checked at 85.
    int serverInit(const QStringList &extra, QString *out, QString *err)
    {
        return runCli(QStringList{QStringLiteral("server-init"), QStringLiteral("--connection"),
                                  qEnvironmentVariable("DETALIX_TEST_PG"), QStringLiteral("--database"),
                                  m_name}
                          + extra,
                      out, err,
                      {QStringLiteral("DETALIX_ROLE_PASSWORD=shop'pw:1"),
                       QStringLiteral("DETALIX_ADMIN_PASSWORD=admin")});
    }
    // Serves as both the database name and the role name.
    QString m_name;
};

TEST_F(ServerInitTest, MakesADatabaseAndAPlainRoleThatOwnsAWorkingStore)
{
    QString out, err;
    ASSERT_EQ(serverInit({}, &out, &err), 0) << err.toStdString();

    Store admin(adminConfig());
    admin.open();
    // The new database must use C.UTF-8 for both collation and ctype.
    SqlQuery db(admin, QStringLiteral("SELECT datcollate, datctype FROM pg_database WHERE datname = :n"));
    db.bind(QStringLiteral("n"), m_name).exec();
    ASSERT_TRUE(db.next());
    EXPECT_EQ(db.value(0).toString(), QStringLiteral("C.UTF-8"));
    EXPECT_EQ(db.value(1).toString(), QStringLiteral("C.UTF-8"));
    // pg_authid is readable only by a superuser, which is why the admin connection is used. The
    // last column is true when the stored password is a SCRAM-SHA-256 hash.
    SqlQuery role(admin,
                  QStringLiteral("SELECT rolsuper, rolcreatedb, rolcreaterole, rolcanlogin, "
                                 "rolpassword LIKE 'SCRAM-SHA-256$%' FROM pg_authid WHERE rolname = :n"));
    role.bind(QStringLiteral("n"), m_name).exec();
    ASSERT_TRUE(role.next());
    // Column order: the role is not a superuser and cannot create databases or roles, but it can
    // log in and has a SCRAM password.
    EXPECT_FALSE(role.value(0).toBool());
    EXPECT_FALSE(role.value(1).toBool());
    EXPECT_FALSE(role.value(2).toBool());
    EXPECT_TRUE(role.value(3).toBool());
    EXPECT_TRUE(role.value(4).toBool());

    // What it prints is what a workstation runs: it joins the store made for it and works there as the
    // role.
    const QRegularExpression initLine(
        QStringLiteral("detalix-cli init --engine postgres --connection \"([^\"]+)\""));
    const QRegularExpressionMatch m = initLine.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    // The captured group is the connection string inside the quotes of the printed init command.
    const QString connection = m.captured(1);
    // The printed string carries the role as user= and no password, so it is safe to show on
    // screen.
    EXPECT_FALSE(connection.contains(QStringLiteral("password")));
    EXPECT_TRUE(connection.contains(QStringLiteral("user=") + m_name));
    // The output also carries a line of the form ":name:name:" followed by a placeholder word
    // where the password goes.
    EXPECT_TRUE(out.contains(QStringLiteral(":%1:%1:ПАРОЛЬ").arg(m_name))) << out.toStdString();

    QTemporaryDir home;
    ASSERT_EQ(runCli({QStringLiteral("init"), QStringLiteral("--home"), home.path(),
                      QStringLiteral("--engine"), QStringLiteral("postgres"), QStringLiteral("--connection"),
                      connection},
                     &out, &err),
              0)
        << err.toStdString();
    // A workstation joining through the printed string finds the store already populated,
    // including a salesman row containing Admin.
    ASSERT_EQ(runCli({QStringLiteral("sql"), QStringLiteral("--home"), home.path(),
                      QStringLiteral("SELECT NAME FROM salesman")},
                     &out, &err),
              0)
        << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Admin")));
    ASSERT_EQ(runCli({QStringLiteral("check"), QStringLiteral("--home"), home.path()}, &out, &err), 0)
        << out.toStdString() << err.toStdString();

    // Connects directly with the printed string to confirm which identity the workstation ends up
    // with.
    Store shop(StoreConfig{Engine::Postgres, {}, connection});
    shop.open();
    EXPECT_EQ(scalar(shop, QStringLiteral("SELECT current_user")), m_name);
    // No table in the role's current schema may be owned by anyone other than the role.
    EXPECT_EQ(scalar(shop,
                     QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE tableowner <> current_user "
                                    "AND schemaname = current_schema()")),
              QStringLiteral("0"));
    EXPECT_EQ(scalar(shop, QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = 'skltovar'")),
              m_name);
}

TEST_F(ServerInitTest, RefusesExistingNamesAndNamesThatAreNotPlainIdentifiers)
{
    QString out, err;
    // The first call creates the database and role, so every later call meets an existing name.
    ASSERT_EQ(serverInit({}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(serverInit({}, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("уже существует"))) << err.toStdString();
    // A role name with a semicolon and spaces is not a plain identifier and must be refused, with
    // exit code 1 and a message about the role name.
    EXPECT_EQ(serverInit({QStringLiteral("--role"), QStringLiteral("x; DROP ROLE postgres")}, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Имя роли"))) << err.toStdString();
    // The database from the first call still exists, so only the exit code is asserted for this
    // existing role name.
    EXPECT_EQ(serverInit({QStringLiteral("--role"), QStringLiteral("postgres")}, &out, &err), 1);
}

} // namespace
