#include "store/ChangeFeed.h"

#include "store/Store.h"
#include "store/StoreError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <libpq-fe.h>

namespace ChangeTopic {

QString client(qint64 id) { return id == 0 ? ownStock() : QStringLiteral("client:%1").arg(id); }
QString ownStock() { return QStringLiteral("stock"); }
QString prices() { return QStringLiteral("prices"); }
QString any() { return QStringLiteral("*"); }

bool concerns(const QSet<QString> &topics, const QString &topic)
{
    return topics.contains(topic) || topics.contains(any());
}

} // namespace ChangeTopic

QString ChangeFeed::channelOf(const QString &schema)
{
    // An identifier of plain lower-case letters: the driver quotes the name it listens to as it stands.
    QString name = QStringLiteral("detalix_changes_") + schema.toLower();
    for (QChar &c : name)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            c = u'_';
    return name.left(63);
}

QString ChangeFeed::payloadOf(const QSet<QString> &topics)
{
    // The server refuses payloads of 8000 bytes and more; a transaction that touched that many clients
    // gains nothing from naming them.
    constexpr qsizetype Longest = 7000;
    QStringList sorted(topics.begin(), topics.end());
    sorted.sort();
    QString payload = sorted.join(QLatin1Char(' '));
    if (payload.toUtf8().size() > Longest || sorted.contains(ChangeTopic::any()))
        return ChangeTopic::any();
    return payload;
}

QStringList ChangeFeed::topicsOf(const QString &payload)
{
    QStringList topics = payload.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (topics.isEmpty()) // a notification sent by hand without a payload
        topics << ChangeTopic::any();
    return topics;
}

ChangeFeed::ChangeFeed(Store &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_poll(new QTimer(this))
    , m_coalesce(new QTimer(this))
    , m_hereTimer(new QTimer(this))
{
    m_hereTimer->setSingleShot(true);
    m_hereTimer->setInterval(0);
    connect(m_hereTimer, &QTimer::timeout, this, [this] {
        if (!m_here.isEmpty())
            emit changedHere(std::exchange(m_here, {}));
    });
    m_poll->setInterval(m_interval);
    m_coalesce->setSingleShot(true);
    m_coalesce->setInterval(m_interval);
    connect(m_poll, &QTimer::timeout, this, &ChangeFeed::poll);
    connect(m_coalesce, &QTimer::timeout, this, &ChangeFeed::deliver);
}

ChangeFeed::~ChangeFeed() { stop(); }

void ChangeFeed::start()
{
    if (m_listening)
        return;
    if (m_store.engine() == Engine::Postgres) {
        QSqlDriver *driver = m_store.database().driver();
        // Several feeds may share one connection; the engine listens once.
        const QString channel = m_store.changeChannel();
        if (!driver->subscribedToNotifications().contains(channel) && !driver->subscribeToNotification(channel))
            throw StoreError(driver->lastError().text());
        connect(driver, &QSqlDriver::notification, this,
                [this, channel](const QString &name, QSqlDriver::NotificationSource source,
                                const QVariant &payload) {
                    if (name == channel && source == QSqlDriver::OtherSource)
                        received(payload.toString());
                });
    } else {
        m_dataVersion = dataVersion();
    }
    m_listener = m_store.addCommitListener([this](const QSet<QString> &topics) {
        m_here.unite(topics);
        m_hereTimer->start();
    });
    m_listening = true;
    if (m_active)
        m_poll->start();
}

void ChangeFeed::stop()
{
    if (!m_listening)
        return;
    m_listening = false;
    m_poll->stop();
    m_coalesce->stop();
    m_pending.clear();
    m_store.removeCommitListener(m_listener);
    m_hereTimer->stop();
    m_here.clear();
    if (m_store.engine() == Engine::Postgres && m_store.isOpen()) {
        QSqlDriver *driver = m_store.database().driver();
        disconnect(driver, nullptr, this, nullptr);
        driver->unsubscribeFromNotification(m_store.changeChannel());
    }
}

void ChangeFeed::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (!m_listening)
        return;
    if (!active) {
        m_poll->stop();
        m_coalesce->stop();
        return;
    }
    m_poll->start();
    poll();
    if (!m_pending.isEmpty())
        m_coalesce->start();
}

void ChangeFeed::setInterval(int ms)
{
    m_interval = std::max(ms, 1);
    m_poll->setInterval(m_interval);
    m_coalesce->setInterval(m_interval);
}

void ChangeFeed::poll()
{
    // Inside a transaction the engine answers for the transaction's own snapshot: ask again later.
    if (!m_listening || !m_store.isOpen() || m_store.inTransaction())
        return;
    if (m_store.engine() == Engine::Sqlite) {
        try {
            const qint64 version = dataVersion();
            if (version != m_dataVersion) {
                m_dataVersion = version;
                received(ChangeTopic::any());
            }
        } catch (const StoreError &) {
            // A busy or lost connection: the next tick asks again.
        }
        return;
    }
    // The driver reads notifications when the connection's socket turns readable; one that came in with
    // the answer to a statement is already buffered and would wait for the next one. Fetch those here.
    QVariant handle = m_store.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0)
        return;
    PGconn *conn = *static_cast<PGconn **>(handle.data());
    if (!conn || PQconsumeInput(conn) == 0)
        return;
    const QByteArray name = m_store.changeChannel().toUtf8();
    while (PGnotify *n = PQnotifies(conn)) {
        if (name == n->relname && n->be_pid != PQbackendPID(conn))
            received(QString::fromUtf8(n->extra));
        PQfreemem(n);
    }
}

void ChangeFeed::received(const QString &payload)
{
    for (const QString &topic : topicsOf(payload))
        m_pending.insert(topic);
    if (m_active && !m_coalesce->isActive())
        m_coalesce->start();
}

void ChangeFeed::deliver()
{
    if (m_pending.isEmpty())
        return;
    const QSet<QString> topics = std::exchange(m_pending, {});
    emit changed(topics);
}

qint64 ChangeFeed::dataVersion() const
{
    QSqlQuery q(m_store.database());
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        throw StoreError(q.lastError().text());
    const qint64 version = q.value(0).toLongLong();
    // Ends the statement, so that the connection holds no read snapshot until the next poll.
    q.finish();
    return version;
}
