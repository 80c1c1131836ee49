// The client file import over one input file.
#include "support/FuzzStore.h"

#include "exchange/ClientImport.h"
#include "shell/ActingUser.h"
#include "store/StoreError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = FuzzShop::writeInput(QStringLiteral("clients.txt"), data, size);
    FuzzShop::Round round;
    try {
        ClientImport::run(FuzzShop::store(), ActingUser{QStringLiteral("admin"), QStringLiteral("A")}, file,
                          [](const QString &, const QString &) {});
    } catch (const StoreError &) {
    }
    return 0;
}
