// The delivery file import into an incoming invoice over one input file.
#include "support/FuzzStore.h"

#include "exchange/InvoiceImport.h"
#include "shell/ActingUser.h"
#include "store/StoreError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = FuzzShop::writeInput(QStringLiteral("delivery.txt"), data, size);
    FuzzShop::Round round;
    try {
        InvoiceImport::run(FuzzShop::store(), ActingUser{QStringLiteral("buh"), QStringLiteral("B")},
                           FuzzShop::invoice(), file, FuzzShop::workDir(), [](const QString &) {});
    } catch (const StoreError &) {
    }
    return 0;
}
