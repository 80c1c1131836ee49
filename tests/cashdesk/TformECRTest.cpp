/*
 * Drives the cash-desk window through whole cheques against RegisterSimulator, reached through one
 * SimulatorLink shared by the two bridges. Dialogs are recorded instead of shown. The first test
 * checks captions, read-only fields and disabled buttons before initialisation. It then
 * initialises, loads cheque 0007, refuses an underpayment, computes the change and pays, after
 * which the form resets for the next cheque. The second test checks that Close and Esc hide the
 * window, except while loading a cheque waits on a question.
 */
#include "CashDeskSupport.h"

#include "cashdesk/FiscalCheques.h"
#include "cashdesk/ui/TformECR.h"
#include "support/RecordingDialogs.h"
#include "support/TestStore.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TformECR, ControlsAndAWholeChequeThroughTheWindow)
{
    TestStore db(Engine::Sqlite);
    // NDS is set to 20 before the window is built; the totals expected below include 20 percent on
    // top of the units' sum.
    db.store().execute(QStringLiteral("UPDATE settings SET NDS = 20"));
    // Two units at 97.75 under cheque 0007 make 195.50; with 20 percent added that is 234.60, the
    // sum expected after butKOplate.
    for (int i = 0; i < 2; ++i)
        insertCashUnit(db.store(), "Фильтр", "97.75", "0007", QDate::currentDate());
    RegisterSimulator sim;
    SimulatorLink link(sim);
    BridgeEcrFisc ecr(link);
    BridgeMiniFp fp(link);
    RecordingDialogs dialogs;
    // The last argument asks the link whether it is a simulator; after initialisation the test
    // expects the simulator title and a visible labelSimulator.
    TformECR w(db.store(), CashDesk::Datecs, 20, &ecr, &fp, dialogs, [&link] { return link.isSimulator(); });

    EXPECT_EQ(w.windowTitle(), QStringLiteral("Касса"));
    EXPECT_EQ(w.leTablo->text(), QStringLiteral("Выполните инициализацию кассы !!!"));
    EXPECT_TRUE(w.leTablo->isReadOnly());
    EXPECT_EQ(w.leTablo->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w.maskeditChequeNr->text(), QStringLiteral("0000"));
    for (QLineEdit *e : {w.leToPay, w.lePayed, w.leSdacha})
        EXPECT_EQ(e->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(w.leToPay->isReadOnly() && w.leSdacha->isReadOnly() && !w.lePayed->isReadOnly());
    EXPECT_EQ(w.groupVoid->title(), QStringLiteral(" Отмена текущего чека "));
    // Every payment button starts disabled; the loop checks each caption and streams it into the
    // failure message.
    const std::pair<QPushButton *, const char *> buttons[] = {
        {w.butKOplate, "К оплате"}, {w.butPrintCh, "Печать чека"}, {w.butOplata, "Оплата"}, {w.butVoidCh, "Отменить"}};
    for (const auto &[b, caption] : buttons) {
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
        EXPECT_FALSE(b->isEnabled()) << caption;
    }
    EXPECT_EQ(w.actionCashRetInCheq->text(), QStringLiteral("Внутричековый"));
    EXPECT_EQ(w.actionCashRetInCheq->statusTip(), QStringLiteral("Внутричековый возврат (отмена незакрытого чека)"));
    EXPECT_EQ(w.actionCashInit->statusTip(), QStringLiteral("Инициализация кассового аппарата"));
    // isVisibleTo(&w) is used because the window is not shown yet, so isVisible would be false
    // whatever the label's own state.
    EXPECT_FALSE(w.labelSimulator->isVisibleTo(&w));

    // After initialisation only butKOplate is enabled; printing waits for a loaded cheque.
    w.show();
    w.actionCashInit->trigger();
    EXPECT_EQ(w.leTablo->text(), QStringLiteral("Подключение: Ok"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ЭККА DATECS MP-500T — Симулятор"));
    EXPECT_TRUE(w.labelSimulator->isVisible());
    EXPECT_TRUE(w.butKOplate->isEnabled());
    EXPECT_FALSE(w.butPrintCh->isEnabled());

    // The number takes up to ten digits.
    w.maskeditChequeNr->selectAll();
    // Twelve digits are typed over the selection; only the first ten are kept.
    QTest::keyClicks(w.maskeditChequeNr, QStringLiteral("123456789012"));
    EXPECT_EQ(w.maskeditChequeNr->text().trimmed(), QStringLiteral("1234567890"));

    // setText bypasses typing and loads the cheque holding the two units inserted above.
    w.maskeditChequeNr->setText(QStringLiteral("0007"));
    QTest::mouseClick(w.butKOplate, Qt::LeftButton);
    EXPECT_EQ(w.leToPay->text(), QStringLiteral("234,60"));
    EXPECT_EQ(w.leTablo->text(), QStringLiteral("Получение денег от клиента"));
    ASSERT_TRUE(w.butPrintCh->isEnabled());

    // 234,59 is one kopeck short of 234,60, so printing only raises the warning recorded below.
    w.lePayed->setText(QStringLiteral("234,59"));
    QTest::mouseClick(w.butPrintCh, Qt::LeftButton);
    EXPECT_EQ(dialogs.warnings, QStringList{QStringLiteral("Недостаточно денег для оплаты товара.")});
    // With 250 paid the change is 250 − 234.60 = 15.40; after printing only butOplata and
    // butVoidCh stay enabled.
    w.lePayed->setText(QStringLiteral("250"));
    QTest::mouseClick(w.butPrintCh, Qt::LeftButton);
    EXPECT_EQ(w.leSdacha->text(), QStringLiteral("15,40"));
    EXPECT_EQ(w.leTablo->text(), QStringLiteral("Проверьте сумму сдачи клиенту"));
    EXPECT_FALSE(w.butKOplate->isEnabled() || w.butPrintCh->isEnabled());
    EXPECT_TRUE(w.butOplata->isEnabled() && w.butVoidCh->isEnabled());

    // Paying closes one cheque in the simulator and resets the number to 0000 and all three sums
    // to 0,00.
    QTest::mouseClick(w.butOplata, Qt::LeftButton);
    EXPECT_EQ(w.leTablo->text(), QStringLiteral("Оплата чека: произведена"));
    EXPECT_EQ(w.maskeditChequeNr->text(), QStringLiteral("0000"));
    for (QLineEdit *e : {w.leToPay, w.lePayed, w.leSdacha})
        EXPECT_EQ(e->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(w.butKOplate->isEnabled());
    EXPECT_FALSE(w.butOplata->isEnabled() || w.butVoidCh->isEnabled());
    EXPECT_EQ(sim.closedCheques(), 1);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

// Presses Esc wherever the keyboard focus is, as the cashier would while a question is on screen.
class EscapingDialogs : public RecordingDialogs
{
public:
    // Must be set before any question arrives, since question() dereferences it unconditionally.
    QWidget *window = nullptr;
    // Whether the window was still visible right after the Esc, before the recorded answer is
    // returned.
    bool visibleAfterEsc = false;
    bool question(QWidget *parent, const QString &text) override
    {
        // Esc goes to whichever widget holds focus while the question is pending; the base class
        // then records the question and returns its answer.
        if (QWidget *focus = QApplication::focusWidget())
            QTest::keyClick(focus, Qt::Key_Escape);
        visibleAfterEsc = window->isVisible();
        return RecordingDialogs::question(parent, text);
    }
};

TEST(TformECR, CloseAndEscCloseTheWindowExceptWhileAStepRuns)
{
    TestStore db(Engine::Sqlite);
    insertCashUnit(db.store(), "Фильтр", "97.75", "0007", QDate::currentDate());
    // A claim on cheque 0007 sent ten minutes earlier is stored first, so loading that cheque
    // later meets a question about it; claim() must return false here.
    FiscalCheque left;
    left.cheque = QStringLiteral("0007");
    left.sent = QDateTime::currentDateTime().addSecs(-600);
    ASSERT_FALSE(FiscalCheques::claim(db.store(), left));
    RegisterSimulator sim;
    SimulatorLink link(sim);
    BridgeEcrFisc ecr(link);
    BridgeMiniFp fp(link);
    EscapingDialogs dialogs;
    // Every question is answered no.
    dialogs.answer = false;
    // An empty predicate is passed in place of the simulator check of the first test.
    TformECR w(db.store(), CashDesk::Datecs, 20, &ecr, &fp, dialogs, {});
    dialogs.window = &w;
    EXPECT_EQ(w.butClose->text(), QStringLiteral("Закрыть"));

    // Showing alone does not give keyboard focus; the helper also activates the window and returns
    // whether it became active, which each reopen asserts.
    auto open = [&w] {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    };
    ASSERT_TRUE(open());
    w.actionCashInit->trigger();
    // Right after initialisation no step is running, so Close just hides the window.
    QTest::mouseClick(w.butClose, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());

    ASSERT_TRUE(open());
    // Reopening puts focus on the cheque number field, which receives the Esc in both later
    // checks.
    ASSERT_EQ(QApplication::focusWidget(), w.maskeditChequeNr);
    w.maskeditChequeNr->setText(QStringLiteral("0007"));
    // Loading the cheque asks about the claim left behind; Esc then must not close the window under it.
    QTest::mouseClick(w.butKOplate, Qt::LeftButton);
    // Exactly one question, about the claim left behind, is asked while loading.
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.visibleAfterEsc);
    ASSERT_TRUE(w.isVisible());

    ASSERT_TRUE(QApplication::focusWidget());
    // With the question over, the same Esc from the focused widget closes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
