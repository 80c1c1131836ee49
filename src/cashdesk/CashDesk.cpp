/*
 * Takes one cash cheque through a Datecs register or a MINI-FP printer in the order init, load
 * (actionCashToPay), print lines (actionCashPrnCheque), then close with payment (actionCashPost)
 * or cancel (actionCashRetInCheq). Loading reads the units paid in cash under the cheque number,
 * grouped by name and price, and prices each group with VAT. Printing first claims the cheque in
 * the FiscalCheques record, so another desk does not send it unnoticed, then sends the lines and
 * marks each accepted one onRegister. The enable flags and m_claim carry the state between
 * actions. Closing records the register's receipt against the claim, and cancelling deletes the
 * claim.
 */
#include "cashdesk/CashDesk.h"

#include "cashdesk/ChequeFormat.h"
#include "cashdesk/RegisterConnect.h"
#include "cashdesk/RegisterDrivers.h"
#include "cashdesk/RegisterStatus.h"
#include "shell/Regional.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/UnitState.h"

#include <QRegularExpression>

#include <algorithm>

CashDeskView::~CashDeskView() = default;

namespace {

// Passed unchanged to the drivers: the logical number of every Datecs call, the total kind sent
// after the lines and before a cancel, and the payment kind used when closing or paying.
constexpr int logicalNr = 1;
constexpr int subtotalKind = 4;
constexpr int paymentKind = 0;
// Cheques paid on this day or later are found: the last seven days and today.
constexpr int chequeAgeDays = 8;

// Appends the number and, when `text` is not null, " :" and the text, so lineStatus("Чек, артикул
// №", 2, t) gives "Чек, артикул №2 :" followed by t. An empty but non-null text still adds " :".
QString lineStatus(const char *prefix, int number, const QString &text = {})
{
    QString s = QString::fromUtf8(prefix) + QString::number(number);
    if (!text.isNull())
        s += QStringLiteral(" :") + text;
    return s;
}

} // namespace

// Only keeps the references and pointers, so the store, drivers and view must outlive the desk.
// Nothing talks to a register until actionCashInit.
CashDesk::CashDesk(Store &store, int kind, int vatPercent, ITECRFisc *ecr, IMINI_FP *fp, CashDeskView &view)
    : m_store(store)
    , m_kind(kind)
    , m_vatPercent(vatPercent)
    , m_ecr(ecr)
    , m_fp(fp)
    , m_view(view)
{
}

QString CashDesk::amountText(Money amount) { return Regional::formatMoney(amount, 2, false); }
QString CashDesk::notEnoughMoney() { return QStringLiteral("Недостаточно денег для оплаты товара."); }
QString CashDesk::zeroCheque() { return QStringLiteral("Чек с нулевой суммой не оплачивается"); }
QString CashDesk::registrationError() { return QStringLiteral("Ошибка при выводе в ЭККА. Чек будет аннулирован!"); }
QString CashDesk::unknownKind() { return QStringLiteral("неизвестный тип ЭККА"); }

// The "\r" puts the reason on its own line, as in the other multi-line messages.
QString CashDesk::closingNotRecorded(const QString &cheque, const QString &reason)
{
    return QStringLiteral("Чек № %1 пробит на кассовом аппарате, но запись об этом не сохранена:\r%2")
        .arg(cheque, reason);
}

// Keeps the text for status() and passes it to the view at once, so each register step shows while
// the action is still running.
void CashDesk::setStatus(const QString &text)
{
    m_status = text;
    m_view.status(text);
}

// Returns to the state before a cheque is loaded, with only loading enabled. m_claim is not
// touched: finishCheque calls this only after recordClosed or releaseClaim has already cleared it.
void CashDesk::reset()
{
    m_chequeNumber = QStringLiteral("0000");
    m_chequeValue = 0;
    m_storedNumber.clear();
    m_agreed.reset();
    m_toPay = m_paid = m_change = Money();
    m_lines.clear();
    m_miniFpChequeBegun = false;
    m_toPayEnabled = true;
    m_printEnabled = m_postEnabled = m_cancelEnabled = false;
}

