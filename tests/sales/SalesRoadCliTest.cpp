/*
 * Drives the sales road through the command-line tool in separate processes, as the manager and
 * the director, over a store with two filters and a lamp reserved for one client. args always
 * appends home, user and client, and cli clears the captured output before each run, so every
 * check reads only the last command. One test walks issue, transport, marking, cash payment,
 * cheque printing, payment cancel and return. The other starts two paying processes at once and
 * checks that exactly one takes effect.
 */
#include "SalesRoadFixture.h"

#include "store/Passwords.h"
#include "store/RowWriter.h"

#include <QProcess>

// The road through detalix-cli, as the users ivanov (manager) and director act on it.
class SalesRoadCliTest : public SalesRoadTest
{
protected:
    void SetUp() override
    {
        SalesRoadTest::SetUp();
        if (IsSkipped())
            return;
        // Both users share the hashed password that cli passes in the environment.
        for (auto [name, level] : {std::pair{"ivanov", "M"}, std::pair{"director", "D"}})
            RowWriter::insert(store(), QStringLiteral("salesman"),
                              {{QStringLiteral("NAME"), QString::fromLatin1(name)},
                               {QStringLiteral("FLN"), QString::fromLatin1(name)},
                               {QStringLiteral("PASS"), Passwords::hash(QStringLiteral("secret"))},
                               {QStringLiteral("LEVEL"), QString::fromLatin1(level)}});
        // Three units on two orders: two filters on order 11 and one lamp on order 12.
        reserve(motor, 11, orderDate, QStringLiteral("W712"), 2, QStringLiteral("108.315"), QStringLiteral("120.35"));
        reserve(motor, 12, orderDate, QStringLiteral("H7"), 1, QStringLiteral("15.50"));
    }
    QStringList args(QStringList a, const char *user = "ivanov")
    {
        return a << QStringLiteral("--home") << db().home().path() << QStringLiteral("--user")
                 << QString::fromLatin1(user) << QStringLiteral("--client") << QString::number(motor);
    }
    int cli(const QStringList &a, const char *user = "ivanov")
    {
        // Cleared so a failed run cannot show an earlier command's text.
        out.clear();
        err.clear();
        return runCli(args(a, user), &out, &err, {QStringLiteral("DETALIX_PASSWORD=secret")});
    }
    QString out, err;
};

