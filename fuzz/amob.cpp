// The stock take-over from the old program's dBase table over one input file.
#include "support/FuzzStore.h"

#include "exchange/AmobImport.h"
#include "store/StoreError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = FuzzShop::writeInput(QStringLiteral("xmag2.dbf"), data, size);
    FuzzShop::Round round;
    try {
        AmobImport::run(FuzzShop::store(), QStringLiteral("A"), file);
    } catch (const StoreError &) {
    }
    return 0;
}
