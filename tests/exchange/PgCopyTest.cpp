/*
 * Exercises PgCopy, the bulk COPY writer on PostgreSQL, and the sliced commits of PriceImport on
 * both engines. PgCopyTest gives each test a fresh store with a six-column table. Its tests check
 * that begin, row and end carry awkward text, dates, timestamps, 64-bit integers, booleans and
 * NULLs unchanged. They also check that copied rows belong to the caller's Transaction and vanish
 * with its rollback, and that failures arrive as StoreError with the message a plain statement
 * would give, leaving the connection usable. PriceImportSliceTest writes a UNIPRICE file, imports
 * it with a small slice size, and checks which slices survive an error and how retired rows are
 * reused across slices.
 */
#include "ExchangeFixture.h"

#include "exchange/PriceImport.h"
#include "store/PgCopy.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QDir>

namespace {

// The COPY facility itself: PostgreSQL only.
class PgCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a reachable PostgreSQL server the test is skipped rather than failed; SetUp
        // returns here, so m_db stays empty and no test body runs.
        if (!TestStore::postgresAvailable())
            GTEST_SKIP() << "DETALIX_TEST_PG is not set";
        m_db = std::make_unique<TestStore>(Engine::Postgres);
        // One column per kind of value the text format must render: integer, text, date,
        // timestamp, 64-bit integer and boolean.
        store().execute(QStringLiteral("CREATE TABLE copied (N INTEGER, T TEXT, D DATE, S TIMESTAMP, M BIGINT, B BOOLEAN)"));
    }
    Store &store() { return m_db->store(); }
    // The names are listed in the table's own order, and every row() below gives its values in
    // this same order. columns.mid(1) names every column except the key N.
    const QStringList columns = {QStringLiteral("N"), QStringLiteral("T"), QStringLiteral("D"),
                                 QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("B")};

private:
    // Owns the test database for the fixture's lifetime; store() dereferences it, so it must only
    // be called after a successful SetUp.
    std::unique_ptr<TestStore> m_db;
};

TEST_F(PgCopyTest, ValuesRoundTripThroughTheTextFormat)
{
    // Each string holds something the text format has to escape or keep as it is: tabs, LF and CR,
    // backslash sequences that look like escapes or the NULL marker, non-ASCII letters, and
    // leading and trailing spaces.
    const QStringList texts = {
        QStringLiteral("tab\there"),
        QStringLiteral("line\nbreak\r\nand CR\r"),
        QStringLiteral("back\\slash \\N \\t"),
        QStringLiteral("\\."), // the end-of-data marker of the format, as data
        QStringLiteral("\\N"),
        QStringLiteral("Фильтр масляный «ёЁ» №5"),
        QStringLiteral("  spaces kept  "),
    };
    // The copy runs inside a Transaction opened first; the commit after end() is what makes the
    // rows readable by the SELECT that follows.
    Transaction tx(store());
    PgCopy copy(store());
    copy.begin(QStringLiteral("copied"), columns);
    int n = 0;
    // n is both the row count and the key N. n % 2 == 0 alternates the boolean so that both values
    // are checked. 9'000'000'000'000'000'000 lies close to the top of the signed 64-bit range,
    // which is about 9.22e18.
    for (const QString &t : texts)
        copy.row({++n, t, QDate(2026, 12, 13), QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3)),
                  qlonglong(9'000'000'000'000'000'000LL), n % 2 == 0});
    copy.row({++n, QString(), QVariant(), QVariant(), QVariant(), QVariant()}); // empty text is NULL, as bound
    // A QByteArray holding UTF-8 comes back as the same text. A typed but null QDate variant
    // becomes NULL like an invalid QVariant, while -1 and false are stored as real values.
    copy.row({++n, QStringLiteral("Колодки").toUtf8(), QVariant(QMetaType::fromType<QDate>()), QVariant(), -1, false});
    // end() returns the number of rows sent: seven texts plus two extra rows gives 9.
    EXPECT_EQ(copy.end(), n);
    tx.commit();

    // ORDER BY N reads the rows back in the order they were sent, because N ran from 1 to 9.
    SqlQuery q(store(), QStringLiteral("SELECT * FROM copied ORDER BY N"));
    q.exec();
    for (const QString &t : texts) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(QStringLiteral("T")), t);
        EXPECT_EQ(q.date(QStringLiteral("D")), QDate(2026, 12, 13));
        EXPECT_EQ(q.timestamp(QStringLiteral("S")), QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3)));
        EXPECT_EQ(q.integer(QStringLiteral("M")), 9'000'000'000'000'000'000LL);
        // B was sent as n % 2 == 0, so an even N must read back as true.
        EXPECT_EQ(q.logical(QStringLiteral("B")), q.integer(QStringLiteral("N")) % 2 == 0);
    }
    // The eighth row, whose values are all null, must read back as NULL in every column except N.
    ASSERT_TRUE(q.next());
    for (const QString &c : columns.mid(1))
        EXPECT_TRUE(q.isNull(c)) << c.toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("T")), QStringLiteral("Колодки"));
    EXPECT_TRUE(q.isNull(QStringLiteral("D")));
    EXPECT_EQ(q.integer(QStringLiteral("M")), -1);
    // Exactly nine rows were copied, so there is nothing after the last one.
    EXPECT_FALSE(q.next());
}

