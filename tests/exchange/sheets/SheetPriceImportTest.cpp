/*
 * Checks that a supplier's price list read from spreadsheet and text layouts ends up in the price
 * table exactly as the same list does through the UNI import, and that broken or mismatched files
 * load nothing. The fixture writes each file into the store's import directory and loads it
 * through SheetPriceImport with the listProfile mapping. It then compares priceRows(), a fixed
 * eleven-column dump of supplier SUP1's rows, against the UNI reference from uniRows(). Loads
 * share that table and one error log, so tests clear SUP1's rows between loads. Standalone tests
 * cover the value parsers, the CSV reader and column letters.
 */
#include "SheetFixtures.h"

#include "exchange/sheets/SheetPriceImport.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"

#include <QDir>

namespace {

// One list, as a supplier sends it: a title block, the header on row 5, a section row, prices, stock as
// numbers and as words. "=…" cells are numbers; the text layouts write them with the supplier's separators.
const Rows List = {
    {QStringLiteral("Прайс-лист ООО «Ромашка»")},
    {QStringLiteral("на 01.02.2024"), QString(), QStringLiteral("тел. 123-45-67")},
    {},
    {QStringLiteral("Артикул"), QStringLiteral("Бренд"), QStringLiteral("Наименование"),
     QStringLiteral("Цена, руб"), QStringLiteral("Москва"), QStringLiteral("Склад 2")},
    {QStringLiteral("0451103316"), QStringLiteral("BOSCH"), QStringLiteral("Фильтр масляный"),
     QStringLiteral("=1234.5"), QStringLiteral("=5"), QStringLiteral("есть")},
    {QStringLiteral("OC 90"), QStringLiteral("KNECHT"), QStringLiteral("Фильтр \"OC\"; новый"),
     QStringLiteral("=99.9"), QStringLiteral(">10"), QString()},
    {QStringLiteral("W 712/75"), QStringLiteral("MANN"), QStringLiteral("Фильтр"), QStringLiteral("=0"),
     QStringLiteral("=3"), QStringLiteral("=2")},
    {},
    {QString(), QString(), QStringLiteral("ФИЛЬТРЫ САЛОНА")},
    {QStringLiteral("15208-65F0A"), QStringLiteral("NISSAN"), QStringLiteral("Фильтр"),
     QStringLiteral("=1450"), QStringLiteral("много"), QStringLiteral("=1")},
};

// The same list in the UNI format: the maker is the group, Москва and Склад 2 the first two stock fields.
const QStringList UniList = {
    QStringLiteral("UNIPRICE\tSUP1\tРомашка\t01.02.2024\t100"),
    QStringLiteral("BOSCH\t0451103316\tФильтр масляный\t123450\t5\t1"),
    QStringLiteral("KNECHT\tOC 90\tФильтр \"OC\"; новый\t9990\t10\t"),
    QStringLiteral("MANN\tW 712/75\tФильтр\t0\t3\t2"),
    QStringLiteral("NISSAN\t15208-65F0A\tФильтр\t145000\t20\t1"),
};

// Maps fields to columns in three ways: by header text (part, price, WH0), by header text in
// another case (brand), and by column letter (name as C, WH1 as F). The stock words turn "есть"
// into 1 and "много" into 20, matching the UNI list's stock. The skip word covers the capitalised
// section row, so with the zero price the list yields only one failed line.
PriceProfile listProfile()
{
    PriceProfile p;
    p.name = QStringLiteral("Ромашка");
    p.supplier = QStringLiteral("SUP1");
    p.columns = {{QStringLiteral("part"), QStringLiteral("Артикул")},
                 {QStringLiteral("brand"),
                  QStringLiteral("бренд")}, // header texts match without regard to case
                 {QStringLiteral("name"), QStringLiteral("C")},
                 {QStringLiteral("price"), QStringLiteral("Цена, руб")},
                 {QStringLiteral("WH0"), QStringLiteral("Москва")},
                 {QStringLiteral("WH1"), QStringLiteral("F")}};
    p.stockWords = {{QStringLiteral("есть"), 1}, {QStringLiteral("много"), 20}};
    p.skipWords = {QStringLiteral("Фильтры салона")};
    return p;
}

// Overrides nothing, so each import gets PriceImportListener's own behaviour.
class Listener : public PriceImportListener
{
};

class SheetPriceImportTest : public EngineTest
{
protected:
    // Every written file and the error log live in the store home's import directory.
    QString path(const QString &name) { return QDir(db().home().importDir()).filePath(name); }
    QString errorLog() { return path(QStringLiteral("errors.log")); }

