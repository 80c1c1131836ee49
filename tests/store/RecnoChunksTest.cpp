#include "store/RecnoChunks.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Transaction.h"
#include "support/TestStore.h"

#include <algorithm>

class RecnoChunksTest : public EngineTest
{
};

// Lists around the chunk size, bound and read back through a statement that also has its own parameter:
// every listed unit is found once, no other unit is, and the chunks keep the list's order.
TEST_P(RecnoChunksTest, BindsEveryValueOfListsAroundTheChunkSize)
{
    QList<qint64> units;
    {
        Transaction tx(store());
        for (int i = 0; i < 1004; ++i)
            units << RowWriter::insertReturning(store(), QStringLiteral("skltovar"),
                                                {{QStringLiteral("STATE"), QStringLiteral("S")}},
                                                QStringLiteral("RECNO"));
        tx.commit();
    }
    std::reverse(units.begin(), units.end());

    for (const int n : {0, 1, 500, 501, 1001}) {
        const QList<qint64> listed = units.mid(2, n);
        const RecnoChunks chunks(listed);
        EXPECT_EQ(chunks.size(), (n + RecnoChunks::Size - 1) / RecnoChunks::Size) << n;
        QList<qint64> inOrder, found;
        for (const RecnoChunks::Chunk &chunk : chunks) {
            EXPECT_LE(chunk.size(), RecnoChunks::Size) << n;
            inOrder += chunk.recnos();
            SqlQuery q(store(), QStringLiteral("SELECT RECNO FROM skltovar WHERE ") + chunk.condition()
                                    + QStringLiteral(" AND STATE = :s"));
            chunk.bind(q);
            q.bind(QStringLiteral("s"), QStringLiteral("S")).exec();
            while (q.next())
                found << q.integer(QStringLiteral("RECNO"));
        }
        EXPECT_EQ(inOrder, listed) << n;
        QList<qint64> expected = listed;
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << n;
    }
}

INSTANTIATE_ENGINES(RecnoChunksTest);
