#include "support/TestStore.h"

#include "store/BulkStatement.h"

class BulkStatementTest : public EngineTest
{
};

// Text is bound from per-parameter buffers reused between rows: every row must keep its own values, whatever
// the lengths before it, and characters of every UTF-8 length must come back as they went in.
TEST_P(BulkStatementTest, TextRoundTripsThroughReusedBuffers)
{
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x");
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("A-1/2"), QStringLiteral("A-1/2")},
        {QStringLiteral("Фильтр масляный"), QStringLiteral("Фильтр масляный")},
        {QStringLiteral("№ 5 — 10 €"), QStringLiteral("№ 5 — 10 €")},
        {QStringLiteral("B"), QStringLiteral("B")}, // shorter than the row before it
        {QString::fromUtf8("\xF0\x9F\x94\xA7 wrench"), QString::fromUtf8("\xF0\x9F\x94\xA7 wrench")},
        {QString(), QString()}, // empty is NULL
    };
    BulkStatement insert(store(), QStringLiteral("INSERT INTO \"cross\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) VALUES (?, ?, ?)"));
    int n = 0;
    for (const auto &c : cases)
        insert.addText(QStringLiteral("P%1").arg(++n)).addText(c.first).addText(QStringLiteral("0000000001")).exec();
    if (store().engine() == Engine::Sqlite) // a lone surrogate is not text; the engine gets the replacement
        insert.addText(QStringLiteral("P%1").arg(++n)).addText(lone).add(QVariant(QByteArray("0000000001"))).exec();

    BulkStatement read(store(), QStringLiteral("SELECT SHORTPARTNUMBER FROM \"cross\" WHERE PARTNUMBER = ?"));
    n = 0;
    for (const auto &c : cases) {
        read.addText(QStringLiteral("P%1").arg(++n)).exec();
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read.value(0).toString(), c.second) << n;
        EXPECT_EQ(read.value(0).isNull(), c.second.isNull()) << n;
        read.finish();
    }
    if (store().engine() == Engine::Sqlite) {
        read.addText(QStringLiteral("P%1").arg(++n)).exec();
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read.value(0).toString(), QString(QChar(0xFFFD)) + QStringLiteral("x"));
        read.finish();
    }
}


// A kept value is bound once and stays for the following rows; a plain value at its place replaces it,
// and the next kept value is bound again.
TEST_P(BulkStatementTest, KeptValuesStayUntilReplaced)
{
    BulkStatement insert(store(), QStringLiteral("INSERT INTO \"cross\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) VALUES (?, ?, ?)"));
    const QVariant first = insert.text(QStringLiteral("0000000001")), second = insert.text(QStringLiteral("0000000002"));
    insert.addText(QStringLiteral("A")).addText(QStringLiteral("A")).addKept(first).exec();
    insert.addText(QStringLiteral("B")).addText(QStringLiteral("B")).addKept(first).exec();
    insert.addText(QStringLiteral("C")).addText(QStringLiteral("C")).add(second).exec();
    insert.addText(QStringLiteral("D")).addText(QStringLiteral("D")).addKept(first).exec();
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT COUNT(*) FROM \"cross\" WHERE CROSSNUMBER = '0000000001'")), QStringLiteral("3"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = 'C'")), QStringLiteral("0000000002"));
}

// Named values, as the reports bind them: a name used twice takes one value, text loses its NUL characters
// and is NULL when blank, a name the statement lacks is ignored; columns read by position and by name.
TEST_P(BulkStatementTest, NamedValuesAndColumns)
{
    BulkStatement q(store(),
        QStringLiteral("SELECT :a AS V1, :a || 'x' AS V2, :blank AS V3, :n + 1 AS V4, :r * 2.0 AS V5"));
    q.bind(QStringLiteral("a"), QString(QStringLiteral("ab")) + QChar(0) + QStringLiteral("c"))
        .bind(QStringLiteral(":blank"), QString())
        .bind(QStringLiteral("n"), qlonglong(41))
        .bind(QStringLiteral("r"), 1.25)
        .bind(QStringLiteral("absent"), QStringLiteral("ignored"))
        .exec();
    ASSERT_TRUE(q.next());
    QStringList names = q.columnNames();
    for (QString &n : names)
        n = n.toUpper();
    EXPECT_EQ(names, QStringList({"V1", "V2", "V3", "V4", "V5"}));
    EXPECT_EQ(q.text(0), QStringLiteral("abc"));
    EXPECT_EQ(q.text(1), QStringLiteral("abcx"));
    EXPECT_TRUE(q.isNull(2));
    EXPECT_EQ(q.value(3).toLongLong(), 42);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 2.5);
    qint64 n = 0;
    EXPECT_EQ(q.integerAt(3, n), store().engine() == Engine::Sqlite);
    if (store().engine() == Engine::Sqlite) {
        EXPECT_EQ(n, 42);
    }
    EXPECT_FALSE(q.next());
}

INSTANTIATE_ENGINES(BulkStatementTest);
