#pragma once

#include "cashdesk/FiscalCheques.h"
#include "store/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class IMINI_FP;
class ITECRFisc;
class Store;

// What the cash desk tells whoever drives it (the window, the command line) while an action runs.
class CashDeskView
{
public:
    virtual ~CashDeskView();
    // The status line changed; it is shown at once, between register calls.
    virtual void status(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    virtual void bringToFront() {}
    virtual void focusChequeNumber() {}
    // A Yes/No question in the middle of an action; whoever cannot ask answers No.
    virtual bool confirm(const QString & /*question*/) { return false; }
    // The register closed the cheque; `record` is what the store now holds of it.
    virtual void chequeClosed(const FiscalCheque & /*record*/) {}
};

// One line of a cheque: the units of one name at one client price.
struct CashLine
{
    QString name;
    Money price;     // client price without VAT
    qint64 count = 0;
    Money unitPrice; // what the register charges per unit, VAT included
    bool onRegister = false; // sent and accepted, not reversed since
};

// The cash desk: totals a cash cheque paid in the client window, sends its lines to the fiscal register,
// closes the fiscal cheque with the cash received or cancels it. It reads the stock units and leaves them
// as they are; what it writes is the record of FiscalCheques, which refuses a cheque the register already
// closed. The window and the command line run the same actions and read the same state.
class CashDesk
{
public:
    enum Kind { Datecs = 1, MiniFp = 2 };

    // `ecr` and `fp` are the drivers of the two kinds; the one `kind` names is used.
    CashDesk(Store &store, int kind, int vatPercent, ITECRFisc *ecr, IMINI_FP *fp, CashDeskView &view);

    // Today's date and the time that go into the query and the article codes (tests fix them).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    // The login name written into the record of the cheques this desk sends.
    void setUser(const QString &name) { m_user = name; }

    bool actionCashInit();
    // `chequeNumber`: digits as typed (cheque numbers pass 9999).
    bool actionCashToPay(const QString &chequeNumber);
    // `cashReceived` as typed, "350,07" or "350.07".
    bool actionCashPrnCheque(const QString &cashReceived);
    bool actionCashPost();
    bool actionCashRetInCheq();

    QString caption() const { return m_caption; }
    QString status() const { return m_status; }
    QString chequeNumber() const { return m_chequeNumber; }
    Money toPay() const { return m_toPay; }
    Money paid() const { return m_paid; }
    Money change() const { return m_change; }
    const QList<CashLine> &lines() const { return m_lines; }

    bool toPayEnabled() const { return m_toPayEnabled; }
    bool printEnabled() const { return m_printEnabled; }
    bool postEnabled() const { return m_postEnabled; }
    bool cancelEnabled() const { return m_cancelEnabled; }

    // "0,00": how the window shows amounts.
    static QString amountText(Money amount);

    static QString notEnoughMoney();    // "Недостаточно денег для оплаты товара."
    static QString zeroCheque();        // "Чек с нулевой суммой не оплачивается"
    static QString registrationError(); // "Ошибка при выводе в ЭККА. Чек будет аннулирован!"
    static QString unknownKind();       // "неизвестный тип ЭККА"
    // The register closed the cheque, but the store did not take the record of it.
    static QString closingNotRecorded(const QString &cheque, const QString &reason);

private:
    struct Outcome
    {
        bool ok = false;
        QString text;
    };
    void setStatus(const QString &text);
    void reset();
    bool printDatecs();
    bool printMiniFp();
    Outcome reverseAndCancel();
    Outcome miniFpCommand(const QString &command);
    // Closes or cancels the fiscal cheque: on success the window starts over for the next cheque.
    bool finishCheque(const QString &statusPrefix, const std::function<Outcome()> &step);
    void leaveOpenChequeToCancel();
    bool chequeOpen() const { return m_cancelEnabled; }
    bool refuseCheque(const QString &text);
    bool claimCheque();
    bool claimStillOurs();
    void releaseClaim();
    void recordClosed(const QString &answer, const QString &receipt);

    Store &m_store;
    int m_kind;
    int m_vatPercent;
    ITECRFisc *m_ecr;
    IMINI_FP *m_fp;
    CashDeskView &m_view;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    QString m_user;

    QString m_caption;
    QString m_status = QStringLiteral("Выполните инициализацию кассы !!!");
    QString m_chequeNumber = QStringLiteral("0000");
    qint64 m_chequeValue = 0;
    QString m_storedNumber; // the cheque number as the units carry it: "0012"
    // The unclosed claim the cashier agreed to replace when the cheque was loaded (its sent time).
    std::optional<QDateTime> m_agreed;
    // The claim this desk holds while the register has the cheque open.
    std::optional<FiscalCheque> m_claim;
    Money m_toPay, m_paid, m_change;
    QList<CashLine> m_lines;
    bool m_miniFpChequeBegun = false;
    bool m_toPayEnabled = false;
    bool m_printEnabled = false;
    bool m_postEnabled = false;
    bool m_cancelEnabled = false;
};
