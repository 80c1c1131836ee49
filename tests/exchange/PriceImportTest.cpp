/*
 * Drives PriceImport end to end on each engine, using UNIPRICE files written by the fixture
 * helpers, and reads back the price, cross, groups and supplier tables. ScriptedListener stands in
 * for the user: it records each cross question, answers from a queue, and can cancel the running
 * import from a progress report. The fixture's load fills PriceImportOptions from
 * PriceImport::inspect, so each run first parses the header and then imports with that supplier,
 * coefficient and date. The tests cover header parsing, price and stock arithmetic, the error log,
 * the cross dialog, full reloads that retire rows, slices and cancellation, the look-up filter,
 * and the command-line entry point.
 */
#include "ExchangeFixture.h"

#include "exchange/PriceImport.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"

#include <QDir>

namespace {

// The tab-separated fields are the tag, supplier code, supplier name, price date and coefficient
// in percent; 100 gives the coefficient text "1".
const QString Header = QStringLiteral("UNIPRICE\tSUP1\tПоставщик Один\t01.02.2004\t100");

// Answers the cross dialog from a script and records the questions.
class ScriptedListener : public PriceImportListener
{
public:
    // Records each question's part number and the cross numbers offered, in the order they were
    // asked.
    QList<QPair<QString, QStringList>> asked;
    QList<CrossAnswer> answers;
    // -1 never cancels. With n it cancels on the (n+1)th progress call: with 2, the third report
    // triggers the cancel.
    int cancelAfterProgress = -1;
    // load() sets this before run(), so that progress() can reach the import that is running.
    PriceImport *import = nullptr;
    int progressCalls = 0;

    CrossAnswer askCross(const QString &part, const QString &, const QStringList &numbers) override
    {
        asked.append({part, numbers});
        return answers.isEmpty() ? CrossAnswer{} : answers.takeFirst();
    }
    void progress(const PriceImportCounters &) override
    {
        if (import && cancelAfterProgress >= 0 && ++progressCalls > cancelAfterProgress)
            import->cancel();
    }
};

class PriceImportTest : public EngineTest
{
protected:
    QString path(const QString &name) { return QDir(db().home().importDir()).filePath(name); }
    QString errorLog() { return path(QStringLiteral("errors.log")); }
    // A positive value overrides the option. The tests set 1, so that even their few retired rows
    // take the mass path.
    qint64 massRetirementRows = 0; // 0: the import's default
    // The index the search reads retired and live rows by; a mass retirement rebuilds it on SQLite.
    bool crossIndexPresent()
    {
        // Only SQLite is checked; every other engine reports the index as present.
        if (store().engine() != Engine::Sqlite)
            return true;
        return count(store(), QStringLiteral("sqlite_master"), QStringLiteral("type = 'index' AND name = 'price_i_crossnumber'")) == 1;
    }

