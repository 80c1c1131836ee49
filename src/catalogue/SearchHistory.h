#pragma once

#include <QStringList>

class Config;

// The last search texts, newest first, at most 20; kept in the configuration under SearchNr0 ... SearchNr19.
class SearchHistory
{
public:
    static constexpr int Capacity = 20;

    const QStringList &entries() const { return m_entries; }
    // A text not yet in the list goes to the top; the oldest entry drops out beyond the capacity.
    // Returns true when the list changed.
    bool add(const QString &text);

    // Reads SearchNr0, SearchNr1, ... until the first empty value, at most Capacity entries.
    void load(const Config &config);
    // Writes every entry under its position and clears the keys after the last one.
    void save(Config &config) const;

private:
    QStringList m_entries;
};