TEST_F(PgCopyTest, ManyRowsAreSentInPiecesWithinTheCallersTransaction)
{
    // Each row is 400 two-byte UTF-8 letters followed by its number.
    const QString long400 = QString(400, QChar(u'Ж'));
    Transaction tx(store());
    PgCopy copy(store());
    copy.begin(QStringLiteral("copied"), {QStringLiteral("N"), QStringLiteral("T")});
    for (int i = 1; i <= 3000; ++i) // 2.4 MB of text: several pieces
        copy.row({i, long400 + QString::number(i)});
    EXPECT_EQ(copy.end(), 3000);
    // The rows belong to the open transaction: a rollback takes them away.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT SUM(N) FROM copied")), QStringLiteral("4501500"));
    tx.commit();
    {
        // The same PgCopy object is reused after end() for a new begin. The Transaction undone is
        // destroyed at the block's end without a commit, so the row N = 7 is rolled back.
        Transaction undone(store());
        copy.begin(QStringLiteral("copied"), {QStringLiteral("N")});
        copy.row({7});
        copy.end();
    }
    EXPECT_EQ(count(store(), QStringLiteral("copied")), 3000);
    // The last, longest row came back whole, with no piece boundary cutting into it.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT T FROM copied WHERE N = 3000")), long400 + QStringLiteral("3000"));
}

TEST_F(PgCopyTest, ErrorsCarryTheStoresMessageAndLeaveTheConnectionUsable)
{
    // A failing row's constraint gives the message the same row gives in a statement.
    QString statementMessage;
    // 40000 lies outside the range WH4 accepts. Sent as a bound statement, it yields the store's
    // message for that column.
    SqlQuery q(store(), QStringLiteral("INSERT INTO price (SUPPLIER, PARTNUMBER, GROUPCODE, WH4) VALUES ('S', 'P', 'G', :w)"));
    try {
        // Leaving the try block by the exception destroys tx without a commit, so nothing stays in
        // price.
        Transaction tx(store());
        q.bind(QStringLiteral("w"), 40000).exec();
    } catch (const StoreError &e) {
        statementMessage = e.message();
    }
    // The message is the store's own wording, naming the table and the column.
    ASSERT_TRUE(statementMessage.startsWith(QStringLiteral("Значение вне допустимого диапазона: таблица price, столбец WH4")))
        << statementMessage.toStdString();
    {
        Transaction tx(store());
        PgCopy copy(store());
        copy.begin(QStringLiteral("price"), {QStringLiteral("SUPPLIER"), QStringLiteral("PARTNUMBER"),
                                             QStringLiteral("GROUPCODE"), QStringLiteral("WH4")});
        // Neither row() call throws. The refused value surfaces only from end(), and that is why
        // end() sits inside the try.
        copy.row({QStringLiteral("S"), QStringLiteral("P1"), QStringLiteral("G"), 1});
        copy.row({QStringLiteral("S"), QStringLiteral("P2"), QStringLiteral("G"), 40000});
        try {
            copy.end();
            FAIL() << "the row out of range was accepted";
        } catch (const StoreError &e) {
            // The error from COPY reads exactly like the one from the bound statement.
            EXPECT_EQ(e.message(), statementMessage);
        }
    }
    // A value the column's type refuses, a wrong number of values, a table that does not exist.
    auto failure = [&](const QString &table, const QVariantList &row) {
        Transaction tx(store());
        try {
            PgCopy copy(store());
            copy.begin(table, {QStringLiteral("N"), QStringLiteral("D")});
            copy.row(row);
            copy.end();
        } catch (const StoreError &e) {
            return e.message();
        }
        return QString();
    };
    // The date text is refused by the DATE column, and the message quotes the value.
    EXPECT_TRUE(failure(QStringLiteral("copied"), {1, QStringLiteral("31.02.2026")}).contains(QStringLiteral("31.02.2026")));
    // One value for two columns must fail with some message.
    EXPECT_FALSE(failure(QStringLiteral("copied"), {1}).isEmpty());
    // A table that does not exist is named in the message.
    EXPECT_TRUE(failure(QStringLiteral("missing"), {1, QDate(2026, 1, 1)}).contains(QStringLiteral("missing")));

    // A COPY abandoned half-way (its object destroyed by an exception) takes its rows with it.
    try {
        // Throwing destroys copy in the middle of a COPY, then tx. Both unwind without a commit.
        Transaction tx(store());
        PgCopy copy(store());
        copy.begin(QStringLiteral("copied"), {QStringLiteral("N")});
        copy.row({1});
        throw UserError(QStringLiteral("stop"));
    } catch (const UserError &) {
    }
    // After every failure the same connection goes on: nothing was left behind and statements run.
    EXPECT_EQ(count(store(), QStringLiteral("copied")), 0);
    EXPECT_EQ(count(store(), QStringLiteral("price")), 0);
    // A new COPY and a commit on the same connection must still work after all of the failures
    // above.
    Transaction tx(store());
    PgCopy copy(store());
    copy.begin(QStringLiteral("copied"), {QStringLiteral("N")});
    copy.row({5});
    copy.end();
    tx.commit();
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT N FROM copied")), QStringLiteral("5"));
}

