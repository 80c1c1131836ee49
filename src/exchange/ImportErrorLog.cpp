/*
 * Writes the import error log. open truncates the file and writes the head, entry appends one
 * refused line, and close writes the closing ruler and closes the file.
 */
#include "exchange/ImportErrorLog.h"

#include "store/StoreError.h"

namespace {

const QByteArray Dashes = "----+------+-------------------------------------------------------------------";

} // namespace

void ImportErrorLog::open(const QString &path)
{
    // Closing first ends a log that is still open with its ruler before the file name changes.
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StoreError(QStringLiteral("Не могу создать файл ") + path);
    m_file.write(Dashes + "\r\n" + "Err#|Line# |Contents\r\n" + Dashes + "\r\n");
}

void ImportErrorLog::entry(const char *code, qint64 lineNumber, const QByteArray &raw)
{
    QByteArray line(code);
    line += '|';
    line += QByteArray::number(lineNumber).rightJustified(6, '0');
    line += '|';
    line += raw;
    line += "\r\n";
    m_file.write(line);
}

void ImportErrorLog::close()
{
    if (m_file.isOpen()) {
        m_file.write(Dashes + "\r\n");
        m_file.close();
    }
}
