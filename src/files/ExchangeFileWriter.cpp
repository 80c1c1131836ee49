/*
 * Implements the writer over QSaveFile. The constructor opens the temporary file, and line and
 * fields encode each line and append it with CR LF. commit renames the file into place, while fail
 * discards it and throws StoreError. The static helpers render values for such lines.
 */
#include "files/ExchangeFileWriter.h"

#include "files/Windows1251.h"
#include "store/StoreError.h"

ExchangeFileWriter::ExchangeFileWriter(QString path)
    : m_path(std::move(path))
    , m_file(m_path)
{
    if (!m_file.open(QIODevice::WriteOnly))
        fail(m_file.errorString());
}

ExchangeFileWriter::~ExchangeFileWriter()
{
    // Reached without a commit, for example when an exception unwinds the export, the destructor
    // drops the temporary file.
    if (!m_committed)
        m_file.cancelWriting();
}

QByteArray ExchangeFileWriter::encode(const QString &text) { return Windows1251::encode(text); }

QString ExchangeFileWriter::cleanField(const QString &value)
{
    QString v = value;
    for (QChar &c : v)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return v;
}

void ExchangeFileWriter::line(const QString &text)
{
    QString v = text;
    // A NUL would end the line for every reader that takes text as C strings.
    for (QChar &c : v)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            c = QLatin1Char(' ');
    QByteArray bytes = encode(v);
    bytes.append("\r\n", 2);
    // A short write counts as a failure, and the line is then not counted in m_lines.
    if (m_file.write(bytes) != bytes.size())
        fail(m_file.errorString());
    ++m_lines;
}

void ExchangeFileWriter::fields(const QStringList &values, QChar separator)
{
    QStringList cleaned;
    cleaned.reserve(values.size());
    for (const QString &v : values)
        cleaned << cleanField(v);
    line(cleaned.join(separator));
}

void ExchangeFileWriter::commit()
{
    if (!m_file.commit())
        fail(m_file.errorString());
    m_committed = true;
}

void ExchangeFileWriter::fail(const QString &what)
{
    m_file.cancelWriting();
    // Marked committed so the destructor does not cancel a second time while the throw unwinds.
    m_committed = true;
    throw StoreError(QStringLiteral("Ошибка записи файла %1:\r%2").arg(m_path, what));
}

QString ExchangeFileWriter::money(Money value)
{
    // Zeros are trimmed only after a point: "12.5000" becomes "12,5" and "100.0000" becomes "100";
    // a value printed as "-0.0000" trims to "-0" and is written "0".
    QString s = value.toPlainString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString ExchangeFileWriter::money(std::optional<Money> value) { return value ? money(*value) : QString(); }

QString ExchangeFileWriter::date(const QDate &value)
{
    return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}
