/*
 * Checks, on PostgreSQL only, that a transaction announcing many change topics reaches a second
 * connection as exactly one notification. When there are too many topics for one notification,
 * they collapse into the catch-all topic. SetUp opens a second Store through db().connect() and
 * subscribes its driver to that store's change channel to record raw payloads. It also starts a
 * ChangeFeed on the same second store, and the feed's changed signal adds topics to delivered.
 * Each test writes through store() inside a Transaction, then calls settle() before comparing what
 * the other side saw.
 */
#include "store/ChangeFeed.h"
#include "store/Transaction.h"
#include "support/TestStore.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QTest>

// Two workstations on one PostgreSQL store: what one transaction announces reaches the other in one
// notification, however many units and clients it touched.
class ChangeFeedTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip here returns before any second connection or feed exists, so TearDown only resets
        // empty pointers.
        if (IsSkipped())
            return;
        if (engine() != Engine::Postgres)
            GTEST_SKIP() << "SQLite has no notifications: the feed polls the engine";
        // Driver notifications and the feed's signals are delivered through the Qt event loop, so
        // a QCoreApplication must exist. The arguments are static because QCoreApplication keeps
        // references to argc and argv for its whole life.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_store";
            static char *argv[] = {name, nullptr};
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        other = db().connect();
        QSqlDriver *driver = other->database().driver();
        const QString channel = other->changeChannel();
        // The subscription is made on the second connection, not on store(), so every payload
        // counted here has crossed from one connection to the other.
        ASSERT_TRUE(driver->subscribeToNotification(channel));
        QObject::connect(driver, &QSqlDriver::notification, driver,
                         [this, channel](const QString &name, QSqlDriver::NotificationSource,
                                         const QVariant &payload) {
                             // The driver may carry notifications for other channels, so only this
                             // store's change channel is recorded.
                             if (name == channel)
                                 notifications << payload.toString();
                         });
        feed = std::make_unique<ChangeFeed>(*other);
        feed->setInterval(20);
        feed->start();
        QObject::connect(feed.get(), &ChangeFeed::changed, feed.get(),
                         [this](const QSet<QString> &topics) { delivered |= topics; });
    }
    void TearDown() override
    {
        // The feed was built on *other, so it is destroyed first, while the store it uses still
        // exists.
        feed.reset();
        other.reset();
        EngineTest::TearDown();
    }

    // Waits for the other workstation's feed, then a little longer for any stragglers.
    void settle()
    {
        // qWaitFor keeps processing events for up to 5000 ms. The extra 200 ms gives a second,
        // unwanted notification time to arrive, so a count of 1 means only one was sent.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !delivered.isEmpty(); }, 5000));
        QTest::qWait(200);
    }

    static std::string sorted(const QSet<QString> &topics)
    {
        QStringList list(topics.begin(), topics.end());
        list.sort();
        // Sorting makes the comparison independent of QSet order: {"b", "a"} becomes "a b".
        return list.join(QLatin1Char(' ')).toStdString();
    }

    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<Store> other;
    std::unique_ptr<ChangeFeed> feed;
    QStringList notifications;
    QSet<QString> delivered;
};

TEST_P(ChangeFeedTest, OneTransactionSendsOneNotificationNamingEveryTopic)
{
    // ownStock is announced 40 times but is held once in the set, so the expected topics are 41.
    QSet<QString> expected{ChangeTopic::ownStock()};
    {
        Transaction tx(store());
        for (qint64 client = 1; client <= 40; ++client) {
            // As inserting a client's unit announces it.
            store().announce(ChangeTopic::ownStock());
            store().announce(ChangeTopic::client(client));
            expected << ChangeTopic::client(client);
        }
        tx.commit();
    }
    settle();
    // On failure, at most the first five payloads are printed, joined by '|'.
    EXPECT_EQ(notifications.size(), 1) << notifications.mid(0, 5).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(sorted(delivered), sorted(expected));
}

TEST_P(ChangeFeedTest, TopicsTooManyForOneNotificationGoOutAsAnyChange)
{
    {
        Transaction tx(store());
        // 3000 client topics are expected not to fit in one notification, so only the catch-all
        // topic should arrive.
        for (qint64 client = 1; client <= 3000; ++client)
            store().announce(ChangeTopic::client(client));
        tx.commit();
    }
    settle();
    EXPECT_EQ(notifications.size(), 1);
    EXPECT_EQ(sorted(delivered), ChangeTopic::any().toStdString());
    // The catch-all topic must still count as concerning any single client, for example client
    // 2999.
    EXPECT_TRUE(ChangeTopic::concerns(delivered, ChangeTopic::client(2999)));
}

INSTANTIATE_ENGINES(ChangeFeedTest);
