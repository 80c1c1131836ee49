/*
 * Entry point of the command-line tool. It picks the kind of Qt application the command needs,
 * finds the command named by the first argument in cliCommands(), and builds a CliContext from the
 * remaining arguments plus the command's own and its subcommands' flags. Before running the
 * command it installs a migration hook, so any store upgrade the command causes first writes a
 * backup. A StoreError becomes one line on stderr with exit code 1; help, no arguments or an
 * unknown command print usage with exit code 2.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "reports/chart/TurnoverChartPicture.h"
#include "shell/ProgramDir.h"
#include "store/Migrations.h"
#include "store/StoreError.h"
#include "upkeep/BackupRotation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <memory>

namespace {

// Lists each command with its summary, then the usage lines of the subcommands whose command field
// equals that command's name. Returns 2 so callers can return it directly as the exit code.
int usage(QTextStream &err)
{
    err << "Использование: detalix-cli КОМАНДА [--home КАТАЛОГ] ...\n\nКоманды:\n";
    for (const CliCommandInfo &c : cliCommands()) {
        err << "  " << c.usage << "\n      " << c.summary << "\n";
        for (const CliSubcommandInfo &k : cliSubcommands())
            if (k.command == c.name)
                err << "        " << k.usage << "\n";
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Laying out a printed document needs fonts, which only a GUI application (offscreen here) provides.
    const bool needsGui = argc > 1 && (qstrcmp(argv[1], "print") == 0 || qstrcmp(argv[1], "doc") == 0
                                       || qstrcmp(argv[1], "labels") == 0);
    // Charts are drawn by widgets.
    const bool needsWidgets = argc > 1 && qstrcmp(argv[1], "chart") == 0;
    // A platform already set in the environment is kept; offscreen is only filled in when the
    // variable is empty.
    if ((needsGui || needsWidgets) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Held through the base class so one of three application types can be chosen. It lives until
    // main returns, which keeps Qt usable for the whole command.
    std::unique_ptr<QCoreApplication> application;
    if (needsWidgets)
        application = TurnoverChartPicture::makeApplication(argc, argv);
    else if (needsGui)
        application = std::make_unique<QGuiApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    // Drops the program name, so "detalix-cli chart --home X" leaves ["chart", "--home", "X"].
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("help"))
        return usage(err);
    const QString name = args.takeFirst();
    for (const CliCommandInfo &c : cliCommands()) {
        if (c.name != name)
            continue;
        // The command name has already been taken off, so CliArgs sees only what follows it.
        CliContext ctx{CliArgs(args, c.flags + cliSubcommandFlags(c.name))};
        // No command upgrades a store in use without a backup of it first.
        Migrations::setBeforeUpgrade([&ctx](Store &store, int fromVersion) {
            // ctx.home() is read when a migration actually happens, so the backup directory
            // follows the home the command was given.
            BackupRotation::beforeMigration(store, BackupRotation::defaultDir(ctx.home().path()), fromVersion);
        });
        try {
            const int rc = c.run(ctx);
            // Flushed before returning so everything the command wrote reaches stdout.
            ctx.out.flush();
            return rc;
        } catch (const StoreError &e) {
            // Output written before the failure is flushed first, so it is not lost and comes
            // before the error line on stderr.
            ctx.out.flush();
            // The message is cut to one line by cliOneLine, and simplified() collapses runs of
            // whitespace.
            err << "detalix-cli " << name << ": " << cliOneLine(e.message()).simplified() << "\n";
            return 1;
        }
    }
    // Reached only when no entry's name matched.
    err << "detalix-cli: неизвестная команда " << name << "\n";
    return usage(err);
}
