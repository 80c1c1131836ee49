/*
 * Reads the two zip-based workbook kinds, .xlsx and .ods, by streaming XML out of a ZipArchive.
 * streamMember feeds one member's inflated blocks to a QXmlStreamReader and hands each token to a
 * callback that keeps its own state. Both readers build rows from those tokens and pass each
 * non-blank one to onRow. XlsxReader maps sheet names to members through the workbook and its
 * relationships at construction, and loads the shared strings into a packed StringPool on its
 * first read. OdsReader takes sheet names from one pass over content.xml, then reads a sheet by
 * streaming that member again and counting tables until it reaches the wanted one.
 */
#include "exchange/sheets/SheetReader.h"
#include "exchange/sheets/ZipArchive.h"

#include "store/StoreError.h"

#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <vector>

namespace {

// Feeds a zip member to the XML reader block by block, so a sheet's XML is never held whole. The
// handler sees every token; it keeps its own state between them.
template <class Handler> bool streamMember(ZipArchive &zip, const QString &member, Handler &&handle)
{
    zip.openMember(member);
    QXmlStreamReader xml;
    bool more = true;
    for (;;) {
        // A premature end means the parser has used up the data given so far, so the next block is
        // added and parsing resumes; once the member is exhausted, the same error is final.
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::Invalid) {
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && more) {
                const QByteArray block = zip.readBlock();
                if (block.isEmpty())
                    more = false;
                else
                    xml.addData(block);
                continue;
            }
            zip.closeMember();
            // Any other XML error, or a document cut short, closes the member and refuses the
            // file, naming the member and the parser's message.
            zip.refuse(QStringLiteral("ошибка XML в «%1»: %2").arg(member, xml.errorString()));
        }
        if (t == QXmlStreamReader::EndDocument)
            break;
        // A false from the handler ends the stream early; the member is closed and false returned,
        // and read() passes that on as its result.
        if (!handle(xml)) {
            zip.closeMember();
            return false;
        }
    }
    zip.closeMember();
    return true;
}

// The shared strings of a workbook, packed in one buffer: a list of QStrings would cost several times the
// text itself for the millions of strings a large list has.
class StringPool
{
public:
    // Each string is appended as UTF-8 to one buffer and its start offset recorded; the next
    // string's start marks its end.
    void add(const QString &s)
    {
        m_offsets.push_back(m_bytes.size());
        m_bytes += s.toUtf8();
    }
    QString at(qint64 i) const
    {
        // An out-of-range index, such as a bad number in a cell, yields an empty string. Example:
        // after adding "ab" and "c", the offsets are 0 and 2, and at(1) reads bytes 2 to 3 of the
        // 3-byte buffer.
        if (i < 0 || i >= qint64(m_offsets.size()))
            return {};
        const qint64 b = m_offsets[size_t(i)];
        const qint64 e = size_t(i + 1) < m_offsets.size() ? m_offsets[size_t(i + 1)] : m_bytes.size();
        return QString::fromUtf8(m_bytes.constData() + b, e - b);
    }

private:
    QByteArray m_bytes;
    std::vector<qint64> m_offsets;
};

class XlsxReader : public SheetReader
{
public:
    XlsxReader(const QString &path, const ZipLimits &limits)
        : m_path(path)
        , m_zip(path, limits)
    {
        // A workbook without its description is refused at once; the sheet list cannot be built
        // otherwise.
        if (!m_zip.has(QStringLiteral("xl/workbook.xml")))
            m_zip.refuse(QStringLiteral("нет описания книги xl/workbook.xml"));
        QHash<QString, QString> targets;
        if (m_zip.has(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
            QXmlStreamReader rels(m_zip.readAll(QStringLiteral("xl/_rels/workbook.xml.rels")));
            while (!rels.atEnd()) {
                if (rels.readNext() == QXmlStreamReader::StartElement
                    && rels.name() == QLatin1String("Relationship")) {
                    QString target = rels.attributes().value(QLatin1String("Target")).toString();
                    // Relationship targets are relative to xl/ unless they start with '/', in
                    // which case they count from the archive root: "worksheets/sheet1.xml" becomes
                    // "xl/worksheets/sheet1.xml".
                    target =
                        target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                    targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
                    // The relationship whose type ends in /sharedStrings names the shared-strings
                    // member.
                    if (rels.attributes()
                            .value(QLatin1String("Type"))
                            .endsWith(QLatin1String("/sharedStrings")))
                        m_sharedStrings = target;
                }
            }
        }
        QXmlStreamReader wb(m_zip.readAll(QStringLiteral("xl/workbook.xml")));
        while (!wb.atEnd()) {
            if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet")) {
                const QXmlStreamAttributes a = wb.attributes();
                m_names << a.value(QLatin1String("name")).toString();
                QString target;
                // The relationship id is matched on the attribute's local name "id", whatever
                // namespace prefix it is written with.
                for (const QXmlStreamAttribute &attr : a)
                    if (attr.name() == QLatin1String("id"))
                        target = targets.value(attr.value().toString());
                // Without a relationship, the sheet's position picks the usual member name: the
                // third sheet falls back to xl/worksheets/sheet3.xml.
                if (target.isEmpty())
                    target = QStringLiteral("xl/worksheets/sheet%1.xml").arg(m_names.size());
                m_members << target;
            }
        }
        if (wb.hasError())
            m_zip.refuse(QStringLiteral("ошибка XML в описании книги: %1").arg(wb.errorString()));
        // When no relationship names the shared strings, they are looked for at their usual place.
        if (m_sharedStrings.isEmpty() && m_zip.has(QStringLiteral("xl/sharedStrings.xml")))
            m_sharedStrings = QStringLiteral("xl/sharedStrings.xml");
    }

