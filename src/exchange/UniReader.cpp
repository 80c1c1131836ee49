/*
 * Reads UNIPRICE files line by line from 1 MiB chunks without knowing what the lines mean. After
 * `open`, `readHeader` takes the first line and `readLines` hands every later line, split at TABs,
 * to a callback. Both go through `nextLine`, which shares the buffer, its read position and the
 * consumed-byte count used for progress. The static helpers decode Windows-1251 bytes through a
 * cached 256-entry table.
 */
#include "exchange/UniReader.h"

#include "store/StoreError.h"

#include <QFileInfo>
#include <array>
#include <cstring>

namespace {

constexpr qsizetype ChunkSize = 1 << 20;

} // namespace

UniReader::UniReader(const QString &path)
    : m_file(path)
{
}

void UniReader::open()
{
    if (!QFileInfo(m_file.fileName()).isFile() || !m_file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Не могу найти указанный файл: ") + m_file.fileName());
}

namespace {

// The code page is single-byte, so the decoder is asked once for every byte value and the answers are
// kept: opening the converter for each field costs more than the rest of a line's work.
const std::array<char16_t, 256> &codePage()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        // If the decoder cannot be created, or a byte does not give exactly one character, the
        // byte maps to the code point with its own value.
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString c = decoder.isValid() ? decoder(QByteArrayView(&byte, 1)) : QString();
            t[size_t(b)] = c.size() == 1 ? c.at(0).unicode() : char16_t(b);
        }
        return t;
    }();
    return table;
}

} // namespace

QString UniReader::decode(QByteArrayView bytes)
{
    // Every byte decodes: 0x98, which has no letter in the code page, becomes the control U+0098.
    // NUL characters are dropped: no store can keep them and no price list means them.
    const std::array<char16_t, 256> &table = codePage();
    // Each byte gives at most one UTF-16 unit, so the byte count is always enough room; the
    // truncate then drops the slots left by NULs. For example, "A\0B" fills 2 of 3 slots.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype n = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] != '\0')
            out[n++] = table[quint8(bytes[i])];
    text.truncate(n);
    return text;
}

QString UniReader::field(QByteArrayView bytes)
{
    qsizetype b = 0;
    qsizetype e = bytes.size();
    // Trimming works on raw bytes, where every code up to 32 counts as blank; a field that is
    // entirely blank decodes to an empty string.
    while (b < e && quint8(bytes[b]) <= 32)
        ++b;
    while (e > b && quint8(bytes[e - 1]) <= 32)
        --e;
    return decode(bytes.sliced(b, e - b));
}

void UniReader::split(const QByteArray &line, QList<QByteArrayView> &fields)
{
    fields.clear();
    const char *p = line.constData();
    const char *end = p + line.size();
    for (;;) {
        // There is always one more field than there are TABs: an empty line gives one empty field,
        // and "a\tb\t" gives three fields, the last one empty.
        const void *tab = std::memchr(p, '\t', size_t(end - p));
        const char *stop = tab ? static_cast<const char *>(tab) : end;
        fields.append(QByteArrayView(p, stop - p));
        if (!tab)
            break;
        p = stop + 1;
    }
}

UniHeader UniReader::parseHeader(const QByteArray &line)
{
    QList<QByteArrayView> f;
    split(line, f);
    UniHeader h;
    // Fields past the end of the line read as empty strings, so a short header still parses.
    auto at = [&](int i) { return i < f.size() ? field(f[i]) : QString(); };
    h.tag = at(0);
    h.supplier = at(1).toUpper();
    h.name = at(2);
    h.dateText = at(3);
    h.coefficientText = at(4);
    for (int i = 5; i < f.size(); ++i)
        h.cityCodes << field(f[i]);
    return h;
}

bool UniReader::nextLine(QByteArray &line)
{
    for (;;) {
        const char *start = m_buffer.constData() + m_pos;
        const qsizetype avail = m_buffer.size() - m_pos;
        const void *nl = avail > 0 ? std::memchr(start, '\n', size_t(avail)) : nullptr;
        if (nl) {
            qsizetype len = static_cast<const char *>(nl) - start;
            // The consumed count includes the line end, so it tracks the file position for
            // progress; a CR is stripped only when it stands right before the LF.
            m_consumed += len + 1;
            m_pos += len + 1;
            if (len > 0 && start[len - 1] == '\r')
                --len;
            line = QByteArray(start, len);
            return true;
        }
        if (m_eof) {
            if (avail <= 0)
                return false;
            qsizetype len = avail;
            m_consumed += len;
            if (start[len - 1] == '\r')
                --len;
            line = QByteArray(start, len);
            m_pos = m_buffer.size();
            return true;
        }
        // Keep the unfinished line and append the next chunk: lines of any length are read whole.
        m_buffer = m_buffer.mid(m_pos);
        m_pos = 0;
        const QByteArray chunk = m_file.read(ChunkSize);
        if (chunk.isEmpty())
            m_eof = true;
        else
            m_buffer.append(chunk);
    }
}

UniHeader UniReader::readHeader()
{
    QByteArray line;
    if (!nextLine(line))
        return {};
    return parseHeader(line);
}

bool UniReader::readLines(const std::function<bool(const UniLine &)> &onLine,
                          const std::function<void(qint64, qint64, qint64)> &progress,
                          const std::atomic<bool> *cancel, int progressEvery)
{
    UniLine l;
    const qint64 total = m_file.size();
    // Each line is copied into l.raw and split afterwards, so the field views always point at the
    // current line.
    while (nextLine(l.raw)) {
        ++l.number;
        // Cancel is checked only together with progress, before the line is handed over; with
        // progressEvery at 0 or below it is never checked.
        if (progressEvery > 0 && l.number % progressEvery == 0) {
            if (progress)
                progress(l.number, m_consumed, total);
            if (cancel && cancel->load())
                return false;
        }
        split(l.raw, l.fields);
        if (!onLine(l))
            return false;
    }
    // The final report is sent even when there were no data lines, with a count of 0.
    if (progress)
        progress(l.number, m_consumed, total);
    return true;
}
