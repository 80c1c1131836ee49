/*
 * Simulates both registers behind the bridge protocol. handleLine turns one JSON line into one
 * compact JSON answer. handle dispatches by register kind to datecs or miniFp, which check
 * argument counts and types, apply failures injected from --fail specs, and then act on a small
 * state per register: port and cheque for Datecs; connection, shift and cheque for MINI-FP. Calls
 * past the Hello check are journalled before they run. A cheque closed by either register raises
 * one shared counter, and that counter becomes the receipt number in the answer. A call that
 * cannot be read gives an error member instead of a status.
 */
#include "cashdesk/RegisterSimulator.h"

#include "cashdesk/RegisterLink.h"
#include "store/StoreError.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// A request the simulator cannot even read as a call: answered with the protocol's error member.
struct BadRequest
{
    QString text;
};

// These are the short names accepted in --fail specs, looked up in lowercase. The four printer
// commands map to "FpCommand:NAME", the key that injected() counts them under.
const QHash<QString, QString> &aliases()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("open"), QStringLiteral("EcrOpenPort")},
        {QStringLiteral("close"), QStringLiteral("EcrClosePort")},
        {QStringLiteral("reset"), QStringLiteral("EcrReset")},
        {QStringLiteral("link"), QStringLiteral("EcrCheckLink")},
        {QStringLiteral("article"), QStringLiteral("EcrArticle")},
        {QStringLiteral("cancel"), QStringLiteral("EcrCancelCheque")},
        {QStringLiteral("total"), QStringLiteral("EcrTotal")},
        {QStringLiteral("connect"), QStringLiteral("FpConnect")},
        {QStringLiteral("sale"), QStringLiteral("FpSale")},
        {QStringLiteral("payment"), QStringLiteral("FpPayment")},
        {QStringLiteral("smenbegin"), QStringLiteral("FpCommand:SmenBegin")},
        {QStringLiteral("begchk"), QStringLiteral("FpCommand:BegChk")},
        {QStringLiteral("endchk"), QStringLiteral("FpCommand:EndChk")},
        {QStringLiteral("voidchk"), QStringLiteral("FpCommand:VoidChk")},
    };
    return map;
}

// Any argument count other than the operation's exact one is a BadRequest, so it is answered with
// an error member instead of a status.
void needArgs(const QJsonArray &args, int count)
{
    if (args.size() != count)
        throw BadRequest{QStringLiteral("ожидается аргументов: %1, получено: %2").arg(count).arg(args.size())};
}

int integer(const QJsonValue &v)
{
    // Only JSON numbers without a fraction pass. For example, 2 passes, while 2.5 and the text "2"
    // are a BadRequest.
    if (!v.isDouble() || v.toDouble() != double(v.toInteger()))
        throw BadRequest{QStringLiteral("ожидается целое число")};
    return int(v.toInteger());
}

// Amounts come as "350.07": digits, "." and at most two decimals.
std::optional<Money> amount(const QJsonValue &v)
{
    // Up to twelve integer digits and at most two decimals are allowed. "350.07" and "5" pass;
    // "5.123", "-1", "5." and a JSON number give nullopt, which each caller turns into its own
    // status.
    static const QRegularExpression form(QStringLiteral("^\\d{1,12}(\\.\\d{1,2})?$"));
    if (!v.isString() || !form.match(v.toString()).hasMatch())
        return std::nullopt;
    return Money::parse(v.toString());
}

QString journalArg(const QJsonValue &v)
{
    // Tabs and newlines become spaces, so each journal entry stays one line with tab-separated
    // fields.
    if (v.isString())
        return v.toString().replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Whole numbers go through the integer path, so 1234567 stays exact instead of taking the
    // six-significant-digit form of QString::number for doubles.
    if (v.isDouble())
        return v.toDouble() == double(v.toInteger()) ? QString::number(v.toInteger()) : QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QStringLiteral("null");
}

} // namespace

QString RegisterSimulator::name() { return QStringLiteral("Симулятор ЭККА"); }

