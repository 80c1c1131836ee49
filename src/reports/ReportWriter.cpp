#include "reports/ReportWriter.h"

#include "reports/ReportFormat.h"
#include "store/StoreError.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype FlushSize = 32 * 1024; // characters

} // namespace

QString noDataText() { return QStringLiteral("Нет данных за указанный период"); }

ReportWriter::ReportWriter(QString path)
    : m_path(std::move(path))
    , m_file(m_path)
    , m_encoder("windows-1251")
{
    if (!m_encoder.isValid())
        throw StoreError(QStringLiteral("Кодировка windows-1251 недоступна"));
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
    // Lines are encoded a block at a time: converting each line on its own costs more than the report's
    // formatting. The buffers keep their capacity, so a long report allocates nothing per block.
    m_bytes.resize(m_encoder.requiredSpace(m_text.size()));
    char *const begin = m_bytes.data();
    char *const end = m_encoder.appendToBuffer(begin, m_text);
    // A character Windows-1251 lacks comes out as SUB; text editors show "?" for it, as the system always
    // wrote such characters.
    if (std::memchr(begin, 0x1A, size_t(end - begin)) && !m_text.contains(QChar(0x1A)))
        std::replace(begin, end, '\x1A', '?');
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
    for (qsizetype i = start; i < m_text.size(); ++i) {
        const char16_t c = m_text[i].unicode();
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == 0)
            m_text[i] = QLatin1Char(' ');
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
