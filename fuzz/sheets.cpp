// The readers of suppliers' own price list files (.xlsx, .ods and the text lists) over one input. The first
// byte picks the kind, the rest is the file.
#include "support/FuzzStore.h"

#include "exchange/sheets/SheetReader.h"
#include "store/StoreError.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const kinds[] = {"price.xlsx", "price.ods", "price.csv"};
    const QString file = FuzzShop::writeInput(QString::fromLatin1(kinds[data[0] % 3]), data + 1, size - 1);
    // Small limits, so a packed input cannot make the run slow rather than wrong.
    ZipLimits limits;
    limits.maxMemberBytes = 8 << 20;
    try {
        std::unique_ptr<SheetReader> reader = SheetReader::open(file, limits);
        const QStringList sheets = reader->sheetNames();
        for (int s = 0; s < sheets.size() && s < 4; ++s) {
            qint64 rows = 0, last = 0;
            reader->read(s, [&](const SheetRow &row) {
                // Rows come in order, numbered from 1, never blank.
                if (row.number <= last || row.isBlank())
                    std::abort();
                last = row.number;
                return ++rows < 100000;
            });
        }
    } catch (const UserError &) {
        // A refusal naming the file is the expected answer to a broken one.
    }
    return 0;
}
