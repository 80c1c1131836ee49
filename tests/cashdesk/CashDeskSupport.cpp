/*
 * Provides test doubles for the register bridge. SimulatorLink answers driver calls in-process
 * from a RegisterSimulator. BridgeThread serves newline-terminated requests on a loopback TCP port
 * from its own thread, replying with whatever a caller-supplied function returns. insertCashUnit
 * writes a single cash-cheque unit row into the store.
 */
#include "CashDeskSupport.h"

#include "store/RowWriter.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

// The call is wrapped in the same object the bridge receives (fixed id 1, register kind, op,
// args). An "error" member in the reply becomes a RegisterError, so drivers take the same failure
// path as over TCP.
QJsonObject SimulatorLink::call(const QString &kind, const QString &op, const QJsonArray &args)
{
    const QJsonObject reply = m_simulator.handle(
        {{QStringLiteral("id"), 1}, {QStringLiteral("register"), kind}, {QStringLiteral("op"), op}, {QStringLiteral("args"), args}});
    if (reply.contains(QStringLiteral("error")))
        throw RegisterError(reply.value(QStringLiteral("error")).toString());
    return reply;
}

BridgeThread::BridgeThread(Answer answer)
    : m_answer(std::move(answer))
    , m_ready(new QSemaphore)
{
    // start() followed by acquire() means the constructor returns only after run() has bound the
    // server and stored m_port, so port() and endpoint() are valid at once.
    start();
    m_ready->acquire();
}

BridgeThread::~BridgeThread()
{
    // run() checks m_stop at least every 50 ms, so wait() returns soon. The semaphore is deleted
    // only after the thread has ended.
    m_stop = true;
    wait();
    delete m_ready;
}

TcpRegisterLink::Endpoint BridgeThread::endpoint(int answerTimeoutMs) const
{
    return {QStringLiteral("127.0.0.1"), m_port, 3000, answerTimeoutMs};
}

void BridgeThread::run()
{
    // The server is created inside run(), so it and its sockets belong to this thread. Port 0
    // takes any free loopback port.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    m_port = server.serverPort();
    m_ready->release();
    // Blocking waits in short steps, so that the destructor's stop request is seen soon.
    while (!m_stop) {
        if (!server.waitForNewConnection(50))
            continue;
        // Connections are served one at a time; another client is accepted only after this one
        // ends or stop is requested.
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        bool open = true;
        while (open && !m_stop && socket->state() == QAbstractSocket::ConnectedState) {
            if (!socket->canReadLine()) {
                socket->waitForReadyRead(50);
                continue;
            }
            // The trailing newline and surrounding whitespace are trimmed before the line goes to
            // the answer function.
            const QByteArray line = socket->readLine().trimmed();
            const std::optional<QByteArray> answer = m_answer(line);
            if (!answer) {
                socket->disconnectFromHost();
                open = false;
                break;
            }
            // An empty answer sends nothing back and leaves the connection open for the next
            // request line.
            if (!answer->isEmpty()) {
                socket->write(*answer + '\n');
                socket->waitForBytesWritten(1000);
            }
        }
        // Gives the peer up to 100 ms to close before unique_ptr deletes the socket.
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(100);
    }
}

// Each call inserts exactly one unit, so a count of n needs n calls. Supplier, part number, group
// and client are fixed, and the price is stored without VAT.
void insertCashUnit(Store &store, const char *name, const char *price, const char *cheque, const QDate &paid,
                    const char *state)
{
    RowWriter::insert(store, QStringLiteral("skltovar"),
                      {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                       {QStringLiteral("PARTNUMBER"), QStringLiteral("X1")},
                       {QStringLiteral("GROUPCODE"), QStringLiteral("G")},
                       {QStringLiteral("PARTNAME"), QString::fromUtf8(name)},
                       {QStringLiteral("STATE"), QString::fromLatin1(state)},
                       {QStringLiteral("CLIENT_NR"), 0},
                       {QStringLiteral("PRICE_WO_NDS_CL"), QVariant::fromValue(Money::parse(QString::fromLatin1(price)))},
                       {QStringLiteral("D_OPLATY_CL"), paid},
                       {QStringLiteral("CHEQUE_NR"), QString::fromLatin1(cheque)}});
}
