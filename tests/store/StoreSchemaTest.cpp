/*
 * Checks, on each engine, that initializing a store builds what Schema::tables() describes, stores
 * only password hashes, and refuses over-wide, out-of-range and missing values with messages that
 * name the column. It also checks that Dialect::fold matches Cyrillic case and that reopening
 * restores dropped indexes. The StoreSchema fixture derives from EngineTest, so each TEST_P gets a
 * new initialized store, and INSTANTIATE_ENGINES runs it on SQLite and PostgreSQL. Two plain tests
 * cover a corrupt or missing SQLite file and a PostgreSQL database with the C locale.
 */
#include "store/Migrations.h"
#include "store/Passwords.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/StoreOpening.h"
#include "support/TestStore.h"

#include <QCoreApplication>
#include <QFile>

class StoreSchema : public EngineTest
{
protected:
    bool indexExists(const QString &table, const QString &index)
    {
        // The dialect supplies the catalog query. The bound name is the physical one that
        // Schema::physicalIndexName derives from the table and the logical index name, and any
        // returned row counts as "exists".
        SqlQuery q(store(), store().dialect().indexExistsQuery());
        q.bind(QStringLiteral("name"), Schema::physicalIndexName(table, index)).exec();
        return q.next();
    }
};

TEST_P(StoreSchema, InitCreatesEveryTableIndexAndTheStartingRows)
{
    EXPECT_EQ(Migrations::currentVersion(store()), Migrations::latestVersion());
    for (const TableDef &t : Schema::tables()) {
        // "WHERE 1 = 0" returns no rows but still reports the column list, so the columns can be
        // checked without data.
        SqlQuery q(store(), QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(store().dialect().ident(t.name)));
        q.exec();
        // ASSERT rather than EXPECT: after a count mismatch the loop below would read t.columns
        // past its end.
        ASSERT_EQ(q.columnCount(), int(t.columns.size())) << t.name.toStdString();
        for (int i = 0; i < q.columnCount(); ++i)
            EXPECT_EQ(q.columnName(i).toUpper(), t.columns[std::size_t(i)].name.toUpper());
        for (const IndexDef &i : t.indexes)
            EXPECT_TRUE(indexExists(t.name, i.name)) << t.name.toStdString() << " " << i.name.toStdString();
    }
    // Initialization seeds exactly one settings row, a client with ID 0 and an Admin salesman with
    // level A.
    EXPECT_EQ(count(store(), QStringLiteral("settings")), 1);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT NAME FROM clients WHERE ID = 0")), QStringLiteral("Склад"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT LEVEL FROM salesman WHERE NAME = 'Admin'")), QStringLiteral("A"));
    // Schema::label gives the display text of a known column and returns an unknown name such as
    // WH7 unchanged.
    EXPECT_EQ(Schema::label(QStringLiteral("price"), QStringLiteral("ROZNICA")), QStringLiteral("Розница с НДС"));
    EXPECT_EQ(Schema::label(QStringLiteral("price"), QStringLiteral("WH7")), QStringLiteral("WH7"));
}

TEST_P(StoreSchema, PasswordsAreStoredAsHashesOnly)
{
    // The stored hash must not equal or contain the plain password, must carry the argon2id
    // prefix, and must verify only against the right password. Passing the plain password in place
    // of a hash also fails.
    const QString stored = scalar(store(), QStringLiteral("SELECT PASS FROM salesman WHERE NAME = 'Admin'"));
    EXPECT_NE(stored, TestStore::adminPassword());
    EXPECT_FALSE(stored.contains(TestStore::adminPassword()));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(Passwords::verify(stored, TestStore::adminPassword()));
    EXPECT_FALSE(Passwords::verify(stored, QStringLiteral("Admin")));
    EXPECT_FALSE(Passwords::verify(TestStore::adminPassword(), TestStore::adminPassword()));
}