    QStringList sheetNames() override { return m_names; }
    // Zero until a read sets it from sizeOf for the sheet's member.
    qint64 sizeHint() const override { return m_size; }

    bool read(int sheet, const std::function<bool(const SheetRow &)> &onRow,
              const std::atomic<bool> *cancel) override
    {
        checkSheet(m_names, sheet, m_path);
        // Shared strings are loaded before any cell can refer to them, and only on the first read.
        loadStrings();
        const QString member = m_members[sheet];
        if (!m_zip.has(member))
            m_zip.refuse(QStringLiteral("нет листа «%1»").arg(member));
        m_size = m_zip.sizeOf(member);

        SheetRow row;
        QString type, value;
        int column = -1;
        bool inValue = false, inInline = false, inRow = false, inPhonetic = false;
        // A row with no usable r attribute takes the number after the previous row: after row 7 it
        // becomes 8.
        qint64 nextRow = 1;
        return streamMember(m_zip, member, [&](QXmlStreamReader &x) {
            switch (x.tokenType()) {
            case QXmlStreamReader::StartElement: {
                const QStringView n = x.name();
                if (n == QLatin1String("row")) {
                    bool ok = false;
                    const qint64 r = x.attributes().value(QLatin1String("r")).toLongLong(&ok);
                    row.number = ok && r > 0 ? r : nextRow;
                    row.cells.clear();
                    inRow = true;
                } else if (inRow && n == QLatin1String("c")) {
                    const QXmlStreamAttributes a = x.attributes();
                    type = a.value(QLatin1String("t")).toString();
                    const QStringView ref = a.value(QLatin1String("r"));
                    // The leading letters of the cell reference give the column, so "C12" gives 2;
                    // a cell without a reference goes straight after the cells already in the row.
                    qsizetype letters = 0;
                    while (letters < ref.size() && ref[letters].isLetter())
                        ++letters;
                    const int c = letters > 0 ? columnIndex(ref.first(letters).toString()) : -1;
                    column = c >= 0 ? c : int(row.cells.size());
                    value.clear();
                } else if (n == QLatin1String("v")) {
                    inValue = true;
                } else if (n == QLatin1String("is")) {
                    inInline = true;
                } else if (n == QLatin1String("rPh")) {
                    inPhonetic = true;
                } else if (n == QLatin1String("t") && inInline && !inPhonetic) {
                    inValue = true;
                }
                break;
            }
            case QXmlStreamReader::Characters:
                if (inValue)
                    value += x.text();
                break;
            case QXmlStreamReader::EndElement: {
                const QStringView n = x.name();
                // Closing v or t stops text collection; a value delivered in several character
                // tokens has been joined by then.
                if (n == QLatin1String("v") || n == QLatin1String("t")) {
                    inValue = false;
                } else if (n == QLatin1String("is")) {
                    inInline = false;
                } else if (n == QLatin1String("rPh")) {
                    inPhonetic = false;
                } else if (n == QLatin1String("c") && inRow) {
                    SheetCell cell;
                    // Type s holds an index into the shared strings. An empty type or n marks a
                    // number, and any other type keeps its raw text as a non-number.
                    if (type == QLatin1String("s")) {
                        cell.text = m_strings.at(value.trimmed().toLongLong());
                    } else {
                        cell.text = value;
                        cell.number = type.isEmpty() || type == QLatin1String("n");
                    }
                    // Columns past XFD do not exist; a reference beyond them is a broken file.
                    if (column > 16383)
                        m_zip.refuse(QStringLiteral("ссылка на ячейку за пределами листа"));
                    // Cells may skip columns, and the gap is filled with empty cells so each cell
                    // sits at its own column index.
                    if (row.cells.size() <= column)
                        row.cells.resize(column + 1);
                    row.cells[column] = cell;
                } else if (n == QLatin1String("row")) {
                    inRow = false;
                    // A false from onRow or a set cancel flag, checked after every row, makes
                    // streamMember and so read() return false.
                    nextRow = row.number + 1;
                    if (!row.isBlank() && !onRow(row))
                        return false;
                    if (cancel && cancel->load())
                        return false;
                }
                break;
            }
            default:
                break;
            }
            return true;
        });
    }

private:
    void loadStrings()
    {
        // Runs once per reader; with no shared strings found, the pool stays empty and every s
        // cell reads as empty text.
        if (m_stringsLoaded || m_sharedStrings.isEmpty() || !m_zip.has(m_sharedStrings))
            return;
        m_stringsLoaded = true;
        QString current;
        bool inText = false, inPhonetic = false;
        // Each si item becomes one string, its t runs joined and phonetic runs skipped, so pool
        // index i is the i-th si in the member.
        streamMember(m_zip, m_sharedStrings, [&](QXmlStreamReader &x) {
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("si"))
                    current.clear();
                else if (x.name() == QLatin1String("rPh"))
                    inPhonetic = true;
                else if (x.name() == QLatin1String("t") && !inPhonetic)
                    inText = true;
            } else if (x.isCharacters() && inText) {
                current += x.text();
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("t"))
                    inText = false;
                else if (x.name() == QLatin1String("rPh"))
                    inPhonetic = false;
                else if (x.name() == QLatin1String("si"))
                    m_strings.add(current);
            }
            return true;
        });
    }

    QString m_path;
    ZipArchive m_zip;
    QStringList m_names, m_members;
    QString m_sharedStrings;
    StringPool m_strings;
    bool m_stringsLoaded = false;
    qint64 m_size = 0;
};

