#pragma once

class Store;

// RAII unit of work: `Transaction tx(store); ...; tx.commit();` The destructor rolls back unless committed,
// so an operation that throws half-way leaves nothing changed. Nested transactions become savepoints.
class Transaction
{
public:
    explicit Transaction(Store &store);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Store &m_store;
    bool m_done = false;
};