TEST_P(StoreSchema, RefusesTooLongTooLargeAndMissingValuesNamingTheColumn)
{
    // Each case must throw StoreError with the exact message. The cases are NAME at 11 letters
    // over a limit of 10, FLN at 39 Cyrillic letters over 38, WH3 at 32768 just past the 16-bit
    // range, and an empty required NAME.
    struct Case { QString table; Row row; QString expected; };
    const Case cases[] = {
        {QStringLiteral("salesman"),
         {{QStringLiteral("NAME"), QStringLiteral("ABCDEFGHIJK")}, {QStringLiteral("FLN"), QStringLiteral("x")},
          {QStringLiteral("PASS"), QStringLiteral("x")}},
         QStringLiteral("Слишком длинное значение: таблица salesman, столбец NAME (не более 10 символов)")},
        // Width counts letters, not bytes: ten Cyrillic letters fit, eleven do not.
        {QStringLiteral("salesman"),
         {{QStringLiteral("NAME"), QStringLiteral("Пользовате")}, {QStringLiteral("FLN"), QString(39, QChar(0x0416))},
          {QStringLiteral("PASS"), QStringLiteral("x")}},
         QStringLiteral("Слишком длинное значение: таблица salesman, столбец FLN (не более 38 символов)")},
        {QStringLiteral("price"),
         {{QStringLiteral("SUPPLIER"), QStringLiteral("A")}, {QStringLiteral("WH3"), 32768}},
         QStringLiteral("Значение вне допустимого диапазона: таблица price, столбец WH3 (от -32768 до 32767)")},
        {QStringLiteral("clients"), {{QStringLiteral("NAME"), QStringLiteral("")}, {QStringLiteral("TYPE"), QStringLiteral("СТО")}},
         QStringLiteral("Не заполнено обязательное значение: таблица clients, столбец NAME")},
    };
    for (const Case &c : cases) {
        try {
            RowWriter::insert(store(), c.table, c.row);
            // ADD_FAILURE rather than FAIL, so the remaining cases still run when one row is
            // wrongly accepted.
            ADD_FAILURE() << "accepted " << c.expected.toStdString();
        } catch (const StoreError &e) {
            EXPECT_EQ(e.message(), c.expected);
        }
    }
    // Nothing was cut and stored.
    EXPECT_EQ(count(store(), QStringLiteral("salesman")), 1);
    // No price row shows that the out-of-range WH3 value was refused rather than clamped and
    // stored.
    EXPECT_EQ(count(store(), QStringLiteral("price")), 0);
    // Exactly the width is accepted.
    RowWriter::insert(store(), QStringLiteral("salesman"),
                      {{QStringLiteral("NAME"), QStringLiteral("Пользовате")}, {QStringLiteral("FLN"), QString(38, QChar(0x0416))},
                       {QStringLiteral("PASS"), QStringLiteral("x")}});
    // Exactly 38 letters in FLN and 10 Cyrillic letters in NAME pass, so the limits are inclusive
    // and counted in characters.
    EXPECT_EQ(count(store(), QStringLiteral("salesman")), 2);
}

TEST_P(StoreSchema, EmptyTextIsStoredAsNullAndMoneySumsExactly)
{
    RowWriter::insert(store(), QStringLiteral("supplier"),
                      {{QStringLiteral("SUPPLIER"), QStringLiteral("AAA")}, {QStringLiteral("NAME"), QString()},
                       {QStringLiteral("ADDRESS"), QStringLiteral("")}});
    // A null QString and an empty QString both arrive as SQL NULL.
    EXPECT_EQ(count(store(), QStringLiteral("supplier"), QStringLiteral("NAME IS NULL AND ADDRESS IS NULL")), 1);

    // One prepared statement is reused for all 300 rows, and each pass rebinds the date, a
    // distinct PARTNUMBER and the price.
    SqlQuery ins(store(), QStringLiteral("INSERT INTO prihtovar (PRIH_NAKL_TYPE, PRIH_NAKL_DATA, PRIH_NAKL_NUM, "
                                         "PARTNUMBER, GROUPCODE, CROSSNUMBER, PRICE_WO_NDS) "
                                         "VALUES ('ПР', :d, '0001', :p, 'G', '0000000001', :price)"));
    Money expected;
    for (int i = 0; i < 300; ++i) {
        // Each price is 0.1 plus i raw Money units, for example 0.1 plus 2 units when i = 2. The
        // amounts differ row by row, so any rounding in storage or summing breaks the exact
        // comparison below.
        const Money price = Money::parse(QStringLiteral("0.1")) + Money::fromRaw(i);
        ins.bind(QStringLiteral("d"), QDate(2026, 1, 2))
            .bind(QStringLiteral("p"), QStringLiteral("P%1").arg(i))
            .bind(QStringLiteral("price"), price)
            .exec();
        expected += price;
    }
    // The filter date is one day before the stored date, so the sum covers all 300 rows.
    SqlQuery sum(store(), QStringLiteral("SELECT SUM(PRICE_WO_NDS) AS S FROM prihtovar WHERE PRIH_NAKL_DATA >= :d"));
    sum.bind(QStringLiteral("d"), QDate(2026, 1, 1)).exec();
    ASSERT_TRUE(sum.next());
    EXPECT_EQ(sum.money(QStringLiteral("S")), expected);
}

