#include "reports/ReportWriter.h"

#include "reports/ReportFormat.h"
#include "store/StoreError.h"

namespace {

constexpr qsizetype FlushSize = 64 * 1024;

} // namespace

QString noDataText() { return QStringLiteral("Нет данных за указанный период"); }

ReportWriter::ReportWriter(QString path)
    : m_path(std::move(path))
    , m_file(m_path)
    , m_encoder("windows-1251")
{
    if (!m_encoder.isValid())
        throw StoreError(QStringLiteral("Кодировка windows-1251 недоступна"));
}

ReportWriter::~ReportWriter()
{
    // A report that failed part-way leaves what it wrote: flush it, ignoring a second failure.
    if (m_file.isOpen()) {
        if (!m_buffer.isEmpty())
            m_file.write(m_buffer);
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
    const qint64 size = m_buffer.size();
    const qint64 written = m_file.write(m_buffer);
    m_buffer.clear();
    if (written != size)
        fail();
}

void ReportWriter::line(const QString &text)
{
    if (!m_file.isOpen())
        open();
    QByteArray bytes = m_encoder.encode(text);
    // A character Windows-1251 lacks comes out as SUB; text editors show "?" for it, as the system always
    // wrote such characters.
    if (bytes.contains('\x1A') && !text.contains(QChar(0x1A)))
        bytes.replace('\x1A', '?');
    m_buffer += bytes;
    m_buffer += "\r\n";
    ++m_lines;
    if (m_buffer.size() >= FlushSize)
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
    if (!m_buffer.isEmpty())
        writeBuffer();
    if (!m_file.flush())
        fail();
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        fail();
}
