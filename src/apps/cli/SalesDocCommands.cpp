/*
 * Adds `doc` subcommands that render a named report for a single sales document. Each subcommand
 * turns its options into a map of report keys: a client id, a document number normalised by
 * SalesUnits::documentNumber and a date. It passes this map with a report name to printDocument,
 * which hands both to cliPrintDocument. The callback it supplies writes the project's parameter
 * names and values as a tab-separated table. Four of the subcommands share noteKeys, so they take
 * the same options and differ only in the report they name.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "documents/ReportProject.h"
#include "sales/SalesUnits.h"

// The printed documents of the sales road named by their keys: delivery notes by number and issue date,
// cheques and paid tax invoices by number and payment date.
namespace {

// Returns 0 once cliPrintDocument has returned, which gives each subcommand its exit code.
int printDocument(CliContext &ctx, const QString &report, const QVariantMap &keys)
{
    cliPrintDocument(ctx, report, keys, CliParams::AlongsidePdf, [&ctx](const ReportProject &project) {
        ctx.out << "PARAMETER\tVALUE\n";
        for (const QString &name : project.parameterNames())
            ctx.out << name << '\t' << project.parameter(name) << '\n';
    });
    return 0;
}

QVariantMap noteKeys(CliContext &ctx)
{
    return {{QStringLiteral("iClientID"), cliClient(ctx)},
            {QStringLiteral("sRashNaklNum"), SalesUnits::documentNumber(cliRequired(ctx, "note"))},
            {QStringLiteral("dRashNaklData"), cliDate(ctx, "issued")}};
}

// Declares --params as a flag that takes no value. It is shared by every subcommand here.
const QStringList docFlags = {QStringLiteral("params")};

const CliSubcommand noteDoc(
    "doc", "note", "doc note --client ID --note N --issued D (--pdf FILE | --params)",
    [](CliContext &ctx) { return printDocument(ctx, QStringLiteral("RashNaklD"), noteKeys(ctx)); }, docFlags);

// Uses the same keys as doc note but names a different report.
const CliSubcommand noteDiscountDoc(
    "doc", "note-discount", "doc note-discount --client ID --note N --issued D (--pdf FILE | --params)",
    [](CliContext &ctx) { return printDocument(ctx, QStringLiteral("RashNakl"), noteKeys(ctx)); }, docFlags);

const CliSubcommand noteInvoiceDoc(
    "doc", "note-invoice", "doc note-invoice --client ID --note N --issued D (--pdf FILE | --params)",
    [](CliContext &ctx) { return printDocument(ctx, QStringLiteral("InvoiceD"), noteKeys(ctx)); }, docFlags);

// Names the same report as paid-tax but keys it by the issue date and the sRashNaklNum note key.
const CliSubcommand taxDoc(
    "doc", "tax", "doc tax --client ID --note N --issued D (--pdf FILE | --params)",
    [](CliContext &ctx) { return printDocument(ctx, QStringLiteral("NalogNaklD"), noteKeys(ctx)); }, docFlags);

const CliSubcommand chequeDoc(
    "doc", "cheque", "doc cheque --client ID --cheque N --date D (--pdf FILE | --params)",
    [](CliContext &ctx) {
        return printDocument(ctx, QStringLiteral("ChequeD"),
                             {{QStringLiteral("iClientID"), cliClient(ctx)},
                              {QStringLiteral("sChequeNr"), SalesUnits::documentNumber(cliRequired(ctx, "cheque"))},
                              {QStringLiteral("dOplCl"), cliDate(ctx, "date")}});
    },
    docFlags);

const CliSubcommand paidTaxDoc(
    "doc", "paid-tax", "doc paid-tax --client ID (--cheque N | --note N) --date D (--pdf FILE | --params)",
    [](CliContext &ctx) {
        // When both --cheque and --note are given, --cheque wins. Otherwise --note is required,
        // and its number is stored under sRashNakl, not under the sRashNaklNum key that noteKeys
        // uses.
        QVariantMap keys{{QStringLiteral("iClientID"), cliClient(ctx)}, {QStringLiteral("dOplCl"), cliDate(ctx, "date")}};
        if (ctx.args.has(QStringLiteral("cheque")))
            keys.insert(QStringLiteral("sChequeNr"), SalesUnits::documentNumber(cliRequired(ctx, "cheque")));
        else
            keys.insert(QStringLiteral("sRashNakl"), SalesUnits::documentNumber(cliRequired(ctx, "note")));
        return printDocument(ctx, QStringLiteral("NalogNaklD"), keys);
    },
    docFlags);

} // namespace
