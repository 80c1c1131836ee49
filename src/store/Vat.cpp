/*
 * Reads NDS from the first settings row into a Vat; no row gives 0.
 */
#include "store/Vat.h"

#include "store/SqlQuery.h"

Vat Vat::fromSettings(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT NDS FROM settings"));
    q.exec();
    return Vat(q.next() ? int(q.integer(QStringLiteral("NDS"))) : 0);
}
