#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The code page of every file the shop exchanges and of the reports. A character the code page lacks
// becomes "?" (a surrogate pair, one character, becomes one "?"); NUL stays NUL.
namespace Windows1251 {

// Writes the bytes of `text` at `out`, which has room for text.size() bytes; returns the end.
char *encode(QStringView text, char *out);
QByteArray encode(QStringView text);
// The text of bytes read from such a file.
QString decode(QByteArrayView bytes);

} // namespace Windows1251