TEST_P(StoreSchema, CaseFoldingCoversCyrillic)
{
    RowWriter::insert(store(), QStringLiteral("skltovar"),
                      {{QStringLiteral("PARTNUMBER"), QStringLiteral("шрус-2108")}, {QStringLiteral("GROUPCODE"), QStringLiteral("подв")},
                       {QStringLiteral("STATE"), QStringLiteral("S")}});
    const Dialect &d = store().dialect();
    // fold wraps both the columns and the parameters, so lower-case stored values must match the
    // upper-case and mixed-case Cyrillic arguments on each engine.
    SqlQuery q(store(), QStringLiteral("SELECT COUNT(*) AS C FROM skltovar WHERE %1 = %2 AND %3 = %4 AND STATE = 'S'")
                            .arg(d.fold(QStringLiteral("PARTNUMBER")), d.fold(QStringLiteral(":p")),
                                 d.fold(QStringLiteral("GROUPCODE")), d.fold(QStringLiteral(":g"))));
    q.bind(QStringLiteral("p"), QStringLiteral("ШРУС-2108")).bind(QStringLiteral("g"), QStringLiteral("ПоДв")).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("C")), 1);
}

TEST_P(StoreSchema, ReopeningRestoresDroppedIndexesWithoutLosingRows)
{
    // Fifty cross and price rows. The CROSSNUMBER values are zero-padded to ten digits, 0000000100
    // to 0000000149, and WH0 holds i.
    for (int i = 0; i < 50; ++i) {
        RowWriter::insert(store(), QStringLiteral("cross"),
                          {{QStringLiteral("PARTNUMBER"), QStringLiteral("N-%1").arg(i)},
                           {QStringLiteral("SHORTPARTNUMBER"), QStringLiteral("N%1").arg(i)},
                           {QStringLiteral("CROSSNUMBER"), QStringLiteral("%1").arg(i + 100, 10, 10, QLatin1Char('0'))}});
        RowWriter::insert(store(), QStringLiteral("price"),
                          {{QStringLiteral("SUPPLIER"), QStringLiteral("S")}, {QStringLiteral("PARTNUMBER"), QStringLiteral("N-%1").arg(i)},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("G")}, {QStringLiteral("PRICE"), QVariant::fromValue(Money::fromInt(i))},
                           {QStringLiteral("WH0"), i}});
    }
    // A left-over backup of an earlier repair must not get in the way.
    store().execute(QStringLiteral("CREATE TABLE crosstmp (X INTEGER)"));
    // Four indexes are dropped; I_SHORTPARTNUMBER and I_CROSSNUMBER are left in place and checked
    // later as well.
    for (const auto &[table, index] : {std::pair{"salesman", "I_NAME"}, {"cross", "I_PARTNUMBER"},
                                       {"price", "I_PARTNUMBER"}, {"skltovar", "I_STATE"}})
        store().execute(QStringLiteral("DROP INDEX %1").arg(Schema::physicalIndexName(QString::fromLatin1(table), QString::fromLatin1(index))));

    auto second = db().connect();
    QStringList progress;
    // A second connection runs the opening. The callback collects each step text, and the list
    // must equal stepTexts() in order.
    const OpeningResult r = StoreOpening::open(*second, [&](const QString &t) { progress << t; });
    EXPECT_EQ(progress, StoreOpening::stepTexts());
    // highestCrossNumber is the largest CROSSNUMBER read as a number: i + 100 with i up to 49
    // gives 149.
    EXPECT_EQ(r.highestCrossNumber, 149);
    for (const auto &[table, index] : {std::pair{"salesman", "I_NAME"}, {"cross", "I_PARTNUMBER"},
                                       {"cross", "I_SHORTPARTNUMBER"}, {"price", "I_PARTNUMBER"},
                                       {"price", "I_CROSSNUMBER"}, {"skltovar", "I_STATE"}})
        EXPECT_TRUE(indexExists(QString::fromLatin1(table), QString::fromLatin1(index))) << table << " " << index;
    EXPECT_EQ(count(store(), QStringLiteral("cross")), 50);
    EXPECT_EQ(count(store(), QStringLiteral("price")), 50);
    // WH0 held 0 to 49, so a sum of 49 * 50 / 2 = 1225 shows every price row kept its value.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT SUM(WH0) FROM price")).toInt(), 49 * 50 / 2);
    EXPECT_EQ(count(store(), QStringLiteral("salesman")), 1);
    // The left-over crosstmp table must be gone after the opening.
    SqlQuery t(store(), store().dialect().tableExistsQuery());
    t.bind(QStringLiteral("name"), QStringLiteral("crosstmp")).exec();
    EXPECT_FALSE(t.next());
}

