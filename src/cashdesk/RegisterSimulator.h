#pragma once

#include "store/Money.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A stand-in register for both kinds that answers the bridge protocol: it keeps the port, link, shift and
// cheque state a register would, checks every argument the way a register refuses it, writes one journal
// line per call as it arrives, and answers injected codes so that every failure path can be tried
// without a register. It prints nothing fiscal: the window says "Симулятор" when it talks to one.
class RegisterSimulator
{
public:
    // "article 2=-8": the second EcrArticle call answers -8. The name is a short alias (open, close,
    // reset, link, article, cancel, total, connect, sale, payment, smenbegin, begchk, endchk, voidchk) or
    // the operation's own name; "*" in place of the number means every call.
    struct Failure
    {
        QString op;   // journal name; MINI-FP commands as "FpCommand:EndChk"
        int call = 0; // 1-based; 0 = every call
        int code = 0;
    };
    // Throws UserError for a malformed "call=code" rule.
    static Failure parseFailure(const QString &spec);

    static QString name(); // "Симулятор ЭККА"

    void addFailure(const Failure &failure) { m_failures.append(failure); }
    // Every journal line goes here as well as into journal(); the file of the command line hangs on it.
    void setJournalSink(std::function<void(const QString &)> sink) { m_sink = std::move(sink); }
    const QStringList &journal() const { return m_journal; }

    // One request line in, one answer line out (without the line ends). A line that is not a request of
    // the protocol gets an error answer.
    QByteArray handleLine(const QByteArray &line);
    QJsonObject handle(const QJsonObject &request);

    // What a test may want to look at.
    bool datecsChequeOpen() const { return m_ecr.chequeOpen; }
    bool miniFpChequeOpen() const { return m_fp.chequeOpen; }
    int closedCheques() const { return m_closedCheques; }

private:
    struct Datecs
    {
        bool portOpen = false;
        bool chequeOpen = false;
        Money sum;
    };
    struct MiniFp
    {
        bool connected = false;
        bool shiftOpen = false;
        bool chequeOpen = false;
        Money sum;
        Money paid;
        int errorCode = 0;
        QString errorText;
    };

    QJsonValue datecs(const QString &op, const QJsonArray &args);
    QJsonObject miniFp(const QString &op, const QJsonArray &args);
    int ecrArticle(const QJsonArray &args);
    int ecrTotal(const QJsonArray &args);
    int fpCommand(const QString &command);
    int fpSale(const QJsonArray &args);
    int fpError(int code, const QString &text = {});
    // The injected code for this call of `op`, if any (counts the call).
    std::optional<int> injected(const QString &op);
    void write(const QString &op, const QJsonArray &args);

    Datecs m_ecr;
    MiniFp m_fp;
    int m_closedCheques = 0;
    QList<Failure> m_failures;
    QHash<QString, int> m_calls;
    QStringList m_journal;
    std::function<void(const QString &)> m_sink;
};
