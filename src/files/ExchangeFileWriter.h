#pragma once

#include "store/Money.h"

#include <QDate>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <optional>

// Writes one exchange file (price lists, group lists, order files, invoice exports): Windows-1251, every
// line ended by CR LF. The lines go to a temporary file beside the target, which commit() renames into
// place after the last line, so a failed or abandoned export leaves the previous file as it was.
// TAB, CR and LF inside a field (and NUL anywhere) become blanks, so a value can never break the file's
// layout; characters that Windows-1251 lacks become "?".
class ExchangeFileWriter
{
public:
    // Opens the temporary file; throws StoreError naming the path when the directory cannot be written.
    explicit ExchangeFileWriter(QString path);
    ~ExchangeFileWriter();
    ExchangeFileWriter(const ExchangeFileWriter &) = delete;
    ExchangeFileWriter &operator=(const ExchangeFileWriter &) = delete;

    const QString &path() const { return m_path; }
    // A whole line; CR, LF and NUL inside it become blanks (TAB stays: the caller may have built a TAB line).
    void line(const QString &text);
    // The fields joined by the separator, each cleaned of TAB, CR and LF.
    void fields(const QStringList &values, QChar separator = QLatin1Char('\t'));
    // Renames the finished file into place; throws StoreError when that fails (the old file stays).
    void commit();
    qint64 linesWritten() const { return m_lines; }

    static QString cleanField(const QString &value);
    // The bytes of a text in Windows-1251, "?" for what the code page lacks.
    static QByteArray encode(const QString &text);

    // Values as the store renders them as text: the shortest form with "," ("100", "12,5", "123,45"),
    // dates "dd.MM.yyyy", a missing value empty.
    static QString money(Money value);
    static QString money(std::optional<Money> value);
    static QString date(const QDate &value);

private:
    [[noreturn]] void fail(const QString &what);
    QString m_path;
    QSaveFile m_file;
    qint64 m_lines = 0;
    bool m_committed = false;
};
