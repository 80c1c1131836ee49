#include "apps/cli/CliCommand.h"
#include "documents/SummPropis.h"
#include "store/Money.h"
#include "store/StoreError.h"

namespace {

const CliCommand wordsCommand(
    "words", "words AMOUNT [--words-kopecks] [--dollars]",
    "написать сумму прописью (копейки цифрами; --words-kopecks: словами; --dollars: доллары и центы)",
    [](CliContext &ctx) {
        if (ctx.args.positionalCount() != 1)
            throw UserError(QStringLiteral("Укажите одну сумму, например: words 1234.56"));
        const std::optional<Money> amount = Money::tryParse(ctx.args.positional(0));
        if (!amount)
            throw UserError(QStringLiteral("Не сумма: %1").arg(ctx.args.positional(0)));
        ctx.out << SummPropis(*amount, !ctx.args.has(QStringLiteral("words-kopecks")),
                              ctx.args.has(QStringLiteral("dollars")))
                << "\n";
        return 0;
    },
    {QStringLiteral("words-kopecks"), QStringLiteral("dollars")});

} // namespace
