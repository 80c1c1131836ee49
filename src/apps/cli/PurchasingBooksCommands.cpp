/*
 * Defines commands for three books of purchasing documents. Supplier return notes can be created,
 * edited, deleted, filled by record number or by part, have a line removed, be listed, exported
 * and printed. Supplier payments and expense documents can be added, edited, deleted, listed and
 * printed. Payments and expenses share their edit and delete handlers through BookCommands, a
 * table of that book's service functions and texts. Documents are named by a positional argument,
 * so doc and export subcommands read it at position 1 because position 0 holds their kind. Every
 * amount is printed through amount().
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "documents/ReportProject.h"
#include "purchasing/BookRules.h"
#include "purchasing/Expenses.h"
#include "purchasing/SupplierPayments.h"
#include "purchasing/SupplierReturns.h"
#include "shell/ActingUser.h"
#include "shell/ProgramDir.h"
#include "shell/Regional.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QDir>

namespace {

// The one money format for the tables here: two decimals, with the third formatMoney argument set
// to true.
QString amount(Money m) { return Regional::formatMoney(m, 2, true); }

// Returns the first positional. When it is empty, it throws an error built from what, the book's
// example text.
QString positionalDocument(CliContext &ctx, const char *what)
{
    const QString d = ctx.args.positional(0);
    if (d.isEmpty())
        throw UserError(QStringLiteral("Укажите %1").arg(QString::fromUtf8(what)));
    return d;
}

// The note named by the first positional (for `doc` and `export`, the second: the first is the kind).
ReturnNote returnNote(CliContext &ctx, int position = 0)
{
    // An empty positional throws before any lookup; otherwise the note is fetched through
    // SupplierReturns::require.
    const QString d = ctx.args.positional(position);
    if (d.isEmpty())
        throw UserError(QStringLiteral("Укажите возвратную накладную, например ВР26-0001"));
    return SupplierReturns::require(ctx.store(), d);
}

// Prints one row per note; the total with VAT comes from gross().
void printNotes(CliContext &ctx, const QList<ReturnNote> &notes)
{
    ctx.out << "Накладная\tДата\tПоставщик\tСумма без НДС\tНДС\tИтого с НДС\n";
    for (const ReturnNote &n : notes)
        ctx.out << n.key.displayed() << '\t' << StoreDates::format(n.key.date) << '\t' << n.supplierName << '\t'
                << amount(n.net) << '\t' << amount(n.vat) << '\t' << amount(n.gross()) << '\n';
}

// The lines are read from the store by the note key. The closing total uses the note's own net,
// VAT and gross values, not a sum of the printed lines.
void printLines(CliContext &ctx, const ReturnNote &note)
{
    ctx.out << "Код товара\tНаименование\tКод группы\tНакладная поставщика\tЦена (без НДС)\tКол-во\tСумма\n";
    for (const SupplierReturnLine &l : SupplierReturns::lines(ctx.store(), note.key))
        ctx.out << l.partNumber << '\t' << l.partName << '\t' << l.groupCode << '\t' << l.supplierInvoice << '\t'
                << amount(l.price) << '\t' << l.count << '\t' << amount(l.sum()) << '\n';
    ctx.out << "Итого\t" << note.key.displayed() << "\tбез НДС " << amount(note.net) << "\tНДС " << amount(note.vat)
            << "\tс НДС " << amount(note.gross()) << '\n';
}

// The total starts from a default-constructed Money and adds each printed amount. The owner parts
// are joined with '/', so a document with no owner parts shows an empty last column.
void printDocuments(CliContext &ctx, const QList<BookDocument> &docs, const QString &ownerTitle)
{
    ctx.out << "Документ\tТип\tДата\tСумма\tПримечание\t" << ownerTitle << '\n';
    Money total;
    for (const BookDocument &d : docs) {
        total += d.amount;
        ctx.out << d.displayed() << '\t' << d.type << '\t' << StoreDates::format(d.date) << '\t' << amount(d.amount)
                << '\t' << d.note << '\t' << d.owner.join(QLatin1Char('/')) << '\n';
    }
    ctx.out << "Итого\t\t\t" << amount(total) << "\t\t\n";
}

// Unlike the parser in the issue commands, this one also rejects zero and negative numbers, and it
// rejects a list with nothing in it. For example, "4,0" throws the list error and "," throws the
// missing-option error.
QList<qint64> recnoList(const QString &text)
{
    QList<qint64> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 r = part.trimmed().toLongLong(&ok);
        if (!ok || r <= 0)
            throw UserError(QStringLiteral("--recno: ожидается список номеров через запятую, получено \"%1\"").arg(text));
        out << r;
    }
    if (out.isEmpty())
        throw UserError(QStringLiteral("Не задан параметр --recno"));
    return out;
}

// Edits take the stored values where an option is not given.
QDate dateOr(CliContext &ctx, const QDate &current)
{
    return ctx.args.has(QStringLiteral("date")) ? cliDate(ctx, "date") : current;
}

// The option is looked up by the given name, so the same helper serves any money option.
Money moneyOr(CliContext &ctx, const char *option, Money current)
{
    return ctx.args.has(QString::fromLatin1(option)) ? cliMoney(ctx, option) : current;
}

QString noteOr(CliContext &ctx, const QString &current)
{
    return ctx.args.has(QStringLiteral("note")) ? ctx.args.option(QStringLiteral("note")) : current;
}

// The edit and delete commands of the two document books differ only in the book and its texts.
struct BookCommands
{
    // Looks up a book document by its displayed number.
    BookDocument (*require)(Store &, const QString &);
    // Receives the stored document plus the new date, amount and note, and returns the document as
    // saved.
    BookDocument (*edit)(Store &, const ActingUser &, const BookDocument &, const QDate &, Money, const QString &);
    // Returns whether the document was removed after confirmation.
    bool (*remove)(Store &, const ActingUser &, const BookDocument &, const Confirm &);
    // Fills the "specify ..." error when the positional document number is missing.
    const char *example;
    // Header of the last column in printDocuments.
    const char *ownerTitle;
};

// The payments book uses SupplierPayments and titles the owner column with the supplier; the
// expenses book below uses Expenses and the expense item.
const BookCommands paymentBook{SupplierPayments::require, SupplierPayments::edit, SupplierPayments::remove,
                               "оплату, например ОР26-0001", "Поставщик"};
const BookCommands expenseBook{Expenses::require, Expenses::edit, Expenses::remove, "расход, например РР26-0001",
                               "Статья"};

// Each of date, amount and note falls back to the stored value. For example, only --amount 100
// changes the amount and keeps the date and note. The saved document is printed as a one-row
// table, so its total equals its amount.
int editDocument(CliContext &ctx, const BookCommands &book)
{
    const ActingUser user = cliUser(ctx);
    const BookDocument d = book.require(ctx.store(), positionalDocument(ctx, book.example));
    printDocuments(ctx,
                   {book.edit(ctx.store(), user, d, dateOr(ctx, d.date), moneyOr(ctx, "amount", d.amount),
                              noteOr(ctx, d.note))},
                   QString::fromUtf8(book.ownerTitle));
    return 0;
}

int deleteDocument(CliContext &ctx, const BookCommands &book)
{
    const ActingUser user = cliUser(ctx);
    const BookDocument d = book.require(ctx.store(), positionalDocument(ctx, book.example));
    // Exit code 0 means removed and 1 means not removed.
    return book.remove(ctx.store(), user, d, cliConfirm(ctx)) ? 0 : 1;
}

const CliCommand returnAdd(
    "supplier-return-add", "supplier-return-add --user U --type ВР|ВН --supplier КОД --date дд.ММ.гггг",
    "новая возвратная накладная поставщику; печатает ее номер",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // The note type, supplier and date are all required; the new note's displayed number is
        // the only output.
        const ReturnNote n = SupplierReturns::create(ctx.store(), user, cliRequired(ctx, "type"),
                                                     cliRequired(ctx, "supplier"), cliDate(ctx, "date"));
        ctx.out << n.key.displayed() << '\n';
        return 0;
    });

const CliCommand returnEdit(
    "supplier-return-edit", "supplier-return-edit НАКЛ --user U [--date дд.ММ.гггг] [--vat СУММА] [--supplier КОД]",
    "изменить дату (товар переходит вместе с накладной), НДС или поставщика (только пустой накладной)",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const ReturnNote n = returnNote(ctx);
        // --vat is turned into an optional, and an absent --vat is passed as nullopt. The supplier
        // is passed as the raw option text.
        const std::optional<Money> vat =
            ctx.args.has(QStringLiteral("vat")) ? std::optional<Money>(cliMoney(ctx, "vat")) : std::nullopt;
        // An absent --date keeps the note's current date.
        const ReturnNote saved = SupplierReturns::edit(ctx.store(), user, n.key, dateOr(ctx, n.key.date), vat,
                                                       ctx.args.option(QStringLiteral("supplier")));
        printNotes(ctx, {saved});
        return 0;
    });

const CliCommand returnDelete(
    "supplier-return-delete", "supplier-return-delete НАКЛ --user U [--yes]",
    "удалить пустую возвратную накладную",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const ReturnNote n = returnNote(ctx);
        return SupplierReturns::remove(ctx.store(), user, n.key, cliConfirm(ctx)) ? 0 : 1;
    },
    {QStringLiteral("yes")});

const CliCommand returnUnits(
    "supplier-return-units", "supplier-return-units НАКЛ --user U --recno N[,N...]",
    "добавить в накладную единицы товара по номерам (только свободные единицы поставщика накладной)",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const ReturnNote n = returnNote(ctx);
        // Uses the stricter list parser, so at least one positive record number is required.
        printLines(ctx, SupplierReturns::addUnits(ctx.store(), user, n.key, recnoList(cliRequired(ctx, "recno"))));
        return 0;
    });

const CliCommand returnAll(
    "supplier-return-all", "supplier-return-all НАКЛ --user U --part КОД_ТОВАРА",
    "добавить в накладную весь товар на складе с этим кодом от поставщика накладной",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const ReturnNote n = returnNote(ctx);
        printLines(ctx, SupplierReturns::addAll(ctx.store(), user, n.key, cliRequired(ctx, "part")));
        return 0;
    });

const CliCommand returnRemove(
    "supplier-return-remove", "supplier-return-remove НАКЛ --user U --part КОД --group ГРУППА --price ЦЕНА [--yes]",
    "вернуть на склад строку товара накладной (товар, группа, цена без НДС)",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const ReturnNote n = returnNote(ctx);
        // The line is identified by part, group and net price. --group is read as a plain option,
        // not a required one. An empty result ends with exit code 1 and no table.
        const std::optional<ReturnNote> saved =
            SupplierReturns::removeLine(ctx.store(), user, n.key, cliRequired(ctx, "part"),
                                        ctx.args.option(QStringLiteral("group")), cliMoney(ctx, "price"),
                                        cliConfirm(ctx));
        if (!saved)
            return 1;
        printLines(ctx, *saved);
        return 0;
    },
    {QStringLiteral("yes")});

const CliCommand returnsList(
    "supplier-returns", "supplier-returns [--supplier КОД] [--type ВР|ВН] [НАКЛ]",
    "список возвратных накладных; с номером накладной - ее товар",
    [](CliContext &ctx) {
        // With a note number as a positional, only that note's lines are printed and the filters
        // are ignored.
        if (ctx.args.positionalCount() > 0) {
            printLines(ctx, returnNote(ctx));
            return 0;
        }
        const QString supplier = ctx.args.option(QStringLiteral("supplier"));
        // A given supplier code is checked for existence before listing; an empty one lists every
        // supplier.
        if (!supplier.isEmpty())
            BookRules::requireSupplier(ctx.store(), supplier);
        printNotes(ctx, SupplierReturns::list(ctx.store(), ctx.args.option(QStringLiteral("type")), supplier));
        return 0;
    });

const CliCommand paymentAdd(
    "supplier-payment-add",
    "supplier-payment-add --user U --supplier КОД --type ОР|ОН --amount СУММА --date дд.ММ.гггг [--note ТЕКСТ]",
    "оплата поставщику (ОР - безналичная, ОН - наличная); печатает ее номер",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // --note is optional and is passed as the option text.
        const BookDocument d = SupplierPayments::add(ctx.store(), user, cliRequired(ctx, "supplier"),
                                                     cliRequired(ctx, "type"), cliDate(ctx, "date"),
                                                     cliMoney(ctx, "amount"), ctx.args.option(QStringLiteral("note")));
        ctx.out << d.displayed() << '\n';
        return 0;
    });

const CliCommand paymentEdit(
    "supplier-payment-edit",
    "supplier-payment-edit ДОК --user U [--amount СУММА] [--date дд.ММ.гггг] [--note ТЕКСТ]",
    "изменить оплату поставщику", [](CliContext &ctx) { return editDocument(ctx, paymentBook); });

const CliCommand paymentDelete(
    "supplier-payment-delete", "supplier-payment-delete ДОК --user U [--yes]", "удалить оплату поставщику",
    [](CliContext &ctx) { return deleteDocument(ctx, paymentBook); }, {QStringLiteral("yes")});

const CliCommand paymentsList(
    "supplier-payments", "supplier-payments --supplier КОД [--type ОР|ОН] [--from дд.ММ.гггг --to дд.ММ.гггг]",
    "оплаты поставщику и их итог",
    [](CliContext &ctx) {
        // Unlike the returns list, the supplier is required here and is checked for existence.
        const QString supplier = cliRequired(ctx, "supplier");
        BookRules::requireSupplier(ctx.store(), supplier);
        // An absent --from or --to is passed as a null QDate.
        const QDate from = ctx.args.has(QStringLiteral("from")) ? cliDate(ctx, "from") : QDate();
        const QDate to = ctx.args.has(QStringLiteral("to")) ? cliDate(ctx, "to") : QDate();
        printDocuments(ctx,
                       SupplierPayments::list(ctx.store(), supplier, ctx.args.option(QStringLiteral("type")), from, to),
                       QStringLiteral("Поставщик"));
        return 0;
    });

const CliCommand expenseAdd(
    "expense-add", "expense-add --user U --item УЗЕЛ/ID --type РР|РН --amount СУММА --date дд.ММ.гггг [--note ТЕКСТ]",
    "расходный документ по статье расходов; печатает его номер",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        // The item is resolved through Expenses::requireItem before the document is added.
        const BookDocument d =
            Expenses::add(ctx.store(), user, Expenses::requireItem(ctx.store(), cliRequired(ctx, "item")),
                          cliRequired(ctx, "type"), cliDate(ctx, "date"), cliMoney(ctx, "amount"),
                          ctx.args.option(QStringLiteral("note")));
        ctx.out << d.displayed() << '\n';
        return 0;
    });

const CliCommand expenseEdit(
    "expense-edit", "expense-edit ДОК --user U [--amount СУММА] [--date дд.ММ.гггг] [--note ТЕКСТ]",
    "изменить расходный документ", [](CliContext &ctx) { return editDocument(ctx, expenseBook); });

const CliCommand expenseDelete(
    "expense-delete", "expense-delete ДОК --user U [--yes]", "удалить расходный документ",
    [](CliContext &ctx) { return deleteDocument(ctx, expenseBook); }, {QStringLiteral("yes")});

const CliCommand expensesList(
    "expenses", "expenses [--item УЗЕЛ/ID] [--type РР|РН]",
    "расходные документы (все или одной статьи); без документов - статьи расходов",
    [](CliContext &ctx) {
        const QString item = ctx.args.option(QStringLiteral("item"));
        // --chart lists the expense items and ignores every other option.
        if (ctx.args.has(QStringLiteral("chart"))) {
            ctx.out << "Узел\tID\tНаименование\n";
            for (const ExpenseItem &i : Expenses::chart(ctx.store()))
                ctx.out << i.node << '\t' << i.id << '\t' << i.name << '\n';
            return 0;
        }
        // A given --item is resolved to one expense item; no --item passes nullopt and lists
        // documents of all items.
        const std::optional<ExpenseItem> chosen =
            item.isEmpty() ? std::nullopt : std::optional<ExpenseItem>(Expenses::requireItem(ctx.store(), item));
        printDocuments(ctx, Expenses::list(ctx.store(), chosen, ctx.args.option(QStringLiteral("type"))),
                       QStringLiteral("Статья"));
        return 0;
    },
    {QStringLiteral("chart")});

const CliSubcommand returnExport(
    "export", "actionBuhVozvNaklExcel", "export actionBuhVozvNaklExcel --invoice НАКЛ",
    [](CliContext &ctx) {
        // The note comes from --invoice, not from a positional.
        const ReturnNote n = SupplierReturns::require(ctx.store(), cliRequired(ctx, "invoice"));
        const QString dir = ctx.home().reportsDir();
        // mkpath also succeeds when the directory already exists, so the error only covers a
        // failed creation.
        if (!QDir().mkpath(dir))
            throw StoreError(QStringLiteral("Не могу создать отсутствующую директорию:\r%1").arg(dir));
        // Prints the path returned by writeExport in native separators.
        ctx.out << QDir::toNativeSeparators(SupplierReturns::writeExport(ctx.store(), n.key, dir)) << '\n';
        return 0;
    });

// Prints a document of these books to PDF, or lists the parameters and lines it would get.
int printDocument(CliContext &ctx, const QString &report, const QVariantMap &keys, const QString &bodyQuery)
{
    // In parameter mode the callback prints six named report parameters. For a non-empty bodyQuery
    // it then prints the body lines, read by the note key rebuilt from the cType, cNum and dDate
    // entries in keys.
    cliPrintDocument(ctx, report, keys, CliParams::InsteadOfPdf, [&](const ReportProject &project) {
        ctx.out << "Параметр\tЗначение\n";
        for (const char *name : {"StringVariable", "StringVariable1", "StringVariable2", "StringVariable3",
                                 "StringVariable5", "StringVariable6"})
            ctx.out << name << '\t' << project.parameter(QString::fromLatin1(name)) << '\n';
        if (!bodyQuery.isEmpty())
            for (const SupplierReturns::BodyLine &l : SupplierReturns::body(
                     ctx.store(), {keys.value(QStringLiteral("cType")).toString(),
                                   keys.value(QStringLiteral("cNum")).toString(),
                                   keys.value(QStringLiteral("dDate")).toDate()}))
                ctx.out << l.partNumber << '\t' << l.partName << '\t' << l.supplierInvoice << '\t' << l.count << '\t'
                        << amount(l.price) << '\t' << amount(l.sum) << '\n';
    });
    return 0;
}

const CliSubcommand returnDoc(
    "doc", "supplier-return", "doc supplier-return НАКЛ (--pdf FILE | --params)",
    [](CliContext &ctx) {
        // Position 1 holds the note because position 0 is the doc kind.
        const ReturnNote n = returnNote(ctx, 1);
        return printDocument(ctx, QStringLiteral("VozvNakl"),
                             {{QStringLiteral("cType"), n.key.type},
                              {QStringLiteral("cNum"), n.key.number},
                              {QStringLiteral("dDate"), n.key.date}},
                             QStringLiteral("queryVozvNaklBody"));
    },
    {QStringLiteral("params")});

// Payments have no body lines, so an empty bodyQuery is passed. The supplier key is the first
// owner part, or an empty value when there is none.
const CliSubcommand paymentDoc(
    "doc", "supplier-payment", "doc supplier-payment ДОК (--pdf FILE | --params)",
    [](CliContext &ctx) {
        const QString number = ctx.args.positional(1);
        if (number.isEmpty())
            throw UserError(QStringLiteral("Укажите оплату, например ОН26-0001"));
        const BookDocument d = SupplierPayments::require(ctx.store(), number);
        return printDocument(ctx, QStringLiteral("OplNakl"),
                             {{QStringLiteral("cDocType"), d.type},
                              {QStringLiteral("cDocNum"), d.number},
                              {QStringLiteral("dDocData"), d.date},
                              {QStringLiteral("cSupplier"), d.owner.value(0)}},
                             {});
    },
    {QStringLiteral("params")});

} // namespace
