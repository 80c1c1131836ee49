/*
 * Sends one JSON request per line to the bridge and reads back the matching JSON answer line.
 * ensureConnected opens the socket on demand and sends the hello request, keeping the bridge name
 * and simulator flag; call and the accessors all go through it first. exchange tags each request
 * with a growing id, waits for one line under a single deadline and checks the id. Transport and
 * format failures go through fail, which drops the socket, so the next call reconnects and greets
 * again.
 */
#include "cashdesk/net/TcpRegisterLink.h"

#include "cashdesk/RegisterSettings.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTcpSocket>

namespace {

// An answer line longer than this is not an answer of the protocol; reading on would only fill memory.
constexpr qsizetype maxAnswer = 1 << 20;

// Rounds up to whole seconds for messages: 1500 ms gives 2, 3000 gives 3, 1 gives 1.
int seconds(int ms) { return (ms + 999) / 1000; }

} // namespace

TcpRegisterLink::TcpRegisterLink(Endpoint endpoint)
    : m_endpoint(std::move(endpoint))
{
}

TcpRegisterLink::~TcpRegisterLink() { disconnect(); }

QString TcpRegisterLink::where() const { return QStringLiteral("%1:%2").arg(m_endpoint.host).arg(m_endpoint.port); }

void TcpRegisterLink::disconnect()
{
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
    // Discards a partial answer from the old connection so it is never taken as the reply to a
    // request on the next one.
    m_buffer.clear();
}

void TcpRegisterLink::fail(const QString &text)
{
    // After a failure the connection may still carry a late answer to the call given up on; the next
    // call starts on a fresh one.
    disconnect();
    throw RegisterError(text);
}

QString TcpRegisterLink::bridgeName()
{
    ensureConnected();
    return m_bridgeName;
}

bool TcpRegisterLink::isSimulator()
{
    ensureConnected();
    return m_simulator;
}

void TcpRegisterLink::ensureConnected()
{
    // A socket the bridge has closed no longer counts as connected, so it is replaced here rather
    // than failing on write.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        return;
    disconnect();
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(m_endpoint.host, m_endpoint.port);
    if (!m_socket->waitForConnected(m_endpoint.connectTimeoutMs)) {
        // fail never returns, so the general message below is reached only for errors other than a
        // time-out.
        if (m_socket->error() == QAbstractSocket::SocketTimeoutError)
            fail(QStringLiteral("Мост ЭККА %1 не принял подключение за %2 с")
                     .arg(where())
                     .arg(seconds(m_endpoint.connectTimeoutMs)));
        fail(QStringLiteral("Нет связи с мостом ЭККА %1: %2").arg(where(), m_socket->errorString()));
    }
    // The greeting runs on every fresh connection, before the caller's own request.
    const QJsonObject hello = exchange({{QStringLiteral("op"), RegisterProtocol::hello}});
    m_bridgeName = hello.value(QStringLiteral("result")).toString();
    m_simulator = hello.value(QStringLiteral("simulator")).toBool();
}

QJsonObject TcpRegisterLink::exchange(QJsonObject request)
{
    // Ids keep counting across reconnections; the first is 1.
    const qint64 id = m_nextId++;
    request.insert(QStringLiteral("id"), id);
    const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    // One deadline covers the whole wait, so several partial reads together still end within
    // answerTimeoutMs.
    const QDeadlineTimer deadline(m_endpoint.answerTimeoutMs);
    const QString timedOut = QStringLiteral("Мост ЭККА %1 не ответил за %2 с")
                                 .arg(where())
                                 .arg(seconds(m_endpoint.answerTimeoutMs));
    if (m_socket->write(line) != line.size())
        fail(QStringLiteral("Нет связи с мостом ЭККА %1: %2").arg(where(), m_socket->errorString()));
    qsizetype end;
    // m_buffer may already hold bytes from earlier reads, so the loop reads only until a newline
    // appears in it.
    while ((end = m_buffer.indexOf('\n')) < 0) {
        if (m_buffer.size() > maxAnswer)
            fail(QStringLiteral("Мост ЭККА %1 прислал слишком длинный ответ").arg(where()));
        if (m_socket->bytesAvailable() > 0) {
            m_buffer += m_socket->readAll();
            continue;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            fail(QStringLiteral("Мост ЭККА %1 закрыл соединение").arg(where()));
        if (deadline.hasExpired())
            fail(timedOut);
        // A false return with data already waiting goes round the loop again to read it.
        if (!m_socket->waitForReadyRead(int(deadline.remainingTime())) && m_socket->bytesAvailable() == 0) {
            if (m_socket->error() == QAbstractSocket::SocketTimeoutError)
                fail(timedOut);
            fail(QStringLiteral("Мост ЭККА %1 закрыл соединение").arg(where()));
        }
    }
    const QByteArray answer = m_buffer.left(end).trimmed();
    // Removes the answer and its newline; any bytes after it stay for the next exchange.
    m_buffer.remove(0, end + 1);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        fail(QStringLiteral("Мост ЭККА %1 прислал ответ не в формате JSON: %2")
                 .arg(where(), QString::fromUtf8(answer.left(60))));
    const QJsonObject reply = doc.object();
    // A missing id reads as -1, which never matches an issued id because ids start at 1.
    if (reply.value(QStringLiteral("id")).toInteger(-1) != id)
        fail(QStringLiteral("Мост ЭККА %1 ответил не на тот запрос").arg(where()));
    // The exchange itself completed, so the connection is kept and only the bridge's error text is
    // thrown.
    if (reply.contains(QStringLiteral("error")))
        throw RegisterError(QStringLiteral("Ошибка моста ЭККА: %1").arg(reply.value(QStringLiteral("error")).toString()));
    return reply;
}

QJsonObject TcpRegisterLink::call(const QString &kind, const QString &op, const QJsonArray &args)
{
    ensureConnected();
    return exchange({{QStringLiteral("register"), kind}, {QStringLiteral("op"), op}, {QStringLiteral("args"), args}});
}

namespace {

std::unique_ptr<RegisterLink> linkFor(const RegisterSettings &s)
{
    // A non-empty hostError from the settings gives an UnconfiguredLink built from that text
    // instead of a TCP link.
    if (!s.hostError.isEmpty())
        return std::make_unique<UnconfiguredLink>(s.hostError);
    // The connect time-out is the settings' fixed constant and the answer time-out comes from the
    // settings; both are seconds turned into ms.
    return std::make_unique<TcpRegisterLink>(TcpRegisterLink::Endpoint{
        s.host, s.port, RegisterSettings::connectTimeoutSeconds * 1000, s.answerTimeoutSeconds * 1000});
}

} // namespace

RegisterBackend::RegisterBackend(const RegisterSettings &settings)
    : RegisterBackend(linkFor(settings))
{
}

// link is declared before ecr and fp, so it is built first and *link is valid when both drivers
// take it.
RegisterBackend::RegisterBackend(std::unique_ptr<RegisterLink> l)
    : link(std::move(l))
    , ecr(*link)
    , fp(*link)
{
}
