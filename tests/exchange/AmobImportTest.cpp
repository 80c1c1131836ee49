/*
 * Tests AmobImport::run, which takes supplier delivery records from a dBase table into the store.
 * Each record becomes part of an incoming invoice (prihnakl), an invoice line (prihtovar) and
 * stock units (skltovar), and each taken record has its logical FLAG_ field set to T. Records of
 * other suppliers, with a zero count or not in the price, are passed over; the run stops at the
 * first record it refuses and returns the refusal text with its counts. A rerun takes only
 * unflagged records. Faults in the table as a whole, and missing rights, a missing file or a
 * missing supplier, throw before anything is written.
 */
#include "ExchangeFilesFixture.h"
#include "Xmag2Table.h"

#include "exchange/AmobImport.h"
#include "store/StoreError.h"

#include <QFile>
#include <QStringEncoder>
#include <shapefil.h>

using namespace ExchangeFiles;
using namespace Xmag2;

namespace {

// The supplier name as the table's records carry it; the invoices show these records resolve to
// the seeded ELIT supplier.
const char *const Elit = "ЭЛИТ УКРАИНА Киев";

QString flags(const QString &path)
{
    // Returns the first character of each record's FLAG_ value in record order, so three taken
    // records followed by two open ones read TTTFF.
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
    QString out;
    const int flag = DBFGetFieldIndex(h, "FLAG_");
    for (int i = 0; i < DBFGetRecordCount(h); ++i)
        out += QString::fromLatin1(DBFReadLogicalAttribute(h, i, flag)).left(1);
    DBFClose(h);
    return out;
}

class AmobImportTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        addSupplier(store(), QStringLiteral("ELIT"), false);
        addSupplier(store(), QStringLiteral("AVT"), false);
        // OC-90 is priced by both suppliers, and the lines take the ELIT row's group and cross
        // number. BP-1 is priced only by AVT, and its line still takes that row.
        addPrice(store(), {"AVT", "OC-90", "FLT", "Фильтр чужой", "0000000009", "1", {}});
        addPrice(store(), {"ELIT", "OC-90", "EFLT", "Фильтр", "0000000001", "1", {}});
        addPrice(store(), {"AVT", "BP-1", "BRK", "Колодки", "0000000002", "1", {}});
        addPrice(store(), {"ELIT", "OLD-1", "EFLT", "Списан", "0000000000", "1", {}});
        QDir().mkpath(db().home().importDir());
    }
    QString table() { return QDir(db().home().importDir()).filePath(QStringLiteral("xmag2.dbf")); }
    // Every run acts as user code A; the third test shows that code D is refused.
    AmobImportResult run() { return AmobImport::run(store(), QStringLiteral("A"), table()); }
    QStringList invoices()
    {
        // Each invoice is flattened to one pipe-joined line with money in plain form, so a whole
        // table compares as one list.
        SqlQuery q(store(), QStringLiteral("SELECT PRIH_NAKL_NUM, PRIH_NAKL_DATA, SUPPLIER, SUPPLIERNUMBER, "
                                           "SUMMA_WO_NDS, NDS, OTSROCHKA FROM prihnakl ORDER BY PRIH_NAKL_NUM"));
        q.exec();
        QStringList out;
        while (q.next())
            out << QStringList{q.text(QStringLiteral("PRIH_NAKL_NUM")), q.date(QStringLiteral("PRIH_NAKL_DATA")).toString(Qt::ISODate),
                               q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("SUPPLIERNUMBER")),
                               q.money(QStringLiteral("SUMMA_WO_NDS")).toPlainString(),
                               q.money(QStringLiteral("NDS")).toPlainString(), q.text(QStringLiteral("OTSROCHKA"))}
                       .join(QLatin1Char('|'));
        return out;
    }
    QStringList lines()
    {
        SqlQuery q(store(), QStringLiteral("SELECT PRIH_NAKL_NUM, PARTNUMBER, GROUPCODE, PARTNAME, PARTCOUNT, PRICE_WO_NDS, "
                                           "PRICE_W_NDS, CROSSNUMBER FROM prihtovar ORDER BY PRIH_NAKL_NUM, PARTNUMBER"));
        q.exec();
        QStringList out;
        while (q.next())
            out << QStringList{q.text(QStringLiteral("PRIH_NAKL_NUM")), q.text(QStringLiteral("PARTNUMBER")),
                               q.text(QStringLiteral("GROUPCODE")), q.text(QStringLiteral("PARTNAME")),
                               q.text(QStringLiteral("PARTCOUNT")), q.money(QStringLiteral("PRICE_WO_NDS")).toPlainString(4),
                               q.money(QStringLiteral("PRICE_W_NDS")).toPlainString(4), q.text(QStringLiteral("CROSSNUMBER"))}
                       .join(QLatin1Char('|'));
        return out;
    }
};

