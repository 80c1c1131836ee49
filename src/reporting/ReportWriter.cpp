#include "reporting/ReportWriter.h"

#include "files/Windows1251.h"
#include "reporting/ReportFormat.h"
#include "store/StoreError.h"


namespace {

constexpr qsizetype FlushSize = 32 * 1024; // characters

} // namespace

QString noDataText() { return QStringLiteral("Нет данных за указанный период"); }

ReportWriter::ReportWriter(QString path)
    : m_path(std::move(path))
    , m_file(m_path)
{
    m_text.reserve(FlushSize + 1024);
}

ReportWriter::~ReportWriter()
{
    // A report that failed part-way leaves what it wrote: flush it, ignoring a second failure.
    if (m_file.isOpen()) {
        try {
            if (!m_text.isEmpty())
                writeBuffer();
        } catch (const StoreError &) {
            // Already failing: the first error is the one the user sees.
        }
        m_file.close();
    }
}

void ReportWriter::open()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StoreError(QStringLiteral("Не могу создать файл:\r%1\r%2").arg(m_path, m_file.errorString()));
}

void ReportWriter::fail()
{
    throw StoreError(QStringLiteral("Ошибка записи в файл:\r%1\r%2").arg(m_path, m_file.errorString()));
}

void ReportWriter::writeBuffer()
{
    // Lines are encoded a block at a time, into a buffer that keeps its capacity: a long report allocates
    // nothing per block. A character Windows-1251 lacks comes out as "?", as the system always wrote it.
    m_bytes.resize(m_text.size());
    char *const begin = m_bytes.data();
    char *const end = Windows1251::encode(m_text, begin);
    m_text.resize(0);
    const qint64 size = end - begin;
    if (m_file.write(begin, size) != size)
        fail();
}

void ReportWriter::line(const QString &text)
{
    if (!m_file.isOpen())
        open();
    const qsizetype start = m_text.size();
    m_text += text;
    // A value holding a line break, TAB or NUL would break the report's lines or shift its columns.
    QChar *const data = m_text.data();
    for (qsizetype i = start, end = m_text.size(); i < end; ++i) {
        const char16_t c = data[i].unicode();
        if (c <= u'\r' && (c == u'\r' || c == u'\n' || c == u'\t' || c == 0))
            data[i] = QLatin1Char(' ');
    }
    m_text += QLatin1String("\r\n");
    ++m_lines;
    if (m_text.size() >= FlushSize)
        writeBuffer();
}

void ReportWriter::ruler(const QList<int> &widths) { line(ReportFormat::ruler(widths)); }

void ReportWriter::tableHead(const QList<int> &widths, const QStringList &headings)
{
    ruler(widths);
    for (const QString &h : headings)
        line(h);
    ruler(widths);
}

void ReportWriter::noData()
{
    empty();
    line(noDataText());
}

void ReportWriter::finish()
{
    if (!m_file.isOpen())
        open();
    if (!m_text.isEmpty())
        writeBuffer();
    if (!m_file.flush())
        fail();
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        fail();
}
