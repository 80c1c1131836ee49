#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// Writes the lines of one report file: Windows-1251, each line ended by CR LF, an existing file of the
// same name overwritten. The file is created at the first line (or at finish()), so a report whose
// queries fail before it writes leaves the previous file alone. Lines go straight to the file: memory does
// not grow with the number of rows. A failure throws StoreError with the text the user sees; whatever
// was written stays in the file.
class ReportWriter
{
public:
    explicit ReportWriter(QString path);
    ~ReportWriter();
    ReportWriter(const ReportWriter &) = delete;
    ReportWriter &operator=(const ReportWriter &) = delete;

    const QString &path() const { return m_path; }

    void line(const QString &text = {});
    void empty() { line(); }
    // A ruler of dash runs of the given widths with "+" between them.
    void ruler(const QList<int> &widths);
    // The head of a table: a ruler, the heading lines, the ruler again.
    void tableHead(const QList<int> &widths, const QStringList &headings);
    // The "no data" rule: an empty line and "Нет данных за указанный период".
    void noData();

    // Creates the file if no line was written, flushes and closes it. Throws StoreError on failure.
    void finish();
    qint64 linesWritten() const { return m_lines; }

private:
    void open();
    void writeBuffer();
    [[noreturn]] void fail();
    QString m_path;
    QFile m_file;
    QString m_text;    // lines not yet encoded
    QByteArray m_bytes; // their encoding
    qint64 m_lines = 0;
};

// The text of the "no data" rule.
QString noDataText();
