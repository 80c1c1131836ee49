/*
 * Tests CashDesk against an in-process RegisterSimulator for both register kinds. It covers line
 * totals with VAT, the window of days in which cheques are found, the payment check, full cheques,
 * reversals and cancels after failures, and the store record that lets a cheque be fiscalised only
 * once across workstations. The fixture chains the simulator through SimulatorLink and
 * BreakingLink into both drivers. Tests can inject register errors with addFailure or a dropped
 * bridge with failAt, and RecordingView collects what the desk shows. The journal proves which
 * calls reached the register.
 */
#include "CashDeskSupport.h"

#include "cashdesk/FiscalCheques.h"
#include "cashdesk/RegisterConnect.h"
#include "documents/DocumentPrint.h"
#include "documents/ReportProject.h"
#include "shell/Regional.h"
#include "store/Migrations.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "support/TestStore.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The desk's clock is pinned to this day, so cheque lookups, stored times and refusal texts are
// always the same.
const QDate today(2026, 12, 13);

Money m(const char *text) { return Money::parse(QString::fromLatin1(text)); }

// Fails every call from the `failAt`-th on with the text a dropped bridge gives, until `heal()`.
class BreakingLink : public RegisterLink
{
public:
    explicit BreakingLink(RegisterLink &inner) : m_inner(inner) {}
    int failAt = 0;
    void heal() { failAt = 0; }
    QJsonObject call(const QString &kind, const QString &op, const QJsonArray &args) override
    {
        // m_calls advances only while failAt is set. With failAt = 3, two calls pass and the third
        // and every later one throws. heal() stops the failures but keeps the count. A failing
        // call never reaches the simulator, so it leaves no journal entry.
        if (failAt > 0 && ++m_calls >= failAt)
            throw RegisterError(QStringLiteral("Мост ЭККА 127.0.0.1:7 закрыл соединение"));
        return m_inner.call(kind, op, args);
    }

private:
    RegisterLink &m_inner;
    int m_calls = 0;
};

// Cash cheque 0012, paid today (lines as the desk lists them, by name, then price):
//   Колодки тормозные передние  800.00 x1 -> 960.00 with VAT
//   Лампа H7                      0.03 x3 ->   0.04 (the unit's VAT 0.006 rounds up)
//   Лампа H7                     15.50 x1 ->  18.60
//   Фильтр масляный W712/75      97.75 x2 -> 117.30
// The register total is 1213.32; the printed sales cheque, VAT once on the net 1011.09, says 1213.31.
// Beside it: a refund row and another cheque that must not count, cheques paid 7 and 8 days ago and one
// numbered past 9999.
class CashDeskTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        store().execute(QStringLiteral("UPDATE settings SET NDS = 20"));
        // The units go in out of display order, so the expected line lists prove that the desk
        // sorts them itself.
        unit("Фильтр масляный W712/75", "97.75", "0012", today);
        unit("Колодки тормозные передние", "800.00", "0012", today);
        unit("Лампа H7", "15.50", "0012", today);
        unit("Фильтр масляный W712/75", "97.75", "0012", today);
        for (int i = 0; i < 3; ++i)
            unit("Лампа H7", "0.03", "0012", today);
        unit("Лампа H7", "-15.50", "0012", today, "Y");
        unit("Лампа H7", "15.50", "0013", today);
        unit("Свеча зажигания", "50.00", "0020", today.addDays(-7));
        unit("Свеча зажигания", "50.00", "0021", today.addDays(-8));
        unit("Ремень ГРМ", "400.00", "12345", today);
    }

    void unit(const char *name, const char *price, const char *cheque, const QDate &paid, const char *state = "N")
    {
        insertCashUnit(store(), name, price, cheque, paid, state);
    }

    // Each call builds a new desk and drops the previous one. The simulator, links and view
    // persist, so journal entries, closed counts and recorded messages accumulate across desks
    // within one test.
    CashDesk &desk(int kind)
    {
        m_desk = std::make_unique<CashDesk>(store(), kind, 20, &ecr, &fp, view);
        // Every time the desk stores or prints is 14:35:07 on the fixed day.
        m_desk->setClock([] { return QDateTime(today, QTime(14, 35, 7)); });
        return *m_desk;
    }

    // The journal from the call after `from` on.
    QStringList journalSince(qsizetype from) const { return sim.journal().mid(from); }
    // Lists the enabled actions in a fixed order, so comparing with an expected list shows exactly
    // which buttons are on.
    QStringList buttons() const
    {
        QStringList on;
        if (m_desk->toPayEnabled())
            on << QStringLiteral("К оплате");
        if (m_desk->printEnabled())
            on << QStringLiteral("Печать чека");
        if (m_desk->postEnabled())
            on << QStringLiteral("Оплата");
        if (m_desk->cancelEnabled())
            on << QStringLiteral("Отменить");
        return on;
    }

    // Each link and driver refers to the member declared above it. m_desk is declared last, so it
    // is destroyed first, while everything it uses still exists.
    RegisterSimulator sim;
    SimulatorLink simLink{sim};
    BreakingLink link{simLink};
    BridgeEcrFisc ecr{link};
    BridgeMiniFp fp{link};
    RecordingView view;
    std::unique_ptr<CashDesk> m_desk;
};

