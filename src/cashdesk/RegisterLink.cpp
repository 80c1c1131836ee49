/*
 * Speaks the two driver interfaces over a RegisterLink. Each method packs its arguments into a
 * JSON array, sends one call tagged with its register kind and reads the integer "result" back.
 * Before each call the remembered receipt number is cleared, and afterwards it is refilled from
 * that call's answer, so lastReceipt reflects the most recent call alone. Amounts leave as
 * two-decimal texts.
 */
#include "cashdesk/RegisterLink.h"

#include <QJsonValue>

RegisterLink::~RegisterLink() = default;

namespace {

// A reply whose result is missing, a text or null becomes a RegisterError naming the operation, so
// the desk never acts on an invented status.
int integerResult(const QJsonObject &reply, const QString &op)
{
    const QJsonValue v = reply.value(QStringLiteral("result"));
    if (!v.isDouble())
        throw RegisterError(QStringLiteral("Мост ЭККА ответил на %1 без числового результата").arg(op));
    return int(v.toInteger());
}

// Two decimals with ".", such as 350.07, is the form the protocol carries amounts in and the form
// the simulator's amount check accepts.
QString amount(Money m) { return m.toPlainString(2); }

// Only an answer that closed a receipt names it; every other answer clears what an earlier one said.
QString receiptOf(const QJsonObject &reply)
{
    // A bridge may send the number either as text or as a JSON number, and both give the same
    // text: 17 and "17" each yield "17".
    const QJsonValue v = reply.value(QStringLiteral("receipt"));
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble())
        return QString::number(v.toInteger());
    return {};
}

} // namespace

int BridgeEcrFisc::status(const QString &op, const QJsonArray &args)
{
    // Clearing happens first, so a call that throws leaves no receipt from an earlier call behind.
    m_receipt.clear();
    const QJsonObject reply = m_link.call(RegisterProtocol::datecs, op, args);
    m_receipt = receiptOf(reply);
    // The receipt is taken before the result is checked, so a closing answer with an unusable
    // result still leaves its number readable through lastReceipt.
    return integerResult(reply, op);
}

int BridgeEcrFisc::EcrOpenPort(int logicalNr, int baudRate)
{
    return status(QStringLiteral("EcrOpenPort"), {logicalNr, baudRate});
}

int BridgeEcrFisc::EcrClosePort(int logicalNr) { return status(QStringLiteral("EcrClosePort"), {logicalNr}); }

int BridgeEcrFisc::EcrReset() { return status(QStringLiteral("EcrReset"), {}); }

int BridgeEcrFisc::EcrCheckLink(int logicalNr) { return status(QStringLiteral("EcrCheckLink"), {logicalNr}); }

int BridgeEcrFisc::EcrArticle(int logicalNr, const QString &articleLine)
{
    return status(QStringLiteral("EcrArticle"), {logicalNr, articleLine});
}

int BridgeEcrFisc::EcrCancelCheque(int logicalNr) { return status(QStringLiteral("EcrCancelCheque"), {logicalNr}); }

int BridgeEcrFisc::EcrTotal(int logicalNr, Money value, int kind)
{
    return status(QStringLiteral("EcrTotal"), {logicalNr, amount(value), kind});
}

// This uses the same receipt handling as status but returns the whole answer. FpCommand needs its
// reply member, and FpErrorText and FpState read a text result.
QJsonObject BridgeMiniFp::call(const QString &op, const QJsonArray &args)
{
    m_receipt.clear();
    const QJsonObject reply = m_link.call(RegisterProtocol::miniFp, op, args);
    m_receipt = receiptOf(reply);
    return reply;
}

int BridgeMiniFp::code(const QString &op, const QJsonArray &args) { return integerResult(call(op, args), op); }

int BridgeMiniFp::FpErrorCode() { return code(QStringLiteral("FpErrorCode"), {}); }

// The result is read without a type check, so a missing or non-text result reads as an empty text.
QString BridgeMiniFp::FpErrorText() { return call(QStringLiteral("FpErrorText")).value(QStringLiteral("result")).toString(); }

void BridgeMiniFp::setFpIntOption(int value) { call(QStringLiteral("FpIntOption"), {value}); }

int BridgeMiniFp::FpConnect(const QString &first, const QString &second)
{
    return code(QStringLiteral("FpConnect"), {first, second});
}

int BridgeMiniFp::FpCommand(const QString &command, int first, int second, QString &reply)
{
    const QString op = QStringLiteral("FpCommand");
    const QJsonObject answer = call(op, {command, first, second});
    // A missing reply member reads as empty, which the interface counts as success. The status
    // check that follows can still throw.
    reply = answer.value(QStringLiteral("reply")).toString();
    return integerResult(answer, op);
}

int BridgeMiniFp::FpSale(const QString &articleCode, Money price, qint64 quantity, int a, int b, int c,
                         const QString &name)
{
    return code(QStringLiteral("FpSale"), {articleCode, amount(price), quantity, a, b, c, name});
}

int BridgeMiniFp::FpPayment(int kind, Money value) { return code(QStringLiteral("FpPayment"), {kind, amount(value)}); }

// An empty answer means the printer is not set up, so a missing result makes
// RegisterConnect::miniFp run its whole setup.
QString BridgeMiniFp::FpState() { return call(QStringLiteral("FpState")).value(QStringLiteral("result")).toString(); }

void BridgeMiniFp::setWorkPort(const QString &port) { call(QStringLiteral("WorkPort"), {port}); }

