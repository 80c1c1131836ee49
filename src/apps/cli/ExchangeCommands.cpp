#include "apps/cli/CliCommand.h"
#include "exchange/PriceImport.h"
#include "shell/ProgramDir.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The cross dialog's answer for a headless load: the same choice for every new part whose short number
// is already known. "add" takes the first (lowest) number, which the dialog shows as current.
class CliPriceListener : public PriceImportListener
{
public:
    explicit CliPriceListener(CrossAnswer::Kind kind) : m_kind(kind) {}
    CrossAnswer askCross(const QString &, const QString &, const QStringList &numbers) override
    {
        return CrossAnswer{m_kind, m_kind == CrossAnswer::Add ? numbers.value(0) : QString()};
    }

private:
    CrossAnswer::Kind m_kind;
};

CrossAnswer::Kind knownShortAnswer(const QString &value)
{
    if (value == QLatin1String("add"))
        return CrossAnswer::Add;
    if (value == QLatin1String("new"))
        return CrossAnswer::New;
    if (value == QLatin1String("skip"))
        return CrossAnswer::Skip;
    if (value == QLatin1String("stop"))
        return CrossAnswer::Abort;
    throw UserError(QStringLiteral("--on-known-short: ожидается add, new, skip или stop"));
}

const CliCommand importUniCommand(
    "import-uni", "import-uni FILE [--coefficient K] [--date dd.MM.yyyy] [--full] [--on-known-short add|new|skip|stop]",
    "загрузить прайс-лист поставщика формата UNIPRICE; ошибки строк пишутся в import/errors.log",
    [](CliContext &ctx) {
        const QString file = ctx.args.positional(0);
        if (file.isEmpty())
            throw UserError(QStringLiteral("Не задан файл прайс-листа"));
        const CrossAnswer::Kind answer =
            knownShortAnswer(ctx.args.option(QStringLiteral("on-known-short"), QStringLiteral("stop")));
        Store &store = ctx.store();
        const UniFileInfo info = PriceImport::inspect(store, file);

        PriceImportOptions o;
        o.file = file;
        o.supplierName = info.header.name;
        o.coefficient = info.coefficient;
        if (ctx.args.has(QStringLiteral("coefficient")))
            o.coefficient = Money::parse(ctx.args.option(QStringLiteral("coefficient")));
        o.priceDate = info.priceDate.isValid() ? info.priceDate : QDate::currentDate();
        if (ctx.args.has(QStringLiteral("date"))) {
            o.priceDate = StoreDates::parse(ctx.args.option(QStringLiteral("date")));
            if (!o.priceDate.isValid())
                throw UserError(QStringLiteral("--date: ожидается дата дд.ММ.гггг"));
        }
        o.fullReload = ctx.args.has(QStringLiteral("full"));
        QDir().mkpath(ctx.home().importDir());
        o.errorLog = QDir(ctx.home().importDir()).filePath(QStringLiteral("errors.log"));

        CliPriceListener listener(answer);
        PriceImport import(store, listener);
        const PriceImportResult r = import.run(o);
        if (r.supplierAdded)
            ctx.out << QString(r.supplierMessage()).replace(QLatin1Char('\r'), QLatin1Char('\n')) << "\n";
        ctx.out << "Обработано:\t" << r.counters.lines << "\n";
        ctx.out << "Ошибок:\t" << r.counters.errors << "\n";
        ctx.out << "Удаление, обработано:\t" << r.counters.examined << "\n";
        ctx.out << "Удалено:\t" << r.counters.retired << "\n";
        ctx.out << "Журнал ошибок:\t" << QDir::toNativeSeparators(o.errorLog) << "\n";
        ctx.out.flush();
        if (!r.error.isEmpty())
            throw StoreError(QStringLiteral("Загрузка остановлена на строке %1: %2")
                                 .arg(r.errorLine, 6, 10, QLatin1Char('0'))
                                 .arg(QString(r.error).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        if (r.aborted)
            throw UserError(QStringLiteral("Загрузка остановлена: номер уже известен (0006), строка %1")
                                .arg(r.counters.lines, 6, 10, QLatin1Char('0')));
        return 0;
    },
    {QStringLiteral("full")});

} // namespace