// OpenDocument spreadsheets: every sheet lies in content.xml, one after another. Repeated rows and cells
// are written once with a count; a trailing run of empty ones (a million rows is common) is never expanded.
class OdsReader : public SheetReader
{
public:
    OdsReader(const QString &path, const ZipLimits &limits)
        : m_path(path)
        , m_zip(path, limits)
    {
        // The reader is refused at once when content.xml is missing, since every sheet lives
        // there.
        if (!m_zip.has(QStringLiteral("content.xml")))
            m_zip.refuse(QStringLiteral("нет содержимого content.xml"));
        m_size = m_zip.sizeOf(QStringLiteral("content.xml"));
        // The names need a pass over the tables' start tags only; rows are skipped unread.
        streamMember(m_zip, QStringLiteral("content.xml"), [&](QXmlStreamReader &x) {
            // A table is recognised by its local name and a namespace ending in :table:1.0, and
            // its name attribute is taken from the table namespace.
            if (x.isStartElement() && x.name() == QLatin1String("table")
                && x.namespaceUri().endsWith(QLatin1String(":table:1.0")))
                m_names << x.attributes()
                               .value(QLatin1String("urn:oasis:names:tc:opendocument:xmlns:table:1.0"),
                                      QLatin1String("name"))
                               .toString();
            return true;
        });
    }

    QStringList sheetNames() override { return m_names; }
    qint64 sizeHint() const override { return m_size; }