// Connects the driver that m_kind names. A kind without its driver pointer keeps the unknownKind
// outcome, and a register exception is shown and counts as a failed connection.
bool CashDesk::actionCashInit()
{
    setStatus(QStringLiteral("Подключение: ..."));
    // The outcome used when neither branch runs.
    Outcome result{false, unknownKind()};
    try {
        if (m_kind == Datecs && m_ecr) {
            m_caption = QStringLiteral("ЭККА DATECS MP-500T");
            const RegisterConnect::Result r = RegisterConnect::datecs(*m_ecr);
            result = {r.ready, r.text};
        } else if (m_kind == MiniFp && m_fp) {
            m_caption = QStringLiteral("Фискальный принтер MINI-ФП.01");
            const RegisterConnect::Result r = RegisterConnect::miniFp(*m_fp);
            result = {r.ready, r.text};
        }
    } catch (const RegisterError &e) {
        result = {false, e.message()};
        m_view.error(e.message());
    }
    // A cheque the register still holds open is paid or cancelled first, also after the window was closed
    // and opened again: a new cheque's lines would land on it.
    if (result.ok && !chequeOpen())
        m_toPayEnabled = true;
    setStatus(QStringLiteral("Подключение: ") + result.text);
    return result.ok;
}

// Accepts 1 to 10 digits after trimming. " 12 " becomes the value 12 and the stored form "0012",
// which is how the units carry the number; "12345" stays "12345", because the width of 4 is only a
// minimum. The FiscalCheques record is checked before any line is read.
bool CashDesk::actionCashToPay(const QString &chequeNumber)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,10}$"));
    const QString typed = chequeNumber.trimmed();
    if (!digits.match(typed).hasMatch()) {
        m_view.warning(QStringLiteral("Неверный номер чека: %1").arg(typed));
        return false;
    }
    const qint64 number = typed.toLongLong();
    const QString stored = QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
    QList<CashLine> lines;
    Money total;
    // A consent given while loading an earlier number must not carry over to this one.
    m_agreed.reset();
    try {
        // A cheque the register closed is never loaded again; one sent without a recorded closing only
        // after the cashier has looked at the register.
        if (const std::optional<FiscalCheque> record = FiscalCheques::find(m_store, stored)) {
            m_storedNumber = stored;
            if (record->closed)
                return refuseCheque(FiscalCheques::closedRefusal(*record));
            if (!m_view.confirm(FiscalCheques::sentQuestion(*record)))
                return refuseCheque(FiscalCheques::sentRefusal(*record));
            // The sent time of the unclosed claim the cashier agreed to replace; claimCheque
            // passes it to FiscalCheques::claim.
            m_agreed = record->sent;
        }
        // Each group of units with the same name and client price becomes one line. Three units of
        // one part at 100.00 give one line with count 3.
        SqlQuery q(m_store, QStringLiteral("SELECT PARTNAME, PRICE_WO_NDS_CL AS PRICE, COUNT(*) AS KOLVO FROM skltovar"
                                           " WHERE CHEQUE_NR = :sChequeNr AND D_OPLATY_CL > :dOplCl AND STATE = :sState"
                                           " GROUP BY PARTNAME, PRICE_WO_NDS_CL ORDER BY PARTNAME, PRICE_WO_NDS_CL"));
        q.bind(QStringLiteral("sChequeNr"), stored)
            .bind(QStringLiteral("dOplCl"), m_now().date().addDays(-chequeAgeDays))
            .bind(QStringLiteral("sState"), UnitState::letter(UnitState::State::PaidCash))
            .exec();
        while (q.next()) {
            CashLine line;
            line.name = q.text(QStringLiteral("PARTNAME"));
            line.price = q.money(QStringLiteral("PRICE"));
            line.count = q.integer(QStringLiteral("KOLVO"));
            // With 20% VAT a 100.00 net price gives a unit price of 120.00, so that line of 3 adds
            // 360.00 to the total.
            line.unitPrice = ChequeFormat::linePrice(line.price, m_vatPercent);
            total += line.unitPrice * line.count;
            lines << line;
        }
    } catch (const StoreError &e) {
        m_view.warning(e.message());
        return false;
    }
    // The cheque state changes only once the query has succeeded.
    m_chequeNumber = typed;
    m_chequeValue = number;
    m_storedNumber = stored;
    m_toPay = total;
    // The lines are kept as shown: printing and reversing send exactly these.
    m_lines = lines;
    if (total <= Money::fromRaw(40)) {
        // An empty cheque must not reach the register, whatever an earlier cheque left enabled.
        m_lines.clear();
        m_printEnabled = false;
        setStatus(zeroCheque());
        return false;
    }
    setStatus(QStringLiteral("Получение денег от клиента"));
    // Loading stays enabled, so another number can be loaded before printing.
    m_toPayEnabled = m_printEnabled = true;
    return true;
}

