/*
 * Runs the basket-add command of the command-line tool as stored salesmen. It checks that the
 * command authenticates the user, refuses a level without a basket, prints the priced basket and
 * keeps PreorderBasket's duplicate rule.
 */
#include "SalesFixture.h"

#include "store/Passwords.h"
#include "store/RowWriter.h"

class SalesCommandsTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        if (IsSkipped())
            return;
        // A manager and an accountant with the same hashed password, so the level checks run
        // against stored rows.
        for (auto [name, level] : {std::pair{"ivanov", "M"}, std::pair{"buh", "B"}})
            RowWriter::insert(store(), QStringLiteral("salesman"),
                              {{QStringLiteral("NAME"), QString::fromLatin1(name)}, {QStringLiteral("FLN"), QString::fromLatin1(name)},
                               {QStringLiteral("PASS"), Passwords::hash(QStringLiteral("secret"))},
                               {QStringLiteral("LEVEL"), QString::fromLatin1(level)}});
        const PriceLine f = oilFilter();
        // The oil filter must be in the price table for the command to find it by supplier, part
        // and group.
        RowWriter::insert(store(), QStringLiteral("price"),
                          {{QStringLiteral("SUPPLIER"), f.supplier}, {QStringLiteral("PARTNUMBER"), f.partNumber},
                           {QStringLiteral("GROUPCODE"), f.groupCode}, {QStringLiteral("PARTNAME"), f.partName},
                           {QStringLiteral("SUPNAME"), f.supName}, {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000001")},
                           {QStringLiteral("ROZNICA"), f.roznica.toStore()}});
    }
    int cli(const QString &user, const QString &password, QStringList args, QString *out, QString *err)
    {
        // Home and user are appended after the caller's arguments; the password goes through the
        // DETALIX_PASSWORD environment variable, not the command line.
        args << QStringLiteral("--home") << db().home().path() << QStringLiteral("--user") << user;
        return runCli(args, out, err, {QStringLiteral("DETALIX_PASSWORD=") + password});
    }
};

TEST_P(SalesCommandsTest, BasketCommandsActAsTheAuthenticatedUserWithinHisLevel)
{
    const QStringList add{QStringLiteral("basket-add"), QStringLiteral("--supplier"), QStringLiteral("AVT"),
                          QStringLiteral("--part"), QStringLiteral("W712"), QStringLiteral("--group"),
                          QStringLiteral("FILTERS"), QStringLiteral("--count"), QStringLiteral("3"),
                          QStringLiteral("--client"), QString::number(motor)};
    QString out, err;
    EXPECT_EQ(cli(QStringLiteral("ivanov"), QStringLiteral("wrong"), add, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Неверное имя пользователя или пароль"))) << err.toStdString();
    // Right password but accountant level: refused, and the empty preorder table shows nothing was
    // written.
    EXPECT_EQ(cli(QStringLiteral("buh"), QStringLiteral("secret"), add, &out, &err), 1);
    EXPECT_EQ(count(store(), QStringLiteral("preorder")), 0);

    ASSERT_EQ(cli(QStringLiteral("ivanov"), QStringLiteral("secret"), add, &out, &err), 0) << err.toStdString();
    // The basket line prints price and sum with four decimals, while the total with VAT below is
    // rounded to 324.95.
    EXPECT_TRUE(out.contains(QStringLiteral("W712\tFILTERS\tФильтр масляный\t120.35\t10\t108.3150\t3\t324.9450")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Всего с НДС\t324.95")));
    // The row belongs to manager(), whose name is the CLI user's, so the command acted as that
    // user.
    EXPECT_EQ(PreorderBasket::count(store(), manager(), {QStringLiteral("W712"), QStringLiteral("FILTERS"), QStringLiteral("AVT")}), 3);
    // Repeating the add hits the duplicate rule and exits with 1.
    EXPECT_EQ(cli(QStringLiteral("ivanov"), QStringLiteral("secret"), add, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("уже есть в корзине")));
}

INSTANTIATE_ENGINES(SalesCommandsTest);