    // Each call builds a new PriceImport and points the listener at it. Slices default to 2000
    // lines.
    PriceImportResult load(const QString &file, ScriptedListener &listener, bool full = false, int slice = 2000)
    {
        PriceImport import(store(), listener);
        listener.import = &import;
        const UniFileInfo info = PriceImport::inspect(store(), file);
        PriceImportOptions o;
        o.file = file;
        o.supplierName = info.header.name;
        o.coefficient = info.coefficient;
        o.priceDate = info.priceDate;
        o.fullReload = full;
        o.errorLog = errorLog();
        o.sliceLines = slice;
        if (massRetirementRows > 0)
            o.massRetirementRows = massRetirementRows;
        return import.run(o);
    }
    // Uses a throwaway listener whose empty queue answers every question with the default
    // CrossAnswer.
    PriceImportResult load(const QStringList &lines, bool full = false)
    {
        ScriptedListener l;
        return load(writeUni(path(QStringLiteral("p.uni")), lines), l, full);
    }
    QString priceOf(const QString &part, const QString &column, const QString &supplier = QStringLiteral("SUP1"))
    {
        SqlQuery q(store(), QStringLiteral("SELECT * FROM price WHERE SUPPLIER = :s AND PARTNUMBER = :p"));
        q.bind(QStringLiteral("s"), supplier).bind(QStringLiteral("p"), part).exec();
        return q.next() ? q.value(column).toString() : QStringLiteral("<none>");
    }
    QString crossOf(const QString &part)
    {
        SqlQuery q(store(), QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = :p"));
        q.bind(QStringLiteral("p"), part).exec();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
};

TEST_P(PriceImportTest, HeaderMapsStockFieldsInOrderOrByCityCode)
{
    // The header has no stock fields, so the nine warehouse columns map one-to-one, 0 to 8.
    const UniFileInfo plain = PriceImport::inspect(store(), writeUni(path(QStringLiteral("a.uni")), {Header}));
    EXPECT_EQ(plain.header.supplier, QStringLiteral("SUP1"));
    EXPECT_EQ(plain.coefficientText, QStringLiteral("1"));
    EXPECT_EQ(plain.priceDate, QDate(2004, 2, 1));
    EXPECT_EQ(plain.warehouseMap, (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // sklady rows map city codes to warehouse columns: kiev to WH3 and ODS to WH7.
    RowWriter::insert(store(), QStringLiteral("sklady"), {{QStringLiteral("ID"), QStringLiteral("WH3")}, {QStringLiteral("GORODID"), QStringLiteral("kiev")}});
    RowWriter::insert(store(), QStringLiteral("sklady"), {{QStringLiteral("ID"), QStringLiteral("WH7")}, {QStringLiteral("GORODID"), QStringLiteral("ODS")}});
    // The stock fields ODS, XXX and KIEV map to 7, -1 and 3, so city codes are matched regardless
    // of case. The supplier code is upper-cased, and 105,5 percent becomes the coefficient 1,055.
    // Positions beyond the three fields map to -1.
    const UniFileInfo cities = PriceImport::inspect(
        store(), writeUni(path(QStringLiteral("b.uni")),
                          {QStringLiteral("UNIPRICE\tsup2\tИмя\t01.02.2004\t105,5\tODS\tXXX\tKIEV")}));
    EXPECT_EQ(cities.header.supplier, QStringLiteral("SUP2"));
    EXPECT_EQ(cities.coefficientText, QStringLiteral("1,055"));
    EXPECT_EQ(cities.warehouseMap, (QVector<int>{7, -1, 3, -1, -1, -1, -1, -1, -1}));

    // Stock of an ignored field is not loaded; mapped fields land in their columns.
    load({QStringLiteral("UNIPRICE\tSUP2\tИмя\t01.02.2004\t100\tODS\tXXX\tKIEV"), QStringLiteral("gr\tP1\tn\t100\t5\t6\t7")});
    EXPECT_EQ(priceOf(QStringLiteral("P1"), QStringLiteral("WH7"), QStringLiteral("SUP2")), QStringLiteral("5"));
    EXPECT_EQ(priceOf(QStringLiteral("P1"), QStringLiteral("WH3"), QStringLiteral("SUP2")), QStringLiteral("7"));
    EXPECT_EQ(priceOf(QStringLiteral("P1"), QStringLiteral("WH1"), QStringLiteral("SUP2")), QStringLiteral("0"));
}

TEST_P(PriceImportTest, RejectsFilesThatAreNotUniPrice)
{
    // Each case must be refused with the same message: an empty file, a lower-case tag, unrelated
    // text, and a tag without fields.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"empty", QByteArray()},
        {"tag case", QByteArray("uniprice\tS\tn\t01.01.2004\t100\r\n")},
        {"other text", QByteArray("hello world")},
        {"no supplier", QByteArray("UNIPRICE\r\n")},
    };
    for (const auto &c : cases) {
        const QString f = writeBytes(path(QStringLiteral("x.uni")), c.bytes);
        try {
            PriceImport::inspect(store(), f);
            ADD_FAILURE() << c.name;
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), PriceImport::notUniPriceMessage()) << c.name;
        }
    }
    // A missing file gets its own message, ending with the path.
    try {
        PriceImport::inspect(store(), path(QStringLiteral("missing.uni")));
        ADD_FAILURE();
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не могу найти указанный файл: ") + path(QStringLiteral("missing.uni")));
    }
}

TEST_P(PriceImportTest, PricesFollowCoefficientAndGroupDiscount)
{
    // Group AB of SUP1 gets a discount of 10 percent.
    addGroup(store(), QStringLiteral("AB"), QStringLiteral("SUP1"), 10);
    // The first stock field is empty and the second is 3. The part number is given in lower case.
    const PriceImportResult r = load({Header, QStringLiteral("ab\tq-5/1\tFilter\t12345\t\t3")});
    EXPECT_EQ(r.counters.lines, 1);
    EXPECT_EQ(r.counters.errors, 0);
    EXPECT_TRUE(r.supplierAdded);
    EXPECT_EQ(r.supplierMessage(), QStringLiteral("В справочник добавлен новый поставщик:\rПоставщик Один\r\rНе забудьте заполнить карточку клиента."));
    SqlQuery q(store(), QStringLiteral("SELECT * FROM price WHERE PARTNUMBER = 'Q-5/1'"));
    q.exec();
    ASSERT_TRUE(q.next());
    // The field 12345 is read as hundredths, giving 123.45. PRICE is then 123.45 × 0.90 = 111.105.
    EXPECT_EQ(q.money(QStringLiteral("ROZNICA")), Money::parse(QStringLiteral("123.45")));
    EXPECT_EQ(q.money(QStringLiteral("PRICE")), Money::parse(QStringLiteral("111.105")));
    EXPECT_EQ(q.integer(QStringLiteral("WH0")), 0);
    EXPECT_EQ(q.integer(QStringLiteral("WH1")), 3);
    EXPECT_EQ(q.text(QStringLiteral("GROUPCODE")), QStringLiteral("AB"));
    EXPECT_EQ(q.text(QStringLiteral("SUPNAME")), QStringLiteral("Поставщик Один"));
    EXPECT_EQ(q.date(QStringLiteral("PRICEDATA")), QDate(2004, 2, 1));
    // The price row and its cross row carry the same cross number.
    EXPECT_EQ(crossOf(QStringLiteral("Q-5/1")), q.text(QStringLiteral("CROSSNUMBER")));
    // The short number keeps only letters and digits, so Q-5/1 becomes Q51.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT SHORTPARTNUMBER FROM \"cross\" WHERE PARTNUMBER = 'Q-5/1'")), QStringLiteral("Q51"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT NAME FROM supplier WHERE SUPPLIER = 'SUP1'")), QStringLiteral("Поставщик Один"));
}

TEST_P(PriceImportTest, ErrorLogIsWrittenByteForByte)
{
    // Line 7 is 100 KB long, line 8 has the byte 0x98 (no letter in the code page) and a NUL inside the name; the file ends
    // without a line end.
    QByteArray file = cp1251(Header + QStringLiteral("\r\n"));
    // A QByteArray built from a string literal stops at the NUL, so the eighth entry is rebuilt
    // byte by byte as l8.
    const QList<QByteArray> lines = {
        "x\tP1\tn\t100",                   // 1: group code of one character
        "no tab at all",                    // 2
        "ab\t-./\tn\t100",                  // 3: short number empty
        "ab\tP2\tn\t12.5",                  // 4: decimal separator
        "ab\tP3\tn\t0",                     // 5: zero price
        "ab\tP4\tn\t100\t1x\t2",            // 6: stock with a letter: loaded, logged
        "ab\tP5\t" + QByteArray(100 * 1024, 'N') + "\t100", // 7: long name, cut to its column
        "ab\tP6\tna\x98m\0e\t100\t\t\t",    // 8
        "ab\tP7\tlast\t200",                // 9, no line end
    };
    QByteArray l8("ab\tP6\tna\x98m");
    l8.append('\0');
    l8.append("e\t100\t\t\t");
    QList<QByteArray> all = lines;
    all[7] = l8;
    // CR LF goes between lines but not after the last one, so the file ends without a line end.
    for (int i = 0; i < all.size(); ++i)
        file += all[i] + (i + 1 < all.size() ? "\r\n" : "");
    ScriptedListener l;
    const PriceImportResult r = load(writeBytes(path(QStringLiteral("e.uni")), file), l);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.counters.lines, 9);
    EXPECT_EQ(r.counters.errors, 6);
    // The log layout is a ruled header, then one line per error as code|line|raw content, then a
    // closing rule, all ending in CR LF.
    const QByteArray dashes = "----+------+-------------------------------------------------------------------\r\n";
    const QByteArray expected = dashes + "Err#|Line# |Contents\r\n" + dashes
        + "0001|000001|x\tP1\tn\t100\r\n"
        + "0001|000002|no tab at all\r\n"
        + "0002|000003|ab\t-./\tn\t100\r\n"
        + "0003|000004|ab\tP2\tn\t12.5\r\n"
        + "0003|000005|ab\tP3\tn\t0\r\n"
        + "0004|000006|ab\tP4\tn\t100\t1x\t2\r\n"
        + dashes;
    EXPECT_EQ(readAll(errorLog()), expected);
    // P4 is loaded even though it was logged: the stock field "1x" gives WH0 = 0, and 2 goes to
    // WH1.
    EXPECT_EQ(priceOf(QStringLiteral("P4"), QStringLiteral("WH0")), QStringLiteral("0"));
    EXPECT_EQ(priceOf(QStringLiteral("P4"), QStringLiteral("WH1")), QStringLiteral("2"));
    // The 100 KB name is cut to the 60 characters the column holds.
    EXPECT_EQ(priceOf(QStringLiteral("P5"), QStringLiteral("PARTNAME")).size(), 60);
    // The byte 0x98 is kept as U+0098, and the NUL is dropped from the name.
    EXPECT_EQ(priceOf(QStringLiteral("P6"), QStringLiteral("PARTNAME")), QStringLiteral("na\u0098me"));
    EXPECT_EQ(priceOf(QStringLiteral("P7"), QStringLiteral("ROZNICA")), QStringLiteral("20000"));
    EXPECT_EQ(count(store(), QStringLiteral("price"), QStringLiteral("SUPPLIER = 'SUP1'")), 4);
}

TEST_P(PriceImportTest, PartsListedInEgroupsLandInTheEGroupCreatedOnce)
{
    // AB has a discount of 5 percent and a name. The E group copies that name, while its own
    // discount of 33 percent comes from elsewhere.
    addGroup(store(), QStringLiteral("AB"), QStringLiteral("SUP1"), 5, QStringLiteral("Фильтры"));
    for (const char *p : {"P1", "P2"})
        RowWriter::insert(store(), QStringLiteral("egroups"), {{QStringLiteral("CODE"), QStringLiteral("AB")},
                                                               {QStringLiteral("SUPPLIER"), QStringLiteral("SUP1")},
                                                               {QStringLiteral("PARTNUMBER"), QString::fromLatin1(p)}});
    // p1 is given in lower case and still matches P1 in egroups.
    load({Header, QStringLiteral("ab\tp1\tn\t100"), QStringLiteral("ab\tP2\tn\t100"), QStringLiteral("ab\tP3\tn\t100")});
    // Listed parts go to the group code with E appended; P3 is not listed and stays in AB.
    EXPECT_EQ(priceOf(QStringLiteral("P1"), QStringLiteral("GROUPCODE")), QStringLiteral("ABE"));
    EXPECT_EQ(priceOf(QStringLiteral("P2"), QStringLiteral("GROUPCODE")), QStringLiteral("ABE"));
    EXPECT_EQ(priceOf(QStringLiteral("P3"), QStringLiteral("GROUPCODE")), QStringLiteral("AB"));
    // 1.00 × (1 − 0.33) = 0.67, stored as 6700. This is the ABE discount applied, not AB's 5
    // percent.
    EXPECT_EQ(priceOf(QStringLiteral("P1"), QStringLiteral("PRICE")), QStringLiteral("6700"));
    // Two listed parts create the ABE group only once.
    EXPECT_EQ(count(store(), QStringLiteral("groups"), QStringLiteral("CODE = 'ABE'")), 1);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT DISCOUNT FROM groups WHERE CODE = 'ABE'")), QStringLiteral("33"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT NAME FROM groups WHERE CODE = 'ABE'")), QStringLiteral("Фильтры"));
    // A new group code gets the automatic name and no discount.
    load({Header, QStringLiteral("zz\tP9\tn\t100")});
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT NAME FROM groups WHERE CODE = 'ZZ'")),
              QStringLiteral("Группа товара (автодобавление) ZZ"));
    // An auto-added group has a NULL discount, not zero.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT COUNT(*) FROM groups WHERE CODE = 'ZZ' AND DISCOUNT IS NULL")), QStringLiteral("1"));
}

