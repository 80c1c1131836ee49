/*
 * Attaches two main-window actions. The SQL console checks the session level on every click,
 * refusing with a warning, and otherwise runs a modal console on the store's configuration using
 * the main window's wait window. A StoreError while building or running it becomes an error
 * message. The About action shows a modal window built from the home path and the executable
 * directory.
 */
#include "apps/gui/ShellWiring.h"

#include "shell/AboutInfo.h"
#include "shell/Session.h"
#include "shell/SqlConsole.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TformAbout.h"
#include "shell/ui/TformMain.h"
#include "shell/ui/TformSQLAdmin.h"
#include "store/StoreError.h"

void installShellWindows(TformMain &main, const QString &executableDir)
{
    // main is captured by reference, so the handler relies on the main window existing whenever
    // the action fires.
    main.attach(QStringLiteral("actSQLAdmin"), [&main] {
        Session &session = main.session();
        if (!SqlConsole::mayUse(session.level())) {
            main.dialogs().warning(&main, SqlConsole::refusedText());
            return;
        }
        TformSQLAdmin::Hooks hooks;
        hooks.showWait = [&main](const QString &text) { main.ShowWait(text); };
        hooks.hideWait = [&main] { main.HideWait(); };
        try {
            // The console lives on the stack and is destroyed as soon as exec returns.
            TformSQLAdmin console(session.store->config(), session.level(), session.home.reportsDir(), std::move(hooks),
                                  &main);
            console.exec();
        } catch (const StoreError &e) {
            main.dialogs().error(&main, e.message());
        }
    });
    main.attach(QStringLiteral("actAbout"), [&main, executableDir] {
        TformAbout about(AboutInfo::fromBuild(main.session().home.path(), executableDir), &main);
        about.exec();
    });
}