    // Builds the options every load shares: the given file and profile, a fixed supplier name and
    // price date, and the one error log that the log assertions read back.
    SheetImportOptions options(const QString &file, const PriceProfile &profile = listProfile())
    {
        SheetImportOptions o;
        o.file = file;
        o.profile = profile;
        o.supplierName = QStringLiteral("Ромашка");
        o.priceDate = QDate(2024, 2, 1);
        o.errorLog = errorLog();
        return o;
    }
    // Each call uses a fresh importer and listener. Faults in single rows come back in the
    // result's counters, while a file that cannot be read at all throws UserError, which the
    // refusal tests catch.
    PriceImportResult load(const QString &file, const PriceProfile &profile = listProfile())
    {
        Listener l;
        SheetPriceImport import(store(), l);
        return import.load(options(file, profile));
    }
    // Dumps SUP1's rows as one pipe-joined string per row, with eleven columns in a fixed order
    // and sorted by part number then group, so loads from different layouts compare as plain text;
    // field 5 of each string is ROZNICA.
    QStringList priceRows()
    {
        SqlQuery q(store(),
                   QStringLiteral(
                       "SELECT * FROM price WHERE SUPPLIER = 'SUP1' ORDER BY PARTNUMBER, GROUPCODE"));
        q.exec();
        QStringList rows;
        while (q.next()) {
            QStringList r;
            for (const char *c : {"PARTNUMBER", "GROUPCODE", "PARTNAME", "CROSSNUMBER", "PRICE", "ROZNICA",
                                  "WH0", "WH1", "WH2", "SUPNAME", "PRICEDATA"})
                r << q.value(QString::fromLatin1(c)).toString();
            rows << r.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Empties SUP1's price rows so the next load starts from the same empty table.
    void clearPrice() { store().execute(QStringLiteral("DELETE FROM price WHERE SUPPLIER = 'SUP1'")); }
    qint64 priceCount()
    {
        return count(store(), QStringLiteral("price"), QStringLiteral("SUPPLIER = 'SUP1'"));
    }
    // Produces the reference result. It writes UniList, reads its header with inspect to get the
    // supplier name, coefficient and price date, runs the UNI import with them and returns
    // priceRows() joined by line feeds. The rows stay in the table, so callers clear them before
    // their own load.
    QString uniRows()
    {
        Listener l;
        PriceImport import(store(), l);
        const QString file = writeUni(path(QStringLiteral("list.uni")), UniList);
        const UniFileInfo info = PriceImport::inspect(store(), file);
        PriceImportOptions o;
        o.file = file;
        o.supplierName = info.header.name;
        o.coefficient = info.coefficient;
        o.priceDate = info.priceDate;
        o.errorLog = errorLog();
        import.run(o);
        return priceRows().join(QLatin1Char('\n'));
    }
};

// The same list as UNI, .xlsx, .ods and .csv (both encodings, both separator habits) gives the same rows.
TEST_P(SheetPriceImportTest, EveryLayoutLoadsTheRowsTheUniListLoads)
{
    const QString expected = uniRows();
    ASSERT_EQ(expected.count(QLatin1Char('\n')), 2)
        << expected.toStdString(); // three rows; the zero price fails
    clearPrice();
    // Writes a number the comma-decimal way: 1234.5 becomes "1234.50", then "1234,50"; at seven
    // characters a no-break space goes in before the last six. 99.9 becomes "99,90" and stays
    // short, and the stock 5 becomes "5,00".
    const auto commaDecimals = [](const QString &n) {
        QString t = QString::number(n.toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
        if (t.size() > 6)
            t.insert(t.size() - 6,
                     QChar(0x00A0)); // "1 234,50" with a no-break space, as office programs write it
        return t;
    };
    // The dot-decimal habit: 1234.5 gives "1234.50" and then "1,234.50", a comma thousands
    // separator that dotProfile declares.
    const auto dotDecimals = [](const QString &n) {
        QString t = QString::number(n.toDouble(), 'f', 2);
        if (t.size() > 6)
            t.insert(t.size() - 6, QLatin1Char(','));
        return t;
    };
    // Only the UTF-8 CSV uses dot decimals, so only it gets a profile with the separators swapped.
    PriceProfile dotProfile = listProfile();
    dotProfile.decimal = QStringLiteral(".");
    dotProfile.thousands = QStringLiteral(",");
    // Each layout comes with the profile that reads it: the .ods is read from sheet 2, the
    // Windows-1251 CSV uses semicolons and comma decimals, the UTF-8 CSV starts with a byte order
    // mark and uses commas, and the .txt uses tabs.
    const QList<std::pair<QString, PriceProfile>> files = {
        {writeXlsx(path(QStringLiteral("list.xlsx")), List), listProfile()},
        {writeOds(path(QStringLiteral("list.ods")), List),
         [] {
             PriceProfile p = listProfile();
             p.sheet = 2;
             return p;
         }()},
        {writeBytes(path(QStringLiteral("list1251.csv")),
                    cp1251(csvText(List, QLatin1Char(';'), commaDecimals))),
         listProfile()},
        {writeBytes(path(QStringLiteral("listutf8.csv")),
                    "\xEF\xBB\xBF" + csvText(List, QLatin1Char(','), dotDecimals).toUtf8()),
         dotProfile},
        {writeBytes(path(QStringLiteral("list.txt")),
                    csvText(List, QLatin1Char('\t'), commaDecimals).toUtf8()),
         listProfile()},
    };
    for (const auto &[file, profile] : files) {
        SCOPED_TRACE(file.toStdString());
        // The same table and log serve every layout, so each pass must start from an empty table.
        const PriceImportResult r = load(file, profile);
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.counters.errors, 1); // the zero price
        EXPECT_EQ(priceRows().join(QLatin1Char('\n')), expected);
        // The log names the sheet's own row.
        EXPECT_TRUE(readAll(errorLog()).contains("0003|000007|MANN\tW 712/75\t"));
        // Cleared after every layout so each comparison sees only that file's rows.
        clearPrice();
    }
}

TEST_P(SheetPriceImportTest, OldExcelFileLoadsTheSameRows)
{
    // writeXls returns an empty path when its writing helper is unavailable, and the test is
    // skipped then.
    const QString xls = writeXls(path(QStringLiteral("list.xls")), List);
    if (xls.isEmpty())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel (libspreadsheet-writeexcel-perl) is not installed";
    const QString expected = uniRows();
    clearPrice();
    const PriceImportResult r = load(xls);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(priceRows().join(QLatin1Char('\n')), expected);
}

TEST_P(SheetPriceImportTest, DryRunShowsWhatWouldLoadAndWritesNothing)
{
    const QString file = writeXlsx(path(QStringLiteral("list.xlsx")), List);
    // This first load sets the baseline that the dry run compares prices against.
    ASSERT_TRUE(load(file).error.isEmpty());
    const QStringList before = priceRows();
    const qint64 crossRows = count(store(), QStringLiteral("cross"));

    Rows next = List;
    next[4][3] = QStringLiteral("=1300"); // BOSCH: a new price
    next.append({QStringLiteral("AB-1"), QStringLiteral("BOSCH"), QStringLiteral("Новый"),
                 QStringLiteral("=10"), QStringLiteral("нет"),
                 QString()}); // a new part; "нет" is no stock word: 0004
    next.append({QStringLiteral("--"), QStringLiteral("BOSCH"), QString(), QStringLiteral("=10")}); // 0002
    const QString nextFile = writeXlsx(path(QStringLiteral("next.xlsx")), next);
    Listener l;
    SheetPriceImport import(store(), l);
    SheetImportOptions o = options(nextFile);
    // With fullReload, rows missing from the file would be retired; every part of the first load
    // is still present, so retired stays 0.
    o.fullReload = true;
    // Counts and previews everything the load would do, then leaves the store as it was, as the
    // checks at the end confirm.
    const SheetDryRun d = import.dryRun(o);

    EXPECT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    // Loaded 4: BOSCH, KNECHT, NISSAN and AB-1. Failed 2: MANN's zero price (0003) and the "--"
    // part (0002). The one warning is AB-1's unknown stock word; only AB-1 is new and only BOSCH's
    // price changed.
    EXPECT_EQ(d.loaded, 4);
    EXPECT_EQ(d.failed, 2);
    EXPECT_EQ(d.warnings, 1);
    EXPECT_EQ(d.newRows, 1);
    EXPECT_EQ(d.priceChanged, 1);
    EXPECT_EQ(d.counters.retired, 0);
    EXPECT_EQ(d.byCode.value(QStringLiteral("0003")), 1);
    EXPECT_EQ(d.byCode.value(QStringLiteral("0002")), 1);
    // Preview entries follow the sheet: BOSCH on row 5, KNECHT on 6 and MANN on 7, whose entry
    // carries its error code instead of prices.
    ASSERT_GE(d.preview.size(), 3);
    EXPECT_EQ(d.preview[0].row, 5);
    EXPECT_EQ(d.preview[0].part, QStringLiteral("0451103316"));
    ASSERT_TRUE(d.preview[0].retail && d.preview[0].oldRetail);
    EXPECT_EQ(d.preview[0].retail->toPlainString(2), QStringLiteral("1300.00"));
    EXPECT_EQ(d.preview[0].oldRetail->toPlainString(2), QStringLiteral("1234.50"));
    EXPECT_EQ(d.preview[2].error, QStringLiteral("0003"));

    // Nothing of it stays, and the load's own log is left as the last load wrote it.
    EXPECT_EQ(priceRows(), before);
    EXPECT_EQ(count(store(), QStringLiteral("cross")), crossRows);
    EXPECT_FALSE(readAll(errorLog()).contains("AB-1"));
}

// A file that turns out broken only at its end still loads nothing.
TEST_P(SheetPriceImportTest, HostileOrBrokenFilesAreRefusedWithNothingLoaded)
{
    // 50 MiB of zeros, which compress to almost nothing, as the only worksheet of a workbook that
    // the compression check must refuse.
    const QByteArray zeros(50 << 20, '\0');
    // Row 5 is complete before the XML breaks off inside row 6, so the zero count below shows that
    // even the good row is not kept.
    QByteArray cut =
        QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<sheetData><row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>0451103316</t></is></c>"
                       "<c r=\"D5\"><v>10</v></c></row><row r=\"6\"><c r=")
            .toUtf8();
    const QByteArray workbook = "<workbook><sheets><sheet name=\"P\" sheetId=\"1\"/></sheets></workbook>";
    struct Case
    {
        QString file;
        QString message;
    };
    // Each file is paired with a phrase its UserError message must contain: the zero-filled sheet,
    // an entry named to climb out of the folder, the cut sheet, a .xlsx that is no zip, a .ods
    // with only a zip signature, and text with a zero byte after each character.
    const QList<Case> cases = {
        {writeZip(path(QStringLiteral("bomb.xlsx")),
                  {{QStringLiteral("xl/workbook.xml"), workbook},
                   {QStringLiteral("xl/worksheets/sheet1.xml"), zeros}}),
         QStringLiteral("сжата подозрительно сильно")},
        {writeZip(path(QStringLiteral("climb.xlsx")),
                  {{QStringLiteral("xl/workbook.xml"), workbook},
                   {QStringLiteral("../../etc/cron.d/x"), "x"}}),
         QStringLiteral("недопустимое имя")},
        {writeZip(path(QStringLiteral("cut.xlsx")),
                  {{QStringLiteral("xl/workbook.xml"), workbook},
                   {QStringLiteral("xl/worksheets/sheet1.xml"), cut}}),
         QStringLiteral("ошибка XML")},
        {writeBytes(path(QStringLiteral("fake.xlsx")), "not a zip at all"), QStringLiteral("повреждён")},
        {writeBytes(path(QStringLiteral("fake.ods")), "PK\x03\x04 broken"),
         QStringLiteral("не читается как архив")},
        {writeBytes(path(QStringLiteral("utf16.csv")), QByteArray("A\0r\0t\0;\0", 8)),
         QStringLiteral("кодировка")},
    };
    // The columns are given only by letter, so no case depends on a header text being found.
    PriceProfile p = listProfile();
    p.headerRow = 0;
    p.columns = {{QStringLiteral("part"), QStringLiteral("A")},
                 {QStringLiteral("price"), QStringLiteral("D")}};
    // Every case must throw, and every case must leave SUP1 with no rows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        try {
            load(c.file, p);
            ADD_FAILURE() << "no error";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
        EXPECT_EQ(priceCount(), 0);
    }
}

TEST_P(SheetPriceImportTest, MissingColumnOrHeaderIsNamed)
{
    const QString file = writeXlsx(path(QStringLiteral("list.xlsx")), List);
    PriceProfile p = listProfile();
    // A mapped header that the sheet lacks must be named in the error.
    p.columns[QStringLiteral("WH2")] = QStringLiteral("Склад Тверь");
    try {
        load(file, p);
        ADD_FAILURE() << "no error";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Склад Тверь"))) << e.message().toStdString();
    }
    p = listProfile();
    p.headerRow = 2; // the title block's second row holds none of the header texts
    try {
        load(file, p);
        ADD_FAILURE() << "no error";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("нет столбца «"))) << e.message().toStdString();
    }
    // Neither refusal wrote anything.
    EXPECT_EQ(priceCount(), 0);
}

