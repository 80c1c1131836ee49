#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

class Store;
class Config;
class ProgramDir;

// Arguments of one command: positionals, "--name value" options (repeatable) and "--flag" switches.
class CliArgs
{
public:
    CliArgs(const QStringList &args, const QStringList &flagNames);
    QString positional(int index) const;
    int positionalCount() const { return int(m_positional.size()); }
    QString option(const QString &name, const QString &defaultValue = {}) const;
    QStringList options(const QString &name) const;
    bool has(const QString &name) const;

private:
    QStringList m_positional;
    QList<QPair<QString, QString>> m_options;
};

// What every command gets: its arguments, the program directory and a lazily opened store.
class CliContext
{
public:
    explicit CliContext(CliArgs args);
    ~CliContext();
    CliArgs args;
    QTextStream out;
    QTextStream err;
    ProgramDir &home();
    Config &config();
    // Opens the store named by the configuration (schema brought up to date). Throws StoreError.
    Store &store();
    // Reads a secret from the environment variable, else prompts on the terminal without echo.
    static QString secret(const QString &envVariable, const QString &prompt);

private:
    std::unique_ptr<ProgramDir> m_home;
    std::unique_ptr<Config> m_config;
    std::unique_ptr<Store> m_store;
};

// Commands register themselves from their own file with a static CliCommand object, so each subsystem
// adds its commands without touching the others.
struct CliCommand
{
    using Run = std::function<int(CliContext &)>;
    CliCommand(const char *name, const char *usage, const char *summary, Run run, QStringList flags = {});
};

struct CliCommandInfo
{
    QString name, usage, summary;
    CliCommand::Run run;
    QStringList flags;
};
const QList<CliCommandInfo> &cliCommands();

// A command whose first argument names a kind (`doc KIND ...`, `export ACTION ...`): each kind registers
// itself from its own file, so subsystems add kinds without touching each other. The kind's run sees the
// kind as positional(0); its flags are known to the parent command's argument parser.
struct CliSubcommand
{
    CliSubcommand(const char *command, const char *kind, const char *usage, CliCommand::Run run,
                  QStringList flags = {});
};

struct CliSubcommandInfo
{
    QString command, kind, usage;
    CliCommand::Run run;
    QStringList flags;
};
const QList<CliSubcommandInfo> &cliSubcommands();
// The flags of every kind of the command.
QStringList cliSubcommandFlags(const QString &command);