TEST_P(CashDeskTest, TotalsTheChequesLinesAsTheRegisterPricesThem)
{
    // On a fresh Datecs desk only К оплате is enabled until a cheque is loaded.
    CashDesk &d = desk(CashDesk::Datecs);
    ASSERT_TRUE(d.actionCashInit());
    EXPECT_EQ(d.status(), QStringLiteral("Подключение: Ok"));
    EXPECT_EQ(d.caption(), QStringLiteral("ЭККА DATECS MP-500T"));
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("К оплате")});

    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0012")));
    EXPECT_EQ(d.status(), QStringLiteral("Получение денег от клиента"));
    // 960.00 + 3 × 0.04 + 18.60 + 2 × 117.30 = 1213.32. The total sums per-unit prices that were
    // already rounded with VAT.
    EXPECT_EQ(CashDesk::amountText(d.toPay()), QStringLiteral("1213,32"));
    QStringList shown;
    for (const CashLine &l : d.lines())
        shown << QStringLiteral("%1 %2 x%3 = %4").arg(l.name, l.price.toPlainString(), QString::number(l.count),
                                                       l.unitPrice.toPlainString());
    // Lines are sorted by name, then by price. Each shows the price without VAT and the unit price
    // with it. Equal units merge into one line with a count, such as the three units of 0.03.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Колодки тормозные передние 800.00 x1 = 960.00"),
                                  QStringLiteral("Лампа H7 0.03 x3 = 0.04"), QStringLiteral("Лампа H7 15.50 x1 = 18.60"),
                                  QStringLiteral("Фильтр масляный W712/75 97.75 x2 = 117.30")}));
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("К оплате"), QStringLiteral("Печать чека")}));

    // The printed sales cheque of the same units applies the rate once to the net total: a kopeck less.
    ReportProject project;
    // The report applies VAT to the net total: 800.00 + 0.09 + 15.50 + 195.50 = 1011.09, and
    // 1011.09 × 1.2 = 1213.308, which rounds to 1213.31.
    project.open(QDir(QStringLiteral(DETALIX_SOURCE_DATA_DIR)).filePath(QStringLiteral("reports/detalix.rav")));
    DocumentPrint::prepare(store(), project, QStringLiteral("ChequeD"),
                           {{QStringLiteral("iClientID"), 0}, {QStringLiteral("sChequeNr"), QStringLiteral("0012")},
                            {QStringLiteral("dOplCl"), today}});
    EXPECT_EQ(project.parameter(QStringLiteral("StringVariable")), Regional::formatCurrency(m("1213.31")));
}

TEST_P(CashDeskTest, SevenDaysBackLongNumbersAndEmptyCheques)
{
    CashDesk &d = desk(CashDesk::Datecs);
    ASSERT_TRUE(d.actionCashInit());
    // 20 is padded to 0020. 0020, seven days back, is found at 50.00 × 1.2 = 60.00; 0021, eight
    // days back, is not. 12345 gives 400.00 × 1.2 = 480.00. 9999 and 0000 have no units.
    struct Case
    {
        const char *typed;
        const char *toPay;
    } cases[] = {{"0020", "60,00"}, {"20", "60,00"}, {"12345", "480,00"}, {"0021", "0,00"}, {"0013", "18,60"},
                 {"9999", "0,00"},  {"0000", "0,00"}};
    for (const Case &c : cases) {
        d.actionCashToPay(QStringLiteral("0012")); // an earlier cheque leaves "Печать чека" enabled
        const bool found = d.actionCashToPay(QString::fromLatin1(c.typed));
        EXPECT_EQ(CashDesk::amountText(d.toPay()), QString::fromLatin1(c.toPay)) << c.typed;
        // A cheque that totals zero disables printing, shows zeroCheque() as the status and clears
        // the line list.
        EXPECT_EQ(found, d.printEnabled()) << c.typed;
        if (!found) {
            EXPECT_EQ(d.status(), CashDesk::zeroCheque()) << c.typed;
            EXPECT_TRUE(d.lines().isEmpty());
        }
    }
    // An empty cheque never reaches the register.
    const qsizetype before = sim.journal().size();
    // The last case left an empty cheque loaded, so printing with 100 paid fails without any
    // register call.
    EXPECT_FALSE(d.actionCashPrnCheque(QStringLiteral("100")));
    EXPECT_EQ(sim.journal().size(), before);
    // A number containing a letter is refused with a warning that repeats the typed text.
    EXPECT_FALSE(d.actionCashToPay(QStringLiteral("12a")));
    EXPECT_EQ(view.warnings.last(), QStringLiteral("Неверный номер чека: 12a"));
}