// A profile is kept in the store, and the supplier's next file of the same layout finds it by its header.
TEST_P(SheetPriceImportTest, KeptProfileIsChosenByTheHeaderRow)
{
    PriceProfile p = listProfile();
    // Rates are kept as the typed text, decimal comma included, and must come back unchanged after
    // the load.
    p.rates = {{QStringLiteral("USD"), QStringLiteral("92,5")}};
    PriceProfiles::save(store(), p);
    PriceProfile other = listProfile();
    other.name = QStringLiteral("Другой");
    other.supplier = QStringLiteral("SUP2");
    // A second profile with the same columns but supplier SUP2 shows that the supplier argument
    // narrows the choice.
    PriceProfiles::save(store(), other);
    const QString file = writeXlsx(path(QStringLiteral("list.xlsx")), List);
    {
        std::unique_ptr<SheetReader> reader = SheetReader::open(file);
        // Freshly saved profiles carry no header row, so nothing can be matched to this file yet.
        EXPECT_FALSE(SheetPriceImport::chooseProfile(store(), *reader)) << "no header row kept yet";
    }
    // Loading through the kept profile records the sheet's header row into it, as the headers
    // check below shows.
    ASSERT_TRUE(load(file, *PriceProfiles::find(store(), p.name)).error.isEmpty());

    const std::optional<PriceProfile> kept = PriceProfiles::find(store(), p.name);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->rates.value(QStringLiteral("USD")), QStringLiteral("92,5"));
    EXPECT_EQ(kept->headers.value(0), QStringLiteral("Артикул"));
    std::unique_ptr<SheetReader> reader = SheetReader::open(file);
    // The kept header plus the supplier chooses the profile: "sup1" finds SUP1's profile despite
    // the case, while asking for SUP2 finds none.
    const std::optional<PriceProfile> chosen =
        SheetPriceImport::chooseProfile(store(), *reader, QStringLiteral("sup1"));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, p.name);
    EXPECT_FALSE(SheetPriceImport::chooseProfile(store(), *reader, QStringLiteral("SUP2")));

    Rows moved = List; // another header: the profile no longer fits on its own
    moved[3][0] = QStringLiteral("Код");
    std::unique_ptr<SheetReader> movedReader =
        SheetReader::open(writeXlsx(path(QStringLiteral("moved.xlsx")), moved));
    // One changed header text is enough for no profile to be chosen.
    EXPECT_FALSE(SheetPriceImport::chooseProfile(store(), *movedReader));

    EXPECT_TRUE(PriceProfiles::remove(store(), p.name));
    EXPECT_FALSE(PriceProfiles::find(store(), p.name));
}

