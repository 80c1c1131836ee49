/*
 * Creates the pricerule table only when the dialect's existence query, bound with that name,
 * returns no row.
 */
#include "store/PriceRuleTable.h"

#include "store/Migrations.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

void PriceRuleTable::install(Store &store)
{
    const QString name = QStringLiteral("pricerule");
    SqlQuery q(store, store.dialect().tableExistsQuery());
    q.bind(QStringLiteral("name"), name).exec();
    if (!q.next())
        Migrations::createTable(store, name);
}
