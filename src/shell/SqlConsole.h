#pragma once

#include "store/Store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// The administrator's SQL console: runs one statement of his own at a time against the live store, on a
// connection of its own so that an open result never holds the program's transactions.
//
// What the console protects even though its job is to run any SQL: one statement per run (a second one
// hidden after ";" is refused on both engines alike); every run is its own transaction, rolled back on an
// error, so a PostgreSQL session never stays aborted; transaction control, ATTACH, DETACH and VACUUM
// (which write files anywhere) are refused — on SQLite by an authorizer on the connection as well.
class SqlConsole
{
public:
    // Opens the console's own connection to the store the configuration names.
    explicit SqlConsole(const StoreConfig &config);
    ~SqlConsole();

    // Only the administrator opens the console.
    static bool mayUse(const QString &level);
    // The console for a user of the level, refused with refusedText() for any but the administrator. The
    // command line opens it without a level: whoever runs it already has the store's own access.
    static std::unique_ptr<SqlConsole> openAs(const StoreConfig &config, const QString &level);
    static QString refusedText();

    // The command word: the first line trimmed and upper-cased, up to its first blank (empty when the
    // first line has no blank).
    static QString commandWord(const QString &statement);
    // The old dialect of the templates in the store's SQL: "name.db" table names become plain names and
    // double-quoted "dd.MM.yyyy" dates become date literals wherever they stand; other double-quoted text
    // stays an identifier (lower case on PostgreSQL, where every column of the store is lower case).
    // Throws UserError for more than one statement or a refused command.
    static QString prepare(const QString &statement, Engine engine);

    struct Outcome
    {
        QString word;
        bool opened = false;     // a SELECT whose rows can now be fetched
        QString log;             // "Open SELECT ...", "Execute  ...": the line before the outcome
        QString error;           // empty on success
        int rowsAffected = -1;
    };
    // Runs the statement as the console's "Выполнить" does: "SELECT" opens a result, anything else is
    // executed and committed. An error is returned, never thrown: the console stays usable.
    Outcome run(const QString &statement);
    // Like run(), but every statement that yields rows opens them (the command line's rule).
    Outcome runAny(const QString &statement);

    // The open result.
    bool isOpen() const;
    QStringList columns() const;
    // Up to max further rows of the open result; fewer at its end.
    QList<QVariantList> fetch(int max);
    bool atEnd() const;
    // Ends the open result and its transaction.
    void close();

    // Runs the statement again forward-only and writes its rows as text to the file: a first line of
    // the column names, then one line per row, TAB-separated, NULL empty (Windows-1251, CR LF). No row
    // writes no file. Returns the number of rows written. Throws StoreError/UserError.
    qint64 exportText(const QString &statement, const QString &path,
                      const std::function<bool()> &cancelled = {});

private:
    class Cursor;
    struct Connection;
    Outcome execute(const QString &statement, bool openAny);
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Cursor> m_cursor;
    StoreConfig m_config;
};