TEST_P(AmobImportTest, TwoDocumentsARefusedRecordAndASecondRun)
{
    // The fields are, in order: number, date, the supplier's document number, due date, supplier
    // name, part, count and price. A due date sets the deferral days stored in OTSROCHKA.
    QList<Record> records{
        {"12", "20260105", "Н-1", "20260115", Elit, "OC-90", "2", "100.5"},
        {"12", "20260105", "Н-1", "20260115", Elit, "BP-1", "1.000", "200"},
        {"13", "20260106", "Н-2", "", Elit, "OC-90", "3", "10.1"},
        {"14", "20260106", "Н-3", "", "ДРУГОЙ ПОСТАВЩИК", "OC-90", "5", "1"},
        {"14", "20260106", "Н-3", "", Elit, "OC-90", "0", "1"},
        {"15", "20260106", "Н-4", "", Elit, "BP-1", "1", "1", true},
        {"16", "20260106", "Н-5", "", Elit, "NOPE", "1", "1"},
        {"16", "20260106", "Н-5", "", Elit, "OLD-1", "1", "1"},
        {"13", "20260106", "Н-2", "", Elit, "BP-1", "1.5", "7"},
        {"17", "20260107", "Н-6", "", Elit, "BP-1", "4", "0.125"},
    };
    writeTable(table(), records);

    const AmobImportResult first = run();
    // Record 9 asks for 1.5 units and is refused. Records 1 to 3 are taken, records 4 to 8 are
    // passed over without a flag, and record 10, which comes after the refusal, is not reached.
    EXPECT_EQ(first.error, QStringLiteral("Запись 9 таблицы xmag2.dbf (товар BP-1): O_KOLICH = 1.5000 не является целым числом"));
    EXPECT_EQ(first.imported, 3);
    EXPECT_EQ(first.invoices, 2);
    EXPECT_EQ(first.units, 6);
    EXPECT_EQ(first.notInPrice, 2); // an unknown part and a retired row
    EXPECT_EQ(flags(table()), QStringLiteral("TTTFFFFFFF"));
    // The refused record added nothing to its document's totals.
    EXPECT_EQ(invoices(), (QStringList{QStringLiteral("  12|2026-01-05|ELIT|Н-1|401.00|80.20|10"),
                                       QStringLiteral("  13|2026-01-06|ELIT|Н-2|30.30|6.06|0")}));
    // PRICE_W_NDS is the price with 20 % added: 100.5 becomes 120.6 and 10.1 becomes 12.12.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("  12|BP-1|BRK|Колодки|1|200.0000|240.0000|0000000002"),
                                    QStringLiteral("  12|OC-90|EFLT|Фильтр|2|100.5000|120.6000|0000000001"),
                                    QStringLiteral("  13|OC-90|EFLT|Фильтр|3|10.1000|12.1200|0000000001")}));
    // Each unit gets its own stock row, so document 12's 2 + 1 units give three rows, all in state
    // S, warehouse WH1 and client 0.
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"),
                    QStringLiteral("STATE = 'S' AND SUPPLIER = 'ELIT' AND SO_SKLADA = 'WH1' AND PRIH_NAKL_TYPE = 'ПР' "
                                   "AND PRIH_NAKL_NUM = '  12' AND PRIH_NAKL_SUPP = 'Н-1' AND CLIENT_NR = 0")),
              3);
    // Stock rows store money raw, so the 30.30 total is compared with Money's raw integer.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT SUM(PRICE_WO_NDS_VHOD) FROM skltovar WHERE PRIH_NAKL_NUM = '  13'")),
              QString::number(Money::parse(QStringLiteral("30.3")).raw()));

    // The record is mended in the old program and the import runs again: only what was not taken comes.
    records[8].count = "1";
    writeTable(table(), records);
    // Rewriting the table clears the first run's flags, so the three records it took are set to T
    // again directly through field index 9.
    for (int i = 0; i < 3; ++i) {
        DBFHandle h = DBFOpen(QFile::encodeName(table()).constData(), "rb+");
        DBFWriteLogicalAttribute(h, i, 9, 'T');
        DBFClose(h);
    }
    const AmobImportResult second = run();
    EXPECT_TRUE(second.error.isEmpty()) << second.error.toStdString();
    // Now records 9 and 10 are taken: 1 + 4 units. Document 13 grows by 7 to 37.30 with VAT of
    // 7.46, document 17 becomes the third invoice, and 6 + 5 units give 11 stock rows.
    EXPECT_EQ(second.imported, 2);
    EXPECT_EQ(second.units, 5);
    EXPECT_EQ(invoices().value(1), QStringLiteral("  13|2026-01-06|ELIT|Н-2|37.30|7.46|0"));
    EXPECT_EQ(invoices().size(), 3);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 11);

    const AmobImportResult third = run();
    EXPECT_TRUE(third.error.isEmpty());
    EXPECT_EQ(third.imported, 0);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 11);
    EXPECT_EQ(count(store(), QStringLiteral("prihtovar")), 5);
}

