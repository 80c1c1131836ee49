#pragma once

#include "store/Store.h"

#include <QMap>
#include <QString>
#include <QVariant>

class ProgramDir;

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

    // The store this configuration names, relative to the program directory.
    StoreConfig storeConfig(const ProgramDir &dir) const;
    static QString sqliteFileName();

private:
    QMap<QString, QVariant> m_values;
};
