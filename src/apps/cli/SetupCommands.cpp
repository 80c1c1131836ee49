/*
 * Defines two commands, server-init and manpage, plus cliRotatingBackup, which backup --dir uses.
 * server-init gathers the admin connection, the database name, a role and two passwords, hands
 * them to ServerSetup::run, and prints the connection string and the ~/.pgpass line each
 * workstation needs. manpage writes a roff manual page whose command list comes from cliCommands()
 * and cliSubcommands(), so it covers every command and subcommand kind in those lists. Every check
 * ends the command with a thrown UserError before anything is written or sent.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "apps/cli/RotatingBackup.h"
#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "upkeep/BackupRotation.h"
#include "upkeep/ServerSetup.h"

#include <QDate>
#include <QDir>
#include <QLocale>

namespace {

const CliCommand serverInitCommand(
    "server-init", "server-init --connection STR --database NAME [--role NAME] [--admin-password PW]",
    "подготовить сервер PostgreSQL для магазина (как суперпользователь или роль с CREATEDB и CREATEROLE): "
    "база данных C.UTF-8, роль без прав суперпользователя (пароль из DETALIX_ROLE_PASSWORD или ввода), "
    "база программы; печатает, что настроить на рабочих местах",
    [](CliContext &ctx) {
        ServerSetupRequest request;
        request.adminConnection = cliRequired(ctx, "connection");
        request.database = cliRequired(ctx, "database");
        // Without --role the role takes the database name, so --database shop gives the role
        // "shop".
        request.role = ctx.args.option(QStringLiteral("role"), request.database);
        // The role password has no command-line option; it comes only from CliContext::secret,
        // which is given the variable name and a prompt that names the role.
        request.rolePassword = CliContext::secret(QStringLiteral("DETALIX_ROLE_PASSWORD"),
                                                  QStringLiteral("Пароль роли %1: ").arg(request.role));
        if (request.rolePassword.isEmpty())
            throw UserError(QStringLiteral("Задайте пароль роли: DETALIX_ROLE_PASSWORD или ввод"));
        // An explicit --admin-password wins, and CliContext::secret is asked only when the option
        // is empty.
        request.adminPassword = ctx.args.option(QStringLiteral("admin-password"));
        if (request.adminPassword.isEmpty())
            request.adminPassword = CliContext::secret(QStringLiteral("DETALIX_ADMIN_PASSWORD"),
                                                       QStringLiteral("Пароль Admin программы: "));
        if (request.adminPassword.isEmpty())
            throw UserError(
                QStringLiteral("Задайте пароль Admin: --admin-password, DETALIX_ADMIN_PASSWORD или ввод"));
        // Both password checks come before this call, so the server is never contacted with an
        // empty password.
        const ServerSetupResult r = ServerSetup::run(request);
        // The workstation connection is printed twice: once inside a ready init command for a new
        // program directory, once as the Engine and Connection values to put into an existing
        // detalix.ini.
        ctx.out
            << "База данных " << request.database << " и роль " << request.role << " созданы.\n\n"
            << "На каждом рабочем месте:\n"
            << "  detalix-cli init --engine postgres --connection \"" << r.workstationConnection << "\"\n"
            << "  (каталог программы уже есть: detalix-cli init не нужен, в detalix.ini Engine=postgres и "
               "Connection="
            << r.workstationConnection << ")\n\n"
            << "Строка для ~/.pgpass (права 0600), ПАРОЛЬ - пароль роли " << request.role << ":\n"
            << "  " << r.pgpassLine << "\n";
        return 0;
    });

// Converts bytes to binary megabytes with one decimal in Russian number format, which uses a
// comma: 5767168 bytes gives "5,5 МБ".
QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::Russian).toString(double(bytes) / (1024.0 * 1024.0), 'f', 1)
        + QStringLiteral(" МБ");
}

// Makes arbitrary text literal inside a roff line, for example a-b\c becomes a\-b\ec.
QString escapeRoff(QString text)
{
    // Backslashes are replaced first so the backslashes added before hyphens on the next step are
    // not escaped a second time.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // A line that starts with a dot or apostrophe would be read as a roff request, and the
    // zero-width \& in front stops that.
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

// The manual page is made from the registered commands at build time, so it lists exactly what the
// program accepts.
const CliCommand manpageCommand(
    "manpage", "manpage", "страница руководства detalix-cli(1) в формате man, из списка команд программы",
    [](CliContext &ctx) {
        QTextStream &o = ctx.out;
        o << ".TH DETALIX\\-CLI 1 \"\" \"Detalix\" \"Detalix\"\n"
          << ".SH NAME\ndetalix\\-cli \\- command line of the Detalix spare parts shop program\n"
          << ".SH SYNOPSIS\n.B detalix\\-cli\n.I COMMAND\n[\\fB\\-\\-home\\fR \\fIDIR\\fR] ...\n"
          << ".SH DESCRIPTION\n"
          << escapeRoff(
                 QStringLiteral("Командная строка программы учета магазина автозапчастей: создание "
                                "магазина, печать документов, отчеты, обмен файлами, проверка и резервные "
                                "копии базы данных. Код выхода 0 при успехе, иначе одна строка ошибки "
                                "в stderr."))
          << "\n.SH COMMANDS\n";
        // Each command gets one tagged paragraph with its usage and summary, followed by a line
        // break and usage line for every subcommand whose command field equals its name.
        for (const CliCommandInfo &c : cliCommands()) {
            o << ".TP\n.B " << escapeRoff(c.usage) << "\n" << escapeRoff(c.summary) << "\n";
            for (const CliSubcommandInfo &k : cliSubcommands())
                if (k.command == c.name)
                    o << ".br\n" << escapeRoff(k.usage) << "\n";
        }
        o << ".SH PROGRAM DIRECTORY\n"
          << escapeRoff(
                 QStringLiteral("Каталог программы задает --home DIR, иначе переменная DETALIX_HOME. Без них "
                                "программа, установленная пакетом, берет ~/.local/share/detalix (у каждого "
                                "пользователя свой), а собранная из исходников - каталог своего исполняемого "
                                "файла. В каталоге лежат detalix.ini, import/, orders/, reports/, backups/ и "
                                "для SQLite файл detalix.sqlite."))
          << "\n.SH BACKUPS\n"
          << escapeRoff(QStringLiteral(
                 "backup --dir DIR --keep N пишет датированную копию, проверяет ее и оставляет "
                 "N новейших. Пакет ставит таймер systemd пользователя (ежедневно), "
                 "выключенный до включения: systemctl --user enable --now "
                 "detalix-backup.timer. Перед каждым обновлением схемы базы программа "
                 "пишет копию before-migration-… в backups/ каталога программы."))
          << "\n.SH ENVIRONMENT\n.TP\n.B DETALIX_HOME\n"
          << escapeRoff(QStringLiteral("каталог программы")) << "\n.TP\n.B DETALIX_PASSWORD\n"
          << escapeRoff(QStringLiteral("пароль пользователя --user")) << "\n.TP\n.B DETALIX_ADMIN_PASSWORD\n"
          << escapeRoff(QStringLiteral("пароль Admin для init и server-init"))
          << "\n.TP\n.B DETALIX_ROLE_PASSWORD\n"
          << escapeRoff(QStringLiteral("пароль роли PostgreSQL для server-init")) << "\n"
          << ".SH SEE ALSO\n.BR detalix (1)\n";
        return 0;
    });

} // namespace

// Writes a dated backup into --dir, keeping the --keep newest copies (7 by default), then prints
// the file and its size, each verification line and each removed old copy.
int cliRotatingBackup(CliContext &ctx)
{
    const QString dir = cliRequired(ctx, "dir");
    const qint64 keep = cliInt(ctx, "keep", 7);
    // The bounds also keep the later int conversion of keep exact.
    if (keep < 1 || keep > 10000)
        throw UserError(QStringLiteral("--keep: от 1 до 10000"));
    // The verify-restore flag is passed on only as true or false; what it makes BackupRotation do
    // is decided there.
    const RotationResult r =
        BackupRotation::run(ctx.store(), dir, int(keep), ctx.args.has(QStringLiteral("verify-restore")));
    ctx.out << "Резервная копия записана: " << QDir::toNativeSeparators(r.file) << " (" << megabytes(r.bytes)
            << ")\n";
    for (const QString &line : r.verified)
        ctx.out << "  проверено: " << line << "\n";
    for (const QString &f : r.removed)
        ctx.out << "Удалена старая копия: " << QDir::toNativeSeparators(f) << "\n";
    return 0;
}
