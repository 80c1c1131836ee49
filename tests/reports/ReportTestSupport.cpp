/*
 * Loads report files as raw bytes, finds expected copies under the test data directory, and
 * decodes Windows-1251 text for failure messages.
 */
#include "ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace ReportTest {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unopenable file yields an empty array, so a missing expected file fails as a mismatch.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray expectedFile(const QString &name)
{
    return readFile(QDir(QStringLiteral(DETALIX_TEST_DATA_DIR "/reports/expected")).filePath(name));
}

QString decoded(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

} // namespace ReportTest
