#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The error log of the imports ("errors.log", "errorprih.log"): rewritten at every import, a head of a
// ruler, "Err#|Line# |Contents" and the ruler, one entry per refused line with the line's bytes as read,
// and the ruler at the end. Lines end with CR LF.
class ImportErrorLog
{
public:
    ImportErrorLog() = default;
    ~ImportErrorLog() { close(); }
    ImportErrorLog(const ImportErrorLog &) = delete;
    ImportErrorLog &operator=(const ImportErrorLog &) = delete;

    // Rewrites the file with the head; throws StoreError "Не могу создать файл " + path.
    void open(const QString &path);
    // code + "|" + the line number with six digits + "|" + the line.
    void entry(const char *code, qint64 lineNumber, const QByteArray &raw);
    // Writes the closing ruler once.
    void close();
    bool isOpen() const { return m_file.isOpen(); }

private:
    QFile m_file;
};
