/*
 * Registers the commands for incoming invoices: creating, editing and deleting the header,
 * posting, repricing and deleting lines, loading lines from a file, listing invoices and lines,
 * the invoice exports and printing the invoice document. An invoice is named on the command line
 * by its displayed number, such as ПР26-0001, and turned into an InvoiceKey by
 * IncomingInvoices::resolve; IncomingInvoices does the work while the handlers read options and
 * print. Most commands that change an invoice end by printing its totals, so a script sees the
 * effect of the change. Header options are read by headerInput over a base input, which is empty
 * for a new invoice and the stored header for an edit.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "documents/ReportProject.h"
#include "exchange/InvoiceExports.h"
#include "exchange/InvoiceImport.h"
#include "purchasing/IncomingInvoices.h"
#include "shell/ProgramDir.h"
#include "shell/Regional.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

namespace {

// An absent amount prints as an empty cell, so the tab-separated columns keep their places.
QString amount(std::optional<Money> m) { return m ? Regional::formatMoney(*m) : QString(); }

// Takes the invoice from the first positional argument; an empty one gives an error showing the
// expected form.
InvoiceKey invoiceArg(CliContext &ctx)
{
    const QString displayed = ctx.args.positional(0);
    if (displayed.isEmpty())
        throw UserError(QStringLiteral("Укажите накладную: номер вида ПР26-0001"));
    return IncomingInvoices::resolve(ctx.store(), displayed);
}

void printTotals(CliContext &ctx, const InvoiceKey &key)
{
    // The totals are read from the store at the moment of printing, so they include the change
    // just made.
    const InvoiceTotals t = IncomingInvoices::totals(ctx.store(), key);
    // The sum without VAT counts transport together with goods; the final line comes from
    // InvoiceTotals::total.
    ctx.out << "Сумма без НДС\t" << amount(t.goods + t.transport) << "\n"
            << "НДС\t" << amount(t.vat) << "\n"
            << "Итого с НДС\t" << amount(t.total()) << "\n";
}

// The header options; those not given keep the values of `base`.
InvoiceInput headerInput(CliContext &ctx, const InvoiceInput &base)
{
    InvoiceInput in = base;
    // When the base has no valid date, --date has no default and a missing one is an error;
    // otherwise the base date is kept.
    in.date = cliDate(ctx, "date", base.date.isValid() ? std::optional<QDate>(base.date) : std::nullopt);
    // The supplier is read when given or when the base has none, which makes it required for an
    // empty base and optional for an edit; it is uppercased.
    if (ctx.args.has(QStringLiteral("supplier")) || base.supplier.isEmpty())
        in.supplier = cliRequired(ctx, "supplier").toUpper();
    if (ctx.args.has(QStringLiteral("supplier-number")) || base.supplierNumber.isEmpty())
        in.supplierNumber = cliRequired(ctx, "supplier-number");
    // The delay is taken only when given and must lie within 0 to MaxCount days, the same bound as
    // line counts.
    if (ctx.args.has(QStringLiteral("delay"))) {
        const qint64 days = cliInt(ctx, "delay");
        if (days < 0 || days > IncomingInvoices::MaxCount)
            throw UserError(QStringLiteral("--delay: от 0 до %1 дней").arg(IncomingInvoices::MaxCount));
        in.delay = int(days);
    }
    // Transport and VAT default to the base amounts.
    in.transport = cliMoney(ctx, "transport", base.transport);
    in.vat = cliMoney(ctx, "vat", base.vat);
    return in;
}

// --count is required; 0 is accepted and anything outside 0 to MaxCount is rejected with the
// core's own range text.
int countOption(CliContext &ctx)
{
    const qint64 n = cliInt(ctx, "count");
    if (n < 0 || n > IncomingInvoices::MaxCount)
        throw UserError(IncomingInvoices::countRangeText());
    return int(n);
}

const CliCommand invoiceAdd(
    "invoice-add",
    "invoice-add --user NAME --type ПР|ПН --supplier CODE --supplier-number X --date dd.MM.yyyy [--delay DAYS] "
    "[--transport AMOUNT] [--vat AMOUNT]",
    "завести приходную накладную; печатает ее номер и итоги", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // The type is uppercased, so пр and ПР are the same.
        const QString type = cliRequired(ctx, "type").toUpper();
        // The header starts from an empty input, so every required header option must be given;
        // today's date is passed separately from the invoice date.
        const InvoiceKey key = IncomingInvoices::add(ctx.store(), user, type, headerInput(ctx, InvoiceInput{}),
                                                     QDate::currentDate());
        ctx.out << key.displayed() << "\n";
        printTotals(ctx, key);
        return 0;
    });

const CliCommand invoiceEdit(
    "invoice-edit",
    "invoice-edit INV --user NAME [--supplier CODE] [--supplier-number X] [--date dd.MM.yyyy] [--delay DAYS] "
    "[--transport AMOUNT] [--vat AMOUNT]",
    "изменить заголовок приходной накладной (не заданное остается)", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const InvoiceKey key = invoiceArg(ctx);
        // The stored header becomes the base, so options not given keep their saved values.
        const InvoiceHeader h = *IncomingInvoices::find(ctx.store(), key);
        const InvoiceInput base{h.key.date, h.supplier, h.supplierNumber, h.delay, h.transport, h.vat};
        // The saved key is used for output instead of the resolved one, because the date is part
        // of the key and an edit can change it.
        const InvoiceKey saved =
            IncomingInvoices::edit(ctx.store(), user, key, headerInput(ctx, base), QDate::currentDate());
        ctx.out << saved.displayed() << "\n";
        printTotals(ctx, saved);
        return 0;
    });

const CliCommand invoiceDelete(
    "invoice-delete", "invoice-delete INV --user NAME [--yes]", "удалить приходную накладную без товара",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const InvoiceKey key = invoiceArg(ctx);
        // The deletion question goes through cliConfirm; a false result exits 1 without the
        // deletion message.
        if (!IncomingInvoices::remove(ctx.store(), user, key, cliConfirm(ctx)))
            return 1;
        ctx.out << "Удалена " << key.displayed() << "\n";
        return 0;
    },
    {QStringLiteral("yes")});

const CliCommand invoiceLine(
    "invoice-line", "invoice-line INV --user NAME --part P --group G --count N --price AMOUNT [--price-vat AMOUNT]",
    "оприходовать строку товара: заполняет ожидающие заказы, остальное на склад", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const InvoiceKey key = invoiceArg(ctx);
        LineInput in;
        // The part code is uppercased; the group code goes in as typed.
        in.partNumber = cliRequired(ctx, "part").toUpper();
        in.groupCode = cliRequired(ctx, "group");
        in.count = countOption(ctx);
        in.price = cliMoney(ctx, "price");
        // The price with VAT is set only when given; otherwise the input keeps its own default.
        if (ctx.args.has(QStringLiteral("price-vat")))
            in.priceWithVat = cliMoney(ctx, "price-vat");
        const LinePosted p = IncomingInvoices::postLine(ctx.store(), user, key, in);
        // Warnings from posting come before the counters, each on stderr through cliWarn.
        for (const QString &w : p.warnings)
            cliWarn(ctx, w);
        ctx.out << "Себестоимость присвоена\t" << p.reattributed << "\n"
                << "Зарезервировано для клиентов\t" << p.reserved << "\n"
                << "Заказ на склад получен\t" << p.stocked << "\n"
                << "Новых единиц на складе\t" << p.created << "\n";
        printTotals(ctx, key);
        return 0;
    });

const CliCommand invoiceLinePrice(
    "invoice-line-price", "invoice-line-price INV --user NAME --part P --group G --price AMOUNT [--price-vat AMOUNT]",
    "изменить цену строки накладной и себестоимость всех ее единиц", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const InvoiceKey key = invoiceArg(ctx);
        // Left empty when --price-vat is absent, and changeLinePrice receives it as no value.
        std::optional<Money> withVat;
        if (ctx.args.has(QStringLiteral("price-vat")))
            withVat = cliMoney(ctx, "price-vat");
        IncomingInvoices::changeLinePrice(ctx.store(), user, key, cliRequired(ctx, "part").toUpper(),
                                          cliRequired(ctx, "group"), cliMoney(ctx, "price"), withVat);
        printTotals(ctx, key);
        return 0;
    });

const CliCommand invoiceLineDelete(
    "invoice-line-delete", "invoice-line-delete INV --user NAME --part P --group G",
    "удалить строку накладной, если весь ее товар на складе", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const InvoiceKey key = invoiceArg(ctx);
        IncomingInvoices::deleteLine(ctx.store(), user, key, cliRequired(ctx, "part").toUpper(),
                                     cliRequired(ctx, "group"));
        printTotals(ctx, key);
        return 0;
    },
    {QStringLiteral("yes")});

const CliCommand invoiceImport(
    "invoice-import", "invoice-import INV FILE --user NAME",
    "загрузить товар в накладную из файла (TAB, Windows-1251); ошибки в import/errorprih.log", [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const InvoiceKey key = invoiceArg(ctx);
        // The file is the second positional argument, after the invoice number.
        const QString file = ctx.args.positional(1);
        if (file.isEmpty())
            throw UserError(QStringLiteral("Укажите файл"));
        const InvoiceImportResult r =
            InvoiceImport::run(ctx.store(), user, key, file, ctx.home().importDir(),
                               [&ctx](const QString &w) { ctx.err << cliOneLine(w) << "\n"; });
        if (r.stopped)
            ctx.err << cliOneLine(r.message) << "\n";
        ctx.out << InvoiceImport::finishedText() << "\n"
                << "Строк\t" << r.lines << "\n"
                << "Загружено\t" << r.imported << "\n"
                << "Ошибок\t" << r.errors << "\n"
                << "Журнал\t" << r.logPath << "\n";
        printTotals(ctx, key);
        // A stopped import still prints its counters and totals, then exits 1.
        return r.stopped ? 1 : 0;
    });

const CliCommand invoicesList(
    "invoices", "invoices [--type ПР|ПН] [--from dd.MM.yyyy --to dd.MM.yyyy]",
    "список приходных накладных с итогами", [](CliContext &ctx) {
        const QString type = ctx.args.option(QStringLiteral("type")).toUpper();
        // Absent dates are passed on as invalid QDate values.
        const QDate from = cliDate(ctx, "from", QDate()), to = cliDate(ctx, "to", QDate());
        // Column names follow the database field names.
        ctx.out << "PRIH_NAKL\tPRIH_NAKL_DATA\tSUPPLIER\tSUPNAME\tSUPPLIERNUMBER\tSUMMA_WO_NDS\tTRANSPRASH\tNDS\t"
                   "SUMMA_W_NDS\tD_OPLATY_ORIENTIR\n";
        for (const InvoiceHeader &h : IncomingInvoices::list(ctx.store(), type, from, to))
            ctx.out << h.key.displayed() << '\t' << StoreDates::format(h.key.date) << '\t' << h.supplier << '\t'
                    << h.supplierName << '\t' << h.supplierNumber << '\t' << amount(h.goods) << '\t'
                    << amount(h.transport) << '\t' << amount(h.vat) << '\t' << amount(h.total()) << '\t'
                    << StoreDates::format(h.due()) << '\n';
        return 0;
    });

const CliCommand invoiceLines(
    "invoice-lines", "invoice-lines INV", "товар приходной накладной и ее итоги", [](CliContext &ctx) {
        const InvoiceKey key = invoiceArg(ctx);
        ctx.out << "PARTNUMBER\tGROUPCODE\tPARTNAME\tPARTCOUNT\tPRICE_WO_NDS\tPRICE_W_NDS\tSUMMA\n";
        for (const InvoiceLine &l : IncomingInvoices::lines(ctx.store(), key))
            ctx.out << l.partNumber << '\t' << l.groupCode << '\t' << l.partName << '\t' << l.count << '\t'
                    << amount(l.price) << '\t' << amount(l.priceWithVat) << '\t' << amount(l.sum()) << '\n';
        printTotals(ctx, key);
        return 0;
    });

int runExport(CliContext &ctx)
{
    // The action is looked up by the subcommand name; every registration below uses this handler.
    const InvoiceExports::Action *action = InvoiceExports::action(ctx.args.positional(0));
    if (!action)
        throw UserError(QStringLiteral("Неизвестное действие выгрузки %1").arg(ctx.args.positional(0)));
    const ActingUser user = cliUser(ctx);
    const QDate today = QDate::currentDate();
    std::optional<InvoiceKey> invoice;
    // Only the current-invoice export reads --invoice; the other actions leave it unused.
    if (action->kind == InvoiceExports::Kind::CurrentInvoice)
        invoice = IncomingInvoices::resolve(ctx.store(), cliRequired(ctx, "invoice"));
    // --from and --to default to today; the written path is printed alone on stdout.
    const QString path = InvoiceExports::run(ctx.store(), user, *action, ctx.home().reportsDir(),
                                             cliDate(ctx, "from", today), cliDate(ctx, "to", today),
                                             invoice ? &*invoice : nullptr);
    ctx.out << path << "\n";
    return 0;
}

// Every export action of the invoice window and of the main window's export menu.
const CliSubcommand exportKinds[] = {
    {"export", "actionBuhPrihodNaklExcel", "export actionBuhPrihodNaklExcel --invoice ПР26-0001 --user NAME",
     runExport},
    {"export", "actionBuhPrihodNaklExcelAll", "export actionBuhPrihodNaklExcelAll [--from D --to D] --user NAME",
     runExport},
    {"export", "actionBuhPrihodNaklExcelShortR",
     "export actionBuhPrihodNaklExcelShortR [--from D --to D] --user NAME", runExport},
    {"export", "actionBuhPrihodNaklExcelShortN",
     "export actionBuhPrihodNaklExcelShortN [--from D --to D] --user NAME", runExport},
    {"export", "actExportPrihNakl", "export actExportPrihNakl [--from D --to D] --user NAME", runExport},
    {"export", "actExportPrihNaklShortR", "export actExportPrihNaklShortR [--from D --to D] --user NAME", runExport},
    {"export", "actExportPrihNaklShortN", "export actExportPrihNaklShortN [--from D --to D] --user NAME", runExport},
    {"export", "actExportRashNaklAll", "export actExportRashNaklAll [--from D --to D] --user NAME", runExport},
};

const CliSubcommand docIncoming(
    "doc", "incoming", "doc incoming ПР26-0001 (--pdf FILE | --params)",
    [](CliContext &ctx) {
        // The invoice number is the second positional argument, after the word incoming.
        const QString displayed = ctx.args.positional(1);
        if (displayed.isEmpty())
            throw UserError(QStringLiteral("Укажите накладную: номер вида ПР26-0001"));
        const InvoiceKey key = IncomingInvoices::resolve(ctx.store(), displayed);
        // The three parts of the key fill the report's key names: type, number and date.
        const QVariantMap keys{{QStringLiteral("sPrihNaklType"), key.type},
                               {QStringLiteral("sPrihNaklNum"), key.number},
                               {QStringLiteral("dPrihNaklData"), key.date}};
        cliPrintDocument(ctx, QStringLiteral("PrihNakl"), keys, CliParams::AlongsidePdf,
                         [&](const ReportProject &project) {
                             ctx.out << "PARAMETER\tVALUE\n";
                             // i from 0 to 6 gives seven names: StringVariable, then
                             // StringVariable1 to StringVariable6.
                             for (int i = 0; i <= 6; ++i) {
                                 const QString name = i == 0 ? QStringLiteral("StringVariable")
                                                             : QStringLiteral("StringVariable%1").arg(i);
                                 ctx.out << name << '\t' << project.parameter(name) << '\n';
                             }
                             printTotals(ctx, key);
                         });
        // The PDF path, when given, is printed after what cliPrintDocument wrote.
        const QString pdf = ctx.args.option(QStringLiteral("pdf"));
        if (!pdf.isEmpty())
            ctx.out << pdf << "\n";
        return 0;
    },
    {QStringLiteral("params")});

} // namespace
