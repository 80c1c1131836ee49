// The SQL console's dialect rewriter. Besides running without faults it must keep its promise of one
// statement per run: no ";" it lets through may end a statement as SQLite's own tokenizer reads the text.
#include "shell/SqlConsole.h"
#include "store/StoreError.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString statement = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
        QString out;
        try {
            out = SqlConsole::prepare(statement, engine);
        } catch (const StoreError &) {
            continue;
        }
        if (engine != Engine::Sqlite)
            continue;
        for (qsizetype i = out.indexOf(QLatin1Char(';')); i >= 0; i = out.indexOf(QLatin1Char(';'), i + 1)) {
            if (sqlite3_complete(out.left(i + 1).toUtf8().constData())) {
                std::fprintf(stderr, "a second statement passed: %s\n", qPrintable(out));
                std::abort();
            }
        }
    }
    return 0;
}
