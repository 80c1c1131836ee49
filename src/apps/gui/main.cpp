#include "Subsystems.h"
#include "apps/gui/NewShopOffer.h"
#include "shell/ProgramDir.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/QtTranslations.h"
#include "shell/ui/ShellApplication.h"
#include "shell/ui/WindowProbe.h"
#include "shell/ui/TformMain.h"
#include "store/Migrations.h"
#include "upkeep/BackupRotation.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!installQtTranslations(app))
        qWarning("Qt translations for Russian are not installed (Debian package qt6-translations-l10n): "
                 "standard dialogs stay in English");
    WindowProbe::startFromEnvironment(&app);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Каталог программы"),
                                  QStringLiteral("DIR"));
    const QCommandLineOption screenshots(
        QStringLiteral("screenshot"),
        QStringLiteral("Сохранить снимки окон входа и главного окна в каталог DIR и выйти "
                       "(пароль в DETALIX_PASSWORD)"),
        QStringLiteral("DIR"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Пользователь для --screenshot"),
                                  QStringLiteral("NAME"));
    const QCommandLineOption search(QStringLiteral("search"),
                                    QStringLiteral("Для --screenshot: номер, набранный в поиске перед снимком"),
                                    QStringLiteral("NUMBER"));
    const QCommandLineOption gallery(
        QStringLiteral("gallery"),
        QStringLiteral("После входа открыть каждое окно меню, сохранить его снимок в каталог DIR и выйти"),
        QStringLiteral("DIR"));
    parser.addOption(home);
    parser.addOption(gallery);
    parser.addOption(screenshots);
    parser.addOption(user);
    parser.addOption(search);
    parser.process(app);

    // An upgrade of the schema at start-up is preceded by a backup; without one the start fails.
    const QString backups = BackupRotation::defaultDir(
        ProgramDir::resolve(parser.value(home), QCoreApplication::applicationDirPath()).path());
    Migrations::setBeforeUpgrade([backups](Store &store, int fromVersion) {
        BackupRotation::beforeMigration(store, backups, fromVersion);
    });

    MessageBoxDialogs dialogs;
    // Made before the shell so it outlives the main window, whose panels and actions it wired.
    Subsystems subsystems(dialogs, QCoreApplication::applicationDirPath());
    ShellApplication shell(ProgramDir::resolve(parser.value(home), QCoreApplication::applicationDirPath()),
                           dialogs);
    if (parser.isSet(screenshots)) {
        shell.setScreenshots(parser.value(screenshots), parser.value(user));
        shell.setScreenshotSearch(parser.value(search));
    }
    if (parser.isSet(gallery)) {
        // Logs in as --user with DETALIX_PASSWORD, as the screenshot mode does.
        shell.setScreenshots(parser.value(gallery), parser.value(user));
        shell.setGallery(parser.value(gallery));
    }
    shell.setNewShopOffer([](const ProgramDir &dir) { return offerNewShop(nullptr, dir); });
    subsystems.prepare(shell);
    if (!shell.create())
        return shell.exitCode();
    // The subsystems install their panels, windows and action handlers into the main window here, before
    // the login, so the session's start reaches them.
    subsystems.install(*shell.mainWindow());
    if (!shell.logIn())
        return shell.exitCode();
    return shell.exec();
}