TEST_P(SalesRoadCliTest, TheWholeRoadFromIssueToReturn)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The due date is 14 days after issue, which the note's printed row must show.
    const QString due = QDate::currentDate().addDays(14).toString(QStringLiteral("dd.MM.yyyy"));
    ASSERT_EQ(cli({QStringLiteral("issue")}), 0) << err.toStdString();
    // Note 0001 with its dates, state K and 3 units.
    EXPECT_TRUE(out.contains(QStringLiteral("0001\t%1\t%2\tK\t3").arg(today, due))) << out.toStdString();

    // Adds one transport line to note 1; it becomes the fourth unit marked below.
    ASSERT_EQ(cli({QStringLiteral("transport-add"), QStringLiteral("--note"), QStringLiteral("1"),
                   QStringLiteral("--issued"), today, QStringLiteral("--due"), due, QStringLiteral("--count"),
                   QStringLiteral("1")}),
              0)
        << err.toStdString();
    ASSERT_EQ(cli({QStringLiteral("mark"), QStringLiteral("--to"), QStringLiteral("T"), QStringLiteral("--note"),
                   QStringLiteral("0001"), QStringLiteral("--issued"), today}),
              0)
        << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Перемещено в корзину: 4")));

    // 232.13 + 100.00 transport = 332.13 without VAT.
    ASSERT_EQ(cli({QStringLiteral("pay"), QStringLiteral("--cash")}), 0) << err.toStdString();
    // 66.43 is 20 % of 332.13 rounded, and 332.13 + 66.43 = 398.56; the decimal comma comes from
    // the regional format.
    EXPECT_TRUE(out.contains(QStringLiteral("4\t332,13\t66,43\t398,56\t0001"))) << out.toStdString();
    // All four units are now paid, state N.
    EXPECT_EQ(states(motor), QStringLiteral("NNNN"));
    EXPECT_EQ(cli({QStringLiteral("pay"), QStringLiteral("--cash")}), 1); // nothing left to pay
    // The cheque counter in settings moved once; the refused second payment took no number.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CHEQUE FROM settings")), QStringLiteral("1"));

    ASSERT_EQ(cli({QStringLiteral("doc"), QStringLiteral("cheque"), QStringLiteral("--cheque"), QStringLiteral("1"),
                   QStringLiteral("--date"), today, QStringLiteral("--params")}),
              0)
        << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("StringVariable\t398,56 грн."))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("StringVariable6\tЧК")));

    const QStringList cancel{QStringLiteral("pay-cancel"), QStringLiteral("--cheque"), QStringLiteral("1"),
                             QStringLiteral("--part"), QStringLiteral("H7"), QStringLiteral("--date"), today,
                             QStringLiteral("--yes")};
    // The manager may not cancel a payment; only the director's run succeeds.
    EXPECT_EQ(cli(cancel), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Отменить оплату может только директор"))) << err.toStdString();
    ASSERT_EQ(cli(cancel, "director"), 0) << err.toStdString();
    // Cancelling for H7 returns only the lamp, third by RECNO, to state K.
    EXPECT_EQ(states(motor), QStringLiteral("NNKN"));

    const QStringList back{QStringLiteral("return"), QStringLiteral("--cheque"), QStringLiteral("0001"),
                           QStringLiteral("--part"), QStringLiteral("W712")};
    EXPECT_EQ(cli(back), 1); // the question, answered no
    // Without --yes the question is printed and taken as no, so the states stay unchanged.
    EXPECT_TRUE(out.contains(QStringLiteral("Вы хотите вернуть товар на склад ?"))) << out.toStdString();
    EXPECT_EQ(states(motor), QStringLiteral("NNKN"));
    ASSERT_EQ(cli(back + QStringList{QStringLiteral("--yes")}), 0) << err.toStdString();
    // Both filter units are returned, state Y.
    EXPECT_EQ(units(QStringLiteral("STATE = 'Y'")), 2);
    EXPECT_EQ(cli(back + QStringList{QStringLiteral("--yes")}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Указанный товар уже возвращен!")));

    ASSERT_EQ(cli({QStringLiteral("units"), QStringLiteral("--state"), QStringLiteral("Y"), QStringLiteral("--cheque"),
                   QStringLiteral("1")}),
              0);
    EXPECT_EQ(out.count(QLatin1Char('\n')), 3) << out.toStdString(); // header and two refund rows
}

TEST_P(SalesRoadCliTest, TwoProcessesPayingTheSameBasketOneWinsTheOtherChangesNothing)
{
    ASSERT_EQ(cli({QStringLiteral("issue")}), 0) << err.toStdString();
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    ASSERT_EQ(cli({QStringLiteral("mark"), QStringLiteral("--to"), QStringLiteral("T"), QStringLiteral("--note"),
                   QStringLiteral("1"), QStringLiteral("--issued"), today}),
              0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DETALIX_PASSWORD"), QStringLiteral("secret"));
    QProcess cash, bank;
    // Both children get the password in their environment, since they are started directly and not
    // through cli.
    for (QProcess *p : {&cash, &bank})
        p->setProcessEnvironment(env);
    cash.start(QStringLiteral(DETALIX_CLI_PATH), args({QStringLiteral("pay"), QStringLiteral("--cash")}));
    bank.start(QStringLiteral(DETALIX_CLI_PATH),
               args({QStringLiteral("pay"), QStringLiteral("--bank"), QStringLiteral("--date"), today}));
    // Up to two minutes each, while both contend for the same units.
    cash.waitForFinished(120000);
    bank.waitForFinished(120000);
    const int cashCode = cash.exitCode(), bankCode = bank.exitCode();
    // One exit code 0 and one 1: exactly one process paid.
    EXPECT_EQ(cashCode + bankCode, 1) << cash.readAllStandardError().toStdString()
                                      << bank.readAllStandardError().toStdString();
    const QString s = states(motor);
    // All three units carry the winner's state: N after cash, O after bank.
    EXPECT_TRUE(s == QStringLiteral("NNN") || s == QStringLiteral("OOO")) << s.toStdString();
    // The loser took no cheque number; the winner's log rows are the only ones.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CHEQUE FROM settings")), cashCode == 0 ? QStringLiteral("1")
                                                                                            : QStringLiteral("0"));
    // Three log rows, as many as the units, all from the winner.
    EXPECT_EQ(count(store(), QStringLiteral("operation"), QStringLiteral("OPERATION LIKE 'Add oplata%'")), 3);
}

INSTANTIATE_ENGINES(SalesRoadCliTest);
