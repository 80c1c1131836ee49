/*
 * Picks the reader for a price-list file and implements the text-list reader along with helpers
 * shared by all readers. open() looks at the first eight bytes. A zip header sends .ods or
 * .xlsx/.xlsm files to the zip-based readers, and the old Excel container signature sends the file
 * to openXls. Anything else goes to CsvReader, unless its extension claims a spreadsheet kind.
 * CsvReader fixes the encoding, the bytes to skip and the delimiter once, from the first 64 KiB.
 * Each read() then seeks back past the skipped bytes, decodes the file in 256 KiB blocks, splits
 * fields in a small state machine and hands out each non-blank row.
 */
#include "exchange/sheets/SheetReader.h"

#include "store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

SheetReader::~SheetReader() = default;

// A row with no cells, or whose cells are all empty after trimming, counts as blank, so readers
// that drop blank rows also drop rows of spaces only.
bool SheetRow::isBlank() const
{
    for (const SheetCell &c : cells)
        if (!c.text.trimmed().isEmpty())
            return false;
    return true;
}

// Reads the letters as a base-26 number whose digits run 1..26 with no zero, then subtracts one:
// "AB" gives 1*26+2 = 28, so 27. Longer than three letters is refused, which caps the result at
// "ZZZ" = 18277.
int SheetReader::columnIndex(const QString &letters)
{
    const QString t = letters.trimmed().toUpper();
    if (t.isEmpty() || t.size() > 3)
        return -1;
    int n = 0;
    for (const QChar ch : t) {
        // A digit or any other character after upper-casing makes the whole text invalid, so only
        // the letter part of a reference may be passed.
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            return -1;
        n = n * 26 + (ch.unicode() - 'A' + 1);
    }
    return n - 1;
}

// The inverse of columnIndex, working on index+1 in bijective base 26: (n-1)%26 gives the last
// letter and (n-1)/26 the rest. For 27, n=28 gives 'B', then n=1 gives 'A', so "AB". A negative
// index yields an empty string.
QString SheetReader::columnLetters(int index)
{
    QString s;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar('A' + (n - 1) % 26));
    return s;
}

// Throws a UserError naming the file and the sheet counted from 1 when the index falls outside the
// names; each reader's read() calls it before touching the file.
void SheetReader::checkSheet(const QStringList &names, int sheet, const QString &path)
{
    if (sheet < 0 || sheet >= names.size())
        throw UserError(
            QStringLiteral("В файле %1 нет листа %2").arg(QFileInfo(path).fileName()).arg(sheet + 1));
}

std::unique_ptr<SheetReader> SheetReader::open(const QString &path, const ZipLimits &limits)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Не могу найти указанный файл: ") + path);
    // Eight bytes cover both signatures tested below; a shorter file simply matches neither and
    // goes on to the extension checks.
    const QByteArray head = f.read(8);
    f.close();
    const QString ext = QFileInfo(path).suffix().toLower();
    // A zip header alone does not tell the workbook kind, so the extension decides, and any other
    // zip is refused instead of being read as text.
    if (head.startsWith("PK\x03\x04")) {
        if (ext == QLatin1String("ods"))
            return openOds(path, limits);
        if (ext == QLatin1String("xlsx") || ext == QLatin1String("xlsm"))
            return openXlsx(path, limits);
        throw UserError(
            QStringLiteral("Файл %1: архив zip, но не книга .xlsx или .ods").arg(QFileInfo(path).fileName()));
    }
    // The compound file of the old Excel format.
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return openXls(path);
    // A file named .xlsx, .ods or .xls that matched neither signature is refused as damaged rather
    // than parsed as a text list.
    if (ext == QLatin1String("xlsx") || ext == QLatin1String("ods") || ext == QLatin1String("xls"))
        throw UserError(QStringLiteral("Файл %1 повреждён: это не книга формата .%2")
                            .arg(QFileInfo(path).fileName(), ext));
    // Everything else, whatever its extension, is read as delimited text.
    return openCsv(path);
}

