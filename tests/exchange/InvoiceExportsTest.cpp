/*
 * Checks each invoice export action against an expected file, byte for byte, plus the empty-period
 * and permission cases. The fixture's SetUp builds four incoming invoices and a set of issued
 * stock units spread across March and the months either side of it. run looks an action up by name
 * and runs it over March, optionally for one invoice. The delivery-note expected file holds
 * placeholders for client ids, which are known only once the store is filled.
 */
#include "ExchangeFixture.h"
#include "purchasing/InvoiceFixture.h"

#include "exchange/InvoiceExports.h"
#include "store/StoreError.h"

namespace {

QByteArray expected(const char *name)
{
    // Expected files live in the test data directory under exchange/expected.
    return readAll(QStringLiteral(DETALIX_TEST_DATA_DIR "/exchange/expected/") + QString::fromLatin1(name));
}

} // namespace

// ПР26-0001 (AVT, with goods and transport), ПН26-0001 (ELT), ПР26-0002 (AVT, no goods yet) in March,
// ПР26-0003 in April; delivery notes 0012 and 0013 in March.
class InvoiceExportsTest : public InvoiceTest
{
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        // The base SetUp may skip the engine, and then nothing must be added.
        if (IsSkipped())
            return;
        first = addInvoice("A-1", QDate(2026, 3, 2), "AVT", "ПР", money("10.5"));
        post(first, "OC90", "FLT", 3, "123.45");
        post(first, "GDB1330", "BRK", 2, "1000");
        const InvoiceKey elt = addInvoice("E/7", QDate(2026, 3, 3), "ELT", "ПН");
        post(elt, "OC90", "FLT", 1, "80");
        addInvoice("A-2", QDate(2026, 3, 5));
        const InvoiceKey april = addInvoice("A-3", QDate(2026, 4, 1));
        post(april, "OC90", "FLT", 1, "1");

        // Adds one issued unit of group FLT for a client, with a delivery note, a receipt day and
        // a client price; the part name follows from the part.
        auto issued = [&](const char *state, const char *part, qint64 client, const char *note, QDate day,
                          const char *price) {
            const char *name = QByteArray(part) == "OC90" ? "Фильтр масляный" : "Колодки тормозные";
            unit(state, part, "FLT", client, "0",
                 {{QStringLiteral("PARTNAME"), QString::fromUtf8(name)},
                  {QStringLiteral("RASH_NAKL_NUM"), QString::fromLatin1(note)},
                  {QStringLiteral("D_POLUCHENIA_CL"), day},
                  {QStringLiteral("PRICE_WO_NDS_CL"), QVariant::fromValue(money(price))}});
        };
        issued("O", "GDB1330", motor, "0012", QDate(2026, 3, 10), "600");
        issued("K", "GDB1330", motor, "0012", QDate(2026, 3, 10), "600");
        issued("K", "GDB1330", motor, "0012", QDate(2026, 3, 10), "600");
        issued("P", "OC90", ivanov, "0013", QDate(2026, 3, 11), "150.5");
        issued("X", "OC90", ivanov, "0013", QDate(2026, 3, 11), "150.5"); // returned to the supplier
        issued("K", "OC90", ivanov, "0009", QDate(2026, 2, 27), "150.5"); // before the period
    }

    // The action name is looked up and dereferenced, so it must be a known action; the period is
    // always March.
    QString run(const char *action, const InvoiceKey *invoice = nullptr, const ActingUser &user = accountant())
    {
        return InvoiceExports::run(store(), user, *InvoiceExports::action(QString::fromLatin1(action)),
                                   db().home().reportsDir(), QDate(2026, 3, 1), QDate(2026, 3, 31), invoice);
    }

    InvoiceKey first;
};

TEST_P(InvoiceExportsTest, EachExportWritesItsFileByteForByte)
{
    QByteArray notes = expected("rashnakl.txt");
    // The client ids are substituted into the template so the expected bytes match the ids this
    // store assigned.
    notes.replace("{motor}", QByteArray::number(motor)).replace("{ivanov}", QByteArray::number(ivanov));
    struct Case { const char *action, *file; QByteArray bytes; };
    // Several actions write the same prihnakl.txt, so each file is read straight after its own
    // run, before the next run overwrites it.
    const Case cases[] = {
        {"actionBuhPrihodNaklExcel", "prihnakl.txt", expected("prihnakl-invoice.txt")},
        {"actionBuhPrihodNaklExcelAll", "prihnakl.txt", expected("prihnakl-period.txt")},
        {"actExportPrihNakl", "prihnakl.txt", expected("prihnakl-period.txt")},
        {"actExportPrihNaklShortR", "prihnaklsr.txt", expected("prihnaklsr.txt")},
        {"actionBuhPrihodNaklExcelShortN", "prihnaklsn.txt", expected("prihnaklsn.txt")},
        {"actExportRashNaklAll", "prihnakl.txt", notes},
    };
    for (const Case &c : cases) {
        const QString path = run(c.action, &first);
        EXPECT_EQ(path, QDir(db().home().reportsDir()).filePath(QString::fromLatin1(c.file))) << c.action;
        EXPECT_EQ(readAll(path), c.bytes) << c.action;
    }
}

TEST_P(InvoiceExportsTest, EmptyPeriodsWriteEmptyFilesAndOthersMayNotExport)
{
    // A period with no data still writes the file, and the file is empty.
    const QString path = InvoiceExports::run(store(), accountant(), *InvoiceExports::action(QStringLiteral("actExportRashNaklAll")),
                                             db().home().reportsDir(), QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(readAll(path), QByteArray());
    // A manager may export neither a period nor a single invoice.
    EXPECT_THROW(run("actExportPrihNakl", nullptr, manager()), UserError);
    EXPECT_THROW(run("actionBuhPrihodNaklExcel", &first, manager()), UserError);
}

INSTANTIATE_ENGINES(InvoiceExportsTest);