TEST_P(SheetPriceImportTest, CurrencyColumnConvertsByTheProfilesRates)
{
    const Rows rows = {{QStringLiteral("Код"), QStringLiteral("Цена"), QStringLiteral("Вал")},
                       {QStringLiteral("AA-1"), QStringLiteral("=10"), QStringLiteral("USD")},
                       {QStringLiteral("AA-2"), QStringLiteral("=10"), QString()},
                       {QStringLiteral("AA-3"), QStringLiteral("=10"), QStringLiteral("JPY")}};
    PriceProfile p = listProfile();
    p.columns = {{QStringLiteral("part"), QStringLiteral("Код")},
                 {QStringLiteral("price"), QStringLiteral("Цена")},
                 {QStringLiteral("currency"), QStringLiteral("Вал")}};
    // The group is fixed for every row, and with no name column the stored name comes out as
    // Автозапчасти.
    p.group = QStringLiteral("ALL");
    // Rows with an empty currency cell fall back to the profile's RUB at rate 1.
    p.currency = QStringLiteral("RUB");
    p.rate = QStringLiteral("1");
    p.rates = {{QStringLiteral("USD"), QStringLiteral("92,5")}};
    const PriceImportResult r = load(writeXlsx(path(QStringLiteral("cur.xlsx")), rows), p);
    EXPECT_EQ(r.counters.errors, 1); // JPY has no rate
    const QStringList got = priceRows();
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("AA-1|ALL|Автозапчасти|")));
    // Field 5 is ROZNICA: AA-1 at 10 USD times 92,5 gives 925.00, and AA-2 with no currency keeps
    // 10.00.
    EXPECT_EQ(Money::fromStore(got[0].section(QLatin1Char('|'), 5, 5))->toPlainString(2),
              QStringLiteral("925.00"));
    EXPECT_EQ(Money::fromStore(got[1].section(QLatin1Char('|'), 5, 5))->toPlainString(2),
              QStringLiteral("10.00"));
}

