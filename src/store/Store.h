#pragma once

#include "store/Dialect.h"

#include <QSqlDatabase>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>

struct sqlite3;

struct StoreConfig
{
    Engine engine = Engine::Sqlite;
    QString sqliteFile;     // the database file for SQLite
    QString pgConnection;   // libpq key/value string or "service=..."; never holds a password
    bool create = false;    // SQLite: create the file when it does not exist (init, tests)
};

// The gateway to the store: one per thread, owning its connection. Statements go through SqlQuery,
// which binds values (never pasted into the text) and turns engine errors into StoreError.
class Store
{
public:
    explicit Store(StoreConfig config);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Connects; throws StoreError with the engine's message. A file that is not a database fails here.
    void open();
    void close();
    bool isOpen() const;

    const StoreConfig &config() const { return m_config; }
    Engine engine() const { return m_config.engine; }
    const Dialect &dialect() const { return m_dialect; }
    QSqlDatabase &database() { return m_db; }

    // Runs a statement without parameters (DDL, pragmas). Throws StoreError.
    void execute(const QString &sql);

    bool inTransaction() const { return m_depth > 0; }

    // Statements sent to the engine over this connection so far (each costs a round trip on a
    // server): benchmarks and tests read the difference around an action.
    qint64 statementCount() const { return m_statements; }
    void countStatement() { ++m_statements; }

    // Names a change for the open windows of the other workstations (see ChangeFeed). Inside a
    // transaction it goes out with the commit and is dropped with a rollback; each topic once.
    void announce(const QString &topic);
    // Called after each commit on this connection with the topics it announced, so that the windows of
    // this workstation showing what changed reload as well as those of the others. A listener must not
    // use the store: it is called from inside commit().
    using CommitListener = std::function<void(const QSet<QString> &)>;
    int addCommitListener(CommitListener listener);
    void removeCommitListener(int id);
    // The PostgreSQL notification channel of this store: one per schema, as several stores may share a
    // database. Empty on SQLite.
    const QString &changeChannel() const { return m_changeChannel; }

    // Used by Transaction: nested levels become savepoints.
    void begin();
    void commit();
    void rollback();

    // Turns an engine error into the message the user sees, naming table and column for width, range
    // and required-value violations.
    static QString describeError(const QString &engineText);

    // Registers the functions every SQLite connection to a store needs (dx_upper, which the
    // case-insensitive indexes use). Tools that open the file with SQLite's own interface call it too.
    static void registerSqliteFunctions(sqlite3 *db);
    // The engine's own handle of an open SQLite connection (online backup, bulk statements); null on
    // PostgreSQL. Owned by the connection.
    sqlite3 *sqliteHandle();

private:
    void configureSqlite();
    void configurePostgres();
    void sendAnnouncements();
    void tellListeners(const QSet<QString> &topics);
    StoreConfig m_config;
    Dialect m_dialect;
    QString m_connectionName;
    QSqlDatabase m_db;
    int m_depth = 0;
    qint64 m_statements = 0;
    QSet<QString> m_announced;
    std::map<int, CommitListener> m_listeners;
    int m_nextListener = 0;
    QString m_changeChannel;
};