TEST_P(CashDeskTest, CashBelowTheAmountIsRefusedBeforeTheRegisterHearsOfIt)
{
    CashDesk &d = desk(CashDesk::MiniFp);
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0012")));
    const qsizetype before = sim.journal().size();
    // 1213,31 is one kopeck short of 1213.32. Both it and the unparseable "много" get a warning
    // and no register call, and printing stays enabled for another try.
    EXPECT_FALSE(d.actionCashPrnCheque(QStringLiteral("1213,31")));
    EXPECT_EQ(view.warnings, QStringList{CashDesk::notEnoughMoney()});
    EXPECT_FALSE(d.actionCashPrnCheque(QStringLiteral("много")));
    EXPECT_EQ(view.warnings.size(), 2);
    EXPECT_EQ(sim.journal().size(), before);
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("К оплате"), QStringLiteral("Печать чека")}));
    EXPECT_TRUE(d.actionCashPrnCheque(QStringLiteral("1213.32")));
    // With exact cash the last status is the subtotal prompt; the change prompt is skipped because
    // there is no change.
    EXPECT_EQ(d.status(), QStringLiteral("Проверьте подсумму на ЭККА")) << "no change to give";
    EXPECT_TRUE(d.change().isZero());
}

TEST_P(CashDeskTest, WholeChequeOnTheDatecs)
{
    CashDesk &d = desk(CashDesk::Datecs);
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0012")));
    const qsizetype from = sim.journal().size();
    view.statuses.clear();
    ASSERT_TRUE(d.actionCashPrnCheque(QStringLiteral("1300")));
    // Datecs article names are cut to 22 characters, and lines go in display order with unit price
    // and count. Registration ends with EcrTotal 0.00 4; no cash is sent yet.
    EXPECT_EQ(journalSince(from),
              (QStringList{QStringLiteral("EcrArticle\t1\t100;Колодки тормозные пере;960.00;1.000;1;1;1;0;0;"),
                           QStringLiteral("EcrArticle\t1\t100;Лампа H7;0.04;3.000;1;1;1;0;0;"),
                           QStringLiteral("EcrArticle\t1\t100;Лампа H7;18.60;1.000;1;1;1;0;0;"),
                           QStringLiteral("EcrArticle\t1\t100;Фильтр масляный W712/7;117.30;2.000;1;1;1;0;0;"),
                           QStringLiteral("EcrTotal\t1\t0.00\t4")}));
    EXPECT_EQ(view.statuses,
              (QStringList{QStringLiteral("Чек, артикул №1"), QStringLiteral("Чек, артикул №1 :Ok"),
                           QStringLiteral("Чек, артикул №2"), QStringLiteral("Чек, артикул №2 :Ok"),
                           QStringLiteral("Чек, артикул №3"), QStringLiteral("Чек, артикул №3 :Ok"),
                           QStringLiteral("Чек, артикул №4"), QStringLiteral("Чек, артикул №4 :Ok"),
                           QStringLiteral("Проверьте подсумму на ЭККА"), QStringLiteral("Проверьте сумму сдачи клиенту")}));
    // 1300.00 − 1213.32 = 86.68 in change.
    EXPECT_EQ(CashDesk::amountText(d.change()), QStringLiteral("86,68"));
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Оплата"), QStringLiteral("Отменить")}));

    ASSERT_TRUE(d.actionCashPost());
    // Payment is an EcrTotal carrying the cash and 0 in the last field, where the subtotal call
    // had 0.00 and 4.
    EXPECT_EQ(sim.journal().last(), QStringLiteral("EcrTotal\t1\t1300.00\t0"));
    EXPECT_EQ(d.status(), QStringLiteral("Оплата чека: произведена"));
    EXPECT_EQ(sim.closedCheques(), 1);
    // After payment the desk resets: cheque number 0000, zero amounts, and only К оплате enabled.
    EXPECT_EQ(d.chequeNumber(), QStringLiteral("0000"));
    EXPECT_TRUE(d.toPay().isZero() && d.paid().isZero() && d.change().isZero());
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("К оплате")});
    EXPECT_TRUE(view.errors.isEmpty() && view.warnings.isEmpty());
}

