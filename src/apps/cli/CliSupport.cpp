/*
 * Helpers shared by the commands. They authenticate --user, turn option text into integers, dates
 * and money with errors that name the option, and make confirmations answered by --yes. They also
 * prepare and print report documents and summarise a price import. Failures are thrown as
 * UserError or StoreError for the caller to report. Text bound for the terminal goes through
 * cliOneLine, which replaces carriage returns with spaces.
 */
#include "apps/cli/CliSupport.h"

#include "apps/cli/CliCommand.h"
#include "exchange/PriceImport.h"
#include "documents/DocumentPrint.h"
#include "documents/ReportProject.h"
#include "sales/Clients.h"
#include "shell/Login.h"
#include "shell/ProgramDir.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QDir>
#include <QCoreApplication>
#include <QTextDocument>

ActingUser cliUser(CliContext &ctx)
{
    const QString name = ctx.args.option(QStringLiteral("user"));
    if (name.isEmpty())
        throw UserError(QStringLiteral("Укажите пользователя: --user ИМЯ"));
    // The password comes from DETALIX_PASSWORD when set, otherwise from a no-echo prompt.
    const QString password =
        CliContext::secret(QStringLiteral("DETALIX_PASSWORD"), QStringLiteral("Пароль %1: ").arg(name));
    // An empty password (no terminal, no variable) is refused whatever is stored; the store is opened all
    // the same, so that one that cannot be opened is reported as such.
    Store &store = ctx.store();
    const std::optional<Login::User> user =
        password.isEmpty() ? std::nullopt : Login::check(store, name, password);
    // An unknown name and a wrong password give the same message.
    if (!user)
        throw UserError(QStringLiteral("Неверное имя пользователя или пароль"));
    return {user->name, user->level};
}

QString cliRequired(CliContext &ctx, const char *option)
{
    // An empty value counts as missing, so "--supplier" with nothing after it is rejected like an
    // absent option.
    const QString v = ctx.args.option(QString::fromLatin1(option));
    if (v.isEmpty())
        throw UserError(QStringLiteral("Не задан параметр --%1").arg(QString::fromLatin1(option)));
    return v;
}

qint64 cliInt(CliContext &ctx, const char *option, std::optional<qint64> defaultValue)
{
    const QString text = ctx.args.option(QString::fromLatin1(option));
    // The default applies only when the text is empty and a default was given. With no default,
    // empty text fails toLongLong and is reported, which makes the option required.
    if (text.isEmpty() && defaultValue)
        return *defaultValue;
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw UserError(QStringLiteral("--%1: ожидается целое число").arg(QString::fromLatin1(option)));
    return v;
}

QDate cliDate(CliContext &ctx, const char *option, std::optional<QDate> defaultValue)
{
    const QString text = ctx.args.option(QString::fromLatin1(option));
    // Same rule as cliInt: the default only for empty text, otherwise the text must parse as a
    // date.
    if (text.isEmpty() && defaultValue)
        return *defaultValue;
    const QDate d = StoreDates::parse(text);
    if (!d.isValid())
        throw UserError(QStringLiteral("--%1: ожидается дата дд.ММ.гггг").arg(QString::fromLatin1(option)));
    return d;
}

Money cliMoney(CliContext &ctx, const char *option, std::optional<Money> defaultValue)
{
    const QString text = ctx.args.option(QString::fromLatin1(option));
    if (text.isEmpty() && defaultValue)
        return *defaultValue;
    const std::optional<Money> m = Money::tryParse(text);
    if (!m)
        throw UserError(QStringLiteral("--%1: ожидается сумма, например 1234,56").arg(QString::fromLatin1(option)));
    return *m;
}

qint64 cliClient(CliContext &ctx)
{
    const qint64 id = cliInt(ctx, "client");
    // The ID must be a whole number and name an existing client.
    if (!Clients::find(ctx.store(), id))
        throw UserError(QStringLiteral("Клиент №%1 не найден").arg(id));
    return id;
}