// Runs in this order: lines present, an amount that parses and is not below the total, a claim in
// the store, and only then the register. With 360.00 to pay, "350,07" is refused as not enough,
// while "400" is accepted as 400.00 and the print routine sets the change to 40.00.
bool CashDesk::actionCashPrnCheque(const QString &cashReceived)
{
    if (m_lines.isEmpty()) {
        setStatus(zeroCheque());
        return false;
    }
    const std::optional<Money> paid = Money::tryParse(cashReceived.trimmed());
    if (!paid) {
        m_view.warning(QStringLiteral("Получено наличными: \"%1\" не является числом").arg(cashReceived.trimmed()));
        return false;
    }
    // The amount is compared and stored after rounding to kopecks.
    if (paid->roundedToKopecks() - m_toPay < Money()) {
        m_view.warning(notEnoughMoney());
        return false;
    }
    m_paid = paid->roundedToKopecks();
    if (!claimCheque())
        return false;
    bool done = false;
    try {
        done = m_kind == Datecs ? printDatecs() : printMiniFp();
    } catch (const RegisterError &e) {
        m_view.error(e.message());
        leaveOpenChequeToCancel();
    }
    // After a printed cheque only closing or cancelling remain.
    if (done) {
        m_toPayEnabled = m_printEnabled = false;
        m_postEnabled = m_cancelEnabled = true;
    } else if (!chequeOpen()) {
        // Nothing of the cheque stays on the register, and nothing was closed: it may be sent again.
        releaseClaim();
    }
    return done;
}

