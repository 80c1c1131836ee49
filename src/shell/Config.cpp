/*
 * Keeps section PRICE of an INI file as a map from key to QVariant. load copies every key of the
 * section once, the accessors read and write only that map, and save writes the whole map back
 * through QSettings. The typed getters lay defaults over value(). storeConfig turns the Engine,
 * Connection and DBPath keys into a StoreConfig and throws StoreError for values it cannot use.
 */
#include "shell/Config.h"

#include "shell/ProgramDir.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString section = QStringLiteral("PRICE");
}

Config Config::load(const QString &iniFile)
{
    Config c;
    // A missing file leaves the map empty, so every getter falls back to its default.
    if (!QFileInfo::exists(iniFile))
        return c;
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    for (const QString &key : ini.childKeys())
        c.m_values.insert(key, ini.value(key));
    return c;
}

void Config::save(const QString &iniFile) const
{
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        ini.setValue(it.key(), it.value());
    ini.endGroup();
    // sync writes the file now, so status() reports a failed write here and save throws instead of
    // losing the settings.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("Не удалось записать файл настроек %1").arg(iniFile));
}

QVariant Config::value(const QString &key, const QVariant &defaultValue) const
{
    return m_values.value(key, defaultValue);
}

void Config::setValue(const QString &key, const QVariant &value) { m_values.insert(key, value); }
bool Config::contains(const QString &key) const { return m_values.contains(key); }

QString Config::dbPath(const ProgramDir &dir) const
{
    const QString v = value(ConfigKey::DBPath).toString();
    // For example, an empty DBPath with the program directory /home/u/detalix gives
    // "/home/u/detalix/".
    return v.isEmpty() ? dir.path() + QLatin1Char('/') : v;
}

QString Config::netFilePath() const
{
    return value(ConfigKey::NETFilePath, QStringLiteral("C:\\")).toString();
}

QString Config::appUser() const
{
    const QString v = value(ConfigKey::AppUser).toString();
    return v.isEmpty() ? QStringLiteral("Admin") : v;
}

int Config::ekka() const { return value(ConfigKey::EKKA, 0).toInt(); }

bool Config::flag(const QString &key) const
{
    // " Yes " becomes "yes" and counts as true; "2", "on" or a missing key count as false.
    const QString v = value(key).toString().trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

void Config::setFlag(const QString &key, bool on) { setValue(key, on ? 1 : 0); }

bool Config::lookAlikeLetters() const
{
    // An absent key means on; a present key goes through flag, so an empty value turns it off.
    return !contains(ConfigKey::LookAlikeLetters) || flag(ConfigKey::LookAlikeLetters);
}

QStringList Config::searchHistory() const
{
    QStringList list;
    // Stops at the first empty entry, so a gap hides every later one; reads at most
    // searchHistorySize keys.
    for (int i = 0; i < searchHistorySize; ++i) {
        const QString v = value(ConfigKey::SearchNr + QString::number(i)).toString();
        if (v.isEmpty())
            break;
        list << v;
    }
    return list;
}

void Config::setSearchHistory(const QStringList &entries)
{
    // No bound here: a list of more than 20 entries writes SearchNr20 and beyond, keys that
    // searchHistory never reads back.
    for (int i = 0; i < entries.size(); ++i)
        setValue(ConfigKey::SearchNr + QString::number(i), entries.at(i));
}

QString Config::sqliteFileName() { return QStringLiteral("detalix.sqlite"); }

StoreConfig Config::storeConfig(const ProgramDir &dir) const
{
    StoreConfig sc;
    // Engine defaults to sqlite; trimming and lower-casing accept a value such as " PostgreSQL ".
    const QString engine = value(QStringLiteral("Engine"), QStringLiteral("sqlite")).toString().trimmed().toLower();
    if (engine == QLatin1String("postgres") || engine == QLatin1String("postgresql")) {
        sc.engine = Engine::Postgres;
        sc.pgConnection = value(QStringLiteral("Connection")).toString();
        // Refuses any Connection that contains "password" in any letter case, anywhere in the
        // string.
        if (sc.pgConnection.contains(QLatin1String("password"), Qt::CaseInsensitive))
            throw StoreError(QStringLiteral("Пароль базы данных не хранится в detalix.ini: "
                                            "укажите его в ~/.pgpass"));
    } else if (engine == QLatin1String("sqlite")) {
        sc.engine = Engine::Sqlite;
        QString dbPath = value(QStringLiteral("DBPath")).toString();
        if (dbPath.isEmpty())
            dbPath = dir.path();
        else if (QDir::isRelativePath(dbPath))
            dbPath = dir.file(dbPath);
        sc.sqliteFile = QDir(dbPath).filePath(sqliteFileName());
    } else {
        throw StoreError(QStringLiteral("Неизвестный вид базы данных Engine=%1 в detalix.ini").arg(engine));
    }
    return sc;
}
