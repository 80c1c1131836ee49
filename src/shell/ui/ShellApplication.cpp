/*
 * Runs the program from start-up to exit. create() shows the splash, may ask the new-shop
 * question, runs the start-up stages with progress on the splash, and builds the main window.
 * logIn() runs the modal login and starts the session. exec() reveals the main window and runs the
 * event loop. A step that ends the program records m_exitCode first. A screenshot mode uses timers
 * to fill the windows in, save pictures and close the program, and a gallery mode hands that job
 * to a WindowGallery.
 */
#include "shell/ui/ShellApplication.h"

#include "shell/Session.h"
#include "shell/Startup.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/LoginWindow.h"
#include "shell/ui/Splash.h"
#include "shell/ui/TformMain.h"
#include "shell/ui/WindowGallery.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

ShellApplication::ShellApplication(ProgramDir dir, Dialogs &dialogs)
    : m_dir(std::move(dir))
    , m_dialogs(dialogs)
{
}

ShellApplication::~ShellApplication()
{
    // The main window is released before the session, because it was built on *m_session and keeps
    // using it.
    m_main.reset();
    m_session.reset();
}

bool ShellApplication::create()
{
    const VersionInfo version = VersionInfo::fromBuild();
    m_splash = std::make_unique<Splash>(version);
    m_splash->show();
    m_splash->setProgress(QStringLiteral("Загрузка программы ..."));
    // The question is asked only when a callback is set and the ini file is missing; declining
    // ends the program with Ok, not as a failure.
    if (m_newShopOffer && !QFileInfo::exists(m_dir.iniFile())) {
        // The splash stays on top of other windows, so it is hidden while the question is shown.
        m_splash->hide();
        if (!m_newShopOffer(m_dir)) {
            m_exitCode = Ok;
            return false;
        }
        m_splash->show();
    }
    try {
        // Each start-up stage reports its text on the splash through the lambda, and
        // m_reportsStage is handed on to Startup. Only StoreError is caught here; any other
        // exception leaves create().
        m_session
            = Startup::run(m_dir, version, [this](const QString &text) { m_splash->setProgress(text); },
                           m_reportsStage);
    } catch (const StoreError &e) {
        m_splash->hide();
        m_dialogs.error(nullptr, e.message());
        m_exitCode = StartupFailed;
        return false;
    }
    if (!m_screenshotDir.isEmpty())
        grab(m_splash.get(), QStringLiteral("splash.png"));
    QCoreApplication::setApplicationName(m_session->applicationTitle);
    m_main = std::make_unique<TformMain>(*m_session, m_dialogs);
    return true;
}

bool ShellApplication::logIn()
{
    m_splash->setProgress(QStringLiteral("Регистрация пользователя ..."));
    // The dialog lives on the stack; exec() below blocks until it closes.
    LoginWindow login(*m_session->store, m_dialogs, m_session->config.appUser());
    if (!m_screenshotDir.isEmpty()) {
        // Fires 300 ms after the dialog starts, with the dialog as context so it never runs after
        // the dialog is gone. It picks the user, saves the picture, takes the password from
        // DETALIX_PASSWORD and clicks OK, so no person is needed.
        QTimer::singleShot(300, &login, [this, &login] {
            if (!m_screenshotUser.isEmpty())
                login.userBox()->setCurrentIndex(login.userBox()->findText(m_screenshotUser));
            grab(&login, QStringLiteral("login.png"));
            login.passwordBox()->setText(qEnvironmentVariable("DETALIX_PASSWORD"));
            login.okButton()->click();
        });
    }
    const int outcome = login.exec();
    // An accepted dialog without a user also counts as a failure: Cancelled maps to Ok, and every
    // other case maps to LoginFailed.
    if (outcome != LoginWindow::LoggedIn || !login.user()) {
        m_exitCode = outcome == LoginWindow::Cancelled ? Ok : LoginFailed;
        return false;
    }
    // The splash is still shown here, so the session's start-up texts appear on it.
    m_main->startSession(*login.user(), [this](const QString &text) { m_splash->setProgress(text); });
    return true;
}

int ShellApplication::exec()
{
    // Permissions are applied before the window is shown, so actions hidden from this user never
    // appear.
    m_main->applyUserLevel();
    m_splash->close();
    // Without a window manager (a bare X server) "maximized" alone leaves the window at its least size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_main->setGeometry(screen->availableGeometry());
    m_main->showMaximized();
    if (!m_galleryDir.isEmpty()) {
        // The gallery is parented to the main window and starts 1.5 s after the window is shown.
        auto *gallery = new WindowGallery(*m_main, m_galleryDir, m_main.get());
        QTimer::singleShot(1500, gallery, &WindowGallery::start);
    } else if (!m_screenshotDir.isEmpty()) {
        // After 800 ms this types the search, saves the main window, saves each visible top-level
        // menu, then closes the main window.
        QTimer::singleShot(800, m_main.get(), [this] {
            typeScreenshotSearch();
            grab(m_main.get(), QStringLiteral("main.png"));
            // Each top-level menu opened in turn, for checking the menu tree.
            int n = 0;
            for (QAction *top : m_main->menuBar()->actions()) {
                QMenu *menu = top->menu();
                if (!menu || !top->isVisible())
                    continue;
                // Each popup opens 10 px further right than the one before; the first opens at
                // (20, 40) in window coordinates.
                menu->popup(m_main->mapToGlobal(QPoint(20 + n * 10, 40)));
                // This lets the popup lay out and paint before it is grabbed.
                QCoreApplication::processEvents();
                grab(menu, QStringLiteral("menu%1.png").arg(++n));
                menu->hide();
            }
            m_main->close();
        });
    }
    const int code = QApplication::exec();
    // A non-zero code from the event loop wins; otherwise the code recorded earlier is returned.
    return code == 0 ? m_exitCode : code;
}

void ShellApplication::setScreenshots(const QString &dir, const QString &user)
{
    m_screenshotDir = dir;
    m_screenshotUser = user;
}

// Types the text into the part search box and presses Enter on the widget holding the focus, as the X
// server delivers a user's key.
void ShellApplication::typeScreenshotSearch()
{
    if (m_screenshotSearch.isEmpty())
        return;
    auto *box = m_main->findChild<QComboBox *>(QStringLiteral("searchBox"));
    if (!box || !box->lineEdit() || !box->isVisible())
        return;
    // A search with several variants shows a modal balloon; it is closed so the pictures go on.
    QTimer::singleShot(1500, m_main.get(), [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    box->setFocus();
    box->lineEdit()->setText(m_screenshotSearch.toUpper());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    // setFocus may leave the focus on the combo's line edit or elsewhere, and the key goes
    // wherever it is, as a real key would; the box is used only when nothing has the focus.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    // This lets the search results paint before the window is grabbed.
    QCoreApplication::processEvents();
}

void ShellApplication::grab(QWidget *w, const QString &file) const
{
    // mkpath also succeeds when the directory already exists.
    QDir().mkpath(m_screenshotDir);
    w->grab().save(QDir(m_screenshotDir).filePath(file));
}