    bool read(int sheet, const std::function<bool(const SheetRow &)> &onRow,
              const std::atomic<bool> *cancel) override
    {
        checkSheet(m_names, sheet, m_path);
        static const QString tableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
        static const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
        static const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
        int table = -1, depth = 0; // depth of tables nested in cells, which are not sheets of their own
        bool inSheet = false, inCell = false, stop = false;
        SheetRow row;
        qint64 rowRepeat = 1, cellRepeat = 1, nextRow = 1;
        SheetCell cell;
        int paragraphs = 0;
        const bool whole = streamMember(m_zip, QStringLiteral("content.xml"), [&](QXmlStreamReader &x) {
            // Attributes are fetched once per start tag and reused by the branches below.
            const QXmlStreamAttributes a = x.isStartElement() ? x.attributes() : QXmlStreamAttributes();
            if (x.isStartElement() && x.namespaceUri() == tableNs) {
                const QStringView n = x.name();
                // Every table outside a cell advances the count; only the one at index sheet is
                // read, and its row numbers restart at 1.
                if (n == QLatin1String("table")) {
                    if (inCell) {
                        ++depth;
                    } else {
                        ++table;
                        inSheet = table == sheet;
                        nextRow = 1;
                    }
                } else if (inSheet && depth == 0 && n == QLatin1String("table-row")) {
                    row.cells.clear();
                    row.number = nextRow;
                    // A missing or unreadable repeat count parses as 0 and is raised to 1.
                    rowRepeat =
                        qMax<qint64>(1, a.value(tableNs, QLatin1String("number-rows-repeated")).toLongLong());
                } else if (inSheet && depth == 0
                           && (n == QLatin1String("table-cell")
                               || n == QLatin1String("covered-table-cell"))) {
                    inCell = true;
                    paragraphs = 0;
                    cellRepeat =
                        qMax<qint64>(1,
                                     a.value(tableNs, QLatin1String("number-columns-repeated")).toLongLong());
                    const QStringView type = a.value(officeNs, QLatin1String("value-type"));
                    cell = SheetCell();
                    // Numeric cells carry their machine value in office:value, so their displayed
                    // paragraphs are ignored; a numeric cell without that value falls back to its
                    // text.
                    if (type == QLatin1String("float") || type == QLatin1String("currency")
                        || type == QLatin1String("percentage")) {
                        cell.text = a.value(officeNs, QLatin1String("value")).toString();
                        cell.number = !cell.text.isEmpty();
                    }
                }
            } else if (inCell && depth == 0 && x.isStartElement() && x.namespaceUri() == textNs) {
                // Text is read from the paragraphs only when the cell has no value of its own.
                if (x.name() == QLatin1String("p") && !cell.number && paragraphs++ > 0)
                    cell.text += QLatin1Char('\n');
                else if (x.name() == QLatin1String("s") && !cell.number)
                    cell.text +=
                        QString(std::clamp<qsizetype>(a.value(textNs, QLatin1String("c")).toLongLong(), 1,
                                                      1000),
                                QLatin1Char(' '));
                else if (x.name() == QLatin1String("tab") && !cell.number)
                    cell.text += QLatin1Char('\t');
            } else if (inCell && depth == 0 && x.isCharacters() && !cell.number) {
                // Character data from any element inside the cell, spans included, adds to the
                // text.
                cell.text += x.text();
            } else if (x.isEndElement() && x.namespaceUri() == tableNs) {
                const QStringView n = x.name();
                if (n == QLatin1String("table")) {
                    if (depth > 0) {
                        --depth;
                    } else if (inSheet) {
                        stop = true; // the sheet is read; the rest of the file is not needed
                        return false;
                    }
                } else if (inSheet && depth == 0
                           && (n == QLatin1String("table-cell")
                               || n == QLatin1String("covered-table-cell"))) {
                    inCell = false;
                    // A run of empty cells only moves the next column; cells past the last column a
                    // sheet can have are a broken file.
                    if (row.cells.size() + cellRepeat > 16384 && !cell.text.isEmpty())
                        m_zip.refuse(QStringLiteral("строка шире допустимого"));
                    // An empty run is appended only while the row stays within 1024 cells, so a
                    // trailing run of thousands of empty cells costs nothing.
                    if (!cell.text.isEmpty() || row.cells.size() + cellRepeat <= 1024)
                        for (qint64 i = 0; i < cellRepeat; ++i)
                            row.cells.append(cell);
                } else if (inSheet && depth == 0 && n == QLatin1String("table-row")) {
                    const bool blank = row.isBlank();
                    // Repeated filled rows are rare and short; repeated blank ones only advance the count.
                    for (qint64 i = 0; i < (blank ? 1 : qMin<qint64>(rowRepeat, 100000)); ++i) {
                        if (!blank && !onRow(row))
                            return false;
                        ++row.number;
                    }
                    nextRow += rowRepeat;
                    if (cancel && cancel->load())
                        return false;
                }
            }
            return true;
        });
        // Reaching the end of the wanted sheet also makes streamMember return false; stop tells
        // that apart from onRow or the cancel flag ending the read.
        return whole || stop;
    }

private:
    QString m_path;
    ZipArchive m_zip;
    QStringList m_names;
    qint64 m_size = 0;
};

} // namespace

// Construction opens the zip and reads the workbook description, so a refusal of a broken file
// surfaces here.
std::unique_ptr<SheetReader> openXlsx(const QString &path, const ZipLimits &limits)
{
    return std::make_unique<XlsxReader>(path, limits);
}

// Construction streams content.xml once for the sheet names, so a refusal of a broken file
// surfaces here.
std::unique_ptr<SheetReader> openOds(const QString &path, const ZipLimits &limits)
{
    return std::make_unique<OdsReader>(path, limits);
}