TEST_P(PriceImportTest, CrossDialogOpensOnlyForAKnownShortNumber)
{
    // Two parts share the short number Q51 with different cross numbers. KNOWN is found by its
    // exact part number.
    addCross(store(), QStringLiteral("Q 5-1"), QStringLiteral("Q51"), QStringLiteral("0000000040"));
    addCross(store(), QStringLiteral("Q.5.1"), QStringLiteral("Q51"), QStringLiteral("0000000020"));
    addCross(store(), QStringLiteral("KNOWN"), QStringLiteral("KNOWN"), QStringLiteral("0000000050"));
    // KNOWN is found directly, Q-5/1 raises the question, and NEW1 gets the next free number.
    const QStringList file = {Header, QStringLiteral("ab\tKNOWN\tn\t100"), QStringLiteral("ab\tQ-5/1\tn\t100"),
                              QStringLiteral("ab\tNEW1\tn\t100")};

    const struct {
        CrossAnswer answer;
        QString crossOfQ;   // expected cross of Q-5/1
        QString lastLog;    // expected error code, or empty
        bool newLoaded;
    } cases[] = {
        {{CrossAnswer::Add, QStringLiteral("0000000040")}, QStringLiteral("0000000040"), {}, true},
        {{CrossAnswer::New, {}}, QStringLiteral("0000000051"), {}, true},
        {{CrossAnswer::Skip, {}}, QStringLiteral("<none>"), QStringLiteral("0005|000002|"), true},
        {{CrossAnswer::Abort, {}}, QStringLiteral("<none>"), QStringLiteral("0006|000002|"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer.kind));
        // Each case clears price and the two cross rows an earlier case may have added, keeping
        // the three rows from addCross.
        SqlQuery(store(), QStringLiteral("DELETE FROM price")).exec();
        SqlQuery(store(), QStringLiteral("DELETE FROM \"cross\" WHERE PARTNUMBER IN ('Q-5/1', 'NEW1')")).exec();
        ScriptedListener l;
        l.answers = {c.answer};
        const PriceImportResult r = load(writeUni(path(QStringLiteral("c.uni")), file), l);
        ASSERT_EQ(l.asked.size(), 1);
        EXPECT_EQ(l.asked[0].first, QStringLiteral("Q-5/1"));
        // The offered numbers come sorted ascending, 20 before 40.
        EXPECT_EQ(l.asked[0].second, (QStringList{QStringLiteral("0000000020"), QStringLiteral("0000000040")}));
        EXPECT_EQ(crossOf(QStringLiteral("Q-5/1")), c.crossOfQ);
        EXPECT_EQ(priceOf(QStringLiteral("Q-5/1"), QStringLiteral("CROSSNUMBER")), c.crossOfQ);
        EXPECT_EQ(priceOf(QStringLiteral("KNOWN"), QStringLiteral("CROSSNUMBER")), QStringLiteral("0000000050"));
        EXPECT_EQ(r.aborted, c.answer.kind == CrossAnswer::Abort);
        // No known short number: the next number, without a question.
        const QString newCross = !c.newLoaded ? QStringLiteral("<none>")
            : c.answer.kind == CrossAnswer::New ? QStringLiteral("0000000052") : QStringLiteral("0000000051");
        EXPECT_EQ(crossOf(QStringLiteral("NEW1")), newCross);
        const QByteArray log = readAll(errorLog());
        if (!c.lastLog.isEmpty()) {
            EXPECT_TRUE(log.contains(c.lastLog.toLatin1())) << log.toStdString();
        }
    }
}