// Instantiates this fixture's parameterised tests.
INSTANTIATE_ENGINES(SheetPriceImportTest);

// priceField returns the price times the rate in hundredths, as text. "1 234,50", "1,234.50" and
// "1.234,50" all read as 1234.50 and give 123450, while "12.345" rounds to 12.35 and gives 1235.
// "-5", "abc" and "=" come back unchanged.
TEST(SheetValuesTest, PricesAndStockAsSuppliersWriteThem)
{
    PriceProfile p;
    p.stockWords = {{QStringLiteral("есть"), 1}, {QStringLiteral("много"), 50}};
    struct Case
    {
        const char *text;
        bool number;
        const char *price;
    };
    const Case prices[] = {
        {"1 234,50", false, "123450"}, {"1,234.50", false, "123450"}, {"1.234,50", false, "123450"},
        {"99,9 руб.", false, "9990"},  {"12.345", false, "1235"},     {"=", false, "="},
        {"1234.5", true, "123450"},    {"1.2345E3", true, "123450"},  {"0,00", false, "0"},
        {"-5", false, "-5"},           {"abc", false, "abc"},         {"", false, ""},
    };
    for (const Case &c : prices)
        EXPECT_EQ(SheetValues::priceField({QString::fromUtf8(c.text), c.number}, p, QStringLiteral("1")),
                  QString::fromUtf8(c.price))
            << c.text;
    // The rate multiplies: 10 at rate 1,5 is 15.00, written 1500.
    EXPECT_EQ(SheetValues::priceField({QStringLiteral("10"), true}, p, QStringLiteral("1,5")),
              QStringLiteral("1500"));

    // stockField matches stock words regardless of case and takes the number out of ">10", "более
    // 100", "10+" and "1 000 шт.". It drops zero decimals ("5,00" gives 5) but keeps a real
    // fraction from a number cell (2.5); unknown words and empty text stay as they were.
    const Case stock[] = {
        {"есть", false, "1"}, {"МНОГО", false, "50"},       {">10", false, "10"}, {"более 100", false, "100"},
        {"10+", false, "10"}, {"1 000 шт.", false, "1000"}, {"5,00", false, "5"}, {"3", true, "3"},
        {"2.5", true, "2.5"}, {"нет", false, "нет"},        {"", false, ""},
    };
    for (const Case &c : stock)
        EXPECT_EQ(SheetValues::stockField({QString::fromUtf8(c.text), c.number}, p),
                  QString::fromUtf8(c.price))
            << c.text;
}

