#pragma once

#include "cashdesk/CashDesk.h"
#include "cashdesk/net/TcpRegisterLink.h"
#include "cashdesk/RegisterSimulator.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <functional>
#include <optional>

class Store;

// A unit of a cash cheque as the client window's payment leaves it: state "N" (unless `state` says
// otherwise), the client price without VAT, the payment date and the cheque number.
void insertCashUnit(Store &store, const char *name, const char *price, const char *cheque, const QDate &paid,
                    const char *state = "N");

// The bridge protocol answered in-process by a simulator: the drivers' calls without a socket.
class SimulatorLink : public RegisterLink
{
public:
    explicit SimulatorLink(RegisterSimulator &simulator) : m_simulator(simulator) {}
    QJsonObject call(const QString &kind, const QString &op, const QJsonArray &args) override;
    bool isSimulator() override { return true; }

private:
    RegisterSimulator &m_simulator;
};

// A bridge on a loopback port served from its own thread, so the drivers' blocking calls can be answered.
// Each request line goes to `answer`; std::nullopt closes the connection instead of answering.
class BridgeThread : public QThread
{
public:
    using Answer = std::function<std::optional<QByteArray>(const QByteArray &line)>;
    explicit BridgeThread(Answer answer);
    ~BridgeThread() override;
    quint16 port() const { return m_port; }
    TcpRegisterLink::Endpoint endpoint(int answerTimeoutMs = 10000) const;

protected:
    void run() override;

private:
    Answer m_answer;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    QSemaphore *m_ready;
};

// Records what the desk said, in order, and answers its questions with `answer`.
class RecordingView : public CashDeskView
{
public:
    QStringList statuses, errors, warnings, questions;
    QStringList closed; // cheque numbers the register closed
    bool answer = false;
    int raised = 0;
    void status(const QString &text) override { statuses << text; }
    void error(const QString &text) override { errors << text; }
    void warning(const QString &text) override { warnings << text; }
    void bringToFront() override { ++raised; }
    bool confirm(const QString &question) override
    {
        questions << question;
        return answer;
    }
    void chequeClosed(const FiscalCheque &record) override { closed << record.cheque; }
};
