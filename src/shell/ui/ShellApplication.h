#pragma once

#include "shell/ProgramDir.h"

#include <QString>
#include <functional>
#include <memory>

class Dialogs;
class QWidget;
class Splash;
class TformMain;
struct Session;

// The program's run: the start-up sequence under the splash, the main window, the login, the message
// loop. main() calls create(), lets the subsystems install their windows into the main window, then
// logIn() and exec(); a false result ends the program with exitCode().
class ShellApplication
{
public:
    enum ExitCode { Ok = 0, StartupFailed = 1, LoginFailed = 2 };

    ShellApplication(ProgramDir dir, Dialogs &dialogs);
    ~ShellApplication();

    // Start-up and main window creation. A failure is shown in the error box.
    bool create();
    // The login window and the session's start; false when the user cancelled or failed three times.
    bool logIn();
    // Hides the splash, shows the main window maximized and runs the message loop.
    int exec();

    int exitCode() const { return m_exitCode; }
    Session *session() const { return m_session.get(); }
    TformMain *mainWindow() const { return m_main.get(); }
    Splash *splash() const { return m_splash.get(); }

    // Saves pictures of the login and main windows into `dir`, logging in as `user` (empty: the
    // preselected user) with the password of $DETALIX_PASSWORD, then closes the program normally.
    void setScreenshots(const QString &dir, const QString &user);
    // In screenshot mode: typed into the part search box before the main window is grabbed.
    void setScreenshotSearch(const QString &text) { m_screenshotSearch = text; }
    // After the login: a picture of every window the menus open, into the directory (see WindowGallery).
    void setGallery(const QString &dir) { m_galleryDir = dir; }
    // Asked at start-up when the program directory has no detalix.ini; false ends the program.
    void setNewShopOffer(std::function<bool(const ProgramDir &)> offer) { m_newShopOffer = std::move(offer); }
    // Opens the report project at its start-up stage; set before create().
    void setReportsStage(std::function<void(Session &)> stage) { m_reportsStage = std::move(stage); }

private:
    void grab(QWidget *w, const QString &file) const;
    void typeScreenshotSearch();

    ProgramDir m_dir;
    Dialogs &m_dialogs;
    std::unique_ptr<Splash> m_splash;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<TformMain> m_main;
    int m_exitCode = Ok;
    QString m_screenshotDir;
    QString m_screenshotUser;
    QString m_screenshotSearch;
    QString m_galleryDir;
    std::function<bool(const ProgramDir &)> m_newShopOffer;
    std::function<void(Session &)> m_reportsStage;
};