// Reads a --fail spec of the form "OP N=CODE". OP may be an alias in any case, or an interface or
// printer command name in exact case. N counts calls from 1, or is "*" for every call, which is
// stored as 0. For example, "article 2=-8" gives {EcrArticle, 2, -8}, so the second EcrArticle
// answers -8.
RegisterSimulator::Failure RegisterSimulator::parseFailure(const QString &spec)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\S+)\\s+(\\d+|\\*)\\s*=\\s*(-?\\d+)\\s*$"));
    const QRegularExpressionMatch m = form.match(spec);
    const QString usage = QStringLiteral("--fail \"%1\": ожидается \"ОПЕРАЦИЯ N=КОД\", например \"article 2=-8\"").arg(spec);
    if (!m.hasMatch())
        throw UserError(usage);
    static const QStringList ownNames = {
        QStringLiteral("EcrOpenPort"), QStringLiteral("EcrClosePort"), QStringLiteral("EcrReset"),
        QStringLiteral("EcrCheckLink"), QStringLiteral("EcrArticle"), QStringLiteral("EcrCancelCheque"),
        QStringLiteral("EcrTotal"), QStringLiteral("FpConnect"), QStringLiteral("FpSale"), QStringLiteral("FpPayment")};
    static const QStringList commands = {QStringLiteral("SmenBegin"), QStringLiteral("BegChk"), QStringLiteral("EndChk"),
                                         QStringLiteral("VoidChk")};
    QString op = aliases().value(m.captured(1).toLower());
    if (op.isEmpty() && ownNames.contains(m.captured(1)))
        op = m.captured(1);
    if (op.isEmpty() && commands.contains(m.captured(1)))
        op = QStringLiteral("FpCommand:") + m.captured(1);
    if (op.isEmpty())
        throw UserError(usage);
    bool ok = false;
    // For "*" the flag ok stays false, so the check below tests for the star before ok. A call
    // number of "0" is refused by call < 1.
    const int call = m.captured(2) == QLatin1String("*") ? 0 : m.captured(2).toInt(&ok);
    if (m.captured(2) != QLatin1String("*") && (!ok || call < 1))
        throw UserError(usage);
    // The pattern allows only an optional minus and digits, but toInt still fails on values beyond
    // int, such as 99999999999.
    const int code = m.captured(3).toInt(&ok);
    if (!ok)
        throw UserError(usage);
    return {op, call, code};
}

