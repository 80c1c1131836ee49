/*
 * Registers two commands: words spells an amount out through SummPropis, and print runs a named
 * report of the report project into a PDF and/or ODF file. print splits its --param options into
 * document keys, which select the data, and plain report parameters, then opens the project, fills
 * it through cliPrepareDocument and executes it once for both output files.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "documents/DocumentPrint.h"
#include "documents/DocumentQueries.h"
#include "documents/ReportProject.h"
#include "documents/SummPropis.h"
#include "store/Money.h"
#include "store/StoreError.h"

#include <QTextDocument>

namespace {

const CliCommand wordsCommand(
    "words", "words AMOUNT [--words-kopecks] [--dollars]",
    "написать сумму прописью (копейки цифрами; --words-kopecks: словами; --dollars: доллары и центы)",
    [](CliContext &ctx) {
        // Exactly one positional argument is accepted; tryParse gives no value for text that is
        // not an amount, which is reported with the text as given.
        if (ctx.args.positionalCount() != 1)
            throw UserError(QStringLiteral("Укажите одну сумму, например: words 1234.56"));
        const std::optional<Money> amount = Money::tryParse(ctx.args.positional(0));
        if (!amount)
            throw UserError(QStringLiteral("Не сумма: %1").arg(ctx.args.positional(0)));
        // The second argument is true unless --words-kopecks is given, so by default the kopecks
        // stay in digits.
        ctx.out << SummPropis(*amount, !ctx.args.has(QStringLiteral("words-kopecks")),
                              ctx.args.has(QStringLiteral("dollars")))
                << "\n";
        return 0;
    },
    {QStringLiteral("words-kopecks"), QStringLiteral("dollars")});

const CliCommand printCommand(
    "print", "print REPORT --param NAME=VALUE ... --pdf FILE [--odf FILE] [--project FILE]",
    "напечатать документ в PDF: ключи документа (iClientID, sRashNaklNum, dRashNaklData, ...) выбирают "
    "данные, "
    "остальные --param задают параметры отчета (StringVariable, ...)",
    [](CliContext &ctx) {
        const QString report = ctx.args.positional(0);
        // With no report named, the error lists every report name DocumentPrint knows.
        if (report.isEmpty())
            throw UserError(QStringLiteral("Укажите отчет: %1")
                                .arg(DocumentPrint::reportNames().join(QStringLiteral(", "))));
        const QString pdf = ctx.args.option(QStringLiteral("pdf"));
        const QString odf = ctx.args.option(QStringLiteral("odf"));
        if (pdf.isEmpty() && odf.isEmpty())
            throw UserError(QStringLiteral("Укажите файл: --pdf FILE (или --odf FILE)"));
        QVariantMap keys;
        QHash<QString, QString> parameters;
        for (const QString &p : ctx.args.options(QStringLiteral("param"))) {
            // Only the first '=' splits, so "A=b=c" gives name A and value "b=c"; eq <= 0 rejects
            // both a missing '=' and an empty name as in "=5".
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            if (eq <= 0)
                throw UserError(QStringLiteral("--param: ожидается ИМЯ=ЗНАЧЕНИЕ, получено \"%1\"").arg(p));
            const QString name = p.left(eq), value = p.mid(eq + 1);
            // Names DocumentQueries recognises as keys are converted to typed values, the rest
            // stay text; a repeated name replaces the earlier one in either map.
            if (DocumentQueries::isKey(name))
                keys.insert(name, DocumentQueries::parseKey(name, value));
            else
                parameters.insert(name, value);
        }
        ReportProject project;
        const QString projectFile = ctx.args.option(QStringLiteral("project"));
        // --project replaces the usual lookup of the project in the program directory.
        if (projectFile.isEmpty())
            cliOpenReportProject(ctx, project);
        else
            project.open(projectFile);
        cliPrepareDocument(ctx, project, report, keys, parameters);
        // One executed document serves both formats when --pdf and --odf are both given.
        const std::unique_ptr<QTextDocument> document = project.execute(report);
        if (!pdf.isEmpty())
            ReportProject::writePdf(*document, pdf);
        if (!odf.isEmpty())
            ReportProject::writeOdf(*document, odf);
        return 0;
    });

} // namespace