namespace {

// Text lists: delimiter and encoding found from the first block, quoted fields ("" inside quotes is a
// quote, line ends inside quotes belong to the field).
class CsvReader : public SheetReader
{
public:
    // The file stays open for the reader's lifetime; the encoding, the bytes to skip and the
    // delimiter are settled here once and reused by every read().
    explicit CsvReader(const QString &path)
        : m_path(path)
        , m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw UserError(QStringLiteral("Не могу найти указанный файл: ") + path);
        // The file is rewound after the sample so that read() can seek from the top.
        const QByteArray head = m_file.read(64 << 10);
        m_file.seek(0);
        // A byte order mark fixes the encoding, and m_skip makes each read() start after it.
        if (head.startsWith("\xEF\xBB\xBF")) {
            m_encoding = QStringConverter::Utf8;
            m_skip = 3;
        } else if (head.startsWith("\xFF\xFE")) {
            m_encoding = QStringConverter::Utf16LE;
            m_skip = 2;
        } else if (head.startsWith("\xFE\xFF")) {
            m_encoding = QStringConverter::Utf16BE;
            m_skip = 2;
        } else {
            // With no byte order mark, a zero byte means binary data or UTF-16 without a mark, and
            // the file is refused.
            if (head.contains('\0'))
                throw UserError(
                    QStringLiteral("Файл %1 не является текстовым прайс-листом: неизвестная кодировка или "
                                   "двоичные данные")
                        .arg(QFileInfo(path).fileName()));
            QStringDecoder utf8(QStringConverter::Utf8);
            // The block may end inside a character: only an error before its last few bytes counts.
            const qsizetype cut = head.size() == (64 << 10) ? head.size() - 4 : head.size();
            const QString probe = utf8(QByteArrayView(head).first(cut));
            // Any invalid UTF-8 in the checked part switches the reader to windows-1251.
            m_cp1251 = utf8.hasError();
        }
        QStringDecoder dec = decoder();
        const QString text = dec(QByteArrayView(head).sliced(qMin<qsizetype>(m_skip, head.size())));
        m_delimiter = guessDelimiter(text);
    }

    // A text list has a single sheet, named after the file without its last extension.
    QStringList sheetNames() override { return {QFileInfo(m_path).completeBaseName()}; }
    // The hint is the file size in bytes, byte order mark included.
    qint64 sizeHint() const override { return m_file.size(); }

    // Each call starts again at m_skip with a new decoder, so the same list can be read more than
    // once. Row numbers count line ends outside quotes, so a blank line still takes a number,
    // while a line break inside a quoted field does not.
    bool read(int sheet, const std::function<bool(const SheetRow &)> &onRow,
              const std::atomic<bool> *cancel) override
    {
        checkSheet(sheetNames(), sheet, m_path);
        m_file.seek(m_skip);
        QStringDecoder dec = decoder();
        SheetRow row;
        row.number = 1;
        QString field;
        // quoted means inside a quoted field. afterQuote means one was just closed, so another
        // quote is an escaped one. fieldStarted means the field has content or a quote, so a last
        // line with no line end still counts. afterCr means the previous character was CR.
        bool quoted = false, afterQuote = false, fieldStarted = false, afterCr = false;
        const auto endField = [&] {
            row.cells.append(SheetCell{field, false});
            field.clear();
            fieldStarted = false;
            afterQuote = false;
        };
        // Blank rows are not sent but still use up a row number; the cancel flag is checked after
        // every line, blank or not.
        const auto endRow = [&]() -> bool {
            endField();
            bool go = true;
            if (!row.isBlank())
                go = onRow(row);
            row.cells.clear();
            ++row.number;
            return go && !(cancel && cancel->load());
        };
        for (;;) {
            const QByteArray block = m_file.read(256 << 10);
            if (block.isEmpty())
                break;
            // The decoder keeps its state between calls, so a character split across two blocks
            // comes out whole.
            const QString text = dec(block);
            for (const QChar ch : text) {
                const bool cr = afterCr;
                afterCr = false;
                // Inside quotes every character but a quote, delimiters and line ends included,
                // belongs to the field.
                if (quoted) {
                    if (ch == QLatin1Char('"')) {
                        quoted = false;
                        afterQuote = true;
                    } else {
                        field += ch;
                    }
                    continue;
                }
                if (ch == QLatin1Char('"')) {
                    if (afterQuote) { // "" inside a quoted field
                        field += ch;
                        quoted = true;
                        afterQuote = false;
                    } else if (field.trimmed().isEmpty()) {
                        field.clear();
                        quoted = true;
                    } else {
                        field += ch; // a quote inside a plain field is kept as it stands
                    }
                    fieldStarted = true;
                } else if (ch == m_delimiter) {
                    endField();
                } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
                    // CR LF ends one line, not two, because the LF straight after a CR is skipped;
                    // a lone CR or a lone LF ends a line by itself.
                    if (ch == QLatin1Char('\n') && cr)
                        continue;
                    if (!endRow())
                        return false;
                    afterCr = ch == QLatin1Char('\r');
                } else {
                    field += ch;
                    fieldStarted = true;
                }
            }
        }
        // A last line with no line end is sent if anything was read on it; a file ending in a line
        // break adds no extra row.
        if (fieldStarted || !row.cells.isEmpty() || !field.isEmpty())
            return endRow();
        return true;
    }

