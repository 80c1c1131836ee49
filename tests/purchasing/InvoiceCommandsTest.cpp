/*
 * Drives the command-line front end end to end against the invoice shop. SetUp adds two salesmen,
 * and cli() appends the database home and an optional user, then clears the captured streams
 * before each run. The single test runs in this order: it enters an incoming invoice, posts lines
 * under both users, reads them back through listing commands, exports a report, renders a document
 * and deletes it. Each step relies on what the earlier ones left behind, and every later call uses
 * the number ПР26-0001 printed by the first.
 */
#include "InvoiceFixture.h"

#include "shell/Regional.h"
#include "store/Passwords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class InvoiceCommandsTest : public InvoiceTest
{
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        if (IsSkipped())
            return;
        // Both salesmen share the password "secret", which cli() supplies through the environment;
        // "buh" has level B like the fixture's accountant(), and "ivanov" level M like its
        // manager().
        for (auto [name, level] : {std::pair{"buh", "B"}, std::pair{"ivanov", "M"}})
            RowWriter::insert(store(), QStringLiteral("salesman"),
                              {{QStringLiteral("NAME"), QString::fromLatin1(name)},
                               {QStringLiteral("FLN"), QString::fromLatin1(name)},
                               {QStringLiteral("PASS"), Passwords::hash(QStringLiteral("secret"))},
                               {QStringLiteral("LEVEL"), QString::fromLatin1(level)}});
    }
    // Returns the exit code and leaves this call's stdout and stderr in out and err. Passing
    // nullptr leaves out --user; the listing and document commands below still exit 0 that way.
    int cli(QStringList args, const char *user = "buh")
    {
        args << QStringLiteral("--home") << db().home().path();
        if (user)
            args << QStringLiteral("--user") << QString::fromLatin1(user);
        out.clear();
        err.clear();
        // The password is matched against the hash stored in SetUp.
        return runCli(args, &out, &err, {QStringLiteral("DETALIX_PASSWORD=secret")});
    }
    // Splits on single spaces only, so an argument that may contain spaces, such as the PDF path
    // below, needs an explicit list.
    static QStringList words(const char *text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); }
    QString out, err;
};

TEST_P(InvoiceCommandsTest, AnInvoiceIsEnteredPrintedAndExportedFromTheCommandLine)
{
    // A unit of OC90/FLT waiting (W) for client Мотор; posting a matching line must turn it to R,
    // checked below.
    const qint64 waiting = unit("W", "OC90", "FLT", motor);
    ASSERT_EQ(cli(words("invoice-add --type ПР --supplier AVT --supplier-number A-1 --date 02.03.2026 "
                        "--transport 10")),
              0)
        << err.toStdString();
    // The number of the new invoice is the first line of stdout.
    EXPECT_TRUE(out.startsWith(QStringLiteral("ПР26-0001\n"))) << out.toStdString();

    // A manager may not receive goods; a refused line changes nothing and exits 1.
    EXPECT_EQ(cli(words("invoice-line ПР26-0001 --part OC90 --group FLT --count 2 --price 100"), "ivanov"), 1);
    // 40000 is outside the allowed count, so the line is refused with the range text from
    // IncomingInvoices.
    EXPECT_EQ(cli(words("invoice-line ПР26-0001 --part OC90 --group FLT --count 40000 --price 100")), 1);
    EXPECT_TRUE(err.contains(IncomingInvoices::countRangeText())) << err.toStdString();

    // The lower-case "oc90" is accepted; the line listing below shows it as OC90.
    ASSERT_EQ(cli(words("invoice-line ПР26-0001 --part oc90 --group FLT --count 2 --price 100")), 0) << err.toStdString();
    // 120.00 with VAT against the list's 90.00: a warning on stderr, exit 0.
    EXPECT_TRUE(err.contains(QStringLiteral("больше 5% не в нашу пользу!"))) << err.toStdString();
    // Worked sums: 2 × 100 plus transport 10 gives 210 net, 20 % VAT on that is 42, and 210 + 42 =
    // 252.
    EXPECT_TRUE(out.contains(QStringLiteral("Сумма без НДС\t") + Regional::formatMoney(money("210")))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("НДС\t") + Regional::formatMoney(money("42"))));
    EXPECT_TRUE(out.contains(QStringLiteral("Итого с НДС\t") + Regional::formatMoney(money("252"))));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT STATE FROM skltovar WHERE RECNO = %1").arg(waiting)), QStringLiteral("R"));

    ASSERT_EQ(cli(words("invoice-lines ПР26-0001"), nullptr), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("OC90\tFLT\tФильтр масляный\t2\t"))) << out.toStdString();
    ASSERT_EQ(cli(words("invoices --type ПР"), nullptr), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("ПР26-0001\t02.03.2026\tAVT\tАвтотехника\tA-1\t"))) << out.toStdString();

    // Exports print the path of the written file.
    ASSERT_EQ(cli(words("export actExportPrihNaklShortR --from 01.03.2026 --to 31.03.2026")), 0) << err.toStdString();
    const QString path = out.trimmed();
    // The export writes under the reports directory of the database home and prints that full
    // path.
    EXPECT_EQ(path, QDir(db().home().reportsDir()).filePath(QStringLiteral("prihnaklsr.txt")));
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    // The same kind of call exits 1 when run as the manager.
    EXPECT_EQ(cli(words("export actionBuhPrihodNaklExcel --invoice ПР26-0001"), "ivanov"), 1);

    const QString pdf = QDir(db().home().path()).filePath(QStringLiteral("prih.pdf"));
    // --params prints each template variable as name, tab, value instead of rendering.
    ASSERT_EQ(cli(words("doc incoming ПР26-0001 --params"), nullptr), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("StringVariable6\tПР26-0001"))) << out.toStdString();
    ASSERT_EQ(cli(QStringList{QStringLiteral("doc"), QStringLiteral("incoming"), QStringLiteral("ПР26-0001"),
                              QStringLiteral("--pdf"), pdf},
                  nullptr),
              0)
        << err.toStdString();
    EXPECT_TRUE(QFile(pdf).size() > 0);

    // Deleting asks first: without --yes nothing changes.
    EXPECT_EQ(cli(words("invoice-line-delete ПР26-0001 --part OC90 --group FLT")), 0) << err.toStdString();
    // Without --yes the delete exits 1 and the invoice row stays, as the count shows.
    EXPECT_EQ(cli(words("invoice-delete ПР26-0001")), 1);
    EXPECT_EQ(count(store(), QStringLiteral("prihnakl")), 1);
    EXPECT_EQ(cli(words("invoice-delete ПР26-0001 --yes")), 0) << err.toStdString();
    EXPECT_EQ(count(store(), QStringLiteral("prihnakl")), 0);
}

INSTANTIATE_ENGINES(InvoiceCommandsTest);
