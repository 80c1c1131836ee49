/*
 * Checks RecnoList and BoundRows, which each pass a whole list as one bound parameter. condition()
 * gives a WHERE fragment, and rows() or select() give a subquery text. bind() must then be called
 * on every query built from that text before it is executed. The tests use lists up to 20000
 * entries and rows whose typed values must come back exactly.
 */
#include "store/RecnoChunks.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Transaction.h"
#include "support/TestStore.h"

#include <algorithm>

class RecnoListTest : public EngineTest
{
};

// Lists of any length go in one parameter, next to a statement's own parameters: every listed unit is
// found once and no other unit is, and the list's rows feed an INSERT ... SELECT.
TEST_P(RecnoListTest, BindsListsOfAnyLengthAsOneParameter)
{
    QList<qint64> units;
    {
        Transaction tx(store());
        // The recursive query inserts 20004 units in one statement.
        SqlQuery fill(store(),
                      QStringLiteral(
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20004) "
                          "INSERT INTO skltovar (STATE, PARTNUMBER) SELECT 'S', 'P' FROM n"));
        fill.exec();
        tx.commit();
        // Descending order puts the highest key first in units.
        SqlQuery all(store(), QStringLiteral("SELECT RECNO FROM skltovar ORDER BY RECNO DESC"));
        all.exec();
        while (all.next())
            units << all.value(0).toLongLong();
    }
    // The third-highest unit becomes K. It is listed from here on, but STATE = 'S' filters it out.
    store().execute(QStringLiteral("UPDATE skltovar SET STATE = 'K' WHERE RECNO = %1").arg(units[2]));

    // The sizes cover an empty list, one key, just over a thousand, and twenty thousand.
    for (const int n : {0, 1, 1001, 20000}) {
        const RecnoList listed(store(), units.mid(2, n));
        SqlQuery q(store(),
                   QStringLiteral("SELECT RECNO FROM skltovar WHERE ") + listed.condition()
                       + QStringLiteral(" AND STATE = :s"));
        listed.bind(q);
        q.bind(QStringLiteral("s"), QStringLiteral("S")).exec();
        QList<qint64> found;
        while (q.next())
            found << q.integer(QStringLiteral("RECNO"));
        // The first listed unit is the K one, so the expected keys start one later and are one
        // fewer. For n = 1 the result is empty, and for n = 0 std::max keeps the length at 0.
        QList<qint64> expected = units.mid(3, std::max(0, n - 1));
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << n;

        // Without a state filter, the row count equals the full list length, the K unit included.
        SqlQuery count(store(), QStringLiteral("SELECT COUNT(*) FROM (%1) l").arg(listed.rows()));
        // Each query gets its own binding of the same list.
        listed.bind(count);
        count.exec();
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.value(0).toLongLong(), n);
    }
}

// Rows with values of their own come back typed as the columns say: money exact, dates as dates, the
// empty string blank, quotes and Cyrillic whole.
TEST_P(RecnoListTest, BoundRowsKeepTheirValuesAndTypes)
{
    BoundRows rows(store(),
                   {{QStringLiteral("K"), ColumnType::Long},
                    {QStringLiteral("M"), ColumnType::Money},
                    {QStringLiteral("D"), ColumnType::Date},
                    {QStringLiteral("T"), ColumnType::Text}});
    // The raw amount 123456789012 does not fit in 32 bits, and the text carries both quote kinds,
    // a backslash and Cyrillic.
    rows.append({1, QVariant::fromValue(Money::fromRaw(123456789012LL)), QDate(2026, 2, 28),
                 QStringLiteral("Фильтр \"МАН\" 'х'\\")});
    rows.append({2, QVariant::fromValue(Money::fromRaw(-5)), QDate(), QString()});
    SqlQuery q(store(), QStringLiteral("SELECT K, M, D, T FROM (%1) r ORDER BY K").arg(rows.select()));
    rows.bind(q);
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.money(QStringLiteral("M")), Money::fromRaw(123456789012LL));
    EXPECT_EQ(q.date(QStringLiteral("D")), QDate(2026, 2, 28));
    EXPECT_EQ(q.text(QStringLiteral("T")), QStringLiteral("Фильтр \"МАН\" 'х'\\"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.money(QStringLiteral("M")), Money::fromRaw(-5));
    // An invalid date and an empty QString both come back as null.
    EXPECT_TRUE(q.isNull(QStringLiteral("D")));
    EXPECT_TRUE(q.isNull(QStringLiteral("T")));
    EXPECT_FALSE(q.next());
}

INSTANTIATE_ENGINES(RecnoListTest);