TEST_P(PriceImportTest, FullReloadRetiresMissingRowsExceptOwnStock)
{
    // Row by row, and as a mass retirement that rebuilds the CROSSNUMBER index.
    for (const qint64 mass : {qint64(0), qint64(1)}) {
        SCOPED_TRACE(mass);
        store().execute(QStringLiteral("DELETE FROM price"));
        store().execute(QStringLiteral("DELETE FROM skltovar"));
        massRetirementRows = mass;
        // P3 appears under both AB and CD, so SUP1 has six price rows.
        load({Header, QStringLiteral("ab\tP1\tn\t100"), QStringLiteral("ab\tP2\tn\t100"), QStringLiteral("ab\tP3\tn\t100"),
              QStringLiteral("cd\tP3\tn\t100"), QStringLiteral("ab\tP4\tn\t100"), QStringLiteral("ab\tP5\tn\t100")});
        // Another supplier's P3 must keep its own cross number.
        RowWriter::insert(store(), QStringLiteral("price"), {{QStringLiteral("SUPPLIER"), QStringLiteral("OTHER")},
                                                             {QStringLiteral("PARTNUMBER"), QStringLiteral("P3")},
                                                             {QStringLiteral("GROUPCODE"), QStringLiteral("AB")},
                                                             {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000077")}});
        // Own stock in state S keeps its row (letter case ignored); a unit in another state does not.
        RowWriter::insert(store(), QStringLiteral("skltovar"), {{QStringLiteral("SUPPLIER"), QStringLiteral("SUP1")},
                                                                {QStringLiteral("PARTNUMBER"), QStringLiteral("p2")},
                                                                {QStringLiteral("GROUPCODE"), QStringLiteral("ab")},
                                                                {QStringLiteral("STATE"), QStringLiteral("S")}});
        RowWriter::insert(store(), QStringLiteral("skltovar"), {{QStringLiteral("SUPPLIER"), QStringLiteral("SUP1")},
                                                                {QStringLiteral("PARTNUMBER"), QStringLiteral("P3")},
                                                                {QStringLiteral("GROUPCODE"), QStringLiteral("AB")},
                                                                {QStringLiteral("STATE"), QStringLiteral("K")}});
        const QString p1Cross = priceOf(QStringLiteral("P1"), QStringLiteral("CROSSNUMBER"));
        // Of the six rows examined, P1 is in the file and P2 is protected by stock. The two P3
        // rows, P4 and P5 are retired to the all-zero cross number, four in all.
        const PriceImportResult r = load({Header, QStringLiteral("ab\tP1\tn\t100")}, true);
        EXPECT_EQ(r.counters.examined, 6);
        EXPECT_EQ(r.counters.retired, 4);
        EXPECT_EQ(priceOf(QStringLiteral("P1"), QStringLiteral("CROSSNUMBER")), p1Cross);
        EXPECT_NE(priceOf(QStringLiteral("P2"), QStringLiteral("CROSSNUMBER")), QStringLiteral("0000000000"));
        EXPECT_EQ(count(store(), QStringLiteral("price"), QStringLiteral("SUPPLIER = 'SUP1' AND PARTNUMBER IN ('P3', 'P4', 'P5') AND CROSSNUMBER = '0000000000'")), 4);
        EXPECT_EQ(priceOf(QStringLiteral("P3"), QStringLiteral("CROSSNUMBER"), QStringLiteral("OTHER")), QStringLiteral("0000000077"));
        // On SQLite the mass path drops and rebuilds the index, so it must be there again.
        EXPECT_TRUE(crossIndexPresent());

        // Retired rows are reused (of any supplier) before the table grows.
        const qint64 rows = count(store(), QStringLiteral("price"));
        // The four retired rows take four of the five new parts, whatever their supplier, and the
        // fifth adds a row: rows + 1.
        load({QStringLiteral("UNIPRICE\tSUP9\tДругой\t01.02.2004\t100"), QStringLiteral("ab\tN1\tn\t100"),
              QStringLiteral("ab\tN2\tn\t100"), QStringLiteral("ab\tN3\tn\t100"), QStringLiteral("ab\tN4\tn\t100"),
              QStringLiteral("ab\tN5\tn\t100")});
        EXPECT_EQ(count(store(), QStringLiteral("price")), rows + 1);
        EXPECT_EQ(count(store(), QStringLiteral("price"), QStringLiteral("CROSSNUMBER = '0000000000'")), 0);
    }
}

TEST_P(PriceImportTest, SecondLoadOfTheSameFileCreatesNothing)
{
    const QStringList file = {Header, QStringLiteral("ab\tP1\tn\t100"), QStringLiteral("ab\tP2\tn\t200\t4"),
                              QStringLiteral("cd\tP1\tn\t300")};
    // The same file is loaded twice, both times as a full reload.
    load(file, true);
    const QString stamp = priceOf(QStringLiteral("P1"), QStringLiteral("DATA"));
    const qint64 price = count(store(), QStringLiteral("price")), cross = count(store(), QStringLiteral("cross")),
                 groups = count(store(), QStringLiteral("groups")), suppliers = count(store(), QStringLiteral("supplier"));
    const PriceImportResult r = load(file, true);
    EXPECT_FALSE(r.supplierAdded);
    // Every row is present in the file again, so a full reload retires nothing.
    EXPECT_EQ(r.counters.retired, 0);
    EXPECT_EQ(count(store(), QStringLiteral("price")), price);
    EXPECT_EQ(count(store(), QStringLiteral("cross")), cross);
    EXPECT_EQ(count(store(), QStringLiteral("groups")), groups);
    EXPECT_EQ(count(store(), QStringLiteral("supplier")), suppliers);
    // The rows were rewritten by this load (a later stamp even within the same second).
    EXPECT_GT(priceOf(QStringLiteral("P1"), QStringLiteral("DATA")), stamp);
}

TEST_P(PriceImportTest, CancelledLoadKeepsWholeSlicesAndRetiresNothing)
{
    // SUP1's OLD row would be retired by the full reload below if that reload finished.
    load({Header, QStringLiteral("ab\tOLD\tn\t100")});
    QStringList lines = {Header};
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("ab\tPART%1\tname\t%2\t1").arg(i).arg(100 + i);
    ScriptedListener l;
    l.cancelAfterProgress = 2; // cancel at line 1500
    // A full reload in slices of 700 lines, cancelled on the third progress report.
    const PriceImportResult r = load(writeUni(path(QStringLiteral("big.uni")), lines), l, true, 700);
    EXPECT_TRUE(r.cancelled);
    EXPECT_GE(r.counters.lines, 1000);
    EXPECT_LT(r.counters.lines, 5000);
    // Nothing is retired, so OLD keeps its cross number.
    EXPECT_EQ(r.counters.retired, 0);
    const qint64 loaded = count(store(), QStringLiteral("price"), QStringLiteral("PARTNUMBER LIKE 'PART%'"));
    EXPECT_GE(loaded, 1000);
    EXPECT_LT(loaded, 5000);
    EXPECT_NE(priceOf(QStringLiteral("OLD"), QStringLiteral("CROSSNUMBER")), QStringLiteral("0000000000"));
    // Every price row written has its cross row.
    EXPECT_EQ(count(store(), QStringLiteral("price"), QStringLiteral("NOT EXISTS (SELECT 1 FROM \"cross\" c WHERE c.PARTNUMBER = price.PARTNUMBER)")), 0);
}

TEST_P(PriceImportTest, StockAboveTheSmallIntegerRangeStopsTheLoadKeepingEarlierLines)
{
    ScriptedListener l;
    QStringList lines = {Header};
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("ab\tP%1\tn\t100\t1").arg(i);
    lines << QStringLiteral("ab\tBIG\tn\t100\t0\t32768") << QStringLiteral("ab\tAFTER\tn\t100");
    const PriceImportResult r = load(writeUni(path(QStringLiteral("r.uni")), lines), l, true, 4);
    EXPECT_EQ(r.errorLine, 11);
    EXPECT_TRUE(r.error.contains(QStringLiteral("WH1"))) << r.error.toStdString();
    // The ten good lines stay, while BIG and AFTER write nothing, not even a cross row.
    EXPECT_EQ(count(store(), QStringLiteral("price")), 10);
    EXPECT_EQ(priceOf(QStringLiteral("AFTER"), QStringLiteral("PRICE")), QStringLiteral("<none>"));
    EXPECT_EQ(crossOf(QStringLiteral("BIG")), QStringLiteral("<none>"));
    // The log is closed with its final rule even though the load stopped.
    EXPECT_TRUE(readAll(errorLog()).endsWith("-------\r\n"));
}

TEST_P(PriceImportTest, StockFieldsAreTrimmedDigitsJoinedPerColumn)
{
    RowWriter::insert(store(), QStringLiteral("sklady"), {{QStringLiteral("ID"), QStringLiteral("WH3")}, {QStringLiteral("GORODID"), QStringLiteral("KIEV")}});
    // The stock fields KIEV, KIEV and X put the first two into WH3; the third city is unknown.
    QByteArray file = "UNIPRICE\tSUP1\tname\t01.02.2004\t100\tKIEV\tKIEV\tX\r\n";
    file += "ab\tS1\tn\t100\t 1 \t02\r\n";                 // both fields name WH3: "1" then "02" gives 102
    file += "ab\tS2\tn\t100\t0000000000042\t\r\n";        // leading zeros do not count as digits
    file += QByteArray("ab\tS3\tn\t100\t1\0" "5\t-1\r\n", 20); // a NUL inside is dropped; "-1" resets to 0
    file += "ab\tS4\tn\t100\t\t\t7\r\n";                  // the third field's city is unknown: ignored
    ScriptedListener l;
    const PriceImportResult r = load(writeBytes(path(QStringLiteral("s.uni")), file), l);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(priceOf(QStringLiteral("S1"), QStringLiteral("WH3")), QStringLiteral("102"));
    EXPECT_EQ(priceOf(QStringLiteral("S2"), QStringLiteral("WH3")), QStringLiteral("42"));
    EXPECT_EQ(priceOf(QStringLiteral("S3"), QStringLiteral("WH3")), QStringLiteral("0"));
    EXPECT_EQ(priceOf(QStringLiteral("S4"), QStringLiteral("WH3")), QStringLiteral("0"));
    // Only S3's line is logged, with the stock code 0004.
    EXPECT_EQ(r.counters.errors, 1);
    EXPECT_TRUE(readAll(errorLog()).contains("0004|000003|"));
}

TEST_P(PriceImportTest, CancelDuringTheRetirementPassRetiresNothing)
{
    QStringList lines = {Header};
    for (int i = 0; i < 12000; ++i)
        lines << QStringLiteral("ab\tR%1\tname\t100").arg(i);
    ScriptedListener first;
    // Loads 12000 live rows for SUP1 without a reload, in slices of 5000 lines.
    load(writeUni(path(QStringLiteral("many.uni")), lines), first, false, 5000);
    // Cancels at the pass's first progress report, after its first chunk was written.
    class CancelInPass : public ScriptedListener
    {
    public:
        bool retiring = false;
        // Only the text announcing the retirement pass arms the cancel; any other state disarms
        // it.
        void state(const QString &text) override { retiring = text == QStringLiteral("Удаление старых данных"); }
        void progress(const PriceImportCounters &c) override
        {
            // Cancels on the pass's first report in which at least one row has been examined.
            if (retiring && c.examined > 0)
                import->cancel();
        }
    } l;
    // Row by row, and as a mass retirement whose dropped index must come back with the rollback.
    for (const qint64 mass : {qint64(0), qint64(1)}) {
        SCOPED_TRACE(mass);
        massRetirementRows = mass;
        // A full reload with only R1 would retire 11999 rows; the cancel must undo all of it.
        const PriceImportResult r = load(writeUni(path(QStringLiteral("one.uni")), {Header, QStringLiteral("ab\tR1\tname\t100")}), l, true);
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(r.counters.retired, 0);
        EXPECT_EQ(count(store(), QStringLiteral("price"), QStringLiteral("CROSSNUMBER = '0000000000'")), 0);
        // All 12000 rows are still live, with none marked by the all-zero cross number.
        EXPECT_EQ(count(store(), QStringLiteral("price"), QStringLiteral("SUPPLIER = 'SUP1'")), 12000);
        EXPECT_TRUE(crossIndexPresent());
    }
}

TEST_P(PriceImportTest, RepeatedPartsWithinOneSliceShareTheirCrossRowAndTheLastLineWins)
{
    // A part written twice with the same key keeps the last line; the same part in another group reuses
    // the cross row the first line added; quotes and backslashes in part numbers are data, nothing else.
    const PriceImportResult r = load({Header, QStringLiteral("ab\tA\"1\\x,{y}\tfirst\t100\t1"),
                                      QStringLiteral("cd\tA\"1\\x,{y}\tother\t300"),
                                      QStringLiteral("ab\tA\"1\\x,{y}\tsecond\t200\t2")});
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // Part numbers are stored upper-cased, so x and y become X and Y while the quote, backslash,
    // comma and braces are kept.
    const QString part = QStringLiteral("A\"1\\X,{Y}");
    // One cross row serves the part in both groups.
    EXPECT_EQ(count(store(), QStringLiteral("cross")), 1);
    // One row per group remains, AB and CD; the repeated AB line replaced its earlier row.
    EXPECT_EQ(count(store(), QStringLiteral("price")), 2);
    SqlQuery q(store(), QStringLiteral("SELECT PARTNAME, ROZNICA, WH0, CROSSNUMBER FROM price WHERE PARTNUMBER = :p AND GROUPCODE = 'AB'"));
    q.bind(QStringLiteral("p"), part).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("PARTNAME")), QStringLiteral("second"));
    // The stock 2 comes from the last AB line, not the first.
    EXPECT_EQ(q.integer(QStringLiteral("WH0")), 2);
    EXPECT_EQ(q.text(QStringLiteral("CROSSNUMBER")), crossOf(part));
    // A second load finds the part and its short number without a question.
    ScriptedListener l;
    load(writeUni(path(QStringLiteral("again.uni")), {Header, QStringLiteral("ab\tA\"1\\x,{y}\tthird\t100")}), l);
    // The exact part number is found, so no question is asked.
    EXPECT_TRUE(l.asked.isEmpty());
    EXPECT_EQ(count(store(), QStringLiteral("cross")), 1);
}

TEST_P(PriceImportTest, CommandLineImportPrintsTheCounters)
{
    const QString f = writeUni(path(QStringLiteral("cli.uni")), {Header, QStringLiteral("ab\tP1\tn\t100"), QStringLiteral("x\tP2")});
    QString out, err;
    // The coefficient and date given on the command line override the header's.
    ASSERT_EQ(runCli({QStringLiteral("import-uni"), QStringLiteral("--home"), db().home().path(), f,
                      QStringLiteral("--coefficient"), QStringLiteral("1,5"), QStringLiteral("--date"),
                      QStringLiteral("03.04.2005")}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Обработано:\t2\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Ошибок:\t1\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("Удалено:\t0\n")));
    // 1.00 × 1.5 = 1.5, stored as 15000.
    EXPECT_EQ(priceOf(QStringLiteral("P1"), QStringLiteral("ROZNICA")), QStringLiteral("15000"));
    EXPECT_EQ(priceOf(QStringLiteral("P1"), QStringLiteral("PRICEDATA")).left(10), QStringLiteral("2005-04-03"));
    // An unrecognised value for --on-known-short makes the command exit with a nonzero code.
    EXPECT_NE(runCli({QStringLiteral("import-uni"), QStringLiteral("--home"), db().home().path(), f,
                      QStringLiteral("--on-known-short"), QStringLiteral("maybe")}, &out, &err), 0);
}

INSTANTIATE_ENGINES(PriceImportTest);

} // namespace

