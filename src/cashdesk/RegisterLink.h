#pragma once

#include "cashdesk/RegisterDrivers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The register bridge protocol: each driver call is one JSON object on one line, answered by one JSON
// object on one line (the README describes it for whoever writes a bridge for a register).
//
//   {"id":7,"register":"datecs","op":"EcrArticle","args":[1,"100;...;"]}  ->  {"id":7,"result":1}
//
// Amounts travel as decimal texts with "." ("350.07"), never as binary floating point. The answer to the
// call that closes a cheque may carry "receipt", the register's own number of that receipt.
namespace RegisterProtocol {
inline const QString datecs = QStringLiteral("datecs");
inline const QString miniFp = QStringLiteral("minifp");
inline const QString hello = QStringLiteral("Hello");
} // namespace RegisterProtocol

// Carries one call to whatever answers for the register and returns the answer object. Throws
// RegisterError when there is no answer or the answer is an error.
class RegisterLink
{
public:
    virtual ~RegisterLink();
    virtual QJsonObject call(const QString &kind, const QString &op, const QJsonArray &args) = 0;
    // Whether what answers said it is the register simulator (asks it if need be; throws RegisterError).
    virtual bool isSimulator() { return false; }
};

// What a configuration without a usable bridge address gives: every call fails with the reason.
class UnconfiguredLink : public RegisterLink
{
public:
    explicit UnconfiguredLink(QString reason) : m_reason(std::move(reason)) {}
    QJsonObject call(const QString &, const QString &, const QJsonArray &) override { throw RegisterError(m_reason); }

private:
    QString m_reason;
};

// The Datecs interface spoken over a RegisterLink.
class BridgeEcrFisc : public ITECRFisc
{
public:
    explicit BridgeEcrFisc(RegisterLink &link) : m_link(link) {}
    int EcrOpenPort(int logicalNr, int baudRate) override;
    int EcrClosePort(int logicalNr) override;
    int EcrReset() override;
    int EcrCheckLink(int logicalNr) override;
    int EcrArticle(int logicalNr, const QString &articleLine) override;
    int EcrCancelCheque(int logicalNr) override;
    int EcrTotal(int logicalNr, Money amount, int kind) override;
    QString lastReceipt() override { return m_receipt; }

private:
    int status(const QString &op, const QJsonArray &args);
    RegisterLink &m_link;
    QString m_receipt;
};

// The MINI-FP interface spoken over a RegisterLink.
class BridgeMiniFp : public IMINI_FP
{
public:
    explicit BridgeMiniFp(RegisterLink &link) : m_link(link) {}
    int FpErrorCode() override;
    QString FpErrorText() override;
    void setFpIntOption(int value) override;
    int FpConnect(const QString &first, const QString &second) override;
    int FpCommand(const QString &command, int first, int second, QString &reply) override;
    int FpSale(const QString &articleCode, Money price, qint64 quantity, int a, int b, int c,
               const QString &name) override;
    int FpPayment(int kind, Money amount) override;
    QString FpState() override;
    void setWorkPort(const QString &port) override;
    QString lastReceipt() override { return m_receipt; }

private:
    QJsonObject call(const QString &op, const QJsonArray &args = {});
    int code(const QString &op, const QJsonArray &args);
    RegisterLink &m_link;
    QString m_receipt;
};

