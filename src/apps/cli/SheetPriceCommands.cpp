/*
 * Gives the command line two commands for supplier price sheets. price-profile lists, shows,
 * deletes or saves named profiles kept in the store that say which sheet column means what.
 * import-price loads a sheet file through SheetPriceImport, using either a profile named with
 * --profile or one chosen from the file's header row. Saving starts from the kept profile of the
 * same name, so only the options given change it: a repeated list option replaces its whole list,
 * while --rate-for adds to the kept rates. On import, every cross question gets the same answer
 * through CliSheetListener, and the run either prints a dry-run summary and preview or performs
 * the load and reports it.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "exchange/sheets/SheetPriceImport.h"
#include "shell/ProgramDir.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QDir>

namespace {

// The cross dialog's answer for a headless load, as import-uni gives it.
class CliSheetListener : public PriceImportListener
{
public:
    // The kind is fixed once per import run, so every cross question in that run gets the same
    // answer.
    explicit CliSheetListener(CrossAnswer::Kind kind)
        : m_kind(kind)
    {
    }
    // The two string arguments are ignored. For Add, the answer names the first number offered, or
    // an empty string when the list is empty, since value(0) returns a default. Every other kind
    // carries an empty string.
    CrossAnswer askCross(const QString &, const QString &, const QStringList &numbers) override
    {
        return CrossAnswer{m_kind, m_kind == CrossAnswer::Add ? numbers.value(0) : QString()};
    }

private:
    CrossAnswer::Kind m_kind;
};

// Matching is exact and case-sensitive, so "Add" is rejected. The contains check comes first
// because QHash::value would quietly return a default kind for an unknown word.
CrossAnswer::Kind knownShort(const QString &value)
{
    static const QHash<QString, CrossAnswer::Kind> kinds = {{QStringLiteral("add"), CrossAnswer::Add},
                                                            {QStringLiteral("new"), CrossAnswer::New},
                                                            {QStringLiteral("skip"), CrossAnswer::Skip},
                                                            {QStringLiteral("stop"), CrossAnswer::Abort}};
    if (!kinds.contains(value))
        throw UserError(QStringLiteral("--on-known-short: ожидается add, new, skip или stop"));
    return kinds.value(value);
}

// Amounts print with four decimals. An absent amount prints as "-" so the tab-separated columns
// stay aligned.
QString money(const std::optional<Money> &m) { return m ? m->toPlainString(4) : QStringLiteral("-"); }

// Prints the profile as tab-separated label and value lines. Columns follow the order of
// PriceProfile::meanings(), not the order they were given. Skip words, group, currency and headers
// are left out when empty. A header row of 0 or less prints as text instead of a number.
void printProfile(CliContext &ctx, const PriceProfile &p)
{
    ctx.out << "Профиль:\t" << p.name << "\n";
    ctx.out << "Поставщик:\t" << p.supplier << "\n";
    ctx.out << "Лист:\t" << p.sheet << "\n";
    ctx.out << "Строка заголовка:\t"
            << (p.headerRow > 0 ? QString::number(p.headerRow) : QStringLiteral("по словам")) << "\n";
    for (const QString &m : PriceProfile::meanings())
        if (p.columns.contains(m))
            ctx.out << "Столбец " << m << ":\t" << p.columns.value(m) << "\n";
    ctx.out << "Десятичный разделитель:\t«" << p.decimal << "»\n";
    ctx.out << "Разделитель тысяч:\t«" << p.thousands << "»\n";
    for (auto it = p.stockWords.cbegin(); it != p.stockWords.cend(); ++it)
        ctx.out << "Наличие «" << it.key() << "»:\t" << it.value() << "\n";
    if (!p.skipWords.isEmpty())
        ctx.out << "Пропускать строки с:\t" << p.skipWords.join(QStringLiteral(", ")) << "\n";
    if (!p.group.isEmpty())
        ctx.out << "Группа:\t" << p.group << "\n";
    ctx.out << "Коэффициент:\t" << p.coefficient << "\n";
    if (!p.currency.isEmpty())
        ctx.out << "Валюта:\t" << p.currency << "\n";
    ctx.out << "Курс:\t" << p.rate << "\n";
    for (auto it = p.rates.cbegin(); it != p.rates.cend(); ++it)
        ctx.out << "Курс " << it.key() << ":\t" << it.value() << "\n";
    if (!p.headers.isEmpty())
        ctx.out << "Заголовок:\t" << p.headers.join(QStringLiteral(" | ")) << "\n";
}

// "KEY=VALUE"; the value may itself hold "=".
QPair<QString, QString> pair(const QString &text, const char *option)
{
    // Only the first '=' splits, so "price=A=B" gives the key "price" and the value "A=B".
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // A missing '=' gives -1 and a leading one gives 0, so both a pair with no separator and an
    // empty key are rejected.
    if (eq <= 0)
        throw UserError(
            QStringLiteral("--%1: ожидается ИМЯ=ЗНАЧЕНИЕ, дано «%2»").arg(QLatin1String(option), text));
    // Both halves are trimmed: "part = C " becomes ("part", "C").
    return {text.left(eq).trimmed(), text.mid(eq + 1).trimmed()};
}

int profileSave(CliContext &ctx)
{
    PriceProfile p;
    // The kept profile is copied whole, so fields whose options are absent keep their stored
    // values.
    if (const auto kept = PriceProfiles::find(ctx.store(), ctx.args.positional(1)))
        p = *kept; // options given change the kept profile; the rest stays
    p.name = ctx.args.positional(1).trimmed();
    if (ctx.args.has(QStringLiteral("supplier")))
        p.supplier = ctx.args.option(QStringLiteral("supplier")).trimmed().toUpper();
    if (ctx.args.has(QStringLiteral("sheet")))
        p.sheet = int(cliInt(ctx, "sheet"));
    if (ctx.args.has(QStringLiteral("header-row")))
        p.headerRow = int(cliInt(ctx, "header-row"));
    const QStringList columns = ctx.args.options(QStringLiteral("column"));
    // Any --column replaces the whole column map. With no --column at all, the kept columns stay.
    if (!columns.isEmpty())
        p.columns.clear();
    for (const QString &c : columns) {
        const auto [typed, spec] = pair(c, "column");
        // A typed name that PriceProfile::meaning does not know maps to an empty string. The error
        // then lists every accepted meaning.
        const QString meaning = PriceProfile::meaning(typed);
        if (meaning.isEmpty())
            throw UserError(QStringLiteral("--column: неизвестное значение «%1»; ожидается одно из: %2")
                                .arg(typed, PriceProfile::meanings().join(QStringLiteral(", "))));
        p.columns.insert(meaning, spec);
    }
    if (ctx.args.has(QStringLiteral("decimal")))
        p.decimal = ctx.args.option(QStringLiteral("decimal"));
    if (ctx.args.has(QStringLiteral("thousands")))
        p.thousands = ctx.args.option(QStringLiteral("thousands"));
    const QStringList words = ctx.args.options(QStringLiteral("stock-word"));
    if (!words.isEmpty())
        p.stockWords.clear();
    for (const QString &w : words) {
        const auto [word, number] = pair(w, "stock-word");
        bool ok = false;
        const int n = number.toInt(&ok);
        // The quantity must parse as a non-negative integer: "нет=0" is accepted, while "много=-1"
        // and "много=x" are rejected.
        if (!ok || n < 0)
            throw UserError(QStringLiteral("--stock-word: «%1» не является количеством").arg(number));
        // Stock words are stored simplified and lower-cased, so "  В  Наличии " is kept as "в
        // наличии".
        p.stockWords.insert(word.simplified().toLower(), n);
    }
    // Repeated --skip options replace the whole skip list rather than adding to it.
    if (ctx.args.has(QStringLiteral("skip")))
        p.skipWords = ctx.args.options(QStringLiteral("skip"));
    if (ctx.args.has(QStringLiteral("group")))
        p.group = ctx.args.option(QStringLiteral("group"));
    // The coefficient and the rates are stored as the text given, with no parsing here.
    if (ctx.args.has(QStringLiteral("coefficient")))
        p.coefficient = ctx.args.option(QStringLiteral("coefficient"));
    if (ctx.args.has(QStringLiteral("currency")))
        p.currency = ctx.args.option(QStringLiteral("currency")).trimmed().toUpper();
    if (ctx.args.has(QStringLiteral("rate")))
        p.rate = ctx.args.option(QStringLiteral("rate"));
    // Unlike the other list options, --rate-for merges into the kept map: codes are upper-cased,
    // an existing code gets the new rate, and other codes stay.
    for (const QString &r : ctx.args.options(QStringLiteral("rate-for"))) {
        const auto [code, rate] = pair(r, "rate-for");
        p.rates.insert(code.toUpper(), rate);
    }
    // A sample file fixes the header row the profile is chosen by.
    if (ctx.args.has(QStringLiteral("file"))) {
        // The sample is resolved against the profile as built so far. That is why this step comes
        // after every column and format option has been applied.
        std::unique_ptr<SheetReader> reader = SheetReader::open(ctx.args.option(QStringLiteral("file")));
        p.headers = SheetPriceImport::resolve(*reader, p).headers;
    }
    PriceProfiles::save(ctx.store(), p);
    ctx.out << "Профиль «" << p.name << "» сохранён\n";
    return 0;
}

const CliCommand priceProfileCommand(
    "price-profile",
    "price-profile list | show NAME | delete NAME | save NAME --supplier S [--sheet N] [--header-row N] "
    "--column MEANING=LETTER_OR_HEADER ... [--decimal ,] [--thousands \" \"] [--stock-word WORD=N ...] "
    "[--skip WORD ...] "
    "[--group CODE] [--coefficient K] [--currency C --rate R] [--rate-for CODE=R ...] [--file SAMPLE]",
    "профили прайс-листов поставщиков в их собственном виде (xlsx, xls, ods, csv): какой столбец что значит; "
    "MEANING: part, brand, name, group, price, currency, WH0 … WH8",
    [](CliContext &ctx) {
        // The first positional picks the action, and list is the only action that needs no profile
        // name.
        const QString action = ctx.args.positional(0);
        Store &store = ctx.store();
        if (action == QLatin1String("list")) {
            for (const PriceProfile &p : PriceProfiles::all(store))
                ctx.out << p.name << "\t" << p.supplier << "\n";
            return 0;
        }
        // A blank name is rejected before any lookup, so show, delete and save never run with an
        // empty name.
        const QString name = ctx.args.positional(1);
        if (name.trimmed().isEmpty())
            throw UserError(QStringLiteral("Не задано имя профиля"));
        if (action == QLatin1String("show")) {
            const auto p = PriceProfiles::find(store, name);
            if (!p)
                throw UserError(QStringLiteral("Нет профиля «%1»").arg(name));
            printProfile(ctx, *p);
            return 0;
        }
        if (action == QLatin1String("delete")) {
            // remove reports false when no profile has that name, and that becomes the same
            // not-found error that show gives.
            if (!PriceProfiles::remove(store, name))
                throw UserError(QStringLiteral("Нет профиля «%1»").arg(name));
            ctx.out << "Профиль «" << name << "» удалён\n";
            return 0;
        }
        if (action == QLatin1String("save"))
            return profileSave(ctx);
        // Reached for an empty or unknown action.
        throw UserError(QStringLiteral("price-profile: ожидается list, show, save или delete"));
    });

const CliCommand importPriceCommand(
    "import-price",
    "import-price FILE --supplier S [--profile NAME] [--dry-run] [--full] [--name SUPPLIER_NAME] [--date "
    "dd.MM.yyyy] "
    "[--on-known-short add|new|skip|stop]",
    "загрузить прайс-лист поставщика в его собственном виде (xlsx, xls, ods, csv) по профилю; без --profile "
    "профиль выбирается по строке заголовка; --dry-run показывает, что будет загружено, ничего не записывая",
    [](CliContext &ctx) {
        const QString file = ctx.args.positional(0);
        if (file.isEmpty())
            throw UserError(QStringLiteral("Не задан файл прайс-листа"));
        // The supplier is upper-cased, but the ownership check below compares without regard to
        // case anyway.
        const QString supplier = cliRequired(ctx, "supplier").toUpper();
        Store &store = ctx.store();

        SheetImportOptions o;
        o.file = file;
        if (ctx.args.has(QStringLiteral("profile"))) {
            const auto p = PriceProfiles::find(store, ctx.args.option(QStringLiteral("profile")));
            if (!p)
                throw UserError(
                    QStringLiteral("Нет профиля «%1»").arg(ctx.args.option(QStringLiteral("profile"))));
            // A named profile may only load its own supplier's file.
            if (p->supplier.compare(supplier, Qt::CaseInsensitive) != 0)
                throw UserError(
                    QStringLiteral("Профиль «%1» принадлежит поставщику %2").arg(p->name, p->supplier));
            o.profile = *p;
        } else {
            // Without --profile, the file is opened here only to read its header row for choosing
            // a profile. The reader is released when this block ends.
            std::unique_ptr<SheetReader> reader = SheetReader::open(file);
            const auto p = SheetPriceImport::chooseProfile(store, *reader, supplier);
            if (!p)
                throw UserError(
                    QStringLiteral("Ни один профиль поставщика %1 не подходит к строке заголовка файла; "
                                   "укажите --profile или сохраните профиль (price-profile save)")
                        .arg(supplier));
            o.profile = *p;
        }
        // The chosen profile is printed first, so a dry run or failed load still shows which one
        // was used.
        ctx.out << "Профиль:\t" << o.profile.name << "\n";
        o.supplierName = ctx.args.option(QStringLiteral("name"));
        // Without --date the price date is today.
        o.priceDate = cliDate(ctx, "date", QDate::currentDate());
        o.fullReload = ctx.args.has(QStringLiteral("full"));
        // The import directory is created before the path is set, so errors.log can be written on
        // a fresh program directory.
        QDir().mkpath(ctx.home().importDir());
        o.errorLog = QDir(ctx.home().importDir()).filePath(QStringLiteral("errors.log"));

        // The default "stop" maps to Abort, so any cross question ends the import unless
        // --on-known-short says otherwise.
        CliSheetListener listener(
            knownShort(ctx.args.option(QStringLiteral("on-known-short"), QStringLiteral("stop"))));
        SheetPriceImport import(store, listener);
        if (ctx.args.has(QStringLiteral("dry-run"))) {
            const SheetDryRun d = import.dryRun(o);
            // Rows read are the loaded rows plus the failed ones: 120 loaded and 3 failed print
            // 123.
            ctx.out << "Строк прочитано:\t" << d.loaded + d.failed << "\n";
            ctx.out << "Будет загружено:\t" << d.loaded << "\n";
            ctx.out << "Не загрузится:\t" << d.failed << "\n";
            ctx.out << "С нулевым наличием из-за ошибки (0004):\t" << d.warnings << "\n";
            ctx.out << "Новых позиций:\t" << d.newRows << "\n";
            ctx.out << "Изменится цена:\t" << d.priceChanged << "\n";
            // Only a full reload removes positions, so the retired count is shown only then.
            if (o.fullReload)
                ctx.out << "Будет удалено:\t" << d.counters.retired << "\n";
            if (d.crossQuestions > 0)
                ctx.out << "Вопросов о заменах:\t" << d.crossQuestions << "\n";
            if (d.supplierNew)
                ctx.out << "Новый поставщик:\t" << supplier << "\n";
            for (auto it = d.byCode.cbegin(); it != d.byCode.cend(); ++it)
                ctx.out << "Ошибка " << it.key() << ":\t" << it.value() << "\n";
            // One tab-separated line per preview row. Missing retail, purchase or old prices print
            // as "-".
            ctx.out << "Строка\tГруппа\tНомер\tНаименование\tЦена прайса\tРозница\tВход\tБыло\tОшибка\n";
            for (const SheetPreviewLine &p : d.preview)
                ctx.out << p.row << "\t" << p.group << "\t" << p.part << "\t" << p.name << "\t" << p.price
                        << "\t" << money(p.retail) << "\t" << money(p.purchase) << "\t" << money(p.oldRetail)
                        << "\t" << p.error << "\n";
            for (const QString &e : d.errorLines)
                ctx.out << "Журнал:\t" << e << "\n";
            // Flushing before the possible throw makes sure the whole summary is out before the
            // error line.
            ctx.out.flush();
            // A non-empty error means a real load would stop at that point, so the dry run ends
            // with a StoreError whose message is reduced to one line.
            if (!d.error.isEmpty())
                throw StoreError(QStringLiteral("Загрузка остановится: ") + cliOneLine(d.error));
            return 0;
        }
        // The real load writes to the store and its result is reported along with the error log
        // path.
        const PriceImportResult r = import.load(o);
        cliReportPriceImport(ctx, r, o.errorLog);
        return 0;
    },
    {QStringLiteral("dry-run"), QStringLiteral("full")});

} // namespace
