#include "apps/cli/CliCommand.h"
#include "store/Store.h"
#include "upkeep/StoreCheck.h"

namespace {

const CliCommand checkCommand(
    "check", "check [--quiet]",
    "проверить базу: целостность, номера документов и счетчики, состояния единиц, суммы накладных, кроссы, "
    "корзины; код 1 при найденных ошибках",
    [](CliContext &ctx) {
        const bool quiet = ctx.args.has(QStringLiteral("quiet"));
        const CheckResult r = StoreCheck::run(ctx.store(), [&](const QString &stage) {
            if (!quiet) {
                ctx.err << stage << "\n";
                ctx.err.flush();
            }
        });
        for (const CheckProblem &p : r.problems)
            ctx.out << p.line() << "\n";
        for (const CheckProblem &p : r.summaries)
            ctx.out << p.line() << "\n";
        if (!r.ok()) {
            ctx.out << "Найдено ошибок: " << r.problems.size() + r.summaries.size() << "\n";
            return 1;
        }
        ctx.out << "ok: проверок " << r.checksRun << ", ошибок нет\n";
        return 0;
    },
    {QStringLiteral("quiet")});

} // namespace