TEST_P(StoreSchema, EmptyCrossTableStartsNumbersAtOne)
{
    auto second = db().connect();
    // With no cross rows the highest number is 0, so the next number is 1. A warehouse column
    // without a label is shown by its own name.
    const OpeningResult r = StoreOpening::open(*second);
    EXPECT_EQ(r.highestCrossNumber, 0);
    EXPECT_EQ(StoreOpening::warehouseLabel(r, QStringLiteral("WH7")), QStringLiteral("WH7"));
}

INSTANTIATE_ENGINES(StoreSchema);

TEST(StoreOpeningFailure, ACorruptFileGivesTheOpeningErrorNotACrash)
{
    // An uninitialized SQLite store whose file is then replaced by 8192 bytes of 'x'.
    TestStore t(Engine::Sqlite, false);
    t.store().close();
    const QString file = t.config().sqliteFile;
    QFile::remove(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    StoreConfig c = t.config();
    // With create off, opening does not make a new store in place of a missing file, which the
    // last check depends on.
    c.create = false;
    Store s(c);
    try {
        StoreOpening::open(s);
        FAIL() << "opened a corrupt file";
    } catch (const StoreError &e) {
        // The message is the opening prefix followed by some detail.
        EXPECT_TRUE(e.message().startsWith(StoreOpening::failurePrefix()));
        EXPECT_GT(e.message().size(), StoreOpening::failurePrefix().size());
    }
    QFile::remove(file);
    Store missing(c);
    EXPECT_THROW(StoreOpening::open(missing), StoreError);
}

TEST(PostgresLocale, AStoreInALocaleThatBreaksSearchesIsRefused)
{
    if (!TestStore::postgresAvailable())
        GTEST_SKIP() << "DETALIX_TEST_PG is not set";
    TestStore admin(Engine::Postgres, false);
    // The process id in the database name keeps parallel runs apart, and DROP IF EXISTS clears a
    // database left from an earlier run.
    const QString name = QStringLiteral("dx_cloc_%1").arg(QCoreApplication::applicationPid());
    admin.store().execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    // C collation and ctype make upper() change ASCII letters only, which Store::open must detect
    // and refuse.
    admin.store().execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(name));
    Store s(StoreConfig{Engine::Postgres, {}, qEnvironmentVariable("DETALIX_TEST_PG") + QStringLiteral(" dbname=") + name});
    try {
        s.open();
        FAIL() << "opened a database whose upper() folds ASCII only";
    } catch (const StoreError &e) {
        // The refusal names the locale the store needs.
        EXPECT_TRUE(e.message().contains(QStringLiteral("LC_CTYPE=C.UTF-8"))) << e.message().toStdString();
    }
    s.close();
    admin.store().execute(QStringLiteral("DROP DATABASE %1").arg(name));
}
