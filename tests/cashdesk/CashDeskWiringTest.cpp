/*
 * Runs the cash desk the way the program does and follows one cheque from the main window to the
 * store. start() first writes an EKKA flag and an EKKAHost with a loopback bridge port into the
 * ini file. Only then does it run Startup, build TformMain over the session, install the cash desk
 * and start a user session. The test triggers actionCash and pays a cheque in the TformECR window
 * against a RegisterSimulator behind a BridgeThread. It then checks the status bar and the
 * FiscalCheques record.
 */
#include "CashDeskSupport.h"

#include "apps/gui/CashDeskWiring.h"
#include "cashdesk/FiscalCheques.h"
#include "cashdesk/ui/TformECR.h"
#include "shell/Config.h"
#include "shell/Session.h"
#include "shell/Startup.h"
#include "shell/ui/TformMain.h"
#include "support/RecordingDialogs.h"
#include "support/TestStore.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {

// The cash desk wired into the main window as the program does it, over a bridge on a loopback port
// answered by the simulator.
class CashDeskWiringTest : public EngineTest
{
protected:
    void start(quint16 bridgePort, const QString &user)
    {
        // The ini is saved before Startup::run is given the same home, so the session is created
        // after the EKKA settings are in place.
        Config ini = Config::load(db().home().iniFile());
        ini.setValue(QStringLiteral("EKKA"), 1);
        ini.setValue(QStringLiteral("EKKAHost"), QStringLiteral("127.0.0.1:%1").arg(bridgePort));
        ini.save(db().home().iniFile());
        session = Startup::run(db().home(), VersionInfo::fromBuild());
        main = std::make_unique<TformMain>(*session, dialogs);
        // Every network check answers false, whatever text it is given.
        main->setNetworkCheck([](const QString &) { return false; });
        window = installCashDesk(*main);
        // The user level is applied after the session starts, and the test later requires
        // actionCash to be enabled for this user.
        main->startSession({user, user, QStringLiteral("M")});
        main->applyUserLevel();
        main->show();
    }
    void TearDown() override
    {
        // TformMain was constructed from *session, so it is destroyed before the session it refers
        // to.
        main.reset();
        session.reset();
        EngineTest::TearDown();
    }

    RecordingDialogs dialogs;
    std::unique_ptr<Session> session;
    std::unique_ptr<TformMain> main;
    TformECR *window = nullptr;
};

TEST_P(CashDeskWiringTest, TheClosedChequeIsNamedInTheStatusBarAndRecordedForTheUser)
{
    // The unit is stored with "0031", and typing "31" as the cheque number later finds it. Both
    // the status bar and FiscalCheques::find name the cheque "0031".
    insertCashUnit(store(), "Фильтр", "97.75", "0031", QDate::currentDate());
    RegisterSimulator sim;
    BridgeThread bridge(
        [&sim](const QByteArray &line) -> std::optional<QByteArray> { return sim.handleLine(line); });
    start(bridge.port(), QStringLiteral("ivanov"));

    QAction *cash = main->action(QStringLiteral("actionCash"));
    ASSERT_TRUE(cash->isEnabled());
    cash->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(window->leTablo->text(), QStringLiteral("Подключение: Ok"));
    window->maskeditChequeNr->setText(QStringLiteral("31"));
    QTest::mouseClick(window->butKOplate, Qt::LeftButton);
    window->lePayed->setText(QStringLiteral("200"));
    QTest::mouseClick(window->butPrintCh, Qt::LeftButton);
    QTest::mouseClick(window->butOplata, Qt::LeftButton);
    // If payment fails, the recorded warnings and errors are printed to explain why.
    ASSERT_EQ(window->leTablo->text(), QStringLiteral("Оплата чека: произведена"))
        << (dialogs.warnings + dialogs.errors).join(u'\n').toStdString();

    EXPECT_EQ(main->statusBar()->currentMessage(), QStringLiteral("Чек № 0031"));
    const std::optional<FiscalCheque> r = FiscalCheques::find(store(), QStringLiteral("0031"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->closed);
    EXPECT_EQ(r->user, QStringLiteral("ivanov"));
    EXPECT_EQ(r->receipt, QStringLiteral("1"));

    // Escape on whichever widget has focus must close the cash desk window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_ENGINES(CashDeskWiringTest);

} // namespace
