#include "store/Transaction.h"

#include "store/Store.h"

Transaction::Transaction(Store &store)
    : m_store(store)
{
    m_store.begin();
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_store.rollback();
        } catch (...) {
            // A failed rollback leaves the engine to discard the transaction with the connection.
        }
    }
}

void Transaction::commit()
{
    m_store.commit();
    m_done = true;
}
