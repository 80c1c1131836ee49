#include "files/Windows1251.h"

#include <QStringDecoder>
#include <array>

namespace {

// Windows-1251 byte of every BMP character, 0 where the code page has none. Built once from the codec
// itself by a round trip, so no hand-made table can drift from what readers decode.
const std::array<unsigned char, 65536> &table()
{
    static const std::array<unsigned char, 65536> t = [] {
        std::array<unsigned char, 65536> bytes{};
        QStringDecoder decode("windows-1251");
        for (int b = 1; b < 256; ++b) {
            const char byte = char(b);
            const QString back = decode(QByteArrayView(&byte, 1));
            if (back.size() == 1 && back[0] != QChar::ReplacementCharacter)
                bytes[back[0].unicode()] = static_cast<unsigned char>(b);
        }
        return bytes;
    }();
    return t;
}

} // namespace

char *Windows1251::encode(QStringView text, char *out)
{
    const auto &bytes = table();
    const QChar *s = text.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate())
            ++i; // one character outside the BMP: one "?"
        const unsigned char b = bytes[c];
        *out++ = b ? char(b) : '?';
    }
    return out;
}

QByteArray Windows1251::encode(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(encode(text, out.data()) - out.constData());
    return out;
}

QString Windows1251::decode(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoder(bytes);
}