TEST_P(CashDeskTest, WholeChequeOnTheMiniFp)
{
    CashDesk &d = desk(CashDesk::MiniFp);
    ASSERT_TRUE(d.actionCashInit());
    EXPECT_EQ(d.caption(), QStringLiteral("Фискальный принтер MINI-ФП.01"));
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("12")));
    const qsizetype from = sim.journal().size();
    view.statuses.clear();
    ASSERT_TRUE(d.actionCashPrnCheque(QStringLiteral("1300,00")));
    // The MINI-FP opens the cheque with BegChk, sends full names, and ends registration with
    // FpPayment of the cash. EndChk follows only at actionCashPost().
    EXPECT_EQ(journalSince(from),
              (QStringList{QStringLiteral("FpCommand\tBegChk\t0\t0"),
                           QStringLiteral("FpSale\t12600123507001\t960.00\t1\t1\t1\t1\tКолодки тормозные передние"),
                           QStringLiteral("FpSale\t12600123507002\t0.04\t3\t1\t1\t1\tЛампа H7"),
                           QStringLiteral("FpSale\t12600123507003\t18.60\t1\t1\t1\t1\tЛампа H7"),
                           QStringLiteral("FpSale\t12600123507004\t117.30\t2\t1\t1\t1\tФильтр масляный W712/75"),
                           QStringLiteral("FpPayment\t0\t1300.00")}));
    // Each MINI-FP status shows count × unit price and the running total: 960, 960.12, 978.72,
    // 1213.32.
    EXPECT_EQ(view.statuses,
              (QStringList{QStringLiteral("Чек, артикул №1 :1x960=960,Колодки тормозные передние"),
                           QStringLiteral("Чек, артикул №2 :3x0,04=960,12,Лампа H7"),
                           QStringLiteral("Чек, артикул №3 :1x18,6=978,72,Лампа H7"),
                           QStringLiteral("Чек, артикул №4 :2x117,3=1213,32,Фильтр масляный W712/75"),
                           QStringLiteral("Проверьте сумму сдачи клиенту")}));
    EXPECT_EQ(CashDesk::amountText(d.change()), QStringLiteral("86,68"));
    ASSERT_TRUE(d.actionCashPost());
    EXPECT_EQ(sim.journal().last(), QStringLiteral("FpCommand\tEndChk\t0\t0"));
    EXPECT_EQ(d.status(), QStringLiteral("Оплата чека: произведена"));
    EXPECT_EQ(sim.closedCheques(), 1);
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("К оплате")});
}

TEST_P(CashDeskTest, AFailedDatecsLineReversesWhatTheRegisterAccepted)
{
    sim.addFailure(RegisterSimulator::parseFailure(QStringLiteral("article 3=-8")));
    CashDesk &d = desk(CashDesk::Datecs);
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0012")));
    const qsizetype from = sim.journal().size();
    EXPECT_FALSE(d.actionCashPrnCheque(QStringLiteral("1300")));
    // The third article fails with -8. The error is registrationError() followed by the register's
    // text.
    EXPECT_EQ(view.errors, QStringList{CashDesk::registrationError() + QStringLiteral("\r\rнет связи с ЭККА")});
    // The failed third article is still journalled. Only the two accepted lines are reversed with
    // negative counts, then subtotal and cancel close the cheque empty.
    EXPECT_EQ(journalSince(from),
              (QStringList{QStringLiteral("EcrArticle\t1\t100;Колодки тормозные пере;960.00;1.000;1;1;1;0;0;"),
                           QStringLiteral("EcrArticle\t1\t100;Лампа H7;0.04;3.000;1;1;1;0;0;"),
                           QStringLiteral("EcrArticle\t1\t100;Лампа H7;18.60;1.000;1;1;1;0;0;"),
                           QStringLiteral("EcrArticle\t1\t100;Колодки тормозные пере;960.00;-1.000;1;1;1;0;0;"),
                           QStringLiteral("EcrArticle\t1\t100;Лампа H7;0.04;-3.000;1;1;1;0;0;"),
                           QStringLiteral("EcrTotal\t1\t0.00\t4"), QStringLiteral("EcrCancelCheque\t1")}));
    EXPECT_EQ(d.status(), QStringLiteral("Отмена чека: произведена"));
    EXPECT_FALSE(sim.datecsChequeOpen());
    // The cheque can be sent again.
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("К оплате"), QStringLiteral("Печать чека")}));
    // After the automatic cancel, the same loaded cheque prints again without another lookup.
    EXPECT_TRUE(d.actionCashPrnCheque(QStringLiteral("1300")));
}

