#include "ShellTestSupport.h"

#include "shell/ui/LoginWindow.h"
#include "shell/ui/ShellApplication.h"
#include "shell/ui/Splash.h"
#include "shell/ui/TformMain.h"
#include "store/OperationLog.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class LoginTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        addUser(store(), QStringLiteral("ivanov"), QStringLiteral("M"), QStringLiteral("Пароль1"));
    }
    RecordingDialogs dialogs;
};

TEST_P(LoginTest, RightPasswordLogsInWithTheUsersLevel)
{
    LoginWindow login(store(), dialogs, QStringLiteral("ivanov"));
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Идентификация"));
    EXPECT_EQ(login.userBox()->count(), 2); // Admin, ivanov in NAME order
    EXPECT_EQ(login.userBox()->itemText(0), QStringLiteral("Admin"));
    EXPECT_EQ(login.userBox()->currentText(), QStringLiteral("ivanov"));
    login.show();
    login.passwordBox()->setText(QStringLiteral("пароль1")); // case matters
    login.okButton()->click();
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(login.failures(), 1);
    EXPECT_TRUE(login.passwordBox()->text().isEmpty());
    login.passwordBox()->setText(QStringLiteral("Пароль1"));
    login.okButton()->click();
    EXPECT_EQ(login.result(), LoginWindow::LoggedIn);
    ASSERT_TRUE(login.user());
    EXPECT_EQ(login.user()->name, QStringLiteral("ivanov"));
    EXPECT_EQ(login.user()->level, QStringLiteral("M"));
}

// A name typed into the closed user list selects as it goes and keeps its letters out of the password;
// a name chosen from the opened list moves on to the password.
TEST_P(LoginTest, TypingAUserNameKeepsTheFocusChoosingMovesOn)
{
    LoginWindow login(store(), dialogs, QStringLiteral("Admin"));
    login.show();
    login.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    login.userBox()->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("iv"));
    EXPECT_EQ(login.userBox()->currentText(), QStringLiteral("ivanov"));
    EXPECT_EQ(QApplication::focusWidget(), login.userBox());
    EXPECT_TRUE(login.passwordBox()->text().isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), login.passwordBox());
    for (const QChar c : QStringLiteral("Пароль1"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(login.result(), LoginWindow::LoggedIn);

    LoginWindow again(store(), dialogs, QStringLiteral("Admin"));
    again.show();
    again.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
    again.userBox()->setFocus();
    emit again.userBox()->activated(1); // picked from the opened list
    EXPECT_EQ(QApplication::focusWidget(), again.passwordBox());
}

// The third failure ends the dialog; a preselected user that no longer exists leaves the list without a
// choice, and "OK" then counts as a failure too.
TEST_P(LoginTest, ThreeFailuresEndTheLogin)
{
    LoginWindow login(store(), dialogs, QStringLiteral("deleted"));
    EXPECT_EQ(login.userBox()->currentIndex(), -1);
    login.show();
    login.passwordBox()->setText(QStringLiteral("Пароль1"));
    login.okButton()->click();
    EXPECT_EQ(login.failures(), 1);
    login.userBox()->setCurrentIndex(login.userBox()->findText(QStringLiteral("ivanov")));
    for (int i = 2; i <= 3; ++i) {
        EXPECT_TRUE(login.isVisible());
        login.passwordBox()->setText(QStringLiteral("wrong"));
        login.okButton()->click();
        EXPECT_EQ(login.failures(), i);
    }
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(login.result(), LoginWindow::TooManyFailures);
    EXPECT_FALSE(login.user());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

INSTANTIATE_ENGINES(LoginTest);

namespace {

// Answers the login window once it is shown: passwords typed with a click on OK each, or Esc.
void answerLogin(const QStringList &passwords, bool escape, int triesLeft = 200)
{
    QTimer::singleShot(10, [=] {
        LoginWindow *login = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<LoginWindow *>(w); l && l->isVisible())
                login = l;
        if (!login) {
            if (triesLeft > 0)
                answerLogin(passwords, escape, triesLeft - 1);
            else
                ADD_FAILURE() << "no login window";
            return;
        }
        if (escape) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(login, &esc);
            return;
        }
        for (const QString &p : passwords) {
            login->passwordBox()->setText(p);
            login->okButton()->click();
        }
    });
}

} // namespace

// The whole run: start-up under the splash, login through the window, the session's log rows; a
// cancelled login or three failures end the program without a log row.
TEST_P(LoginTest, ShellRunLogsInOrEndsWithoutALogRow)
{
    struct Case
    {
        const char *what;
        QStringList passwords;
        bool escape;
        bool loggedIn;
        int exitCode;
    };
    const Case cases[] = {
        {"Esc", {}, true, false, ShellApplication::Ok},
        {"three failures", {"a", "b", "c"}, false, false, ShellApplication::LoginFailed},
        {"right password", {TestStore::adminPassword()}, false, true, ShellApplication::Ok},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ShellApplication shell{db().home(), dialogs};
        ASSERT_TRUE(shell.create());
        EXPECT_EQ(shell.mainWindow()->windowTitle(), shell.session()->windowCaption);
        answerLogin(c.passwords, c.escape);
        EXPECT_EQ(shell.logIn(), c.loggedIn);
        EXPECT_EQ(shell.exitCode(), c.exitCode);
        if (c.loggedIn) {
            EXPECT_EQ(shell.splash()->progress(), QStringLiteral("Вход в программу ..."));
            EXPECT_EQ(shell.session()->loginName(), QStringLiteral("Admin"));
            EXPECT_EQ(logManagers(store(), OperationLog::programStarted()), QStringList({"Admin"}));
            shell.mainWindow()->close();
        } else {
            EXPECT_TRUE(logManagers(store(), OperationLog::programStarted()).isEmpty());
        }
    }
    EXPECT_EQ(logManagers(store(), OperationLog::programExited()), QStringList({"Admin"}));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}
