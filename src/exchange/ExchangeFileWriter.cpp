/*
 * Writes a text exchange file in Windows-1251 with CRLF line ends. line() replaces line breaks and
 * NULs with spaces and encodes the text, and fields() also blanks tabs in each value before
 * joining them with the given separator. The caller must call commit() to keep the file:
 * destroying the writer without it cancels the write, and any write failure cancels the file and
 * throws StoreError. money() and date() format values for the fields.
 */
#include "exchange/ExchangeFileWriter.h"

#include "store/StoreError.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace {

// Windows-1251 byte of every BMP character, 0 where the code page has none. Built once from the codec
// itself by a round trip, so no hand-made table can drift from what readers decode.
const std::array<unsigned char, 65536> &cp1251Table()
{
    // Built once, on first use.
    static const std::array<unsigned char, 65536> table = [] {
        std::array<unsigned char, 65536> t{};
        QStringDecoder decode("windows-1251");
        // Byte 0 is left out because encode() handles NUL separately.
        for (int b = 1; b < 256; ++b) {
            const char byte = char(b);
            const QString back = decode(QByteArrayView(&byte, 1));
            // Bytes the codec cannot map decode to the replacement character and leave their table
            // entry at 0.
            if (back.size() == 1 && back[0] != QChar::ReplacementCharacter)
                t[back[0].unicode()] = static_cast<unsigned char>(b);
        }
        return t;
    }();
    return table;
}

} // namespace

ExchangeFileWriter::ExchangeFileWriter(QString path)
    : m_path(std::move(path))
    , m_file(m_path)
{
    if (!m_file.open(QIODevice::WriteOnly))
        fail(m_file.errorString());
}

ExchangeFileWriter::~ExchangeFileWriter()
{
    if (!m_committed)
        m_file.cancelWriting();
}

QByteArray ExchangeFileWriter::encode(const QString &text)
{
    const auto &table = cp1251Table();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character outside the BMP: one "?"
        // A character with no byte in the code page gets 0 from the table and becomes '?'. A
        // surrogate pair also becomes one '?', because the high surrogate's entry is 0 and the low
        // surrogate is skipped.
        const unsigned char b = c.unicode() == 0 ? 0 : table[c.unicode()];
        out.append(b || c.unicode() == 0 ? char(b) : '?');
    }
    return out;
}

// Tabs and line breaks become spaces, so a value can split neither a field nor a line.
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
    // Marked committed so that the destructor does not cancel a second time.
    m_committed = true;
    throw StoreError(QStringLiteral("Ошибка записи файла %1:\r%2").arg(m_path, what));
}

// Four decimals with trailing zeros dropped and a comma as the decimal mark: 12.5000 → "12,5" and
// 3.0000 → "3". A result of "-0" becomes "0".
QString ExchangeFileWriter::money(Money value)
{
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

// A missing value gives an empty field.
QString ExchangeFileWriter::money(std::optional<Money> value) { return value ? money(*value) : QString(); }

// An invalid date gives an empty field.
QString ExchangeFileWriter::date(const QDate &value)
{
    return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}