TEST_P(CashDeskTest, AFailedAutomaticCancelLeavesOnlyTheCancelWhichDoesNotReverseTwice)
{
    sim.addFailure(RegisterSimulator::parseFailure(QStringLiteral("article 2=-4")));
    sim.addFailure(RegisterSimulator::parseFailure(QStringLiteral("cancel 1=-8")));
    CashDesk &d = desk(CashDesk::Datecs);
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0012")));
    EXPECT_FALSE(d.actionCashPrnCheque(QStringLiteral("1300")));
    EXPECT_EQ(d.status(), QStringLiteral("Отмена чека: нет связи с ЭККА"));
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("Отменить")});
    // The window closed and opened again connects anew, but no other cheque may start on the open one.
    ASSERT_TRUE(d.actionCashInit());
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("Отменить")});
    const qsizetype from = sim.journal().size();
    ASSERT_TRUE(d.actionCashRetInCheq());
    EXPECT_EQ(journalSince(from), (QStringList{QStringLiteral("EcrTotal\t1\t0.00\t4"), QStringLiteral("EcrCancelCheque\t1")}));
    EXPECT_EQ(d.status(), QStringLiteral("Отмена чека: произведена"));
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("К оплате")});
}

TEST_P(CashDeskTest, AFailedMiniFpSaleVoidsTheCheque)
{
    sim.addFailure(RegisterSimulator::parseFailure(QStringLiteral("sale 2=12")));
    CashDesk &d = desk(CashDesk::MiniFp);
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0012")));
    const qsizetype from = sim.journal().size();
    EXPECT_FALSE(d.actionCashPrnCheque(QStringLiteral("1300")));
    // The second sale fails with code 12, reported after the registrationError() prefix.
    EXPECT_EQ(view.errors, QStringList{CashDesk::registrationError() + QStringLiteral("\r\rОшибка принтера 12")});
    const QStringList calls = journalSince(from);
    ASSERT_EQ(calls.size(), 5);
    // The calls are BegChk, sale 1 and the failing sale 2, then the error-text query and VoidChk.
    // The MINI-FP cheque is voided whole, not reversed line by line.
    EXPECT_EQ(calls.mid(3), (QStringList{QStringLiteral("FpErrorText"), QStringLiteral("FpCommand\tVoidChk\t0\t0")}));
    EXPECT_FALSE(sim.miniFpChequeOpen());
    // The desk calls bringToFront() exactly once during this failure.
    EXPECT_EQ(view.raised, 1);
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("К оплате"), QStringLiteral("Печать чека")}));
}

TEST_P(CashDeskTest, CancellingARegisteredCheque)
{
    // Both kinds run in turn on cheque 0013. The second pass can load it only because the first
    // cancel removed the claim.
    for (int kind : {int(CashDesk::Datecs), int(CashDesk::MiniFp)}) {
        SCOPED_TRACE(kind);
        CashDesk &d = desk(kind);
        ASSERT_TRUE(d.actionCashInit());
        ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0013")));
        ASSERT_TRUE(d.actionCashPrnCheque(QStringLiteral("20")));
        // Printing writes a claim row in state P before any payment.
        EXPECT_EQ(count(store(), QStringLiteral("ekkacheque"), QStringLiteral("STATE = 'P'")), 1)
            << "claimed";
        const qsizetype from = sim.journal().size();
        view.statuses.clear();
        ASSERT_TRUE(d.actionCashRetInCheq());
        // Datecs reverses each line, then subtotals and cancels. The MINI-FP voids the whole
        // cheque in one call.
        const QStringList expected = kind == CashDesk::Datecs
            ? QStringList{QStringLiteral("EcrArticle\t1\t100;Лампа H7;18.60;-1.000;1;1;1;0;0;"),
                          QStringLiteral("EcrTotal\t1\t0.00\t4"), QStringLiteral("EcrCancelCheque\t1")}
            : QStringList{QStringLiteral("FpCommand\tVoidChk\t0\t0")};
        EXPECT_EQ(journalSince(from), expected);
        EXPECT_EQ(view.statuses.last(), QStringLiteral("Отмена чека: произведена"));
        EXPECT_EQ(buttons(), QStringList{QStringLiteral("К оплате")});
        EXPECT_EQ(d.chequeNumber(), QStringLiteral("0000"));
        EXPECT_FALSE(sim.datecsChequeOpen() || sim.miniFpChequeOpen());
        // The register holds nothing of it: the claim goes, and the cheque may be sent again.
        EXPECT_EQ(count(store(), QStringLiteral("ekkacheque")), 0);
    }
    EXPECT_EQ(sim.closedCheques(), 0);
    EXPECT_TRUE(view.questions.isEmpty());
}

