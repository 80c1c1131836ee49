#pragma once

#include "store/Store.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class ProgramDir;

// Keys of section "PRICE" that the shell reads and writes.
namespace ConfigKey {
inline const QString DBPath = QStringLiteral("DBPath");
// Kept only so the value a user put there survives: the store needs no engine control directory.
inline const QString NETFilePath = QStringLiteral("NETFilePath");
inline const QString AppUser = QStringLiteral("AppUser");
inline const QString SearchNr = QStringLiteral("SearchNr"); // followed by the index 0, 1, ...
inline const QString EKKA = QStringLiteral("EKKA");
inline const QString ShowPrice = QStringLiteral("ShowPrice");
inline const QString ShowGroup = QStringLiteral("ShowGroup");
inline const QString Exists = QStringLiteral("Exists");
inline const QString ShowWH = QStringLiteral("ShowWH"); // followed by 0 ... 8
// A number that finds nothing is tried again with look-alike letters of the other alphabet (default on).
inline const QString LookAlikeLetters = QStringLiteral("LookAlikeLetters");
} // namespace ConfigKey

// The configuration file detalix.ini, section "PRICE": read whole at start-up, kept in memory, written
// back once at exit. Beside the keys the screens use, it holds the store keys: `Engine` ("sqlite" or
// "postgres"), `Connection` (a libpq connection string; the password comes from ~/.pgpass, never from here)
// and `DBPath` (the directory of the SQLite store file).
class Config
{
public:
    Config() = default;
    // Reads the file if it exists; a missing file or section gives the defaults.
    static Config load(const QString &iniFile);
    void save(const QString &iniFile) const;

    QVariant value(const QString &key, const QVariant &defaultValue = {}) const;
    void setValue(const QString &key, const QVariant &value);
    bool contains(const QString &key) const;

    // Typed keys with their defaults.
    QString dbPath(const ProgramDir &dir) const;     // default: the program directory, ending with "/"
    QString netFilePath() const;                      // default "C:\" as the old installations wrote it
    QString appUser() const;                          // default "Admin"
    int ekka() const;                                 // default 0
    bool flag(const QString &key) const;              // logical keys, default false
    bool lookAlikeLetters() const;                    // default true
    void setFlag(const QString &key, bool on);

    static constexpr int searchHistorySize = 20;
    // SearchNr0, SearchNr1, ... up to the first empty value, at most 20 entries.
    QStringList searchHistory() const;
    // Writes every entry under its position; keys beyond the list are left as they were.
    void setSearchHistory(const QStringList &entries);

    // The store this configuration names, relative to the program directory.
    StoreConfig storeConfig(const ProgramDir &dir) const;
    static QString sqliteFileName();

private:
    QMap<QString, QVariant> m_values;
};