// Clears the lines and the total so nothing of a refused cheque can be printed. The status gets
// the text on one line, with "\r" turned into a blank, while the warning gets it unchanged. Always
// returns false, so callers can return its result.
bool CashDesk::refuseCheque(const QString &text)
{
    m_lines.clear();
    m_toPay = Money();
    m_printEnabled = false;
    m_agreed.reset();
    setStatus(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    m_view.warning(text);
    return false;
}

// Builds this desk's claim with the current time cut to seconds, the user, the kind and the total.
// A record found closed is refused. A record whose sent time equals the one already agreed to
// means the takeover did not happen, so it is refused instead of asking again, which also ends the
// loop. Otherwise a Yes makes that record's sent time the one to replace in the next round.
bool CashDesk::claimCheque()
{
    FiscalCheque mine;
    mine.cheque = m_storedNumber;
    mine.sent = FiscalCheques::storedTime(m_now());
    mine.user = m_user;
    mine.kind = m_kind;
    mine.total = m_toPay;
    std::optional<QDateTime> replace = m_agreed;
    try {
        // Another desk may have sent or closed the cheque since it was loaded: each unclosed claim found
        // is replaced only with the cashier's consent.
        while (const std::optional<FiscalCheque> other = FiscalCheques::claim(m_store, mine, replace)) {
            if (other->closed)
                return refuseCheque(FiscalCheques::closedRefusal(*other));
            if ((replace && FiscalCheques::sameTime(other->sent, *replace))
                || !m_view.confirm(FiscalCheques::sentQuestion(*other))) {
                const QString text = FiscalCheques::sentRefusal(*other);
                setStatus(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
                m_view.warning(text);
                return false;
            }
            replace = other->sent;
        }
    } catch (const StoreError &e) {
        // Without the claim in the store the register does not hear of the cheque.
        m_view.warning(e.message());
        return false;
    }
    // The claim is held until it is closed or released; the consent has been used up.
    m_claim = mine;
    m_agreed.reset();
    return true;
}

// Repeats the claim with this desk's own sent time as the one to replace. A row that is still ours
// is rewritten unchanged, and a missing row is inserted again; both return nothing. A row another
// desk took over or closed comes back and is refused. Without a claim the answer is false.
bool CashDesk::claimStillOurs()
{
    if (!m_claim)
        return false;
    try {
        // Asserting the claim again finds a desk that took it over after its cashier's consent.
        if (const std::optional<FiscalCheque> other =
                FiscalCheques::claim(m_store, *m_claim, m_claim->sent)) {
            const QString text = FiscalCheques::takenRefusal(*other);
            setStatus(QStringLiteral("Оплата чека: ")
                      + QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
            m_view.warning(text);
            return false;
        }
    } catch (const StoreError &e) {
        setStatus(QStringLiteral("Оплата чека: ") + e.message());
        m_view.warning(e.message());
        return false;
    }
    return true;
}

// m_claim is cleared before the delete, so a failing delete does not leave the desk believing it
// still holds the claim. The delete matches only an unclosed row with our sent time, so a newer
// claim from another desk stays.
void CashDesk::releaseClaim()
{
    if (!m_claim)
        return;
    const FiscalCheque claim = *m_claim;
    m_claim.reset();
    try {
        FiscalCheques::release(m_store, claim.cheque, claim.sent);
    } catch (const StoreError &e) {
        // The claim stays behind: the next attempt asks the cashier to check the register.
        m_view.warning(e.message());
    }
}

// FiscalCheques::close matches the cheque, the unclosed state and our sent time. A false result
// therefore means another desk replaced or closed the row, and the cashier is told that the
// register printed but the record was not saved. The view receives the record in either case.
void CashDesk::recordClosed(const QString &answer, const QString &receipt)
{
    if (!m_claim)
        return;
    FiscalCheque record = *m_claim;
    m_claim.reset();
    record.closed = true;
    record.closedAt = FiscalCheques::storedTime(m_now());
    record.receipt = receipt;
    record.answer = answer;
    try {
        if (!FiscalCheques::close(m_store, record.cheque, record.sent, record.closedAt, receipt, answer))
            m_view.warning(
                closingNotRecorded(record.cheque,
                                   QStringLiteral("запись о чеке изменена на другом рабочем месте")));
    } catch (const StoreError &e) {
        m_view.warning(closingNotRecorded(record.cheque, e.message()));
    }
    m_view.chequeClosed(record);
}

// When the register holds nothing of the cheque, the flags are left as they are.
void CashDesk::leaveOpenChequeToCancel()
{
    // Whatever the register already holds of this cheque can only be cancelled now.
    const bool open = m_miniFpChequeBegun
        || std::any_of(m_lines.cbegin(), m_lines.cend(), [](const CashLine &l) { return l.onRegister; });
    if (!open)
        return;
    m_toPayEnabled = m_printEnabled = m_postEnabled = false;
    m_cancelEnabled = true;
}

// Sends each line as an article; only status 1 counts as accepted. The sum covers only the
// accepted lines. After the loop the change is the payment minus that sum, so 400.00 paid against
// 360.00 gives 40.00.
bool CashDesk::printDatecs()
{
    Money sum;
    for (int i = 0; i < m_lines.size(); ++i) {
        CashLine &line = m_lines[i];
        setStatus(lineStatus("Чек, артикул №", i + 1));
        const int st = m_ecr->EcrArticle(logicalNr, ChequeFormat::datecsArticle(line.name, line.unitPrice, line.count));
        const QString text = RegisterStatus::text(RegisterStatus::Column::Article, st);
        setStatus(lineStatus("Чек, артикул №", i + 1, text));
        if (st != 1) {
            m_view.error(registrationError() + QStringLiteral("\r\r") + text);
            // The message promises a cancelled cheque: the lines already accepted are reversed and the
            // cheque cancelled, so the register is not left holding half of it. A cheque whose first line
            // was refused holds nothing to cancel.
            if (std::none_of(m_lines.cbegin(), m_lines.cend(), [](const CashLine &l) { return l.onRegister; }))
                return false;
            // A failed cancel leaves only cancelling enabled, so actionCashRetInCheq can try
            // again. reverseAndCancel then skips the lines it has already reversed.
            const Outcome cancelled = reverseAndCancel();
            setStatus(QStringLiteral("Отмена чека: ") + cancelled.text);
            if (!cancelled.ok) {
                m_toPayEnabled = m_printEnabled = m_postEnabled = false;
                m_cancelEnabled = true;
            }
            return false;
        }
        line.onRegister = true;
        sum += line.unitPrice * line.count;
    }
    setStatus(QStringLiteral("Проверьте подсумму на ЭККА"));
    m_ecr->EcrTotal(logicalNr, Money(), subtotalKind);
    setStatus(QStringLiteral("Проверьте сумму сдачи клиенту"));
    m_change = m_paid - sum;
    return true;
}

// Opens the cheque with BegChk, and the begun flag is set before that call so an exception later
// still leaves cancelling enabled. Each article code is the cheque-wide prefix followed by the
// line number. When a sale is refused, VoidChk is sent; an empty reply means nothing stays on the
// register, so the caller releases the claim. Any other reply leaves only cancelling enabled.
bool CashDesk::printMiniFp()
{
    const QDateTime now = m_now();
    const QString prefix = ChequeFormat::articleCodePrefix(now.date(), m_chequeValue, now.time());
    QString reply;
    m_miniFpChequeBegun = true;
    m_fp->FpCommand(QStringLiteral("BegChk"), 0, 0, reply);
    Money sum;
    for (int i = 0; i < m_lines.size(); ++i) {
        CashLine &line = m_lines[i];
        // The sum is added before the sale so the status line can show the running total,
        // including for the line being sent.
        sum += line.unitPrice * line.count;
        const QString name = ChequeFormat::fiscalName(line.name);
        setStatus(QStringLiteral("%1 :%2x%3=%4,%5")
                      .arg(lineStatus("Чек, артикул №", i + 1), QString::number(line.count),
                           ChequeFormat::shortDecimal(line.unitPrice), ChequeFormat::shortDecimal(sum), name));
        if (m_fp->FpSale(ChequeFormat::articleCode(prefix, i + 1), line.unitPrice, line.count, 1, 1, 1, name) != 0) {
            m_view.error(registrationError() + QStringLiteral("\r\r") + m_fp->FpErrorText());
            m_fp->FpCommand(QStringLiteral("VoidChk"), 0, 0, reply);
            if (reply.isEmpty()) {
                m_miniFpChequeBegun = false;
                for (CashLine &l : m_lines)
                    l.onRegister = false;
            } else {
                leaveOpenChequeToCancel();
            }
            m_view.bringToFront();
            return false;
        }
        line.onRegister = true;
    }
    m_fp->FpPayment(paymentKind, m_paid);
    m_change = m_paid - sum;
    setStatus(m_change <= Money::fromRaw(90) ? QStringLiteral("Проверьте подсумму на ЭККА")
                                              : QStringLiteral("Проверьте сумму сдачи клиенту"));
    return true;
}

// Sends each line still on the register again with a negative quantity. A refused reversal gives a
// warning and keeps the line marked, so the next attempt sends it again. Success depends only on
// the cancel status being 1.
CashDesk::Outcome CashDesk::reverseAndCancel()
{
    using RegisterStatus::Column;
    for (int i = 0; i < m_lines.size(); ++i) {
        CashLine &line = m_lines[i];
        // A line the register refused, or one reversed by an earlier attempt, is not on the cheque.
        if (!line.onRegister)
            continue;
        setStatus(lineStatus("Отмена чека, артикул №", i + 1));
        const int st =
            m_ecr->EcrArticle(logicalNr, ChequeFormat::datecsArticle(line.name, line.unitPrice, line.count, true));
        setStatus(lineStatus("Отмена чека, артикул №", i + 1, RegisterStatus::text(Column::Article, st)));
        if (st != 1) {
            m_view.warning(QStringLiteral("Ошибка при выводе в кассу!"));
            continue;
        }
        line.onRegister = false;
    }
    m_ecr->EcrTotal(logicalNr, Money(), subtotalKind);
    const int st = m_ecr->EcrCancelCheque(logicalNr);
    return {st == 1, RegisterStatus::text(Column::Cancel, st)};
}

// An empty reply counts as success; otherwise the text is the driver's error text.
CashDesk::Outcome CashDesk::miniFpCommand(const QString &command)
{
    QString reply;
    m_fp->FpCommand(command, 0, 0, reply);
    return {reply.isEmpty(), reply.isEmpty() ? QStringLiteral("произведена") : m_fp->FpErrorText()};
}

// When `step` throws, the error is shown and the state is left untouched, so the same action can
// be repeated. On success the desk resets before the status is set, so the status describes the
// finished cheque.
bool CashDesk::finishCheque(const QString &statusPrefix, const std::function<Outcome()> &step)
{
    Outcome result;
    try {
        result = step();
    } catch (const RegisterError &e) {
        m_view.error(e.message());
        return false;
    }
    if (result.ok)
        reset();
    setStatus(statusPrefix + result.text);
    m_view.focusChequeNumber();
    return result.ok;
}

// The claim is checked first: if another desk has taken over the cheque, nothing is sent to the
// register.
bool CashDesk::actionCashPost()
{
    setStatus(QStringLiteral("Оплата чека: ..."));
    if (!claimStillOurs())
        return false;
    return finishCheque(QStringLiteral("Оплата чека: "), [this]() -> Outcome {
        Outcome result;
        QString receipt;
        if (m_kind == Datecs) {
            // Datecs closes with a total of the cash received and the payment kind; the MINI-FP
            // closes with EndChk.
            const int st = m_ecr->EcrTotal(logicalNr, m_paid, paymentKind);
            result = {st == 1, RegisterStatus::text(RegisterStatus::Column::Payment, st)};
            receipt = m_ecr->lastReceipt();
        } else {
            result = miniFpCommand(QStringLiteral("EndChk"));
            receipt = m_fp->lastReceipt();
        }
        // Written before anything else can fail: from here on the register holds a closed receipt.
        if (result.ok)
            recordClosed(result.text, receipt);
        return result;
    });
}

// The claim is released only when the cancel succeeds. After a failed cancel the claim stays, so
// loading the number later asks the cashier to check the register.
bool CashDesk::actionCashRetInCheq()
{
    return finishCheque(QStringLiteral("Отмена чека: "), [this]() -> Outcome {
        Outcome result;
        if (m_kind == Datecs) {
            result = reverseAndCancel();
        } else {
            setStatus(QStringLiteral("Отмена чека: ..."));
            result = miniFpCommand(QStringLiteral("VoidChk"));
        }
        if (result.ok)
            releaseClaim();
        return result;
    });
}
