#pragma once

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class Store;
struct sqlite3_stmt;

// A statement prepared once and run many times with positional values, for the bulk paths of the
// imports, or once with named values over a long result, for the reports. On SQLite it drives the
// engine's own prepared statement directly (Qt's per-call binding, and its conversion of every column of
// every row, cost more than the row's own work there); on PostgreSQL it is a prepared QSqlQuery. Values:
// null, text, integers, reals. Errors throw StoreError with the store's message.
class BulkStatement
{
public:
    BulkStatement(Store &store, const QString &sql);
    ~BulkStatement();
    BulkStatement(const BulkStatement &) = delete;
    BulkStatement &operator=(const BulkStatement &) = delete;

    BulkStatement &add(const QVariant &value);
    BulkStatement &add(qint64 value);
    // A value that stays the same at this position for every row of the statement's use: bound the first
    // time only (the engine keeps bindings from row to row).
    BulkStatement &addKept(const QVariant &value);
    // Text bound without a QVariant on the way (the import's hot path); empty is NULL.
    BulkStatement &addText(const QString &value);
    // A value for the parameter written ":name" in the statement; a name the statement lacks is ignored.
    // Text drops NUL characters and binds empty as NULL, as every statement of the store does.
    BulkStatement &bind(const QString &name, const QVariant &value);
    // A text value in the form this statement binds fastest (UTF-8 bytes on SQLite); empty is NULL.
    QVariant text(const QString &value) const;
    BulkStatement &exec();
    bool next();
    QVariant value(int column) const;
    bool isNull(int column) const;
    // value(column).toString() without a QVariant on the way.
    QString text(int column) const;
    // SQLite only: sets `out` and returns true when the engine holds an integer in the column.
    bool integerAt(int column, qint64 &out) const;
    // The result's column names as the engine gives them (PostgreSQL folds them to lower case).
    QStringList columnNames() const;
    // SQLite only: a text column's UTF-8 bytes, valid until the next step.
    QByteArrayView bytes(int column) const;
    // UTF-8 of `value` in `buffer` (grown as needed, never shrunk), for hashing without allocations.
    static QByteArrayView utf8(const QString &value, QByteArray &buffer);
    int affected() const { return m_affected; }
    // Ends reading, so the statement holds no read lock between uses.
    void finish();

private:
    QString sqliteError() const;
    Store &m_store;
    sqlite3_stmt *m_stmt = nullptr;
    QSqlQuery m_q;
    // One buffer per parameter, reused from row to row: text is bound from it without the engine's copy.
    std::vector<QByteArray> m_buffers;
    std::vector<char> m_kept; // per parameter: holds a value bound by addKept
    void bindBytes(int i, const char *data, qsizetype size);
    void bindAt(int i, const QVariant &value);
    QByteArray &buffer(int i);
    int nextParameter(); // the next parameter's index; a kept value there is replaced
    int m_n = 0;
    int m_affected = 0;
    bool m_hasRow = false;
    bool m_first = false;
};
