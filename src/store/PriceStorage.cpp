/*
 * On PostgreSQL, sets fillfactor 60 on price; other engines change nothing.
 */
#include "store/PriceStorage.h"

#include "store/Store.h"

namespace PriceStorage {

void install(Store &store)
{
    if (store.engine() == Engine::Postgres)
        store.execute(QStringLiteral("ALTER TABLE price SET (fillfactor = 60)"));
}

} // namespace PriceStorage
