/*
 * Accepts TCP connections on loopback and passes each complete request line to the one shared
 * RegisterSimulator, writing its answer line back on the same socket. Answers go out in the order
 * the lines arrived, one for each non-empty line.
 */
#include "cashdesk/net/RegisterSimServer.h"

#include "cashdesk/RegisterSimulator.h"
#include "store/StoreError.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// A request line longer than this is not one of the protocol; the connection is dropped.
constexpr qint64 maxRequest = 1 << 20;
} // namespace

RegisterSimServer::RegisterSimServer(RegisterSimulator &simulator, QObject *parent)
    : QObject(parent)
    , m_simulator(simulator)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &RegisterSimServer::accept);
}

RegisterSimServer::~RegisterSimServer() = default;

void RegisterSimServer::listen(quint16 port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        throw UserError(QStringLiteral("Порт %1 недоступен: %2").arg(port).arg(m_server->errorString()));
}

quint16 RegisterSimServer::port() const { return m_server->serverPort(); }

void RegisterSimServer::accept()
{
    // One newConnection signal may stand for several pending sockets, so the loop drains them all.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void RegisterSimServer::read(QTcpSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        // Blank lines get no answer at all, so a client must not wait for one.
        if (line.isEmpty())
            continue;
        socket->write(m_simulator.handleLine(line) + '\n');
    }
    // After the loop only an unfinished line is left, so more than maxRequest bytes without a
    // newline ends the connection.
    if (socket->bytesAvailable() > maxRequest)
        socket->abort();
}
