// The group and discount file import over one input file.
#include "support/FuzzStore.h"

#include "exchange/GroupExchange.h"
#include "store/StoreError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = FuzzShop::writeInput(QStringLiteral("groups.ung"), data, size);
    FuzzShop::Round round;
    try {
        GroupExchange::importFile(FuzzShop::store(), QStringLiteral("A"), file, FuzzShop::workDir());
    } catch (const StoreError &) {
    }
    return 0;
}
