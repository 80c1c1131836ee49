#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

class Store;
struct pg_conn;

// Streams rows into a PostgreSQL table with COPY ... FROM STDIN (text format) on the store's own
// connection, so the rows belong to the caller's open transaction. For bulk writes, where one statement
// per row would cost a round trip each:
//
//   PgCopy copy(store);
//   copy.begin(QStringLiteral("pg_temp.dx_stage"), {QStringLiteral("A"), QStringLiteral("B")});
//   copy.row({a, b});
//   copy.end();
//
// Values follow the store's binding rules: a null value or an empty string is NULL; integers, booleans,
// dates (ISO) and times as the server reads them; everything else as UTF-8 text. The table and column
// names are part of the statement text: pass names written in the code, never outside input.
// Errors (the server's, including a failing row's constraint) throw StoreError with the message the
// store gives for the same error in a statement; the connection is left ready for the next statement.
class PgCopy
{
public:
    // Throws StoreError when the store is not an open PostgreSQL store.
    explicit PgCopy(Store &store);
    // An unfinished COPY is abandoned: the server discards its rows (and fails the transaction).
    ~PgCopy();
    PgCopy(const PgCopy &) = delete;
    PgCopy &operator=(const PgCopy &) = delete;

    void begin(const QString &table, const QStringList &columns);
    PgCopy &row(const QVariantList &values);
    // Sends the rest and waits for the server's answer; returns the number of rows copied.
    qint64 end();

    bool active() const { return m_active; }

private:
    void send();
    void abandon(const char *reason);

    Store &m_store;
    pg_conn *m_conn = nullptr;
    QByteArray m_buffer;
    int m_columns = 0;
    bool m_active = false;
};
