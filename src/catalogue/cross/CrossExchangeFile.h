#pragma once

#include <QSqlDatabase>
#include <QString>

// The cross-reference exchange table "cross.db": an SQLite database file with one table `cross`
// (RECNO unique row number, PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER = the file's group number as decimal
// text, PROCESSED unused). It lives in the import directory and shrinks as the import handles its groups.
class CrossExchangeFile
{
public:
    static QString fileName() { return QStringLiteral("cross.db"); }

    // Opens the file for the import, exclusively (one workstation imports from it at a time), and adds the
    // indexes on RECNO and CROSSNUMBER where missing. Throws StoreError when the file is missing or is
    // not such a table.
    explicit CrossExchangeFile(const QString &path);
    ~CrossExchangeFile();
    CrossExchangeFile(const CrossExchangeFile &) = delete;
    CrossExchangeFile &operator=(const CrossExchangeFile &) = delete;

    QSqlDatabase &database() { return m_db; }
    void execute(const QString &sql);

    // Builds a new exchange file from tab-separated text lines "group number TAB part number [TAB short
    // number]"; the short number is computed when absent. Replaces an existing file. Returns the row count.
    // Lines with fewer than two fields or an empty part number are refused with their line number.
    static int build(const QString &path, const QStringList &lines);
    static void createTable(QSqlDatabase &db);

private:
    QString m_connection;
    QSqlDatabase m_db;
};
