/*
 * Keeps the most recent search texts, newest first and capped at Capacity, and moves them to and
 * from configuration keys numbered by position.
 */
#include "catalogue/SearchHistory.h"

#include "shell/Config.h"

namespace {
QString key(int i) { return QStringLiteral("SearchNr%1").arg(i); }
} // namespace

bool SearchHistory::add(const QString &text)
{
    // An empty text, or one already listed, leaves the list and its order unchanged.
    if (text.isEmpty() || m_entries.contains(text))
        return false;
    m_entries.prepend(text);
    while (m_entries.size() > Capacity)
        m_entries.removeLast();
    return true;
}

void SearchHistory::load(const Config &config)
{
    m_entries.clear();
    for (int i = 0; i < Capacity; ++i) {
        const QString v = config.value(key(i)).toString();
        // An empty value ends the list, so a cleared key hides every entry after it.
        if (v.isEmpty())
            break;
        m_entries << v;
    }
}

void SearchHistory::save(Config &config) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        config.setValue(key(i), m_entries.at(i));
    // A shorter list than the one read must not leave stale entries behind it.
    for (int i = int(m_entries.size()); i < Capacity + 1; ++i)
        if (config.contains(key(i)))
            config.setValue(key(i), QString());
}
