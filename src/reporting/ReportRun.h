#pragma once

#include "reporting/ReportDef.h"
#include "reporting/ReportFormat.h"
#include "reporting/ReportQuery.h"
#include "reporting/ReportWriter.h"
#include "store/Vat.h"

#include <QDateTime>
#include <functional>

class Store;

// What the program hands to every report: the store, the reports directory, the VAT rate read at start-up
// and the clock (tests fix it so that files compare byte for byte).
struct ReportEnvironment
{
    Store *store = nullptr;
    QString reportsDir;
    Vat vat;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

// One run of one report: what its body reads and writes.
class ReportRun
{
public:
    ReportRun(const ReportEnvironment &env, const ReportDef &def, ReportParams params);

    Store &store() const { return *m_env.store; }
    const ReportParams &params() const { return m_params; }
    const Vat &vat() const { return m_env.vat; }
    ReportWriter &out() { return m_writer; }

    // The date of the run (the reports' "today") and "now" as the report lines show it, taken when called.
    QDate today() const { return m_today; }
    QString nowText() const;
    // Reports that ask for nothing but cover a period of their own (the yearly reports) set it here, so
    // that their queries bind it as :dBegin and :dEnd like a period chosen in the dialog.
    void setPeriod(const QDate &begin, const QDate &end);
    // The period's dates as the reports write them.
    QString beginText() const { return ReportFormat::date(m_params.begin); }
    QString endText() const { return ReportFormat::date(m_params.end); }

    // A new query bound to this run's parameters.
    ReportQuery query() const { return ReportQuery(*m_env.store, m_params, m_today); }

    // The usual heading lines: "ОТЧЕТ", `subtitle` (which the report completes with "now" or the period)
    // and an empty line.
    void heading(const QString &subtitle);
    // The line "Сформировано " with "now", then an empty line (period reports).
    void createdLine();
    // The heading of a period report whose period stands on a line of its own: "ОТЧЕТ", `subtitle`,
    // "за период с ... по ...", an empty line and the created line.
    void periodHeading(const QString &subtitle);

private:
    const ReportEnvironment &m_env;
    ReportParams m_params;
    QDate m_today;
    ReportWriter m_writer;
};

namespace ReportEngine {

// The path of a report's file in the reports directory.
QString filePath(const ReportEnvironment &env, const ReportDef &def);

// Runs the report with the given values: its queries, its file (overwritten), nothing opened. Returns the
// file's path. Throws StoreError (engine errors, the file, a division by zero, a report not built yet, any
// other failure with its text); the file is then left as far as it was written.
QString run(const ReportEnvironment &env, const ReportDef &def, const ReportParams &params);

// The values a report runs with when nobody changes the dialog (the command line, tests): the dialog's
// initial dates, no client type and no supplier unless given. `today` is the run's date. Values the
// report's dialog would not let a user set are ignored. Throws UserError for an unknown supplier.
ReportParams defaultParams(Store &store, const ReportDef &def, const QDate &today, const QDate &begin = {},
    const QDate &end = {}, const QString &clientType = {}, const QString &supplier = {});

} // namespace ReportEngine
