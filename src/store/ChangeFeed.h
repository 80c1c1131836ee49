#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTimer;
class Store;

// What changed, as operations announce it and open windows listen for it. A topic names what a grid
// shows: the units of one client, the shop's own stock, the suppliers' prices.
namespace ChangeTopic {

QString client(qint64 id);
QString ownStock();
QString prices();
// Stands for every topic where the engine cannot say what changed (SQLite).
QString any();

// Whether a coalesced set of topics concerns a grid listening to `topic`.
bool concerns(const QSet<QString> &topics, const QString &topic);

} // namespace ChangeTopic

// Tells the open windows of this workstation what other workstations changed in the store.
//
// Operations announce their topics with Store::announce() inside their transaction. On PostgreSQL the
// topics go out as notifications of the transaction, so they are delivered at commit and never for a
// rollback; the feed listens on the store's own connection. SQLite has no notifications: the feed asks
// the engine on a timer whether another connection committed (PRAGMA data_version), and then every topic
// counts as changed. The timer runs only while the feed is active (the program's window has the focus);
// what arrives meanwhile is delivered on activation.
//
// Changes committed on the feed's own connection come as changedHere(), once the event loop is back,
// so that the other windows of this workstation reload too (the own stock under the search after an
// order placed in the clients window); the window that made a change reloads by itself.
// However many changes arrive within one interval, changed() is emitted once.
class ChangeFeed : public QObject
{
    Q_OBJECT
public:
    // The notification channel of a store in a PostgreSQL schema (Store::changeChannel()).
    static QString channelOf(const QString &schema);
    // The payload of a transaction's one notification, and the topics read back from one. A set too long
    // for a notification goes out as ChangeTopic::any().
    static QString payloadOf(const QSet<QString> &topics);
    static QStringList topicsOf(const QString &payload);
    static constexpr int DefaultInterval = 300; // ms

    explicit ChangeFeed(Store &store, QObject *parent = nullptr);
    ~ChangeFeed() override;

    // Starts listening; throws StoreError when the engine refuses.
    void start();
    void stop();
    bool isListening() const { return m_listening; }

    void setActive(bool active);
    bool isActive() const { return m_active; }
    // The coalescing interval, which is also the SQLite poll interval.
    void setInterval(int ms);
    int interval() const { return m_interval; }

    // Asks SQLite at once whether another connection committed (what the timer does).
    void poll();

signals:
    void changed(const QSet<QString> &topics);
    void changedHere(const QSet<QString> &topics);

private:
    void received(const QString &payload);
    void deliver();
    qint64 dataVersion() const;

    Store &m_store;
    QTimer *m_poll;
    QTimer *m_coalesce;
    QSet<QString> m_pending;
    QSet<QString> m_here;
    QTimer *m_hereTimer;
    int m_listener = 0;
    qint64 m_dataVersion = -1;
    int m_interval = DefaultInterval;
    bool m_active = true;
    bool m_listening = false;
};
