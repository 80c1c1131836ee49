/*
 * Checks that InvoiceImport reads a tab-separated delivery file into an existing incoming invoice
 * given by key. Each run reports its counts, writes an error log, and passes warnings to a
 * callback. The tests compare the counts, the log bytes, the warning texts and the invoice lines
 * written, and check that a second run of the same file adds nothing. Overflowing prices, empty
 * and missing files, and a user without the right are covered too.
 */
#include "ExchangeFixture.h"
#include "purchasing/InvoiceFixture.h"

#include "exchange/InvoiceImport.h"
#include "store/StoreError.h"

class InvoiceImportTest : public InvoiceTest
{
protected:
    // key must be set before calling; warnings are collected only when a list is given.
    InvoiceImportResult import(const QString &file, QStringList *warnings = nullptr, const ActingUser &user = accountant())
    {
        return InvoiceImport::run(store(), user, key, file, db().home().importDir(), [warnings](const QString &w) {
            if (warnings)
                *warnings << w;
        });
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        return writeBytes(QDir(db().home().importDir()).filePath(name), bytes);
    }
    // The log is written into the import directory under the name InvoiceImport gives it.
    QString logPath() { return QDir(db().home().importDir()).filePath(InvoiceImport::logFileName()); }

    InvoiceKey key;
};

namespace {

// Every kind of line the import meets, the last one ended by CR LF too.
QByteArray deliveryFile()
{
    // Thirteen lines: good lines, lines without tabs or with a bad count or price, parts not in
    // the price list, and a lower-case repeat of OC90; written in Windows-1251.
    return cp1251(QStringLiteral("OC90\t3\t12345\r\n"
                                 "no tab line\r\n"
                                 "X\t5\t100\r\n"
                                 "GDB1330\t\t100\r\n"
                                 "FREE1\tabc\t100\r\n"
                                 "FREE1\t-2\t100\r\n"
                                 "FREE1\t40000\t100\r\n"
                                 "NOPE\t1\t100\r\n"
                                 "OLD1\t1\t100\r\n"
                                 "GDB1330\t2\t100000\r\n"
                                 "ФИЛЬТР\t1\t100\r\n"
                                 "FREE1\t1\tabc\r\n"
                                 "oc90\t1\t100\r\n"));
}

QByteArray expected(const char *name)
{
    return readAll(QStringLiteral(DETALIX_TEST_DATA_DIR "/exchange/expected/") + QString::fromLatin1(name));
}

} // namespace

