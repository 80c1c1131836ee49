/*
 * Runs one report definition against the store and writes its file. ReportEngine::run checks the
 * definition and the store, builds a ReportRun whose writer points at the report's file, then
 * calls the report body with it. The body reads parameters and today's date from the run, builds
 * queries through it and writes lines through out(). defaultParams supplies the parameters used
 * when no dialog is shown, keeping only what the report's dialog would allow.
 */
#include "reporting/ReportRun.h"

#include "reporting/SupplierList.h"
#include "store/StoreError.h"

#include <QDir>

// Today's date is read from the clock once, so every query and heading of the run uses the same
// date even across midnight.
ReportRun::ReportRun(const ReportEnvironment &env, const ReportDef &def, ReportParams params)
    : m_env(env)
    , m_params(std::move(params))
    , m_today(env.clock().date())
    , m_writer(ReportEngine::filePath(env, def))
{
}

void ReportRun::setPeriod(const QDate &begin, const QDate &end)
{
    m_params.begin = begin;
    m_params.end = end;
}

QString ReportRun::nowText() const { return ReportFormat::dateTime(m_env.clock()); }

void ReportRun::heading(const QString &subtitle)
{
    m_writer.line(QStringLiteral("ОТЧЕТ"));
    m_writer.line(subtitle);
    m_writer.empty();
}

void ReportRun::createdLine()
{
    m_writer.line(QStringLiteral("Сформировано ") + nowText());
    m_writer.empty();
}

void ReportRun::periodHeading(const QString &subtitle)
{
    m_writer.line(QStringLiteral("ОТЧЕТ"));
    m_writer.line(subtitle);
    m_writer.line(QStringLiteral("за период с ") + beginText() + QStringLiteral(" по ") + endText());
    m_writer.empty();
    createdLine();
}

namespace ReportEngine {

QString filePath(const ReportEnvironment &env, const ReportDef &def)
{
    return QDir(env.reportsDir).filePath(def.fileName);
}

QString run(const ReportEnvironment &env, const ReportDef &def, const ReportParams &params)
{
    // Both checks come before the ReportRun exists, so a refused report does not touch its file.
    if (!def.isBuilt())
        throw UserError(QStringLiteral("Отчет \"%1\" еще не реализован").arg(def.caption));
    if (!env.store)
        throw StoreError(QStringLiteral("База данных не открыта"));
    ReportRun run(env, def, params);
    try {
        def.body(run);
        // finish() creates the file even if the body wrote nothing, and surfaces write and close
        // errors.
        run.out().finish();
    } catch (const StoreError &) {
        // A StoreError passes through unchanged so its message is kept.
        throw;
    } catch (const std::exception &e) {
        // One error model for every caller: a failure of any kind ends the report with its text.
        throw StoreError(QString::fromUtf8(e.what()));
    }
    return run.out().path();
}

ReportParams defaultParams(Store &store, const ReportDef &def, const QDate &today, const QDate &begin,
                           const QDate &end, const QString &clientType, const QString &supplier)
{
    ReportParams p;
    // When the report has no dialog, the default setup still supplies the start date. The given
    // values are then ignored at the early return.
    const DialogSetup setup = def.dialog.value_or(DialogSetup());
    p.begin = setup.startDate(today);
    p.end = today;
    if (!def.dialog)
        return p;
    if (setup.datesEnabled) {
        // Each date is replaced only when it is valid, so a blank begin or end keeps the dialog's
        // default.
        if (begin.isValid())
            p.begin = begin;
        if (end.isValid())
            p.end = end;
    }
    if (setup.clientTypeEnabled && !clientType.isEmpty()) {
        if (!clientTypeChoices().contains(clientType))
            throw UserError(QStringLiteral("Неизвестный тип клиента \"%1\"; возможны: %2")
                                .arg(clientType, clientTypeChoices().join(QStringLiteral(", "))));
        // The first choice means every client, so choosing it leaves clientType empty and
        // addClientTypeFilter adds nothing.
        if (clientType != clientTypeChoices().first())
            p.clientType = clientType;
    }
    // The supplier grid is enabled when the report opens it so, or lets the user uncheck
    // "Все поставщики"; naming a supplier is unchecking the box.
    const bool supplierChoosable = setup.gridEnabled || setup.allSuppliersEnabled;
    if (supplierChoosable && !supplier.isEmpty()) {
        // The code is checked against the store, and the stored name is kept for the report's
        // headings.
        const std::optional<SupplierEntry> s = SupplierList::find(store, supplier);
        if (!s)
            throw UserError(QStringLiteral("Поставщик не найден: %1").arg(supplier));
        p.supplier = s->code;
        p.supplierName = s->name;
    }
    return p;
}

} // namespace ReportEngine
