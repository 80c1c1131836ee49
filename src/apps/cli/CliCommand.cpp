/*
 * Keeps the registries of commands and subcommand kinds, which static objects in other files fill
 * during static initialisation. It also parses command arguments into positionals and named
 * options, and provides CliContext. The context creates the program directory, then the
 * configuration, then the migrated store, only on first use and each from the one before. Secrets
 * come from the environment or a no-echo terminal prompt.
 */
#include "apps/cli/CliCommand.h"

#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/Migrations.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
// A function-local static is constructed on first call, so registering objects in other files can
// append to it whatever order the files are initialised in.
QList<CliCommandInfo> &registry()
{
    static QList<CliCommandInfo> commands;
    return commands;
}
} // namespace

const QList<CliCommandInfo> &cliCommands() { return registry(); }

namespace {
QList<CliSubcommandInfo> &subRegistry()
{
    static QList<CliSubcommandInfo> kinds;
    return kinds;
}
} // namespace

const QList<CliSubcommandInfo> &cliSubcommands() { return subRegistry(); }

CliSubcommand::CliSubcommand(const char *command, const char *kind, const char *usage, CliCommand::Run run,
                             QStringList flags)
{
    subRegistry().append({QString::fromUtf8(command), QString::fromUtf8(kind), QString::fromUtf8(usage),
                          std::move(run), std::move(flags)});
}

// Merges the flags of every kind registered under the command, keeping the first occurrence of
// each name.
QStringList cliSubcommandFlags(const QString &command)
{
    QStringList flags;
    for (const CliSubcommandInfo &k : subRegistry())
        if (k.command == command)
            for (const QString &f : k.flags)
                if (!flags.contains(f))
                    flags << f;
    return flags;
}

CliCommand::CliCommand(const char *name, const char *usage, const char *summary, Run run, QStringList flags)
{
    registry().append({QString::fromUtf8(name), QString::fromUtf8(usage), QString::fromUtf8(summary),
                       std::move(run), std::move(flags)});
}

// "--name=value" splits at the first "=", and a name listed in flagNames takes no value. Any other
// "--name" consumes the next argument even if it starts with "--", and takes an empty value when
// it is last. "--" alone and single-dash words are positionals. Example with flags {"yes"}: "apply
// --yes --supplier S" gives positional "apply", yes="" and supplier="S".
CliArgs::CliArgs(const QStringList &args, const QStringList &flagNames)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            QString name = a.mid(2);
            QString value;
            const int eq = name.indexOf(QLatin1Char('='));
            if (eq > 0) {
                value = name.mid(eq + 1);
                name = name.left(eq);
            } else if (!flagNames.contains(name) && i + 1 < args.size()) {
                value = args[++i];
            }
            m_options.append({name, value});
        } else {
            m_positional << a;
        }
    }
}

QString CliArgs::positional(int index) const { return m_positional.value(index); }

// The first occurrence wins here, while options() returns every occurrence in order.
QString CliArgs::option(const QString &name, const QString &defaultValue) const
{
    for (const auto &o : m_options)
        if (o.first == name)
            return o.second;
    return defaultValue;
}

QStringList CliArgs::options(const QString &name) const
{
    QStringList out;
    for (const auto &o : m_options)
        if (o.first == name)
            out << o.second;
    return out;
}

bool CliArgs::has(const QString &name) const
{
    for (const auto &o : m_options)
        if (o.first == name)
            return true;
    return false;
}

CliContext::CliContext(CliArgs a)
    : args(std::move(a))
    , out(stdout)
    , err(stderr)
{
}

CliContext::~CliContext() = default;

// Resolved once from --home, with the executable's directory also passed to ProgramDir::resolve.
ProgramDir &CliContext::home()
{
    if (!m_home)
        m_home = std::make_unique<ProgramDir>(
            ProgramDir::resolve(args.option(QStringLiteral("home")), QCoreApplication::applicationDirPath()));
    return *m_home;
}

Config &CliContext::config()
{
    if (!m_config)
        m_config = std::make_unique<Config>(Config::load(home().iniFile()));
    return *m_config;
}

Store &CliContext::store()
{
    if (!m_store) {
        // Migrations run right after opening and before the store is handed out, so every command
        // sees the current schema.
        m_store = std::make_unique<Store>(config().storeConfig(home()));
        m_store->open();
        Migrations::apply(*m_store);
    }
    return *m_store;
}

// A non-empty environment variable wins. Without a terminal the result is empty instead of reading
// piped input. Echo is switched off only for the single getline and then restored, and the newline
// is printed because the user's Enter was not echoed.
QString CliContext::secret(const QString &envVariable, const QString &prompt)
{
    const QString env = qEnvironmentVariable(envVariable.toUtf8().constData());
    if (!env.isEmpty())
        return env;
    if (!isatty(STDIN_FILENO))
        return {};
    std::fprintf(stderr, "%s", prompt.toUtf8().constData());
    std::fflush(stderr);
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios silent = old;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::string line;
    std::getline(std::cin, line);
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fprintf(stderr, "\n");
    return QString::fromStdString(line);
}
