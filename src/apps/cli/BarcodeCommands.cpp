/*
 * Defines the barcode commands of the command line as namespace-scope CliCommand objects, each
 * with a name, a usage line, a description and a lambda. The commands cover adding a given or new
 * own barcode to a supplier's part, listing barcodes by code or by part, showing what the counter
 * would do with a scanned code, and writing price labels to a PDF. Each lambda reads its options
 * from ctx.args and calls Barcodes or IncomingInvoices on ctx.store(). It writes tab-separated
 * text to ctx.out and returns the exit code.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "catalogue/barcodes/Barcodes.h"
#include "documents/labels/BarcodeLabels.h"
#include "purchasing/IncomingInvoices.h"
#include "shell/Config.h"
#include "shell/Regional.h"
#include "store/StoreError.h"

namespace {

// The part key is part number, group, supplier; --part and --supplier go through cliRequired,
// while --group is optional.
PartKey cliPart(CliContext &ctx)
{
    return {cliRequired(ctx, "part"), ctx.args.option(QStringLiteral("group")), cliRequired(ctx, "supplier")};
}

void printRows(CliContext &ctx, const QList<BarcodeRow> &rows)
{
    ctx.out << "Штрихкод\tКод товара\tКод группы\tПоставщик\tВид\tПользователь\tДобавлен\n";
    for (const BarcodeRow &r : rows)
        ctx.out << QStringList{r.code,
                               r.part.partNumber,
                               r.part.groupCode,
                               r.part.supplier,
                               Barcodes::kindName(r.kind),
                               r.userName,
                               r.added.toString(QStringLiteral("dd.MM.yyyy HH:mm"))}
                       .join(QLatin1Char('\t'))
                << "\n";
}

// Makes the printable label from the part's number, name, retail price as currency text, and code.
LabelItem labelItem(const PartLabel &l)
{
    return {l.partNumber, l.partName, Regional::formatCurrency(l.retail), l.code};
}

const CliCommand barcodeAddCommand(
    "barcode-add",
    "barcode-add --user NAME --supplier S --part P [--group G] --code C [--kind maker|supplier|own]",
    "записывает штрихкод на товар поставщика; контрольная цифра EAN/UPC проверяется", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // Passed empty to Barcodes::add when --kind is absent; a --kind that is given but not
        // recognised is refused, not ignored.
        std::optional<BarcodeKind> kind;
        if (ctx.args.has(QStringLiteral("kind"))) {
            kind = Barcodes::kindFromName(ctx.args.option(QStringLiteral("kind")));
            if (!kind)
                throw UserError(QStringLiteral("--kind: ожидается maker, supplier или own"));
        }
        ctx.out << Barcodes::add(ctx.store(), user, cliPart(ctx), cliRequired(ctx, "code"), kind) << "\n";
        return 0;
    });

const CliCommand barcodeOwnCommand("barcode-own", "barcode-own --user NAME --supplier S --part P [--group G]",
                                   "дает товару новый свой штрихкод EAN-13 (200-299) и печатает его",
                                   [](CliContext &ctx) {
                                       const ActingUser user = cliUser(ctx);
                                       ctx.out << Barcodes::addOwn(ctx.store(), user, cliPart(ctx)) << "\n";
                                       return 0;
                                   });

const CliCommand barcodesCommand(
    "barcodes", "barcodes --code C | --part P", "штрихкоды товара или товары штрихкода", [](CliContext &ctx) {
        // --code takes precedence when both options are given; otherwise --part is read through
        // cliRequired.
        if (ctx.args.has(QStringLiteral("code")))
            printRows(ctx, Barcodes::withCode(ctx.store(), cliRequired(ctx, "code")));
        else
            printRows(ctx, Barcodes::ofPart(ctx.store(), cliRequired(ctx, "part")));
        return 0;
    });

const CliCommand scanCommand("scan", "scan CODE",
                             "что сделал бы прилавок со сканированным кодом: найденный товар и строка прайса "
                             "для корзины, или «не найден»",
                             [](CliContext &ctx) {
                                 if (ctx.args.positional(0).isEmpty())
                                     throw UserError(QStringLiteral("Укажите код"));
                                 const ScanResult r = Barcodes::scan(ctx.store(), ctx.args.positional(0));
                                 // An unknown code prints the not-found text and exits with 1, the
                                 // only non-zero return in these commands.
                                 if (!r.known()) {
                                     ctx.out << Barcodes::notFoundText(r.code) << "\n";
                                     return 1;
                                 }
                                 ctx.out << "Код\tКод товара\tКод группы\tПоставщик\tНаименование\tРозница\n";
                                 // A known part with no price row still prints its line with the
                                 // four price columns empty, warns, and exits 0.
                                 if (!r.priceRow) {
                                     ctx.out << QStringList{r.code, r.partNumber, {}, {}, {}, {}}.join(
                                         QLatin1Char('\t'))
                                             << "\n";
                                     cliWarn(ctx, QStringLiteral("Товара %1 нет в прайсе").arg(r.partNumber));
                                     return 0;
                                 }
                                 const PriceRow &p = *r.priceRow;
                                 ctx.out << QStringList{r.code,      p.partNumber,
                                                        p.groupCode, p.supplier,
                                                        p.partName,  Regional::formatMoney(p.roznica)}
                                                .join(QLatin1Char('\t'))
                                         << "\n";
                                 return 0;
                             });

const CliCommand labelsCommand(
    "labels", "labels --part P[,P...] | --invoice DOC --pdf FILE",
    "этикетки с ценой и штрихкодом для товаров или для строк приходной накладной (по одной на единицу); "
    "раскладка из настроек LabelMode, LabelColumns, LabelRows, LabelWidthMm, LabelHeightMm",
    [](CliContext &ctx) {
        const QString pdf = cliRequired(ctx, "pdf");
        QList<LabelItem> items;
        // With --invoice, --part is never read; the parts come from the invoice's lines.
        if (ctx.args.has(QStringLiteral("invoice"))) {
            const InvoiceKey key = IncomingInvoices::resolve(ctx.store(), cliRequired(ctx, "invoice"));
            // Every line uses the supplier from the invoice header, because the part key needs one
            // and invoice lines carry only number and group here.
            const QString supplier = IncomingInvoices::find(ctx.store(), key)->supplier;
            for (const InvoiceLine &l : IncomingInvoices::lines(ctx.store(), key)) {
                const LabelItem item =
                    labelItem(Barcodes::labelFor(ctx.store(), {l.partNumber, l.groupCode, supplier}));
                // One label per unit: a line with count 3 adds the same item three times, and a
                // count of zero adds none.
                for (int i = 0; i < l.count; ++i)
                    items << item;
            }
        } else {
            // Empty pieces are dropped and each piece is trimmed, so "A1,, B2" asks for labels for
            // A1 and B2.
            for (const QString &part : cliRequired(ctx, "part").split(QLatin1Char(','), Qt::SkipEmptyParts))
                items << labelItem(Barcodes::labelForNumber(ctx.store(), part.trimmed()));
        }
        // An invoice with no lines or only zero counts ends here, before any PDF is written.
        if (items.isEmpty())
            throw UserError(QStringLiteral("Нет товаров для этикеток"));
        BarcodeLabels::writePdf(items, LabelLayout::fromConfig(ctx.config()), pdf);
        ctx.out << "Этикеток:\t" << items.size() << "\n";
        return 0;
    });

} // namespace