// The import's slices, on both engines: what a failing slice leaves and the message it gives.
class PriceImportSliceTest : public EngineTest
{
protected:
    // Files are written inside the test home's import directory.
    QString path(const QString &name) { return QDir(db().home().importDir()).filePath(name); }

    // Hands out the scripted cross answers in order. Once the list runs out, it returns a default
    // CrossAnswer.
    struct Answers : PriceImportListener
    {
        QList<CrossAnswer> answers;
        CrossAnswer askCross(const QString &, const QString &, const QStringList &) override
        {
            return answers.isEmpty() ? CrossAnswer{} : answers.takeFirst();
        }
    };

    // PriceImport::inspect parses the file's header, and its supplier name, coefficient and date
    // fill the options. sliceLines sets how many data lines make up one slice.
    PriceImportResult load(const QStringList &lines, int slice, Answers &answers, bool full = false)
    {
        const QString file = writeUni(path(QStringLiteral("s.uni")), lines);
        PriceImport import(store(), answers);
        const UniFileInfo info = PriceImport::inspect(store(), file);
        PriceImportOptions o;
        o.file = file;
        o.supplierName = info.header.name;
        o.coefficient = info.coefficient;
        o.priceDate = info.priceDate;
        o.fullReload = full;
        o.errorLog = path(QStringLiteral("errors.log"));
        o.sliceLines = slice;
        return import.run(o);
    }
    // The table text is pasted into the SQL unchanged, so callers may pass a quoted name or append
    // a WHERE clause.
    QStringList parts(const QString &table)
    {
        QStringList out;
        SqlQuery q(store(), QStringLiteral("SELECT PARTNUMBER FROM %1 ORDER BY PARTNUMBER").arg(table));
        q.exec();
        while (q.next())
            out << q.text(QStringLiteral("PARTNUMBER"));
        return out;
    }
};

TEST_P(PriceImportSliceTest, AFailingSliceIsUndoneWithTheStoresMessageAndEarlierSlicesStay)
{
    // The dialog answers "add to" with a number longer than the column: the store refuses the line's rows.
    addCross(store(), QStringLiteral("KN-1"), QStringLiteral("KN1"), QStringLiteral("0000000009"));
    Answers answers;
    // This answer is 11 digits long, one more than the cross number column holds.
    answers.answers = {CrossAnswer{CrossAnswer::Add, QStringLiteral("00000000091")}};
    const QString header = QStringLiteral("UNIPRICE\tSUP1\tПоставщик\t01.02.2004\t100");
    // With three lines per slice, P1 to P3 form the first slice, and KN.1 is the fifth data line.
    const PriceImportResult r = load({header, QStringLiteral("ab\tP1\tn\t100"), QStringLiteral("ab\tP2\tn\t100"),
                                      QStringLiteral("ab\tP3\tn\t100"), QStringLiteral("ab\tP4\tn\t100"),
                                      QStringLiteral("ab\tKN.1\tn\t100"), QStringLiteral("ab\tP6\tn\t100"),
                                      QStringLiteral("ab\tP7\tn\t100")},
                                     3, answers);
    EXPECT_EQ(r.error, QStringLiteral("Слишком длинное значение: таблица cross, столбец CrossNumber (не более 10 символов)"));
    // P1..P3 were a slice of their own; P4 was committed before the dialog; the slice of KN.1 is undone.
    EXPECT_EQ(parts(QStringLiteral("price")), QStringList({QStringLiteral("P1"), QStringLiteral("P2"),
                                                           QStringLiteral("P3"), QStringLiteral("P4")}));
    // cross is quoted because it is an SQL keyword. KN-1 comes from addCross, and P1 to P4 from
    // the committed lines.
    EXPECT_EQ(parts(QStringLiteral("\"cross\"")), QStringList({QStringLiteral("KN-1"), QStringLiteral("P1"), QStringLiteral("P2"),
                                                               QStringLiteral("P3"), QStringLiteral("P4")}));
    // errorLine may be either 5 or 6; both values are accepted.
    EXPECT_GE(r.errorLine, 5);
    EXPECT_LE(r.errorLine, 6);
    EXPECT_FALSE(r.cancelled);
}

