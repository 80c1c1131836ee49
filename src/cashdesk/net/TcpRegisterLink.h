#pragma once

#include "cashdesk/RegisterLink.h"

#include <QByteArray>
#include <memory>

class QTcpSocket;
struct RegisterSettings;

// The link over TCP to a bridge program at host:port. It connects on the first call (greeting the bridge
// with "Hello") and again after a failure. Every wait is bounded: a bridge that does not accept the
// connection within the connect time-out or does not answer within the answer time-out is a failure with
// a clear text, never a hang.
class TcpRegisterLink : public RegisterLink
{
public:
    struct Endpoint
    {
        QString host;
        quint16 port = 0;
        int connectTimeoutMs = 3000;
        int answerTimeoutMs = 10000;
    };

    explicit TcpRegisterLink(Endpoint endpoint);
    ~TcpRegisterLink() override;

    QJsonObject call(const QString &kind, const QString &op, const QJsonArray &args) override;

    // What the bridge said of itself in its greeting; connects if needed (throws RegisterError).
    QString bridgeName();
    bool isSimulator() override;
    void disconnect();
    const Endpoint &endpoint() const { return m_endpoint; }

private:
    void ensureConnected();
    QJsonObject exchange(QJsonObject request);
    [[noreturn]] void fail(const QString &text);
    QString where() const;

    Endpoint m_endpoint;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
    qint64 m_nextId = 1;
    QString m_bridgeName;
    bool m_simulator = false;
};

// The drivers of both kinds over the link the settings name.
struct RegisterBackend
{
    explicit RegisterBackend(const RegisterSettings &settings);
    explicit RegisterBackend(std::unique_ptr<RegisterLink> link);
    std::unique_ptr<RegisterLink> link;
    BridgeEcrFisc ecr;
    BridgeMiniFp fp;
};
