#include "CashDeskSupport.h"

#include "cashdesk/RegisterConnect.h"
#include "documents/DocumentPrint.h"
#include "documents/ReportProject.h"
#include "shell/Regional.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "support/TestStore.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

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

    CashDesk &desk(int kind)
    {
        m_desk = std::make_unique<CashDesk>(store(), kind, 20, &ecr, &fp, view);
        m_desk->setClock([] { return QDateTime(today, QTime(14, 35, 7)); });
        return *m_desk;
    }

    // The journal from the call after `from` on.
    QStringList journalSince(qsizetype from) const { return sim.journal().mid(from); }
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
    CashDesk &d = desk(CashDesk::Datecs);
    ASSERT_TRUE(d.actionCashInit());
    EXPECT_EQ(d.status(), QStringLiteral("Подключение: Ok"));
    EXPECT_EQ(d.caption(), QStringLiteral("ЭККА DATECS MP-500T"));
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("К оплате")});

    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0012")));
    EXPECT_EQ(d.status(), QStringLiteral("Получение денег от клиента"));
    EXPECT_EQ(CashDesk::amountText(d.toPay()), QStringLiteral("1213,32"));
    QStringList shown;
    for (const CashLine &l : d.lines())
        shown << QStringLiteral("%1 %2 x%3 = %4").arg(l.name, l.price.toPlainString(), QString::number(l.count),
                                                       l.unitPrice.toPlainString());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Колодки тормозные передние 800.00 x1 = 960.00"),
                                  QStringLiteral("Лампа H7 0.03 x3 = 0.04"), QStringLiteral("Лампа H7 15.50 x1 = 18.60"),
                                  QStringLiteral("Фильтр масляный W712/75 97.75 x2 = 117.30")}));
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("К оплате"), QStringLiteral("Печать чека")}));

    // The printed sales cheque of the same units applies the rate once to the net total: a kopeck less.
    ReportProject project;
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
        EXPECT_EQ(found, d.printEnabled()) << c.typed;
        if (!found) {
            EXPECT_EQ(d.status(), CashDesk::zeroCheque()) << c.typed;
            EXPECT_TRUE(d.lines().isEmpty());
        }
    }
    // An empty cheque never reaches the register.
    const qsizetype before = sim.journal().size();
    EXPECT_FALSE(d.actionCashPrnCheque(QStringLiteral("100")));
    EXPECT_EQ(sim.journal().size(), before);
    EXPECT_FALSE(d.actionCashToPay(QStringLiteral("12a")));
    EXPECT_EQ(view.warnings.last(), QStringLiteral("Неверный номер чека: 12a"));
}

TEST_P(CashDeskTest, CashBelowTheAmountIsRefusedBeforeTheRegisterHearsOfIt)
{
    CashDesk &d = desk(CashDesk::MiniFp);
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0012")));
    const qsizetype before = sim.journal().size();
    EXPECT_FALSE(d.actionCashPrnCheque(QStringLiteral("1213,31")));
    EXPECT_EQ(view.warnings, QStringList{CashDesk::notEnoughMoney()});
    EXPECT_FALSE(d.actionCashPrnCheque(QStringLiteral("много")));
    EXPECT_EQ(view.warnings.size(), 2);
    EXPECT_EQ(sim.journal().size(), before);
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("К оплате"), QStringLiteral("Печать чека")}));
    EXPECT_TRUE(d.actionCashPrnCheque(QStringLiteral("1213.32")));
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
    EXPECT_EQ(CashDesk::amountText(d.change()), QStringLiteral("86,68"));
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Оплата"), QStringLiteral("Отменить")}));

    ASSERT_TRUE(d.actionCashPost());
    EXPECT_EQ(sim.journal().last(), QStringLiteral("EcrTotal\t1\t1300.00\t0"));
    EXPECT_EQ(d.status(), QStringLiteral("Оплата чека: произведена"));
    EXPECT_EQ(sim.closedCheques(), 1);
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
    EXPECT_EQ(journalSince(from),
              (QStringList{QStringLiteral("FpCommand\tBegChk\t0\t0"),
                           QStringLiteral("FpSale\t12600123507001\t960.00\t1\t1\t1\t1\tКолодки тормозные передние"),
                           QStringLiteral("FpSale\t12600123507002\t0.04\t3\t1\t1\t1\tЛампа H7"),
                           QStringLiteral("FpSale\t12600123507003\t18.60\t1\t1\t1\t1\tЛампа H7"),
                           QStringLiteral("FpSale\t12600123507004\t117.30\t2\t1\t1\t1\tФильтр масляный W712/75"),
                           QStringLiteral("FpPayment\t0\t1300.00")}));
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
    EXPECT_EQ(view.errors, QStringList{CashDesk::registrationError() + QStringLiteral("\r\rнет связи с ЭККА")});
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
    EXPECT_EQ(view.errors, QStringList{CashDesk::registrationError() + QStringLiteral("\r\rОшибка принтера 12")});
    const QStringList calls = journalSince(from);
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(calls.mid(3), (QStringList{QStringLiteral("FpErrorText"), QStringLiteral("FpCommand\tVoidChk\t0\t0")}));
    EXPECT_FALSE(sim.miniFpChequeOpen());
    EXPECT_EQ(view.raised, 1);
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("К оплате"), QStringLiteral("Печать чека")}));
}

