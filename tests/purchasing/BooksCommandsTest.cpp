/*
 * Drives the command-line tool end to end on the books fixture. Each step runs cli(), which adds
 * the home directory, a user and the password environment, then checks the exit code and the
 * captured output or error text. SetUp adds two salesmen whose stored password hash matches that
 * environment, one of level M and one of level B, and also the expense item 1/00 that the expense
 * commands name. The single test goes in order through a supplier return note, supplier payments
 * and an expense, because later commands name documents that earlier ones created.
 */
#include "BooksFixture.h"

#include "store/Passwords.h"
#include "store/RowWriter.h"

#include <QDir>

namespace {

class BooksCommandsTest : public BooksTest
{
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        // When the base SetUp marks the test skipped, no users or items are added.
        if (IsSkipped())
            return;
        // The password hashed here is the one the cli() environment supplies, so both users can
        // log in. Below, the run as ivanov (level M) is refused and the same run as buh (level B)
        // succeeds.
        for (auto [name, level] : {std::pair{"ivanov", "M"}, std::pair{"buh", "B"}})
            RowWriter::insert(store(), QStringLiteral("salesman"),
                              {{QStringLiteral("NAME"), QString::fromLatin1(name)},
                               {QStringLiteral("FLN"), QString::fromLatin1(name)},
                               {QStringLiteral("PASS"), Passwords::hash(QStringLiteral("secret"))},
                               {QStringLiteral("LEVEL"), QString::fromLatin1(level)}});
        RowWriter::insert(store(), QStringLiteral("statrashod"),
                          {{QStringLiteral("NODE"), QStringLiteral("1")}, {QStringLiteral("ID"), QStringLiteral("00")},
                           {QStringLiteral("NAME"), QStringLiteral("Аренда")}});
    }

    // Runs a command as "buh" (or `user`); returns the exit code.
    int cli(QStringList args, const QString &user = QStringLiteral("buh"))
    {
        args << QStringLiteral("--home") << db().home().path();
        // Passing {} as user leaves --user out. The export, doc, report and listing runs below use
        // this.
        if (!user.isEmpty())
            args << QStringLiteral("--user") << user;
        // Both buffers are cleared before each run, so contains() checks see only this command's
        // output.
        out.clear();
        err.clear();
        return runCli(args, &out, &err, {QStringLiteral("DETALIX_PASSWORD=secret")});
    }

    QString out, err;
};

} // namespace

TEST_P(BooksCommandsTest, AnAccountantKeepsTheBooksFromTheCommandLine)
{
    // Two stock units of F1 at 10.00 each. The return line below shows them as count 2 and sum
    // 20,00.
    unit("AVT", "F1", "10.00");
    unit("AVT", "F1", "10.00");
    const QString date = QStringLiteral("05.03.2026");

    EXPECT_EQ(cli({"supplier-return-add", "--type", "ВР", "--supplier", "AVT", "--date", date}, "ivanov"), 1);
    // The printed number is the type, the two-digit year of the date and a counter starting at
    // 0001.
    ASSERT_EQ(cli({"supplier-return-add", "--type", "ВР", "--supplier", "AVT", "--date", date}), 0) << err.toStdString();
    EXPECT_EQ(out.trimmed(), QStringLiteral("ВР26-0001"));
    ASSERT_EQ(cli({"supplier-return-all", "ВР26-0001", "--part", "F1"}), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("F1\tДеталь F1\tFILTERS\tINV-1\t10,00\t2\t20,00"))) << out.toStdString();
    ASSERT_EQ(cli({"export", "actionBuhVozvNaklExcel", "--invoice", "ВР26-0001"}, {}), 0) << err.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(db().home().reportsDir()).filePath(QStringLiteral("vozvnakl.txt"))));
    ASSERT_EQ(cli({"doc", "supplier-return", "ВР26-0001", "--params"}, {}), 0) << err.toStdString();
    // 24,00 is the 20,00 of returned goods plus the fixture's 20 % NDS.
    EXPECT_TRUE(out.contains(QStringLiteral("StringVariable\t24,00 грн."))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("StringVariable6\tВР26-0001")));

    // Deleting is refused with exit code 1 while the note still holds units, even with --yes.
    EXPECT_EQ(cli({"supplier-return-delete", "ВР26-0001", "--yes"}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Сначала необходимо удалить весь товар из накладной!")));
    // Without --yes the removal only prints its question and exits with 1. Both units stay in
    // state X, the state they took when added to the note.
    EXPECT_EQ(cli({"supplier-return-remove", "ВР26-0001", "--part", "F1", "--group", "FILTERS", "--price", "10"}), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("Вы хотите удалить из возвратной накладной"))) << out.toStdString();
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("STATE = 'X'")), 2);

    // Amounts accept a decimal comma. Each payment type numbers its own documents, so ОН and ОР
    // both start at 0001.
    ASSERT_EQ(cli({"supplier-payment-add", "--supplier", "AVT", "--type", "ОН", "--amount", "50,50", "--date", date}), 0)
        << err.toStdString();
    EXPECT_EQ(out.trimmed(), QStringLiteral("ОН26-0001"));
    ASSERT_EQ(cli({"supplier-payment-add", "--supplier", "AVT", "--type", "ОР", "--amount", "100", "--date", date,
                   "--note", "п/п 7"}),
              0);
    EXPECT_EQ(out.trimmed(), QStringLiteral("ОР26-0001"));
    ASSERT_EQ(cli({"supplier-payments", "--supplier", "AVT"}, {}), 0) << err.toStdString();
    // The total 150,50 is 50,50 plus 100.
    EXPECT_TRUE(out.contains(QStringLiteral("Итого\t\t\t150,50"))) << out.toStdString();
    ASSERT_EQ(cli({"report", "actionOplPostavPrn1", "--supplier", "AVT", "--from", "01.03.2026", "--to", "31.03.2026"}, {}), 0)
        << err.toStdString();
    EXPECT_TRUE(out.trimmed().endsWith(QStringLiteral("oplpostav.txt")));
    ASSERT_EQ(cli({"doc", "supplier-payment", "ОН26-0001", "--params"}, {}), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("StringVariable1\tГотівковий"))) << out.toStdString();

    // A negative amount is refused before any document is made, so the next expense still gets
    // 0001.
    ASSERT_EQ(cli({"expense-add", "--item", "1/00", "--type", "РН", "--amount", "-1", "--date", date}), 1);
    ASSERT_EQ(cli({"expense-add", "--item", "1/00", "--type", "РН", "--amount", "800", "--date", date}), 0)
        << err.toStdString();
    EXPECT_EQ(out.trimmed(), QStringLiteral("РН26-0001"));
    // The edit keeps the document number; the listing below shows the new amount under РН26-0001.
    ASSERT_EQ(cli({"expense-edit", "РН26-0001", "--amount", "900"}), 0) << err.toStdString();
    ASSERT_EQ(cli({"expenses", "--item", "1/00"}, {}), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("РН26-0001\tРН\t05.03.2026\t900,00"))) << out.toStdString();
    // As with the return note, deleting without --yes exits with 1 and keeps the document; only
    // the confirmed run empties buhrashod.
    EXPECT_EQ(cli({"expense-delete", "РН26-0001"}), 1);
    EXPECT_EQ(cli({"expense-delete", "РН26-0001", "--yes"}), 0);
    EXPECT_EQ(count(store(), QStringLiteral("buhrashod")), 0);
}

INSTANTIATE_ENGINES(BooksCommandsTest);
