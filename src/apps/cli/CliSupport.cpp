#include "apps/cli/CliSupport.h"

#include "apps/cli/CliCommand.h"
#include "documents/ReportProject.h"
#include "sales/Clients.h"
#include "shell/ProgramDir.h"
#include "store/Passwords.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QCoreApplication>

ActingUser cliUser(CliContext &ctx)
{
    const QString name = ctx.args.option(QStringLiteral("user"));
    if (name.isEmpty())
        throw UserError(QStringLiteral("Укажите пользователя: --user ИМЯ"));
    const QString password =
        CliContext::secret(QStringLiteral("DETALIX_PASSWORD"), QStringLiteral("Пароль %1: ").arg(name));
    SqlQuery q(ctx.store(), QStringLiteral("SELECT PASS, LEVEL FROM salesman WHERE NAME = :name"));
    q.bind(QStringLiteral("name"), name).exec();
    if (!q.next() || password.isEmpty() || !Passwords::verify(q.text(QStringLiteral("PASS")), password))
        throw UserError(QStringLiteral("Неверное имя пользователя или пароль"));
    return {name, q.text(QStringLiteral("LEVEL"))};
}

QString cliRequired(CliContext &ctx, const char *option)
{
    const QString v = ctx.args.option(QString::fromLatin1(option));
    if (v.isEmpty())
        throw UserError(QStringLiteral("Не задан параметр --%1").arg(QString::fromLatin1(option)));
    return v;
}

qint64 cliInt(CliContext &ctx, const char *option, std::optional<qint64> defaultValue)
{
    const QString text = ctx.args.option(QString::fromLatin1(option));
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
    if (!Clients::find(ctx.store(), id))
        throw UserError(QStringLiteral("Клиент №%1 не найден").arg(id));
    return id;
}

CliConfirm cliConfirm(CliContext &ctx)
{
    const bool yes = ctx.args.has(QStringLiteral("yes"));
    return [&ctx, yes](const QString &question) {
        ctx.out << QString(question).replace(QLatin1Char('\r'), QLatin1Char(' ')) << (yes ? " Да\n" : " Нет\n");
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
