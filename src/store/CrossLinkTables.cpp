/*
 * For each of the three link tables, runs the dialect's existence query and creates the table only
 * when no row comes back, so a second run changes nothing.
 */
#include "store/CrossLinkTables.h"

#include "store/Migrations.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

void CrossLinkTables::install(Store &store)
{
    for (const char *table : {"crosslog", "crossveto", "crossreplace"}) {
        const QString name = QString::fromLatin1(table);
        SqlQuery q(store, store.dialect().tableExistsQuery());
        q.bind(QStringLiteral("name"), name).exec();
        if (!q.next())
            Migrations::createTable(store, name);
    }
}