TEST_P(CashDeskTest, ARegisterThatRefusesPaymentKeepsTheChequeOpen)
{
    // Only the first EndChk fails, with code 3.
    sim.addFailure(RegisterSimulator::parseFailure(QStringLiteral("EndChk 1=3")));
    CashDesk &d = desk(CashDesk::MiniFp);
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0013")));
    ASSERT_TRUE(d.actionCashPrnCheque(QStringLiteral("20")));
    // A refused payment keeps Оплата and Отменить enabled, and the next post on the same open
    // cheque succeeds.
    EXPECT_FALSE(d.actionCashPost());
    EXPECT_EQ(d.status(), QStringLiteral("Оплата чека: Ошибка принтера 3"));
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Оплата"), QStringLiteral("Отменить")}));
    EXPECT_TRUE(d.actionCashPost());
}

TEST_P(CashDeskTest, ABridgeLostMidChequeLeavesTheCancel)
{
    CashDesk &d = desk(CashDesk::Datecs);
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0012")));
    // Counting starts here, after init and load. The first two articles pass, and the third call
    // throws without reaching the simulator.
    link.failAt = 3;
    EXPECT_FALSE(d.actionCashPrnCheque(QStringLiteral("1300")));
    // A link failure shows its own text, without the registrationError() prefix.
    EXPECT_EQ(view.errors, QStringList{QStringLiteral("Мост ЭККА 127.0.0.1:7 закрыл соединение")});
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("Отменить")});
    link.heal();
    const qsizetype from = sim.journal().size();
    ASSERT_TRUE(d.actionCashRetInCheq());
    // Only the two articles the simulator received are reversed.
    EXPECT_EQ(journalSince(from).size(), 4) << "two reversals, subtotal, cancel";
    EXPECT_FALSE(sim.datecsChequeOpen());
}

TEST_P(CashDeskTest, InitialisationFailures)
{
    {
        // Kind 0 is unknown: no register call is made and no button is enabled.
        CashDesk &d = desk(0);
        EXPECT_FALSE(d.actionCashInit());
        EXPECT_EQ(d.status(), QStringLiteral("Подключение: неизвестный тип ЭККА"));
        EXPECT_TRUE(buttons().isEmpty());
        EXPECT_TRUE(sim.journal().isEmpty());
    }
    {
        // The first open call fails with -3, which the desk shows as "порт занят".
        sim.addFailure(RegisterSimulator::parseFailure(QStringLiteral("open 1=-3")));
        CashDesk &d = desk(CashDesk::Datecs);
        EXPECT_FALSE(d.actionCashInit());
        EXPECT_EQ(d.status(), QStringLiteral("Подключение: порт занят"));
        EXPECT_TRUE(buttons().isEmpty());
    }
    {
        // failAt was 0 until now, so m_calls is still 0 and the first call of this init throws.
        link.failAt = 1;
        CashDesk &d = desk(CashDesk::MiniFp);
        EXPECT_FALSE(d.actionCashInit());
        EXPECT_EQ(d.status(), QStringLiteral("Подключение: Мост ЭККА 127.0.0.1:7 закрыл соединение"));
        EXPECT_EQ(view.errors.size(), 1);
        EXPECT_TRUE(buttons().isEmpty());
    }
}

// Another workstation with a register of its own, over the same store.
struct OtherDesk
{
    // A second workstation: its own simulator and drivers over the same store, with the clock at
    // 14:40 and user petrov. desk is declared last, so the members it is built from already exist.
    explicit OtherDesk(Store &store)
        : desk(store, CashDesk::Datecs, 20, &ecr, &fp, view)
    {
        desk.setClock([] { return QDateTime(today, QTime(14, 40)); });
        desk.setUser(QStringLiteral("petrov"));
    }
    RegisterSimulator sim;
    SimulatorLink link{sim};
    BridgeEcrFisc ecr{link};
    BridgeMiniFp fp{link};
    RecordingView view;
    CashDesk desk;
};

