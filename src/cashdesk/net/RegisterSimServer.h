#pragma once

#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;
class RegisterSimulator;

// Serves one RegisterSimulator over the bridge protocol on the loopback interface only: the simulator is a
// test register on the cashier's own machine, nothing to be reached from the network. Every connection
// talks to the same register, as several programs would talk to one bridge.
class RegisterSimServer : public QObject
{
    Q_OBJECT
public:
    explicit RegisterSimServer(RegisterSimulator &simulator, QObject *parent = nullptr);
    ~RegisterSimServer() override;

    // Port 0 picks a free port. Throws UserError when the port cannot be taken.
    void listen(quint16 port);
    quint16 port() const;

private:
    void accept();
    void read(QTcpSocket *socket);

    RegisterSimulator &m_simulator;
    QTcpServer *m_server;
};