TEST_P(PriceImportSliceTest, RetiredRowsAreTakenByNewKeysAcrossSlicesBeforeTheTableGrows)
{
    const QString header = QStringLiteral("UNIPRICE\tSUP1\tПоставщик\t01.02.2004\t100");
    Answers none;
    QStringList first = {header};
    for (int i = 1; i <= 6; ++i)
        first << QStringLiteral("ab\tOLD%1\tn\t%2").arg(i).arg(100 * i);
    first << QStringLiteral("ab\tKEEP\tn\t100");
    // Loads seven rows for SUP1: OLD1 to OLD6, priced 100 to 600, and KEEP.
    load(first, 1000, none);
    // A full reload with KEEP alone retires the six others.
    EXPECT_EQ(load({header, QStringLiteral("ab\tKEEP\tn\t100")}, 1000, none, true).counters.retired, 6);
    // From here on the row total must not grow while retired rows remain.
    const qint64 rows = count(store(), QStringLiteral("price"));

    // Another supplier's list, two lines a slice: five new keys take five retired rows, cheapest first;
    // a key written twice keeps its last line; the sixth retired row stays for a later load.
    QStringList next = {QStringLiteral("UNIPRICE\tSUP2\tДругой\t01.02.2004\t100")};
    // NEW1 to NEW4 are priced 71 to 74. NEW1 then appears again at 99, followed by NEW5, giving
    // five distinct keys for six retired rows.
    for (int i = 1; i <= 4; ++i)
        next << QStringLiteral("cd\tNEW%1\tn\t7%1").arg(i);
    next << QStringLiteral("cd\tNEW1\tlast\t99") << QStringLiteral("cd\tNEW5\tn\t75");
    const PriceImportResult r = load(next, 2, none);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(count(store(), QStringLiteral("price")), rows);
    // A retired row is marked by the all-zero cross number. OLD1 to OLD5, the cheapest, were
    // taken, and OLD6 at 600 is left.
    EXPECT_EQ(parts(QStringLiteral("price WHERE CROSSNUMBER = '0000000000'")), QStringList{QStringLiteral("OLD6")});
    // ROZNICA's raw value counts ten-thousandths: 99 in the file is 0.99, stored as 9900.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT ROZNICA FROM price WHERE PARTNUMBER = 'NEW1'")), QStringLiteral("9900"));
    // Group codes are stored upper-cased, so the file's cd becomes CD.
    EXPECT_EQ(count(store(), QStringLiteral("price"), QStringLiteral("SUPPLIER = 'SUP2' AND GROUPCODE = 'CD'")), 5);

    // With the retired rows used up, new keys add rows.
    load({QStringLiteral("UNIPRICE\tSUP3\tТретий\t01.02.2004\t100"), QStringLiteral("ef\tX1\tn\t1"),
          QStringLiteral("ef\tX2\tn\t1"), QStringLiteral("ef\tX3\tn\t1")}, 2, none);
    // X1 to X3 are three new keys. One takes OLD6, the last retired row, and two add rows, giving
    // rows + 2.
    EXPECT_EQ(count(store(), QStringLiteral("price")), rows + 2);
    EXPECT_EQ(count(store(), QStringLiteral("price"), QStringLiteral("CROSSNUMBER = '0000000000'")), 0);
}

// Runs every test of the fixture once on each engine.
INSTANTIATE_ENGINES(PriceImportSliceTest);

} // namespace
