/*
 * Adds the "search" command. It normalises the typed number and looks it up, records the search as
 * unmet demand whether or not it was found, and prints the replacement variants with their marks.
 * It then prints the supplier price rows of the first variant, with one stock column per warehouse
 * in the current layout. Notes about spelling or a cut list go to stderr, so stdout holds only the
 * tables.
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "catalogue/LostDemand.h"
#include "catalogue/PartSearch.h"
#include "shell/Config.h"
#include "shell/setup/Warehouses.h"
#include "store/Schema.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

namespace {

const CliCommand searchCommand(
    "search", "search NUMBER [--user NAME]",
    "найти запчасть по номеру: варианты замен и цены поставщиков по первому варианту (через табуляцию); "
    "поиск записывается в неудовлетворенный спрос (от имени --user, если задан)",
    [](CliContext &ctx) {
        if (ctx.args.positionalCount() < 1)
            throw UserError(QStringLiteral("Не задан номер для поиска"));
        // The user is optional here, but a named one must be who he says he is before his name is recorded.
        const QString user = ctx.args.has(QStringLiteral("user")) ? cliUser(ctx).name : QString();
        const QString typed = ctx.args.positional(0);
        // The typed text is kept for the demand record, while the normalised text drives the
        // lookup.
        const QString text = PartSearch::searchText(typed);
        const SearchResult r = PartSearch::find(ctx.store(), text, ctx.config().lookAlikeLetters());
        // Recorded before the found check, so fruitless searches are recorded too, under an empty
        // user name when --user is absent.
        LostDemand::record(ctx.store(), user, typed, r);
        if (!r.found()) {
            ctx.out << PartSearch::notFoundText() << "\n";
            return 0;
        }
        // A match found under another spelling is announced on stderr, keeping stdout to the
        // tables.
        if (r.spelling != Spelling::AsTyped)
            ctx.err << r.foundLabel() << "\n";
        ctx.out << "Варианты замен\n";
        for (const QString &v : r.variants) {
            const QString mark = r.markOf(v);
            // The mark is appended after a TAB only when it is non-empty.
            ctx.out << v << (mark.isEmpty() ? QString() : QLatin1Char('\t') + mark) << "\n";
        }
        if (r.cut)
            ctx.err << cliOneLine(PartSearch::tooManyText()) << "\n";
        ctx.out << "\n";

        // The header and each row are built in the same order: five price fields, one column per
        // warehouse, then supplier and date. Both loops run over the same whs list, so the columns
        // stay aligned.
        const QList<WarehouseColumn> whs = Warehouses::layout(ctx.store());
        auto label = [](const char *column) { return Schema::label(QStringLiteral("price"), QString::fromLatin1(column)); };
        QStringList header = {label("PARTNUMBER"), label("GROUPCODE"), label("PARTNAME"), label("PRICE"),
                              label("ROZNICA")};
        for (const WarehouseColumn &w : whs)
            header << w.label();
        header << label("SUPNAME") << label("PRICEDATA");
        ctx.out << header.join(QLatin1Char('\t')) << "\n";
        for (const PriceRow &p : PartSearch::priceRows(ctx.store(), r.variants.first())) {
            QStringList row = {p.partNumber, p.groupCode, p.partName, p.price.toPlainString(), p.roznica.toPlainString()};
            for (const WarehouseColumn &w : whs)
                row << QString::number(p.wh[size_t(w.number)]);
            row << p.supName << StoreDates::format(p.priceDate);
            ctx.out << row.join(QLatin1Char('\t')) << "\n";
        }
        return 0;
    });

} // namespace