TEST_P(CashDeskTest, AChequeIsFiscalisedOnceAndRecordedWithTheRegistersAnswer)
{
    // Datecs on 0013 (18.60) and MINI-FP on 0020 (60.00) share one simulator, so the receipt
    // numbers run 1, then 2.
    const std::pair<int, const char *> cases[] = {{CashDesk::Datecs, "13"}, {CashDesk::MiniFp, "0020"}};
    for (const auto &[kind, typed] : cases) {
        SCOPED_TRACE(kind);
        CashDesk &d = desk(kind);
        d.setUser(QStringLiteral("ivanov"));
        ASSERT_TRUE(d.actionCashInit());
        ASSERT_TRUE(d.actionCashToPay(QString::fromLatin1(typed)));
        // Typed numbers are padded with zeros to four digits to match the stored cheque: 13
        // becomes 0013.
        const QString cheque = QStringLiteral("%1").arg(QString::fromLatin1(typed), 4, QLatin1Char('0'));
        ASSERT_TRUE(d.actionCashPrnCheque(QStringLiteral("100")));
        // The record appears at print time, before payment.
        const std::optional<FiscalCheque> sent = FiscalCheques::find(store(), cheque);
        ASSERT_TRUE(sent);
        EXPECT_FALSE(sent->closed) << "claimed before the register closes it";
        ASSERT_TRUE(d.actionCashPost());

        const std::optional<FiscalCheque> r = FiscalCheques::find(store(), cheque);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->closed);
        EXPECT_EQ(r->user, QStringLiteral("ivanov"));
        EXPECT_EQ(r->kind, kind);
        EXPECT_EQ(r->total, kind == CashDesk::Datecs ? m("18.60") : m("60.00"));
        EXPECT_EQ(r->sent, QDateTime(today, QTime(14, 35, 7)));
        EXPECT_EQ(r->closedAt, QDateTime(today, QTime(14, 35, 7)));
        // The receipt is the simulator's closed count at that moment: 1 on the first pass, 2 on
        // the second.
        EXPECT_EQ(r->receipt, QString::number(sim.closedCheques()));
        EXPECT_EQ(r->answer, QStringLiteral("произведена"));
        EXPECT_EQ(view.closed.last(), cheque);
    }
    EXPECT_EQ(sim.closedCheques(), 2);
    EXPECT_TRUE(view.warnings.isEmpty() && view.questions.isEmpty());
}

TEST_P(CashDeskTest, AClosedChequeIsRefusedWhetherLoadedAgainOrLoadedElsewhereBefore)
{
    // The other desk loads 0013 before it is closed here, so its refusal has to come at print
    // time.
    OtherDesk other(store());
    ASSERT_TRUE(other.desk.actionCashInit());
    ASSERT_TRUE(other.desk.actionCashToPay(QStringLiteral("0013")));

    CashDesk &d = desk(CashDesk::Datecs);
    d.setUser(QStringLiteral("ivanov"));
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0013")));
    ASSERT_TRUE(d.actionCashPrnCheque(QStringLiteral("20")));
    ASSERT_TRUE(d.actionCashPost());

    const QString refusal =
        QStringLiteral("Чек № 0013 уже пробит на кассовом аппарате (чек ККМ № 1, 13.12.2026 14:35, ivanov)");
    // The other workstation had it on screen: its register never hears of it.
    const qsizetype before = other.sim.journal().size();
    // The claim check refuses the print before the other desk's own register is called, and
    // disables printing there.
    EXPECT_FALSE(other.desk.actionCashPrnCheque(QStringLiteral("20")));
    EXPECT_EQ(other.view.warnings, QStringList{refusal});
    EXPECT_EQ(other.sim.journal().size(), before);
    EXPECT_FALSE(other.desk.printEnabled());

    // Both the padded and the short form are refused on load, with the amount and lines cleared.
    for (const char *typed : {"0013", "13"}) {
        EXPECT_FALSE(d.actionCashToPay(QString::fromLatin1(typed))) << typed;
        EXPECT_EQ(view.warnings.last(), refusal);
        EXPECT_EQ(d.status(), refusal);
        EXPECT_TRUE(d.toPay().isZero() && d.lines().isEmpty());
        EXPECT_FALSE(d.printEnabled());
    }
    // Across the two registers the cheque was closed exactly once.
    EXPECT_EQ(sim.closedCheques() + other.sim.closedCheques(), 1);
}