private:
    // windows-1251 is chosen by name, the other encodings by the enum; a fresh decoder carries no
    // state from an earlier pass.
    QStringDecoder decoder() const
    {
        return m_cp1251 ? QStringDecoder("windows-1251") : QStringDecoder(m_encoding);
    }

    // The delimiter that splits most lines of the first block into the same number of fields.
    static QChar guessDelimiter(const QString &text)
    {
        // Each candidate is scored by its most common per-line count, as the lines sharing that
        // count times 1000 plus the count. For example, ';' found 4 times on each of 40 lines
        // scores 40004 and beats ',' found 3 times on 10 lines (10003). Ties keep the earlier
        // candidate, and if no candidate occurs at all, ';' is kept.
        const QList<QChar> candidates = {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(','),
                                         QLatin1Char('|')};
        QStringList lines = text.split(QLatin1Char('\n'));
        // The last piece may be a line cut off at the end of the sample, so it is dropped unless
        // it is the only one.
        if (lines.size() > 1)
            lines.removeLast(); // may be cut
        lines = lines.mid(0, 50);
        QChar best = QLatin1Char(';');
        int bestScore = 0;
        for (const QChar c : candidates) {
            QHash<int, int> byCount;
            for (const QString &l : lines) {
                int n = 0;
                bool q = false;
                for (const QChar ch : l) {
                    // Quotes toggle a flag so that delimiters inside quoted text on the line are
                    // not counted.
                    if (ch == QLatin1Char('"'))
                        q = !q;
                    else if (!q && ch == c)
                        ++n;
                }
                // Lines without the candidate cast no vote for any count.
                if (n > 0)
                    ++byCount[n];
            }
            int score = 0;
            for (auto it = byCount.cbegin(); it != byCount.cend(); ++it)
                score = qMax(score, it.value() * 1000 + it.key());
            if (score > bestScore) {
                bestScore = score;
                best = c;
            }
        }
        return best;
    }

    QString m_path;
    QFile m_file;
    QStringConverter::Encoding m_encoding = QStringConverter::Utf8;
    // Set when the sample is not valid UTF-8; decoder() then ignores m_encoding.
    bool m_cp1251 = false;
    qint64 m_skip = 0;
    QChar m_delimiter;
};

} // namespace

// Constructing the reader opens and samples the file, so a UserError may come from here.
std::unique_ptr<SheetReader> openCsv(const QString &path) { return std::make_unique<CsvReader>(path); }