CliConfirm cliConfirm(CliContext &ctx)
{
    const bool yes = ctx.args.has(QStringLiteral("yes"));
    // The lambda holds ctx by reference, so it must not outlive the context. It prints the
    // question with the fixed answer and returns that answer.
    return [&ctx, yes](const QString &question) {
        ctx.out << cliOneLine(question) << (yes ? " Да\n" : " Нет\n");
        return yes;
    };
}

void cliOpenReportProject(CliContext &ctx, ReportProject &project)
{
    const QString projectFile = ReportProject::locate(ctx.home().path(), QCoreApplication::applicationDirPath());
    if (projectFile.isEmpty())
        throw UserError(QStringLiteral("Не найден файл отчетов %1").arg(ReportProject::fileName()));
    project.open(projectFile);
}

// Only carriage returns are replaced; line feeds pass through unchanged.
QString cliOneLine(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char(' ')); }

void cliWarn(CliContext &ctx, const QString &text)
{
    ctx.err << "Предупреждение: " << cliOneLine(text) << "\n";
    ctx.err.flush();
}

void cliPrepareDocument(CliContext &ctx, ReportProject &project, const QString &report,
                        const QVariantMap &keys, const QHash<QString, QString> &parameters)
{
    const DocumentPrint::Result prepared =
        DocumentPrint::prepare(ctx.store(), project, report, keys, parameters);
    for (const QString &w : prepared.warnings)
        cliWarn(ctx, w);
}

void cliPrintDocument(CliContext &ctx, const QString &report, const QVariantMap &keys, CliParams mode,
                      const std::function<void(const ReportProject &)> &listParameters)
{
    const QString pdf = ctx.args.option(QStringLiteral("pdf"));
    const bool params = ctx.args.has(QStringLiteral("params"));
    // Accepted combinations are --pdf alone, --params alone, or both unless the mode is
    // InsteadOfPdf. With neither, or with both under InsteadOfPdf, the command is refused.
    if ((pdf.isEmpty() && !params) || (mode == CliParams::InsteadOfPdf && !pdf.isEmpty() && params))
        throw UserError(QStringLiteral("Укажите --pdf FILE или --params"));
    ReportProject project;
    cliOpenReportProject(ctx, project);
    // The document is prepared before parameters are listed or the PDF is written, so both see the
    // prepared data.
    cliPrepareDocument(ctx, project, report, keys);
    if (params)
        listParameters(project);
    if (!pdf.isEmpty())
        ReportProject::writePdf(*project.execute(report), pdf);
}

void cliReportPriceImport(CliContext &ctx, const PriceImportResult &r, const QString &errorLog)
{
    // The added-supplier notice is printed only when the import created a supplier.
    if (r.supplierAdded)
        ctx.out << cliOneLine(r.supplierMessage()) << "\n";
    ctx.out << "Обработано:\t" << r.counters.lines << "\n";
    ctx.out << "Ошибок:\t" << r.counters.errors << "\n";
    ctx.out << "Удаление, обработано:\t" << r.counters.examined << "\n";
    ctx.out << "Удалено:\t" << r.counters.retired << "\n";
    ctx.out << "Журнал ошибок:\t" << QDir::toNativeSeparators(errorLog) << "\n";
    // The counters are flushed before any throw, so the summary is shown even when the import
    // stopped.
    ctx.out.flush();
    if (!r.error.isEmpty())
        throw StoreError(QStringLiteral("Загрузка остановлена на строке %1: %2")
                             .arg(r.errorLine, 6, 10, QLatin1Char('0'))
                             .arg(cliOneLine(r.error)));
    if (r.aborted)
        throw UserError(QStringLiteral("Загрузка остановлена: номер уже известен (0006), строка %1")
                            .arg(r.counters.lines, 6, 10, QLatin1Char('0')));
}