QByteArray RegisterSimulator::handleLine(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    QJsonObject reply;
    // Anything that is not a JSON object gets an error with a null id, since no id can be read
    // from it.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        reply = {{QStringLiteral("id"), QJsonValue::Null}, {QStringLiteral("error"), QStringLiteral("запрос не в формате JSON")}};
    else
        reply = handle(doc.object());
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QJsonObject RegisterSimulator::handle(const QJsonObject &request)
{
    // The request's id is echoed back so the caller can pair each answer with its call.
    QJsonObject reply{{QStringLiteral("id"), request.value(QStringLiteral("id"))}};
    const QString op = request.value(QStringLiteral("op")).toString();
    // Hello is answered before kind and args are read, and it is neither journalled nor counted by
    // injected().
    if (op == RegisterProtocol::hello) {
        reply.insert(QStringLiteral("result"), name());
        reply.insert(QStringLiteral("simulator"), true);
        return reply;
    }
    const QString kind = request.value(QStringLiteral("register")).toString();
    const QJsonArray args = request.value(QStringLiteral("args")).toArray();
    // The call is journalled before validation, so rejected and failing calls also appear in the
    // journal.
    write(op, args);
    // This snapshot of the closed count means only a call that closed a cheque gets a receipt
    // member. For example, the third closing since start answers receipt "3".
    const int closedBefore = m_closedCheques;
    try {
        if (kind == RegisterProtocol::datecs) {
            reply.insert(QStringLiteral("result"), datecs(op, args));
        } else if (kind == RegisterProtocol::miniFp) {
            const QJsonObject answer = miniFp(op, args);
            // MINI-FP answers can carry more than result, since FpCommand adds reply, so all
            // members are copied.
            for (auto it = answer.begin(); it != answer.end(); ++it)
                reply.insert(it.key(), it.value());
        } else {
            throw BadRequest{QStringLiteral("неизвестный регистратор \"%1\"").arg(kind)};
        }
    } catch (const BadRequest &e) {
        // The answer then holds "op: reason" and no result. Only BadRequest is caught here.
        reply.insert(QStringLiteral("error"), QStringLiteral("%1: %2").arg(op, e.text));
    }
    // A register numbers its receipts; the simulator's are counted from 1 since it started.
    if (m_closedCheques != closedBefore)
        reply.insert(QStringLiteral("receipt"), QString::number(m_closedCheques));
    return reply;
}

void RegisterSimulator::write(const QString &op, const QJsonArray &args)
{
    QStringList fields{op};
    for (const QJsonValue &v : args)
        fields << journalArg(v);
    const QString line = fields.join(QLatin1Char('\t'));
    m_journal << line;
    if (m_sink)
        m_sink(line);
}

// Counts only calls that got past their argument checks, so N in a spec means the Nth such call
// since start. The first matching failure wins, and a stored call of 0 matches every call.
std::optional<int> RegisterSimulator::injected(const QString &op)
{
    const int n = ++m_calls[op];
    for (const Failure &f : m_failures)
        if (f.op == op && (f.call == 0 || f.call == n))
            return f.code;
    return std::nullopt;
}

QJsonValue RegisterSimulator::datecs(const QString &op, const QJsonArray &args)
{
    static const QStringList ops = {QStringLiteral("EcrOpenPort"), QStringLiteral("EcrClosePort"),
                                    QStringLiteral("EcrReset"),    QStringLiteral("EcrCheckLink"),
                                    QStringLiteral("EcrArticle"),  QStringLiteral("EcrCancelCheque"),
                                    QStringLiteral("EcrTotal")};
    if (!ops.contains(op))
        throw BadRequest{QStringLiteral("неизвестная операция")};
    static const QHash<QString, int> counts = {{QStringLiteral("EcrOpenPort"), 2},  {QStringLiteral("EcrClosePort"), 1},
                                               {QStringLiteral("EcrReset"), 0},     {QStringLiteral("EcrCheckLink"), 1},
                                               {QStringLiteral("EcrArticle"), 2},   {QStringLiteral("EcrCancelCheque"), 1},
                                               {QStringLiteral("EcrTotal"), 3}};
    needArgs(args, counts.value(op));
    // Every Datecs operation except EcrReset takes the logical number first. It is checked before
    // injection, so a malformed call stays a BadRequest even when a failure is injected.
    if (op != QLatin1String("EcrReset"))
        integer(args[0]);
    // An injected code replaces the whole operation, so neither the port nor the cheque changes.
    if (const std::optional<int> code = injected(op))
        return *code;
    if (op == QLatin1String("EcrReset"))
        return 1;
    const int logical = integer(args[0]);
    if (op == QLatin1String("EcrOpenPort")) {
        // These are the baud rates the simulated port accepts; the 4800 that RegisterConnect uses
        // is among them.
        static const QList<int> bauds = {1200, 2400, 4800, 9600, 19200};
        // For EcrOpenPort: -1 means a logical number other than 1, -2 an unknown baud rate, and -3
        // a port already open.
        if (logical != 1)
            return -1;
        if (!bauds.contains(integer(args[1])))
            return -2;
        if (m_ecr.portOpen)
            return -3;
        m_ecr.portOpen = true;
        return 1;
    }
    if (op == QLatin1String("EcrClosePort")) {
        if (logical != 1)
            return -1;
        // Closing answers 1 whether or not the port was open, and it leaves any open cheque and
        // its sum as they are.
        m_ecr.portOpen = false;
        return 1;
    }
    // For the remaining operations, -2 means a logical number other than 1 and -1 means a closed
    // port.
    if (logical != 1)
        return -2;
    if (!m_ecr.portOpen)
        return -1;
    if (op == QLatin1String("EcrCheckLink"))
        return 1;
    if (op == QLatin1String("EcrArticle"))
        return ecrArticle(args);
    if (op == QLatin1String("EcrTotal"))
        return ecrTotal(args);
    // EcrCancelCheque
    if (!m_ecr.chequeOpen)
        return -4;
    // An open cheque is required, since -4 is answered above when there is none. Otherwise the
    // state is replaced with no cheque and a zero sum, and no receipt is counted.
    m_ecr = {true, false, Money()};
    return 1;
}

// Validates an article line and adds its amount to the cheque. For example,
// "100;Bread;12.50;2.000;1;1;1;0;0;" adds 12.50 × 2.000 = 25.00, and the first article also opens
// the cheque.
int RegisterSimulator::ecrArticle(const QJsonArray &args)
{
    if (!args[1].isString())
        return -5;
    // Nine fields, each followed by ";": the split gives a tenth, empty part.
    const QStringList f = args[1].toString().split(QLatin1Char(';'));
    static const QRegularExpression price(QStringLiteral("^\\d{1,9}\\.\\d\\d$"));
    static const QRegularExpression quantity(QStringLiteral("^-?\\d{1,6}\\.\\d\\d\\d$"));
    // The line needs code 100, a name of 1 to 22 characters, a price with exactly two decimals, a
    // quantity with three, and the fixed fields 1;1;1;0;0. Any deviation answers -5, as does a
    // zero quantity below.
    if (f.size() != 10 || !f[9].isEmpty() || f[0] != QLatin1String("100") || f[1].isEmpty() || f[1].size() > 22
        || !price.match(f[2]).hasMatch() || !quantity.match(f[3]).hasMatch()
        || f.mid(4, 5) != QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")})
        return -5;
    const Money unit = Money::parse(f[2]);
    const Money count = Money::parse(f[3]);
    if (count.isZero())
        return -5;
    const Money line = unit.mulDiv(count.raw(), Money::Scale);
    // A negative quantity needs an open cheque and may not take the sum below zero. For example, a
    // sum of 25.00 with -3.000 of 12.50 would give -12.50, so it answers -4.
    if (count < Money() && (!m_ecr.chequeOpen || m_ecr.sum + line < Money()))
        return -4;
    m_ecr.chequeOpen = true;
    m_ecr.sum += line;
    return 1;
}

// The argument count and the logical number are already checked. Kind 4 only needs an open cheque.
// Kind 0 closes the cheque when the cash covers the sum: a sum of 25.00 paid with 30.00 closes and
// counts a receipt, while 20.00 answers -4 and keeps the cheque open.
int RegisterSimulator::ecrTotal(const QJsonArray &args)
{
    const std::optional<Money> value = amount(args[1]);
    const int kind = integer(args[2]);
    if (!value || (kind != 0 && kind != 4))
        return -5;
    if (!m_ecr.chequeOpen)
        return -4;
    if (kind == 4)
        return 1;
    if (*value < m_ecr.sum)
        return -4;
    m_ecr.chequeOpen = false;
    m_ecr.sum = Money();
    ++m_closedCheques;
    return 1;
}

// Stores the error that FpErrorCode and FpErrorText read back, and returns the code so callers can
// return it directly. An empty text is replaced by a generic one that names the code.
int RegisterSimulator::fpError(int code, const QString &text)
{
    m_fp.errorCode = code;
    m_fp.errorText = text.isEmpty() ? QStringLiteral("Ошибка принтера %1").arg(code) : text;
    return code;
}

QJsonObject RegisterSimulator::miniFp(const QString &op, const QJsonArray &args)
{
    auto result = [](const QJsonValue &v) { return QJsonObject{{QStringLiteral("result"), v}}; };
    // The read-back and setting calls are not counted by injected() and leave the stored error as
    // it was.
    if (op == QLatin1String("FpErrorCode")) {
        needArgs(args, 0);
        return result(m_fp.errorCode);
    }
    if (op == QLatin1String("FpErrorText")) {
        needArgs(args, 0);
        return result(m_fp.errorText);
    }
    if (op == QLatin1String("FpState")) {
        needArgs(args, 0);
        // The state is non-empty only once a shift is open, so RegisterConnect's setup runs again
        // until SmenBegin has succeeded.
        return result(m_fp.shiftOpen ? QStringLiteral("Смена открыта") : QString());
    }
    if (op == QLatin1String("FpIntOption")) {
        needArgs(args, 1);
        integer(args[0]);
        return result(QJsonValue::Null);
    }
    if (op == QLatin1String("WorkPort")) {
        needArgs(args, 1);
        if (!args[0].isString())
            throw BadRequest{QStringLiteral("ожидается текст")};
        return result(QJsonValue::Null);
    }
    // The calls that act report their own error and clear the previous one.
    if (op == QLatin1String("FpCommand")) {
        needArgs(args, 3);
        const QString command = args[0].toString();
        integer(args[1]);
        integer(args[2]);
        // Clearing the error before acting means FpErrorCode afterwards describes this command
        // alone.
        m_fp.errorCode = 0;
        m_fp.errorText.clear();
        QString reply;
        int code;
        // An injected 0 counts as success without running the command. A non-zero injected code is
        // recorded as the error and changes no state.
        if (const std::optional<int> forced = injected(QStringLiteral("FpCommand:") + command))
            code = *forced ? fpError(*forced) : 0;
        else
            code = fpCommand(command);
        if (code != 0)
            reply = QStringLiteral("ERR %1").arg(code);
        return {{QStringLiteral("result"), code}, {QStringLiteral("reply"), reply}};
    }
    static const QHash<QString, int> counts = {
        {QStringLiteral("FpConnect"), 2}, {QStringLiteral("FpSale"), 7}, {QStringLiteral("FpPayment"), 2}};
    if (!counts.contains(op))
        throw BadRequest{QStringLiteral("неизвестная операция")};
    needArgs(args, counts.value(op));
    m_fp.errorCode = 0;
    m_fp.errorText.clear();
    // Failures for these operations are counted under the plain name, such as FpSale, unlike
    // printer commands.
    if (const std::optional<int> forced = injected(op))
        return result(*forced ? fpError(*forced) : 0);
    if (op == QLatin1String("FpConnect")) {
        static const QRegularExpression digit(QStringLiteral("^\\d$"));
        // Both arguments must be texts: "1" and a single digit. Non-text arguments read as empty
        // and fail with error 8.
        if (args[0].toString() != QLatin1String("1") || !digit.match(args[1].toString()).hasMatch())
            return result(fpError(8, QStringLiteral("Неверные параметры подключения")));
        m_fp.connected = true;
        return result(0);
    }
    if (op == QLatin1String("FpSale"))
        return result(fpSale(args));
    // FpPayment
    const std::optional<Money> value = amount(args[1]);
    // A cheque that is not open is reported as error 1 before the kind or amount is looked at. A
    // non-integer kind is still a BadRequest.
    if (!m_fp.chequeOpen)
        return result(fpError(1, QStringLiteral("Чек не открыт")));
    if (integer(args[0]) != 0 || !value)
        return result(fpError(2, QStringLiteral("Неверные параметры оплаты")));
    // Payments add up across calls, and the comparison with the sum waits for EndChk.
    m_fp.paid += *value;
    return result(0);
}

int RegisterSimulator::fpCommand(const QString &command)
{
    // SmenBegin needs a successful FpConnect first, and once open the shift stays open.
    if (command == QLatin1String("SmenBegin")) {
        if (!m_fp.connected)
            return fpError(5, QStringLiteral("Нет связи с принтером"));
        m_fp.shiftOpen = true;
        return 0;
    }
    if (command == QLatin1String("BegChk")) {
        if (!m_fp.shiftOpen)
            return fpError(6, QStringLiteral("Смена не открыта"));
        if (m_fp.chequeOpen)
            return fpError(4, QStringLiteral("Чек уже открыт"));
        m_fp.chequeOpen = true;
        // Each new cheque starts with a zero sum and nothing paid.
        m_fp.sum = m_fp.paid = Money();
        return 0;
    }
    if (command == QLatin1String("EndChk") || command == QLatin1String("VoidChk")) {
        if (!m_fp.chequeOpen)
            return fpError(1, QStringLiteral("Чек не открыт"));
        if (command == QLatin1String("EndChk")) {
            // EndChk closes the cheque only when payments cover the sum: a sum of 25.00 with 20.00
            // paid gives error 3 and keeps the cheque open. VoidChk closes without counting a
            // receipt.
            if (m_fp.paid < m_fp.sum)
                return fpError(3, QStringLiteral("Сумма оплаты меньше суммы чека"));
            ++m_closedCheques;
        }
        m_fp.chequeOpen = false;
        m_fp.sum = m_fp.paid = Money();
        return 0;
    }
    return fpError(7, QStringLiteral("Неизвестная команда"));
}

int RegisterSimulator::fpSale(const QJsonArray &args)
{
    // Needs a connection and an open cheque, then a 14-digit code text, a non-zero amount text as
    // price and a positive whole quantity. The next three arguments must each be 1, and the name
    // must be a text of 1 to 46 characters. Any other value is error 2.
    static const QRegularExpression code(QStringLiteral("^\\d{14}$"));
    if (!m_fp.connected)
        return fpError(5, QStringLiteral("Нет связи с принтером"));
    if (!m_fp.chequeOpen)
        return fpError(1, QStringLiteral("Чек не открыт"));
    const std::optional<Money> price = amount(args[1]);
    const QJsonValue quantity = args[2];
    const QString name = args[6].toString();
    const bool valid = args[0].isString() && code.match(args[0].toString()).hasMatch() && price && !price->isZero()
        && quantity.isDouble() && quantity.toDouble() == double(quantity.toInteger()) && quantity.toInteger() > 0
        && args[3] == QJsonValue(1) && args[4] == QJsonValue(1) && args[5] == QJsonValue(1) && args[6].isString()
        && !name.isEmpty() && name.size() <= 46;
    if (!valid)
        return fpError(2, QStringLiteral("Неверные параметры продажи"));
    // The sum grows by price times quantity; for example, 12.50 × 3 adds 37.50.
    m_fp.sum += *price * quantity.toInteger();
    return 0;
}