TEST_P(AmobImportTest, RefusedRecordsWriteNothingOfThemselves)
{
    // The limits tested are 10000 for the document number and 32768 for the count, one past the
    // largest 16-bit signed value.
    const struct
    {
        const char *name;
        QList<Record> records;
        const char *error;
    } cases[] = {
        {"document number", {{"10000", "20260105", "Н", "", Elit, "OC-90", "1", "1"}}, "NUMBER = 10000 вне допустимого диапазона"},
        {"count too big", {{"1", "20260105", "Н", "", Elit, "OC-90", "32768", "1"}}, "O_KOLICH = 32768 вне допустимого диапазона"},
        {"count text", {{"1", "20260105", "Н", "", Elit, "OC-90", "1,5x", "1"}}, "O_KOLICH = \"1,5x\" не является числом"},
        {"no date", {{"1", "", "Н", "", Elit, "OC-90", "1", "1"}}, "DATE не является датой"},
        // The second line of one part in one document is refused by the invoice's key, and its amount
        // never reaches the document's total.
        {"same part twice",
         {{"1", "20260105", "Н", "", Elit, "OC-90", "1", "5"}, {"1", "20260105", "Н", "", Elit, "OC-90", "2", "5"}},
         "Запись 2 таблицы xmag2.dbf (товар OC-90): "},
    };
    for (const auto &c : cases) {
        // The tables are emptied between cases so each count starts from zero.
        SqlQuery(store(), QStringLiteral("DELETE FROM skltovar")).exec();
        SqlQuery(store(), QStringLiteral("DELETE FROM prihtovar")).exec();
        SqlQuery(store(), QStringLiteral("DELETE FROM prihnakl")).exec();
        writeTable(table(), c.records);
        const AmobImportResult r = run();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << c.name << ": " << r.error.toStdString();
        // Each case's last record is the refused one, so exactly records.size() - 1 records are
        // expected to be taken.
        const qint64 taken = c.records.size() - 1;
        EXPECT_EQ(r.imported, taken) << c.name;
        EXPECT_EQ(count(store(), QStringLiteral("prihtovar")), taken) << c.name;
        EXPECT_EQ(count(store(), QStringLiteral("skltovar")), taken) << c.name;
        if (taken) {
            // Only the first line of the same-part case is in the total: 1 × 5 = 5.00 with 1.00
            // VAT, and the refused 2 × 5 is left out.
            EXPECT_EQ(invoices(), QStringList{QStringLiteral("   1|2026-01-05|ELIT|Н|5.00|1.00|0")}) << c.name;
        }
    }
}

