#include "ExchangeFilesFixture.h"

#include "exchange/GroupExchange.h"
#include "exchange/PriceImport.h"
#include "exchange/PriceListExport.h"
#include "sales/DiscountFiles.h"
#include "store/StoreError.h"

using namespace ExchangeFiles;

namespace {

// Frame line of the error log header, written above and below the column titles.
const QString Dashes = QStringLiteral("----+------+-------------------------------------------------------------------");

TEST(UngLineTest, ParsesCodeNameAndClampedDiscount)
{
    const struct
    {
        const char *line;
        bool valid;
        const char *code, *name;
        bool hasDiscount;
        int discount;
    } cases[] = {
        {"ab\tФильтры\t15", true, "AB", "Фильтры", true, 15},
        {" a\tx", true, "A", "x", false, 0},                 // two characters before trimming
        {"ab\t\t150", true, "AB", "", true, 99},
        {"ab\tx\t9999999999999999999999999", true, "AB", "x", true, 99},
        {"ab\tx\t0000000000000000000000007", true, "AB", "x", true, 7},
        {"ab\tx\t1O", true, "AB", "x", false, 0},            // letter O: no discount
        {"ab\tx\t1\t2", true, "AB", "x", false, 0},          // the rest of the line is the discount
        {"ab\tx\t", true, "AB", "x", false, 0},
        {"a\tx\t5", false, "", "", false, 0},
        {"abc", false, "", "", false, 0},
        {"  \tx\t5", false, "", "", false, 0},
        {"", false, "", "", false, 0},
    };
    // As the cases show, codes are trimmed and upper-cased; " a" passes as A while "a", a blank
    // code and "abc" fail. The discount is the whole rest of the line after the second tab,
    // clamped to 99: 150 and an overflowing value both give 99, leading zeros give 7, and 1O, 1
    // TAB 2 or nothing mean no discount.
    for (const auto &c : cases) {
        // Lines are given as Windows-1251 bytes, as they come from a file.
        const UngLine l = UngLine::parse(cp1251(QString::fromUtf8(c.line)));
        EXPECT_EQ(l.valid, c.valid) << c.line;
        // Fields of an invalid line are not checked.
        if (!c.valid)
            continue;
        EXPECT_EQ(l.code, QString::fromUtf8(c.code)) << c.line;
        EXPECT_EQ(l.name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(l.hasDiscount, c.hasDiscount) << c.line;
        EXPECT_EQ(l.discount, c.discount) << c.line;
    }
}

class GroupExchangeTest : public EngineTest
{
protected:
    QString importDir()
    {
        QDir().mkpath(db().home().importDir());
        return db().home().importDir();
    }
    // Every call rewrites the same g.ung.
    QString file(const QByteArray &bytes) { return writeBytes(QDir(importDir()).filePath(QStringLiteral("g.ung")), bytes); }
    QString group(Store &s, const QString &code, const QString &supplier)
    {
        SqlQuery q(s, QStringLiteral("SELECT NAME, DISCOUNT FROM groups WHERE CODE = :c AND SUPPLIER = :s"));
        q.bind(QStringLiteral("c"), code).bind(QStringLiteral("s"), supplier).exec();
        return q.next() ? q.text(QStringLiteral("NAME")) + QLatin1Char('|') + q.text(QStringLiteral("DISCOUNT"))
                        : QStringLiteral("<none>");
    }
};

TEST_P(GroupExchangeTest, ImportUpdatesAddsAndLogsEachLine)
{
    addSupplier(store(), QStringLiteral("SUP1"), false, QStringLiteral("Поставщик Один"));
    addGroup(store(), QStringLiteral("FLT"), QStringLiteral("SUP1"), 10, QStringLiteral("Фильтры"));
    addGroup(store(), QStringLiteral("OIL"), QStringLiteral("SUP1"), 12, QStringLiteral("Масла"));
    // A 61-character name, which the import refuses.
    const QString longName(61, QChar(u'Я'));
    // The header is lower case and names sup1, which still matches the existing SUP1, so no
    // supplier is added; the text after the name shows up as the date in the question.
    const QString f = file(cp1251Lines({QStringLiteral("unigroup\tsup1\tПоставщик Один\t01.03.2026\tи далее"),
                                        QStringLiteral("FLT\t\t15"),            // the discount alone changes
                                        QStringLiteral("oil\tМасла моторные\t1O"), // the name alone changes
                                        QStringLiteral("new\t\t150"),
                                        QStringLiteral("X\tбез кода"),
                                        QStringLiteral("LONG\t") + longName + QStringLiteral("\t5"),
                                        QStringLiteral("GEAR\tКоробка")}));

    const UngHeader h = GroupExchange::inspect(f);
    EXPECT_EQ(GroupExchange::questionText(h),
              QStringLiteral("Хотите загрузить группы/скидки ?\r\rПоставщик: Поставщик Один\r"
                             "Дата актуальности: 01.03.2026\tи далее"));
    // Six data lines, the header not counted: FLT and oil update, new and GEAR are added, X and
    // LONG fail.
    const UngImportResult r = GroupExchange::importFile(store(), QStringLiteral("M"), f, importDir());
    EXPECT_EQ(r.lines, 6);
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.errors, 2);
    EXPECT_FALSE(r.supplierAdded);

    // An empty name keeps the stored one.
    EXPECT_EQ(group(store(), QStringLiteral("FLT"), QStringLiteral("SUP1")), QStringLiteral("Фильтры|15"));
    // The discount 1O is not a number, so the old 12 stays while the name changes.
    EXPECT_EQ(group(store(), QStringLiteral("OIL"), QStringLiteral("SUP1")), QStringLiteral("Масла моторные|12"));
    // A new group with no name gets a generated name, and 150 is clamped to 99.
    EXPECT_EQ(group(store(), QStringLiteral("NEW"), QStringLiteral("SUP1")), QStringLiteral("Автозапчасти NEW|99"));
    // Without a discount field a new group gets 0.
    EXPECT_EQ(group(store(), QStringLiteral("GEAR"), QStringLiteral("SUP1")), QStringLiteral("Коробка|0"));
    // An over-long name is refused and logged, never cut.
    EXPECT_EQ(group(store(), QStringLiteral("LONG"), QStringLiteral("SUP1")), QStringLiteral("<none>"));

    const QByteArray log = readAll(QDir(importDir()).filePath(QStringLiteral("errors_g.log")));
    // Line numbers count data lines after the header, so X on the fourth data line is 000004;
    // error numbers start at 0001.
    const QByteArray head = cp1251Lines({Dashes, QStringLiteral("Err#|Line# |Contents"), Dashes,
                                         QStringLiteral("0001|000004|X\tбез кода")});
    EXPECT_TRUE(log.startsWith(head)) << log.toStdString();
    const QByteArray tail = log.mid(head.size());
    // The database error text follows " --> "; the check only needs it to mention the NAME column
    // and to keep the entry on one line.
    EXPECT_TRUE(tail.startsWith(cp1251(QStringLiteral("0002|000005|LONG\t") + longName + QStringLiteral("\t5 --> "))));
    EXPECT_TRUE(tail.contains("NAME")) << tail.toStdString();
    EXPECT_TRUE(tail.endsWith("\r\n"));
    EXPECT_EQ(tail.count("\r\n"), 1);
}

TEST_P(GroupExchangeTest, RefusesOtherFilesAndLevels)
{
    try {
        // A UNIPRICE header is refused with a message naming the UNIGROUP format.
        GroupExchange::inspect(file("UNIPRICE\tSUP1\tn\t01.01.2026\t100\r\n"));
        ADD_FAILURE();
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Выбранный файл не содержит\rгрупп/скидок в формате UNIGROUP !"));
    }
    // A header with no supplier fields is refused, and so is a missing file.
    EXPECT_THROW(GroupExchange::inspect(file("UNIGROUP\r\n")), UserError);
    EXPECT_THROW(GroupExchange::inspect(QDir(importDir()).filePath(QStringLiteral("none.ung"))), UserError);
    const QString ok = file("UNIGROUP\tNEW\tNew\t01.01.2026\r\nab\tx\t1\r\n");
    // Level B may not import, and no group is written before the refusal.
    EXPECT_THROW(GroupExchange::importFile(store(), QStringLiteral("B"), ok, importDir()), UserError);
    EXPECT_EQ(count(store(), QStringLiteral("groups")), 0);
    // Level M may not export groups.
    EXPECT_THROW(GroupExchange::exportGroups(store(), QStringLiteral("M"), importDir()), UserError);

    // Level A imports the same file; its unknown supplier NEW is added and the result carries a
    // reminder message.
    const UngImportResult r = GroupExchange::importFile(store(), QStringLiteral("A"), ok, importDir());
    EXPECT_TRUE(r.supplierAdded);
    EXPECT_EQ(r.supplierMessage(),
              QStringLiteral("В справочник добавлен новый поставщик:\rNew\r\rНе забудьте заполнить карточку клиента."));
    EXPECT_EQ(count(store(), QStringLiteral("supplier"), QStringLiteral("SUPPLIER = 'NEW'")), 1);
}

TEST_P(GroupExchangeTest, GroupExportByteForByte)
{
    setFirm(store(), QStringLiteral("Shop"), QStringLiteral("Магазин"), QStringLiteral("WH0"));
    addGroup(store(), QStringLiteral("FLT"), QStringLiteral("SUP1"), 10, QStringLiteral("Фильтры\tи масла"));
    addGroup(store(), QStringLiteral("BRK"), QStringLiteral("SUP1"), 0, QStringLiteral("Тормоза"));
    // A group with only code and supplier shows empty name and discount fields in the export.
    RowWriter::insert(store(), QStringLiteral("groups"),
                      {{QStringLiteral("CODE"), QStringLiteral("AAA")}, {QStringLiteral("SUPPLIER"), QStringLiteral("SUP2")}});
    // The file name follows the firm code in lower case: Shop gives shop_grp.txt.
    const QString path = GroupExchange::exportGroups(store(), QStringLiteral("D"), importDir());
    EXPECT_EQ(path, QDir(importDir()).filePath(QStringLiteral("shop_grp.txt")));
    // The tab inside FLT's name is written as a space so the row keeps five fields; rows come out
    // AAA, BRK, FLT, unlike the insertion order FLT, BRK, AAA.
    EXPECT_EQ(readAll(path), cp1251Lines({QStringLiteral("AAA\tSUP2\t\t\t3"), QStringLiteral("BRK\tSUP1\tТормоза\t0\t2"),
                                          QStringLiteral("FLT\tSUP1\tФильтры и масла\t10\t1")}));
}

// A shop sends a partner its discounts (client window) and its price list; the partner's purchase
// prices follow from both.
TEST_P(GroupExchangeTest, DiscountExportFeedsThePartnersPurchasePrices)
{
    Store &shop = store();
    setFirm(shop, QStringLiteral("SHOP"), QStringLiteral("Магазин"), QStringLiteral("WH0"));
    addSupplier(shop, QStringLiteral("AVT"), true);
    addGroup(shop, QStringLiteral("FLT"), QStringLiteral("AVT"), 0, QStringLiteral("Фильтры"));
    addGroup(shop, QStringLiteral("BRK"), QStringLiteral("AVT"), 0, QStringLiteral("Тормоза"));
    addPrice(shop, {"AVT", "OC-90", "FLT", "Фильтр", "0000000001", "200", {0, 3}});
    addPrice(shop, {"AVT", "BP-1", "BRK", "Колодки", "0000000002", "800", {0, 1}});
    // Client 7 is the partner whose discount rows are exported.
    RowWriter::insert(shop, QStringLiteral("clients"), {{QStringLiteral("ID"), 7}, {QStringLiteral("NAME"), QStringLiteral("Партнер")},
                                                        {QStringLiteral("TYPE"), QStringLiteral("Партнер")}});
    // BRK's discount is stored as 150 and reaches the partner clamped to 99.
    for (auto [code, discount] : {std::pair{"FLT", 15}, std::pair{"BRK", 150}})
        RowWriter::insert(shop, QStringLiteral("discount"),
                          {{QStringLiteral("CLIENT"), 7}, {QStringLiteral("CODE"), QString::fromLatin1(code)},
                           {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                           {QStringLiteral("NAME"), QString::fromLatin1(code) + QStringLiteral(" группа")},
                           {QStringLiteral("DISCOUNT"), discount}});
    const QString reports = db().home().reportsDir();
    QDir().mkpath(reports);
    const QString ung = DiscountFiles::writeExport(shop, reports, 7, QDate(2026, 3, 5));
    const QString uni = PriceListExport::run(shop, QStringLiteral("M"), PriceListExport::Kind::Uni, reports,
                                             QDate(2026, 3, 5)).path;

    TestStore partnerDb(engine());
    Store &partner = partnerDb.store();
    const QString dir = partnerDb.home().importDir();
    QDir().mkpath(dir);
    // The partner imports the shop's discounts as groups SHOP1 and SHOP2 of supplier SHOP, the
    // shop's firm code, named after the discount rows.
    const UngImportResult g = GroupExchange::importFile(partner, QStringLiteral("M"), ung, dir);
    EXPECT_EQ(g.added, 2);
    EXPECT_EQ(g.errors, 0);
    EXPECT_EQ(group(partner, QStringLiteral("SHOP1"), QStringLiteral("SHOP")), QStringLiteral("FLT группа|15"));
    EXPECT_EQ(group(partner, QStringLiteral("SHOP2"), QStringLiteral("SHOP")), QStringLiteral("BRK группа|99"));

    // Loading the shop's price list applies those discounts to the partner's purchase price: OC-90
    // at 200 with 15% gives 170, BP-1 at 800 with 99% gives 8.
    ASSERT_TRUE(loadUni(partner, uni, QDir(dir).filePath(QStringLiteral("errors.log"))).error.isEmpty());
    // PRICE holds the raw Money integer, so the expected value goes through
    // Money::parse(...).raw().
    EXPECT_EQ(scalar(partner, QStringLiteral("SELECT PRICE FROM price WHERE PARTNUMBER = 'OC-90'")),
              QString::number(Money::parse(QStringLiteral("170")).raw()));
    EXPECT_EQ(scalar(partner, QStringLiteral("SELECT PRICE FROM price WHERE PARTNUMBER = 'BP-1'")),
              QString::number(Money::parse(QStringLiteral("8")).raw()));
}

INSTANTIATE_ENGINES(GroupExchangeTest);

} // namespace
