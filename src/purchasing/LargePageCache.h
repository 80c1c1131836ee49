#pragma once

#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"

// For the duration of a pass over a whole table on SQLite: a page cache of 64 MB on this connection, so
// the pages of the table and its key index are read and written from memory instead of the system's file
// cache one by one. The connection's own size is put back however the pass ends.
class LargePageCache
{
public:
    explicit LargePageCache(Store &store)
        : m_store(store)
    {
        if (store.engine() != Engine::Sqlite)
            return;
        SqlQuery c(store, QStringLiteral("PRAGMA cache_size"));
        c.exec();
        if (c.next())
            m_previous = c.value(0).toString();
        store.execute(QStringLiteral("PRAGMA cache_size=-65536"));
    }
    ~LargePageCache()
    {
        if (m_previous.isEmpty())
            return;
        try {
            m_store.execute(QStringLiteral("PRAGMA cache_size=%1").arg(m_previous.toInt()));
        } catch (const StoreError &) {
            // The connection is failing anyway; its next statement says so.
        }
    }
    LargePageCache(const LargePageCache &) = delete;
    LargePageCache &operator=(const LargePageCache &) = delete;

private:
    Store &m_store;
    QString m_previous;
};