// The same text must read alike in Windows-1251, UTF-8, UTF-8 with a byte order mark, and UTF-16
// little-endian with its mark. It mixes CRLF and bare line feeds, quotes a field that holds the
// delimiter, doubles quotes inside a quoted field and puts a line feed inside one.
TEST(SheetReaderTest, CsvQuotesDelimitersAndEncodings)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral(
        "Прайс\r\n\"Код\";\"Имя\";Цена\r\n\"A;1\";\"Фильтр \"\"X\"\"\nвторая строка\";1,5\r\nB2;Ремень;2\n");
    const QList<QByteArray> encodings = {cp1251(text), text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(),
                                         QByteArray("\xFF\xFE")
                                             + QByteArray(reinterpret_cast<const char *>(text.utf16()),
                                                          text.size() * 2)};
    for (const QByteArray &bytes : encodings) {
        const QString file = writeBytes(dir.filePath(QStringLiteral("l.csv")), bytes);
        std::unique_ptr<SheetReader> r = SheetReader::open(file);
        QList<SheetRow> rows = SheetPriceImport::firstRows(*r, 0, 10);
        ASSERT_EQ(rows.size(), 4);
        EXPECT_EQ(rows[0].text(0), QStringLiteral("Прайс"));
        // Row numbers are 1-based: the title is row 1 and the header row 2.
        EXPECT_EQ(rows[2].number, 3);
        EXPECT_EQ(rows[2].text(0), QStringLiteral("A;1"));
        // Doubled quotes collapse to one, and the quoted line feed stays in the cell.
        EXPECT_EQ(rows[2].text(1), QStringLiteral("Фильтр \"X\"\nвторая строка"));
        EXPECT_EQ(rows[2].text(2), QStringLiteral("1,5"));
        EXPECT_EQ(rows[3].number,
                  4); // rows are records, as a spreadsheet opens the file: the quoted line end is no row
        EXPECT_EQ(rows[3].text(1), QStringLiteral("Ремень"));
    }
}

// Column indexes are zero-based and letters are read regardless of case: AB is 1×26+1 = 27. A
// header text such as "Цена" gives -1.
TEST(SheetReaderTest, ColumnLetters)
{
    EXPECT_EQ(SheetReader::columnIndex(QStringLiteral("a")), 0);
    EXPECT_EQ(SheetReader::columnIndex(QStringLiteral("AB")), 27);
    EXPECT_EQ(SheetReader::columnIndex(QStringLiteral("Цена")), -1);
    EXPECT_EQ(SheetReader::columnLetters(27), QStringLiteral("AB"));
    EXPECT_EQ(SheetReader::columnLetters(0), QStringLiteral("A"));
}

} // namespace
