#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <atomic>
#include <functional>

// One data line of a UNI price list as it stands in the file.
struct UniLine
{
    qint64 number = 0;          // 1 for the first line after the header
    QByteArray raw;             // the bytes of the line without its line end, for the error log
    QList<QByteArrayView> fields; // raw fields split at TAB (code 9), not yet trimmed or decoded; views into raw
};

// The header line: UNIPRICE, supplier code, name, price date, coefficient, optional city codes.
struct UniHeader
{
    QString tag;
    QString supplier;            // upper-cased
    QString name;
    QString dateText;
    QString coefficientText;     // as written, e.g. "100" or "105,5"
    QStringList cityCodes;       // one per stock field, when the header has them
    bool isUniPrice() const { return tag == QLatin1String("UNIPRICE"); }
};

// A pure reader of the UNIPRICE format (Windows-1251, TAB-separated, CR LF lines; a lone LF and a last
// line without a line end are read as well). It touches no store: the caller gets each data line through
// a callback and decides what it means.
class UniReader
{
public:
    explicit UniReader(const QString &path);

    // Opens the file; throws UserError "Не могу найти указанный файл: " + name when it is missing.
    void open();
    // Reads and splits line 1. An empty file gives an empty header (tag "").
    UniHeader readHeader();
    // Calls onLine for each following line until the end, a false return or the cancel flag; progress is
    // called every `progressEvery` lines and once at the end with the lines read so far.
    // Returns false when it stopped early (callback or cancel).
    bool readLines(const std::function<bool(const UniLine &)> &onLine,
                   const std::function<void(qint64 lines, qint64 bytes, qint64 total)> &progress = {},
                   const std::atomic<bool> *cancel = nullptr, int progressEvery = 500);

    qint64 size() const { return m_file.size(); }

    // Field helpers shared by the import: Windows-1251 to text, and the trim of blanks and control
    // characters (every code up to 32) at both ends. NUL characters inside a field are dropped: no
    // store can keep them and no price list means them.
    static QString decode(QByteArrayView bytes);
    static QString field(QByteArrayView bytes);
    static UniHeader parseHeader(const QByteArray &line);
    // Splits into views of `line` (which must outlive them), reusing the list's storage.
    static void split(const QByteArray &line, QList<QByteArrayView> &fields);

private:
    bool nextLine(QByteArray &line);
    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    qint64 m_consumed = 0;
};