// The look-up filter spares the searches of certainly new parts; its answers must stay those of the
// searches, and a dictionary row written meanwhile by another connection must still be found.
TEST_P(PriceImportTest, LookupFilterKeepsTheAnswersAndNoticesOtherWriters)
{
    // KNOWN-1 is known by its exact number. SAME.SHORT holds the short number that SAME-SHORT also
    // reduces to.
    addCross(store(), QStringLiteral("KNOWN-1"), QStringLiteral("KNOWN1"), QStringLiteral("0000000500"));
    addCross(store(), QStringLiteral("SAME.SHORT"), QStringLiteral("SAMESHORT"), QStringLiteral("0000000600"));
    // Opens a second connection during the dialog and writes LATER's cross row there, before
    // answering New.
    class OtherWriter : public ScriptedListener
    {
    public:
        StoreConfig config;
        CrossAnswer askCross(const QString &part, const QString &name, const QStringList &numbers) override
        {
            Store other(config);
            other.open();
            addCross(other, QStringLiteral("LATER"), QStringLiteral("LATER"), QStringLiteral("0000000700"));
            ScriptedListener::askCross(part, name, numbers);
            return {CrossAnswer::New, {}};
        }
    } l;
    l.config = db().config();
    // With two lines a slice, the filter exists from the third data line on, and N1 then appears
    // again.
    const QStringList lines = {Header,
                               QStringLiteral("ab\tN1\tn\t100"),
                               QStringLiteral("ab\tN2\tn\t100"), // the first slice ends here: the filter is built
                               QStringLiteral("ab\tKNOWN-1\tn\t100"),
                               QStringLiteral("ab\tN1\tn\t100\t3"),
                               QStringLiteral("ab\tSAME-SHORT\tn\t100"),
                               QStringLiteral("ab\tLATER\tn\t100")};
    PriceImport import(store(), l);
    PriceImportOptions o;
    o.file = writeUni(path(QStringLiteral("f.uni")), lines);
    o.supplierName = QStringLiteral("Поставщик");
    o.coefficient = Money::fromInt(1);
    o.errorLog = errorLog();
    o.sliceLines = 2;
    // Turns on the look-up filter this test exercises.
    o.lookupFilter = 1;
    const PriceImportResult r = import.run(o);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // All six data lines are processed without an error.
    EXPECT_EQ(r.counters.lines, 6);
    // Only SAME-SHORT raises a question. LATER was written by the other connection after the
    // filter was built, yet it is still found and keeps 700.
    ASSERT_EQ(l.asked.size(), 1);
    EXPECT_EQ(l.asked[0].first, QStringLiteral("SAME-SHORT"));
    EXPECT_EQ(priceOf(QStringLiteral("KNOWN-1"), QStringLiteral("CROSSNUMBER")), QStringLiteral("0000000500"));
    // The second N1 line updates the row the first slice wrote, and one cross row serves both.
    EXPECT_EQ(priceOf(QStringLiteral("N1"), QStringLiteral("WH0")), QStringLiteral("3"));
    EXPECT_EQ(priceOf(QStringLiteral("LATER"), QStringLiteral("CROSSNUMBER")), QStringLiteral("0000000700"));
    EXPECT_EQ(count(store(), QStringLiteral("cross"), QStringLiteral("PARTNUMBER = 'N1'")), 1);
}

// The load relies on its own checks while it runs; once it ends, however it ends, the store's own checks
// apply again to everything else written on the connection.
TEST_P(PriceImportTest, StoreChecksApplyAgainAfterALoad)
{
    // Writes an 11-character cross number into a column that holds 10. Outside a load the store
    // must refuse it.
    const auto tooLongWrite = [&] {
        SqlQuery q(store(), QStringLiteral("INSERT INTO \"cross\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) VALUES (:p, :s, :c)"));
        q.bind(QStringLiteral("p"), QStringLiteral("X")).bind(QStringLiteral("s"), QStringLiteral("X"));
        q.bind(QStringLiteral("c"), QStringLiteral("00000000001")).exec();
    };
    EXPECT_TRUE(load({Header, QStringLiteral("ab\tP1\tn\t100")}).error.isEmpty());
    EXPECT_THROW(tooLongWrite(), StoreError);
    // 99999 in the first stock field makes the load fail. The check must still be back after a
    // failed load.
    const PriceImportResult refused = load({Header, QStringLiteral("ab\tP2\tn\t100\t99999")});
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_THROW(tooLongWrite(), StoreError);
}
