#pragma once

#include <QByteArrayView>
#include <vector>

// A set of byte strings that answers "certainly absent" or "perhaps present" (a Bloom filter, about 1 %
// false answers at ten bits a key). The price import keeps one of the dictionary's part numbers and one of
// its short numbers, so that a large list of new parts skips two index searches a line.
class KeyFilter
{
public:
    explicit KeyFilter(qint64 expectedKeys);
    void add(QByteArrayView key);
    bool mayContain(QByteArrayView key) const;

private:
    std::vector<quint64> m_words;
    quint64 m_mask = 0; // bit count - 1 (a power of two)
};
