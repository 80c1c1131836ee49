#include "apps/cli/CliCommand.h"
#include "reporting/ReportRun.h"
#include "reports/ReportCatalogue.h"
#include "shell/ProgramDir.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QDir>

namespace {

QDate dateOption(CliContext &ctx, const QString &name)
{
    const QString text = ctx.args.option(name);
    if (text.isEmpty())
        return {};
    const QDate d = StoreDates::parse(text);
    if (!d.isValid())
        throw UserError(QStringLiteral("--%1: ожидается дата дд.ММ.гггг, получено \"%2\"").arg(name, text));
    return d;
}

// A report takes from the command line only what its dialog lets a user set; anything else is refused
// rather than silently ignored. Reports whose dates are fixed at today take --to as that day instead.
void refuseDisabledOptions(const CliContext &ctx, const ReportDef &def)
{
    const DialogSetup setup = def.dialog.value_or(DialogSetup());
    const bool datesFixed = !def.dialog || !setup.datesEnabled;
    const bool clientTypeOffered = def.dialog && setup.clientTypeEnabled;
    const bool supplierOffered = def.dialog && (setup.gridEnabled || setup.allSuppliersEnabled);
    const auto refuse = [&](const char *option) {
        if (ctx.args.has(QString::fromLatin1(option)))
            throw UserError(QStringLiteral("Отчет \"%1\" не принимает --%2")
                                .arg(def.caption, QString::fromLatin1(option)));
    };
    if (datesFixed)
        refuse("from");
    if (!clientTypeOffered)
        refuse("client-type");
    if (!supplierOffered)
        refuse("supplier");
}

const CliCommand reportCommand(
    "report", "report ACTION [--from дд.ММ.гггг] [--to дд.ММ.гггг] [--client-type ТИП] [--supplier КОД]",
    "сформировать текстовый отчет (например actionReportsOst) в каталоге reports и напечатать путь к файлу; "
    "отчет на сегодня принимает --to как день отчета, параметры, недоступные в диалоге отчета, отклоняются",
    [](CliContext &ctx) {
        const QString action = ctx.args.positional(0);
        const ReportDef *def = ReportCatalogue::find(action);
        if (!def) {
            QStringList built;
            for (const QList<ReportDef> *list : {&ReportCatalogue::all(), &ReportCatalogue::windowReports()})
                for (const ReportDef &d : *list)
                    if (d.isBuilt())
                        built << d.action;
            throw UserError(QStringLiteral("Неизвестный отчет \"%1\"; готовые отчеты: %2")
                                .arg(action, built.join(QStringLiteral(", "))));
        }
        refuseDisabledOptions(ctx, *def);
        const QDate from = dateOption(ctx, QStringLiteral("from"));
        const QDate to = dateOption(ctx, QStringLiteral("to"));
        Store &store = ctx.store();
        ReportEnvironment env;
        env.store = &store;
        env.reportsDir = ctx.home().reportsDir();
        env.vat = Vat::fromSettings(store);
        if (to.isValid() && (!def->dialog || !def->dialog->datesEnabled))
            env.clock = [to] { return QDateTime(to, QTime::currentTime()); };
        // The program creates the reports directory at start-up; so does the command.
        if (!QDir().mkpath(env.reportsDir))
            throw StoreError(
                QStringLiteral("Не могу создать отсутствующую директорию:\r%1").arg(env.reportsDir));
        // A report whose dates are fixed at today takes --to as its day, so that a script can run it for
        // any day.
        const bool datesFixed = !def->dialog || !def->dialog->datesEnabled;
        if (datesFixed && to.isValid())
            env.clock = [to] { return QDateTime(to, QTime::currentTime()); };
        const QDate today = env.clock().date();
        const ReportParams params = ReportEngine::defaultParams(
            store, *def, today, from, to, ctx.args.option(QStringLiteral("client-type")),
            ctx.args.option(QStringLiteral("supplier")));
        ctx.out << QDir::toNativeSeparators(ReportEngine::run(env, *def, params)) << "\n";
        return 0;
    });

} // namespace
