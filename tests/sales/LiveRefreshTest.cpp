#include "SalesRoadFixture.h"

#include "sales/CurrentClient.h"
#include "sales/GoodsIssue.h"
#include "sales/ui/IssuePages.h"
#include "store/ChangeFeed.h"
#include "store/RowWriter.h"
#include "store/Transaction.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

// Two workstations on one store: this one (store()) changes units, the other listens on a connection
// of its own.
class LiveRefreshTest : public SalesRoadTest
{
protected:
    void SetUp() override
    {
        SalesRoadTest::SetUp();
        if (IsSkipped())
            return;
        other = db().connect();
        feed = std::make_unique<ChangeFeed>(*other);
        feed->setInterval(50);
        feed->start();
    }
    void TearDown() override
    {
        feed.reset();
        other.reset();
        SalesRoadTest::TearDown();
    }

    // Lets the event loop run long enough for several polls and coalescing intervals.
    static void settle() { QTest::qWait(400); }

    std::unique_ptr<Store> other;
    std::unique_ptr<ChangeFeed> feed;
};

TEST_P(LiveRefreshTest, ChangesOfOneWorkstationReachTheOtherOnceAndOnlyWhenCommitted)
{
    QSignalSpy spy(feed.get(), &ChangeFeed::changed);
    reserve(motor, 11, orderDate, QStringLiteral("W712"), 2, QStringLiteral("108.315"));
    settle();
    spy.clear();
    {
        // A rolled-back action tells nobody.
        Transaction tx(store());
        GoodsIssue::issueReserved(store(), manager(), motor, day(5));
    }
    settle();
    EXPECT_EQ(spy.count(), 0);

    // Several commits within one interval make one refresh.
    GoodsIssue::issueReserved(store(), manager(), motor, day(5));
    reserve(partner, 12, orderDate, QStringLiteral("H7"), 1, QStringLiteral("15.50"));
    settle();
    ASSERT_EQ(spy.count(), 1);
    const auto topics = spy.at(0).at(0).value<QSet<QString>>();
    EXPECT_TRUE(ChangeTopic::concerns(topics, ChangeTopic::client(motor)));
    EXPECT_TRUE(ChangeTopic::concerns(topics, ChangeTopic::client(partner)));
    EXPECT_TRUE(ChangeTopic::concerns(topics, ChangeTopic::ownStock()));
    // SQLite cannot tell what changed.
    EXPECT_EQ(ChangeTopic::concerns(topics, ChangeTopic::client(person)), engine() == Engine::Sqlite);

    // The listening workstation's own changes do not come as the others' changes, but as its own, after
    // the commit and never for a rollback: the search under the clients window shows what an order took.
    spy.clear();
    QSignalSpy here(feed.get(), &ChangeFeed::changedHere);
    {
        Transaction tx(*other);
        other->announce(ChangeTopic::client(person));
        other->execute(QStringLiteral("UPDATE settings SET CHEQUE = 2"));
    }
    {
        Transaction tx(*other);
        other->announce(ChangeTopic::client(person));
        other->announce(ChangeTopic::ownStock());
        other->execute(QStringLiteral("UPDATE settings SET CHEQUE = 1"));
        EXPECT_EQ(here.count(), 0);
        tx.commit();
    }
    settle();
    EXPECT_EQ(spy.count(), 0);
    ASSERT_EQ(here.count(), 1);
    EXPECT_EQ(here.at(0).at(0).value<QSet<QString>>(),
              (QSet<QString>{ChangeTopic::client(person), ChangeTopic::ownStock()}));
}

TEST_P(LiveRefreshTest, AnInactiveFeedHoldsTheChangeUntilActivated)
{
    QSignalSpy spy(feed.get(), &ChangeFeed::changed);
    feed->setActive(false);
    reserve(motor, 11, orderDate, QStringLiteral("W712"), 1, QStringLiteral("108.315"));
    settle();
    EXPECT_EQ(spy.count(), 0);
    feed->setActive(true);
    settle();
    EXPECT_EQ(spy.count(), 1);
}

TEST_P(LiveRefreshTest, TheOtherWorkstationsPageReadsTheChangeAndKeepsItsLine)
{
    reserve(motor, 11, orderDate, QStringLiteral("W712"), 2, QStringLiteral("108.315"));
    reserve(motor, 12, orderDate, QStringLiteral("H7"), 1, QStringLiteral("15.50"));
    GoodsIssue::issueReserved(store(), manager(), motor, day(5));

    FakeDialogs dialogs;
    CurrentClient client;
    client.setId(motor);
    SalesRoadContext ctx{*other, dialogs, client};
    ReceivedPage page(ctx, nullptr);
    page.show();
    QObject::connect(feed.get(), &ChangeFeed::changed, &page, [&page] { page.refresh(); });
    QTableWidget *grid = page.grid();
    ASSERT_EQ(grid->rowCount(), 2);
    page.setCurrentRow(0);
    ASSERT_EQ(grid->item(0, 2)->text(), QStringLiteral("H7"));

    // An earlier note issued here sorts before the line the other workstation stands on.
    reserve(motor, 13, orderDate, QStringLiteral("A100"), 1, QStringLiteral("20"));
    GoodsIssue::issueReserved(store(), manager(), motor, day(4));
    settle();

    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("A100"));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->item(grid->currentRow(), 2)->text(), QStringLiteral("H7"));
    const QModelIndexList selected = grid->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 1);
    EXPECT_TRUE(dialogs.warnings.isEmpty());
}

INSTANTIATE_ENGINES(LiveRefreshTest);
