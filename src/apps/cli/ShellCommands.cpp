/*
 * Defines two commands: sql runs one statement through SqlConsole on the configured store and
 * prints the result tab-separated or exports it to a file, and version prints the product name,
 * version line and comment from AboutInfo.
 */
#include "apps/cli/CliCommand.h"
#include "shell/AboutInfo.h"
#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "shell/SqlConsole.h"
#include "store/StoreError.h"

#include <QCoreApplication>

namespace {

const CliCommand sqlCommand(
    "sql", "sql [--out FILE] STATEMENT",
    "выполнить один SQL-оператор, как SQL-консоль, и напечатать результат через табуляцию (--out: выгрузить "
    "его в файл Windows-1251)",
    [](CliContext &ctx) {
        const QString statement = ctx.args.positional(0);
        if (statement.trimmed().isEmpty())
            throw UserError(QStringLiteral("Не задан SQL-оператор"));
        // The console opens its own connection from the configuration rather than using
        // ctx.store().
        SqlConsole console(ctx.config().storeConfig(ctx.home()));
        const QString out = ctx.args.option(QStringLiteral("out"));
        if (!out.isEmpty()) {
            const qint64 rows = console.exportText(statement, out);
            // The row count is always printed, but the file path only when at least one row was
            // exported.
            ctx.out << "Выгружено строк: " << rows << (rows ? "\t" + out : QString()) << "\n";
            return 0;
        }
        const SqlConsole::Outcome o = console.runAny(statement);
        if (!o.error.isEmpty())
            throw StoreError(o.error);
        // A statement that opens no result set only reports the rows it changed, and a negative
        // count prints as 0.
        if (!o.opened) {
            ctx.out << "Изменено строк: " << std::max(o.rowsAffected, 0) << "\n";
            return 0;
        }
        ctx.out << console.columns().join(QLatin1Char('\t')) << "\n";
        while (true) {
            // Rows are fetched in pages of 256 until an empty page comes back. NULL prints as an
            // empty field, so it looks the same as an empty string.
            const QList<QVariantList> page = console.fetch(256);
            if (page.isEmpty())
                break;
            for (const QVariantList &row : page) {
                QStringList values;
                for (const QVariant &v : row)
                    values << (v.isNull() ? QString() : v.toString());
                ctx.out << values.join(QLatin1Char('\t')) << "\n";
            }
        }
        console.close();
        return 0;
    });

const CliCommand versionCommand(
    "version", "version", "напечатать название, версию и комментарий программы, как окно «О программе»",
    [](CliContext &ctx) {
        const AboutInfo a = AboutInfo::fromBuild(QString(), QCoreApplication::applicationDirPath());
        ctx.out << "Название\t" << a.productName << "\n";
        ctx.out << "Версия\t" << a.versionLine << "\n";
        // The link gets its own tab-separated field only when it is non-empty.
        ctx.out << "Комментарий\t" << a.comment << (a.link.isEmpty() ? QString() : "\t" + a.link) << "\n";
        return 0;
    });

} // namespace