TEST_P(AmobImportTest, BadTablesAreRefusedBeforeAnythingIsWritten)
{
    const Record ok{"1", "20260105", "Н", "", Elit, "OC-90", "1", "1"};
    writeTable(table(), {ok});
    QFile f(table());
    f.open(QIODevice::ReadWrite);
    // The bytes of a valid one-record table, kept so that a truncated copy can be written below.
    const QByteArray whole = f.readAll();
    f.close();

    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *error;
    } cases[] = {
        {"not dBase", QByteArray("UNIPRICE\tSUP\tname\r\n").repeated(40), "не является таблицей dBase"},
        {"cut short", whole.left(whole.size() - 20), "обрезан"},
    };
    for (const auto &c : cases) {
        writeBytes(table(), c.bytes);
        try {
            run();
            ADD_FAILURE() << c.name;
        } catch (const StoreError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.error))) << c.name << ": " << e.message().toStdString();
        }
    }
    // The false argument writes the table without a FLAG_ column.
    writeTable(table(), {ok}, false);
    try {
        run();
        ADD_FAILURE() << "no FLAG_";
    } catch (const StoreError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("нет столбца FLAG_"))) << e.message().toStdString();
    }
    QFile::remove(table());
    try {
        run();
        ADD_FAILURE() << "no table";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не могу найти указанный файл: ") + QDir::toNativeSeparators(table()));
    }
    writeTable(table(), {ok});
    // The same valid table run under user code D throws UserError.
    EXPECT_THROW(AmobImport::run(store(), QStringLiteral("D"), table()), UserError);
    SqlQuery(store(), QStringLiteral("DELETE FROM supplier WHERE SUPPLIER = 'ELIT'")).exec();
    try {
        run();
        ADD_FAILURE() << "no supplier";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не могу найти в справочнике поставщика: ELIT"));
    }
    // After every failure no invoice exists, and the table's only record keeps its F flag.
    EXPECT_EQ(count(store(), QStringLiteral("prihnakl")), 0);
    EXPECT_EQ(flags(table()), QStringLiteral("F"));
}

// A run killed after a record's commit and before its flag: the record's line and units are in the store,
// the record is not flagged. The next run flags it and adds nothing; a second record of the same part in
// the same document is still refused by the invoice's key.
TEST_P(AmobImportTest, RecordWrittenButNotFlaggedIsFlaggedOnTheNextRun)
{
    const QList<Record> records{{"21", "20260105", "Н-1", "", Elit, "OC-90", "2", "10"},
                                {"21", "20260105", "Н-1", "", Elit, "BP-1", "1", "5"}};
    writeTable(table(), records);
    ASSERT_TRUE(run().error.isEmpty());
    const QStringList linesBefore = lines();
    writeTable(table(), records); // the flags never reached the table

    const AmobImportResult resumed = run();
    EXPECT_TRUE(resumed.error.isEmpty()) << resumed.error.toStdString();
    // Both records are found in the store and are only flagged: resumed is 2 and imported is 0.
    // The lines and the 2 + 1 stock rows are unchanged.
    EXPECT_EQ(resumed.resumed, 2);
    EXPECT_EQ(resumed.imported, 0);
    EXPECT_EQ(flags(table()), QStringLiteral("TT"));
    EXPECT_EQ(lines(), linesBefore);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 3);

    // The table holds the first record twice. The first copy is resumed; the second is the same
    // part in the same document, so it is refused and adds no stock.
    writeTable(table(), {records[0], records[0]});
    const AmobImportResult twice = run();
    EXPECT_EQ(twice.resumed, 1);
    EXPECT_FALSE(twice.error.isEmpty());
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 3);
}

INSTANTIATE_ENGINES(AmobImportTest);

} // namespace
