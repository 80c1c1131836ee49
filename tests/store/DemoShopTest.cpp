/*
 * Drives the command-line tool through runCli in a fresh temporary home directory. "demo" builds a
 * sample shop and lists its users, "sql" runs a query against a home, and "init" creates a store
 * whose admin password is taken from the environment.
 */
#include "support/TestStore.h"

#include <QTemporaryDir>

// The demo shop is what a newcomer first sees: it must hold a unit in every state, on both engines.
TEST(DemoShop, CliCreatesAShopWithEveryStateAndPrintsItsUsers)
{
    QTemporaryDir dir;
    QString out, err;
    // Each user is printed as name, tab, level letter, which the following loop looks for.
    ASSERT_EQ(runCli({QStringLiteral("demo"), QStringLiteral("--home"), dir.path()}, &out, &err), 0) << err.toStdString();
    for (const char *user : {"Admin\tA", "director\tD", "ivanov\tM", "buh\tB"})
        EXPECT_TRUE(out.contains(QString::fromLatin1(user))) << user;
    ASSERT_EQ(runCli({QStringLiteral("sql"), QStringLiteral("--home"), dir.path(),
                      QStringLiteral("SELECT STATE, COUNT(*) FROM skltovar GROUP BY STATE ORDER BY STATE")},
                     &out, &err),
              0)
        << err.toStdString();
    QStringList letters;
    // mid(1) skips the header line, and section takes the first tab-separated column, the state
    // letter.
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1))
        letters << line.section(QLatin1Char('\t'), 0, 0);
    // GROUP BY with ORDER BY STATE yields one letter per state present, in order, so the joined
    // string lists every state exactly once.
    EXPECT_EQ(letters.join(QString()), QStringLiteral("BKNOPRSTWXYZ"));
    // A second demo into the same directory is refused, nothing overwritten.
    EXPECT_NE(runCli({QStringLiteral("demo"), QStringLiteral("--home"), dir.path()}, &out, &err), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("уже существует")));
}

TEST(DemoShop, InitNeedsAPassword)
{
    QTemporaryDir dir;
    QString out, err;
    // Setting the variable to empty counts as no password, and init must fail.
    EXPECT_NE(runCli({QStringLiteral("init"), QStringLiteral("--home"), dir.path()}, &out, &err, {QStringLiteral("DETALIX_ADMIN_PASSWORD=")}), 0);
    EXPECT_EQ(runCli({QStringLiteral("init"), QStringLiteral("--home"), dir.path()}, &out, &err,
                     {QStringLiteral("DETALIX_ADMIN_PASSWORD=s3cret")}),
              0)
        << err.toStdString();
    EXPECT_EQ(runCli({QStringLiteral("sql"), QStringLiteral("--home"), dir.path(), QStringLiteral("SELECT PASS FROM salesman")}, &out, &err), 0);
    // The stored PASS value must not contain the password as typed.
    EXPECT_FALSE(out.contains(QStringLiteral("s3cret")));
}