TEST_P(InvoiceImportTest, ImportsGoodLinesLogsTheRestAndASecondRunAddsNothing)
{
    key = addInvoice("A-1");
    // A waiting unit for OC90 for client motor, which the import should take up instead of adding
    // a fresh unit.
    const qint64 waiting = unit("W", "OC90", "FLT", motor);
    QStringList warnings;
    const InvoiceImportResult r = import(file(QStringLiteral("delivery.txt"), deliveryFile()), &warnings);
    EXPECT_FALSE(r.stopped) << r.message.toStdString();
    EXPECT_EQ(r.lines, 13);
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(r.errors, 8);
    EXPECT_EQ(readAll(logPath()), expected("errorprih.log"));
    EXPECT_EQ(warnings, QStringList({QStringLiteral("Разница между входной и прайсовой ценой\rна товар OC90-->"
                                                    "Фильтр масляный\rбольше 5% не в нашу пользу!"),
                                     InvoiceImport::noCountText(QStringLiteral("GDB1330")),
                                     InvoiceImport::noCountText(QStringLiteral("FREE1")),
                                     InvoiceImport::noCountText(QStringLiteral("FREE1")),
                                     InvoiceImport::noCountText(QStringLiteral("FREE1")),
                                     InvoiceImport::notInPriceText(QStringLiteral("NOPE")),
                                     InvoiceImport::notInPriceText(QStringLiteral("OLD1")),
                                     QStringLiteral("Разница между входной и прайсовой ценой\rна товар GDB1330-->"
                                                    "Колодки тормозные\rбольше 5% не в нашу пользу!"),
                                     InvoiceImport::notInPriceText(QStringLiteral("ФИЛЬТР")),
                                     InvoiceImport::alreadyThereText(QStringLiteral("OC90"))}));

    // 3 units at 123.45 (148.14 with VAT), the client's waiting unit among them; a price that is not a whole
    // number gives a zero cost.
    const QList<InvoiceLine> lines = IncomingInvoices::lines(store(), key);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2].partNumber, QStringLiteral("OC90"));
    EXPECT_EQ(lines[2].groupCode, QStringLiteral("FLT"));
    EXPECT_EQ(lines[2].price, money("123.45"));
    EXPECT_EQ(lines[2].priceWithVat, money("148.14"));
    EXPECT_EQ(lines[0].partNumber, QStringLiteral("FREE1"));
    EXPECT_EQ(lines[0].price, Money());
    // The waiting unit turned to state R with supplier AVT, the price 123.45 and invoice number
    // 0001.
    EXPECT_EQ(units(QStringLiteral("RECNO = %1").arg(waiting)),
              QStringList{QStringLiteral("%1:R:AVT:123.45:0001:2026-03-02").arg(waiting)});
    // Six units in all: three OC90 (the waiting one among them), two GDB1330 and one FREE1.
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 6);
    // Goods total: 3 × 123.45 = 370.35, plus 2 × 1000 = 2000 for the 100000 price, plus 0 for
    // FREE1, giving 2370.35; the VAT of 474.07 is 20% of that.
    EXPECT_EQ(IncomingInvoices::totals(store(), key).goods, money("2370.35"));
    EXPECT_EQ(IncomingInvoices::totals(store(), key).vat, money("474.07"));

    // Running the same file again imports nothing and leaves the stock and the totals unchanged.
    const InvoiceImportResult again = import(file(QStringLiteral("delivery.txt"), deliveryFile()));
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.errors, 11);
    EXPECT_EQ(readAll(logPath()).count("\r\n0005|"), 4);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 6);
    EXPECT_EQ(IncomingInvoices::totals(store(), key).goods, money("2370.35"));
}

// A price beyond any amount costs nothing, like a price that is no number, and the lines after it still go in.
TEST_P(InvoiceImportTest, APriceBeyondAnyAmountDoesNotEndTheImport)
{
    key = addInvoice("A-1");
    // The first two prices are too large for any amount, and the import goes on past them to the
    // FREE1 line.
    const InvoiceImportResult r =
        import(file(QStringLiteral("huge.txt"), "OC90\t1\t99999999999999999\r\nGDB1330\t1\t-99999999999999999\r\n"
                                                 "FREE1\t1\t100\r\n"));
    EXPECT_FALSE(r.stopped) << r.message.toStdString();
    EXPECT_EQ(r.imported, 3);
    const QList<InvoiceLine> lines = IncomingInvoices::lines(store(), key);
    ASSERT_EQ(lines.size(), 3);
    for (const InvoiceLine &l : lines)
        EXPECT_EQ(l.price, l.partNumber == QStringLiteral("FREE1") ? money("1") : Money()) << l.partNumber.toStdString();
}

TEST_P(InvoiceImportTest, EmptyFilesMissingFilesAndOtherUsers)
{
    key = addInvoice("A-1");
    // An empty file gives a log with only its header and its closing rule.
    const InvoiceImportResult r = import(file(QStringLiteral("empty.txt"), {}));
    EXPECT_EQ(r.lines, 0);
    EXPECT_EQ(readAll(logPath()),
              cp1251(QStringLiteral("----+------+-------------------------------------------------------------------\r\n"
                                    "Err#|Line# |Contents\r\n"
                                    "----+------+-------------------------------------------------------------------\r\n"
                                    "----+------+-------------------------------------------------------------------\r\n")));
    const QString missing = QDir(db().home().importDir()).filePath(QStringLiteral("none.txt"));
    // A missing file throws UserError naming the full path, before anything is read.
    try {
        import(missing);
        ADD_FAILURE() << "a missing file was read";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не могу найти указанный файл: ") + missing);
    }
    // A manager is refused, and nothing reaches prihtovar.
    EXPECT_THROW(import(file(QStringLiteral("one.txt"), "OC90\t1\t100\r\n"), nullptr, manager()), UserError);
    EXPECT_EQ(count(store(), QStringLiteral("prihtovar")), 0);
}

INSTANTIATE_ENGINES(InvoiceImportTest);