TEST_P(CashDeskTest, CancellingARegisteredCheque)
{
    for (int kind : {int(CashDesk::Datecs), int(CashDesk::MiniFp)}) {
        SCOPED_TRACE(kind);
        CashDesk &d = desk(kind);
        ASSERT_TRUE(d.actionCashInit());
        ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0013")));
        ASSERT_TRUE(d.actionCashPrnCheque(QStringLiteral("20")));
        const qsizetype from = sim.journal().size();
        view.statuses.clear();
        ASSERT_TRUE(d.actionCashRetInCheq());
        const QStringList expected = kind == CashDesk::Datecs
            ? QStringList{QStringLiteral("EcrArticle\t1\t100;Лампа H7;18.60;-1.000;1;1;1;0;0;"),
                          QStringLiteral("EcrTotal\t1\t0.00\t4"), QStringLiteral("EcrCancelCheque\t1")}
            : QStringList{QStringLiteral("FpCommand\tVoidChk\t0\t0")};
        EXPECT_EQ(journalSince(from), expected);
        EXPECT_EQ(view.statuses.last(), QStringLiteral("Отмена чека: произведена"));
        EXPECT_EQ(buttons(), QStringList{QStringLiteral("К оплате")});
        EXPECT_EQ(d.chequeNumber(), QStringLiteral("0000"));
        EXPECT_FALSE(sim.datecsChequeOpen() || sim.miniFpChequeOpen());
    }
    EXPECT_EQ(sim.closedCheques(), 0);
}

TEST_P(CashDeskTest, ARegisterThatRefusesPaymentKeepsTheChequeOpen)
{
    sim.addFailure(RegisterSimulator::parseFailure(QStringLiteral("EndChk 1=3")));
    CashDesk &d = desk(CashDesk::MiniFp);
    ASSERT_TRUE(d.actionCashInit());
    ASSERT_TRUE(d.actionCashToPay(QStringLiteral("0013")));
    ASSERT_TRUE(d.actionCashPrnCheque(QStringLiteral("20")));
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
    link.failAt = 3;
    EXPECT_FALSE(d.actionCashPrnCheque(QStringLiteral("1300")));
    EXPECT_EQ(view.errors, QStringList{QStringLiteral("Мост ЭККА 127.0.0.1:7 закрыл соединение")});
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("Отменить")});
    link.heal();
    const qsizetype from = sim.journal().size();
    ASSERT_TRUE(d.actionCashRetInCheq());
    EXPECT_EQ(journalSince(from).size(), 4) << "two reversals, subtotal, cancel";
    EXPECT_FALSE(sim.datecsChequeOpen());
}

TEST_P(CashDeskTest, InitialisationFailures)
{
    {
        CashDesk &d = desk(0);
        EXPECT_FALSE(d.actionCashInit());
        EXPECT_EQ(d.status(), QStringLiteral("Подключение: неизвестный тип ЭККА"));
        EXPECT_TRUE(buttons().isEmpty());
        EXPECT_TRUE(sim.journal().isEmpty());
    }
    {
        sim.addFailure(RegisterSimulator::parseFailure(QStringLiteral("open 1=-3")));
        CashDesk &d = desk(CashDesk::Datecs);
        EXPECT_FALSE(d.actionCashInit());
        EXPECT_EQ(d.status(), QStringLiteral("Подключение: порт занят"));
        EXPECT_TRUE(buttons().isEmpty());
    }
    {
        link.failAt = 1;
        CashDesk &d = desk(CashDesk::MiniFp);
        EXPECT_FALSE(d.actionCashInit());
        EXPECT_EQ(d.status(), QStringLiteral("Подключение: Мост ЭККА 127.0.0.1:7 закрыл соединение"));
        EXPECT_EQ(view.errors.size(), 1);
        EXPECT_TRUE(buttons().isEmpty());
    }
}

INSTANTIATE_ENGINES(CashDeskTest);

} // namespace