TEST_P(CashDeskTest, AClaimLeftByACrashWaitsForTheCashierToCheckTheRegister)
{
    // What a workstation leaves when it dies between the register's closing and the record of it.
    FiscalCheque crashed;
    crashed.cheque = QStringLiteral("0013");
    crashed.sent = QDateTime(today, QTime(10, 15));
    crashed.user = QStringLiteral("petrov");
    crashed.kind = CashDesk::Datecs;
    crashed.total = m("18.60");
    ASSERT_FALSE(FiscalCheques::claim(store(), crashed));

    CashDesk &d = desk(CashDesk::Datecs);
    d.setUser(QStringLiteral("ivanov"));
    ASSERT_TRUE(d.actionCashInit());
    const qsizetype from = sim.journal().size();
    // With view.answer false the cashier declines: the desk asks once, warns, disables printing
    // and calls nothing on the register.
    EXPECT_FALSE(d.actionCashToPay(QStringLiteral("0013")));
    const QString refusal =
        QStringLiteral("Чек № 0013 уже отправлялся на кассовый аппарат (13.12.2026 10:15, petrov), "
                       "но закрытие чека не записано.\rПроверьте последний чек на кассовом аппарате.");
    EXPECT_EQ(view.questions,
              QStringList{refusal
                          + QStringLiteral("\r\rЕсли чека № 0013 на кассовом аппарате нет, "
                                           "пробить его сейчас?")});
    EXPECT_EQ(view.warnings, QStringList{refusal});
    EXPECT_FALSE(d.printEnabled());
    EXPECT_EQ(sim.journal().size(), from);

    // The cashier found no such receipt on the register: the cheque goes through, asked once.
    view.answer = true;
    // With the answer now true, loading asks again and proceeds; print and post ask nothing more,
    // so there are two questions in total.
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0013")));
    ASSERT_TRUE(d.actionCashPrnCheque(QStringLiteral("20")));
    ASSERT_TRUE(d.actionCashPost());
    EXPECT_EQ(view.questions.size(), 2);
    const std::optional<FiscalCheque> r = FiscalCheques::find(store(), QStringLiteral("0013"));
    ASSERT_TRUE(r);
    // The closed record now carries the cashier who went through, not the one who left the claim.
    EXPECT_TRUE(r->closed);
    EXPECT_EQ(r->user, QStringLiteral("ivanov"));
    EXPECT_EQ(sim.closedCheques(), 1);
}

// A cashier who answered Yes while the cheque was open on another workstation: the workstation that
// sent it first may no longer close it, but can still cancel it.
TEST_P(CashDeskTest, AClaimTakenOverElsewhereIsNotClosedHere)
{
    CashDesk &d = desk(CashDesk::Datecs);
    d.setUser(QStringLiteral("ivanov"));
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0013")));
    // Cheque 0013 is now claimed and open on this desk's register.
    ASSERT_TRUE(d.actionCashPrnCheque(QStringLiteral("20")));

    OtherDesk other(store());
    other.view.answer = true;
    ASSERT_TRUE(other.desk.actionCashInit());
    // The other desk finds the open claim and asks. With a yes, it prints and closes the cheque on
    // its own register as receipt 1.
    ASSERT_TRUE(other.desk.actionCashToPay(QStringLiteral("0013")));
    EXPECT_EQ(other.view.questions.size(), 1);
    ASSERT_TRUE(other.desk.actionCashPrnCheque(QStringLiteral("20")));
    ASSERT_TRUE(other.desk.actionCashPost());

    const qsizetype from = sim.journal().size();
    // Posting here is refused with the other desk's close details, and this register gets no call
    // and closes nothing.
    EXPECT_FALSE(d.actionCashPost());
    EXPECT_EQ(view.warnings,
              QStringList{QStringLiteral(
                  "Чек № 0013 уже пробит на кассовом аппарате (чек ККМ № 1, 13.12.2026 14:40, petrov)")});
    EXPECT_EQ(sim.journal().size(), from);
    EXPECT_EQ(sim.closedCheques(), 0);
    // Cancelling still clears the open Datecs cheque on this register.
    EXPECT_TRUE(d.actionCashRetInCheq());
    EXPECT_FALSE(sim.datecsChequeOpen());
    const std::optional<FiscalCheque> r = FiscalCheques::find(store(), QStringLiteral("0013"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->closed) << "the cancel here leaves the other workstation's record alone";
}

// A store made before the record existed gets it when it is opened, and the desk works on it.
TEST_P(CashDeskTest, AnOlderStoreGetsTheRecordOnOpening)
{
    // Dropping the table and the schema rows from version 6 on leaves the store at version 5.
    store().execute(QStringLiteral("DROP TABLE ekkacheque"));
    store().execute(QStringLiteral("DELETE FROM dx_schema WHERE VERSION >= 6"));
    ASSERT_EQ(Migrations::currentVersion(store()), 5);
    // Applying migrations brings the store to the latest version, after which the desk can write
    // its record again.
    Migrations::apply(store());
    EXPECT_EQ(Migrations::currentVersion(store()), Migrations::latestVersion());
    CashDesk &d = desk(CashDesk::MiniFp);
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0013")));
    ASSERT_TRUE(d.actionCashPrnCheque(QStringLiteral("20")));
    ASSERT_TRUE(d.actionCashPost());
    // After payment the record is in state C.
    EXPECT_EQ(count(store(), QStringLiteral("ekkacheque"), QStringLiteral("STATE = 'C'")), 1);
}

INSTANTIATE_ENGINES(CashDeskTest);

} // namespace
