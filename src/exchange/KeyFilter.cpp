#include "exchange/KeyFilter.h"

#include <QHashFunctions>

namespace {

constexpr int Probes = 7; // optimal for ten bits a key

// One hash of the key, and a second derived from it by a 64-bit mix; the probes are h1 + i * h2.
inline void hashes(QByteArrayView key, quint64 &h1, quint64 &h2)
{
    h1 = qHashBits(key.data(), size_t(key.size()), 0x9e3779b97f4a7c15ULL);
    quint64 x = h1 ^ (h1 >> 33);
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    h2 = x | 1;
}

} // namespace

KeyFilter::KeyFilter(qint64 expectedKeys)
{
    quint64 bits = 1024;
    while (bits < quint64(qMax<qint64>(expectedKeys, 1)) * 10)
        bits <<= 1;
    m_words.assign(bits / 64, 0);
    m_mask = bits - 1;
}

void KeyFilter::add(QByteArrayView key)
{
    quint64 h1, h2;
    hashes(key, h1, h2);
    for (int i = 0; i < Probes; ++i) {
        const quint64 bit = (h1 + quint64(i) * h2) & m_mask;
        m_words[bit >> 6] |= quint64(1) << (bit & 63);
    }
}

bool KeyFilter::mayContain(QByteArrayView key) const
{
    quint64 h1, h2;
    hashes(key, h1, h2);
    for (int i = 0; i < Probes; ++i) {
        const quint64 bit = (h1 + quint64(i) * h2) & m_mask;
        if (!(m_words[bit >> 6] & (quint64(1) << (bit & 63))))
            return false;
    }
    return true;
}
