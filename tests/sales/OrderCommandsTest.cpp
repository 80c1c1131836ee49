/*
 * Tests the command-line client's order commands against a real store: placing an order from the
 * preorder basket, listing orders, printing the order document and deleting an order line, plus
 * two CLI processes placing orders at the same moment. The fixture adds two salesman logins with
 * the same hashed password. Every run gets --home pointing at the test database and --user, and
 * the password arrives through the DETALIX_PASSWORD environment variable. Results are checked in
 * the CLI's standard output and by counting rows in skltovar, operation and preorder.
 */
#include "OrdersFixture.h"

#include "store/Passwords.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"

#include <QProcess>

class OrderCommandsTest : public OrdersTest
{
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        // When the base SetUp has skipped the test, it returns before any salesman rows are
        // written.
        if (IsSkipped())
            return;
        // Both logins get the password "secret", so the single DETALIX_PASSWORD value used by
        // cli() and by the raw processes authenticates either user.
        for (const char *name : {"ivanov", "petrenko"})
            RowWriter::insert(store(), QStringLiteral("salesman"),
                              {{QStringLiteral("NAME"), QString::fromLatin1(name)}, {QStringLiteral("FLN"), QString::fromLatin1(name)},
                               {QStringLiteral("PASS"), Passwords::hash(QStringLiteral("secret"))},
                               {QStringLiteral("LEVEL"), QStringLiteral("M")}});
    }
    QStringList args(const QString &user, QStringList a)
    {
        // The home and user options go after the command's own arguments, so callers pass only the
        // command and its options.
        a << QStringLiteral("--home") << db().home().path() << QStringLiteral("--user") << user;
        return a;
    }
    int cli(const QString &user, const QStringList &a, QString *out, QString *err)
    {
        // Returns the exit code reported by runCli; the password is given as an extra environment
        // entry, not as an argument.
        return runCli(args(user, a), out, err, {QStringLiteral("DETALIX_PASSWORD=secret")});
    }
};

// Two workstations order the same last free units at once: both orders go through (one waits for the
// other, none sees "database is locked"), each free unit is reserved once and the rest is ordered.
TEST_P(OrderCommandsTest, TwoProcessesOrderingTheLastFreeUnitsWaitForEachOther)
{
    // Three units sit in WH2 (stockUnit's default state 'S'), while the two baskets ask for 2
    // each, 4 in total, so exactly one unit has to be ordered: 3 reserved plus 1 ordered.
    for (int i = 0; i < 3; ++i)
        stockUnit(QStringLiteral("AVT"), QStringLiteral("W712"), QStringLiteral("FILTERS"));
    PreorderBasket::add(store(), manager(), filter10(), 2);
    PreorderBasket::add(store(), manager2(), filter10(), 2);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DETALIX_PASSWORD"), QStringLiteral("secret"));
    QProcess a, b;
    // Both processes are started before either is waited for, so the two order-place runs overlap
    // on the same home.
    for (auto [p, user] : {std::pair{&a, "ivanov"}, std::pair{&b, "petrenko"}}) {
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(DETALIX_CLI_PATH),
                 args(QString::fromLatin1(user), {QStringLiteral("order-place"), QStringLiteral("--client"), QString::number(motor)}));
    }
    for (QProcess *p : {&a, &b}) {
        // A process that waits on the other's lock still has to finish within 120 s.
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    // The three free units become 'R' for the client and one new 'Z' row is added, so skltovar
    // ends with 4 rows. They fall under two order numbers, one per process, with four log rows,
    // and both baskets are emptied.
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("STATE = 'R' AND CLIENT_NR = %1").arg(motor)), 3);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("STATE = 'Z' AND CLIENT_NR = %1").arg(motor)), 1);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 4);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT COUNT(DISTINCT ORDER_NR) FROM skltovar")), QStringLiteral("2"));
    EXPECT_EQ(count(store(), QStringLiteral("operation")), 4);
    EXPECT_EQ(count(store(), QStringLiteral("preorder")), 0);
}

TEST_P(OrderCommandsTest, OrderPlaceListDeleteAndPrintFromTheCommandLine)
{
    // Every discount row gets 5 %, so the filter's 8.33 net becomes 8.33 × 0.95 = 7.9135, which is
    // printed as 7,91.
    store().execute(QStringLiteral("UPDATE discount SET DISCOUNT = 5"));
    PreorderBasket::add(store(), manager(), filter10(), 1);
    QString out, err;
    ASSERT_EQ(cli(QStringLiteral("ivanov"), {QStringLiteral("order-place"), QStringLiteral("--client"), QString::number(motor)}, &out, &err), 0)
        << err.toStdString();
    const QString order = scalar(store(), QStringLiteral("SELECT ORDER_NR FROM skltovar"));
    const QString date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The first output line holds the order number and today's date in dd.MM.yyyy form.
    EXPECT_TRUE(out.startsWith(QStringLiteral("Заказ\t%1\t%2\n").arg(order, date))) << out.toStdString();
    // WH0 holds 0 filters and WH1 holds 1, so the line is ordered from WH1, and its date is today
    // plus WH1's 3-day SROK.
    EXPECT_TRUE(out.contains(QStringLiteral("\tZ\tW712\tFILTERS\tAVT\tWH1\t%1\t7,91\n")
                                 .arg(QDate::currentDate().addDays(3).toString(QStringLiteral("dd.MM.yyyy")))))
        << out.toStdString();

    ASSERT_EQ(cli(QStringLiteral("ivanov"), {QStringLiteral("orders"), QStringLiteral("--client"), QString::number(motor)}, &out, &err), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("\t%1\tW712\tФильтр масляный\t").arg(order))) << out.toStdString();

    // The order document: net 7.91, VAT 1.58, gross 9.49.
    ASSERT_EQ(cli(QStringLiteral("ivanov"), {QStringLiteral("doc"), QStringLiteral("order"), QStringLiteral("--client"), QString::number(motor),
                                             QStringLiteral("--order"), order, QStringLiteral("--date"), date, QStringLiteral("--params")},
                  &out, &err),
              0)
        << err.toStdString();
    // 7.91 net × 20 % VAT = 1.582, which is 1,58; 7.91 + 1.58 = 9,49.
    EXPECT_TRUE(out.contains(QStringLiteral("StringVariable2\t7,91"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("StringVariable1\t1,58"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("StringVariable\t9,49"))) << out.toStdString();
    // The document number joins the year's last two digits and the order number padded to four
    // digits; order 7 in 2026 gives ЗАМ26-0007.
    EXPECT_TRUE(out.contains(QStringLiteral("StringVariable6\tЗАМ%1-%2").arg(date.right(2), order.rightJustified(4, QLatin1Char('0')))))
        << out.toStdString();

    // The line to delete is named by client, order, date, part and state; a different salesman
    // from the one who placed it runs the command.
    const QStringList del{QStringLiteral("order-delete"), QStringLiteral("--client"), QString::number(motor), QStringLiteral("--order"), order,
                          QStringLiteral("--date"), date, QStringLiteral("--part"), QStringLiteral("W712"), QStringLiteral("--state"), QStringLiteral("Z")};
    EXPECT_EQ(cli(QStringLiteral("petrenko"), del, &out, &err), 1); // no --yes: asked, answered No
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 1);
    // The same arguments plus --yes exit with 0 and remove the only unit row.
    ASSERT_EQ(cli(QStringLiteral("petrenko"), QStringList(del) << QStringLiteral("--yes"), &out, &err), 0) << err.toStdString();
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 0);
}

INSTANTIATE_ENGINES(OrderCommandsTest);
