/*
 * Turns a supplier's own spreadsheet into lines of UNI fields and hands them to the UNI price
 * import, so sheet lists load under the same rules and error log. resolve finds the header row and
 * turns each profile column into an index; Source then walks the sheet row by row, maps each row
 * through that layout, converts prices and stock with SheetValues, and encodes the line as the UNI
 * reader would see it. load reads the file through once with every line dropped, and only then
 * runs the real import, which reads the same Source again. dryRun runs the import inside a
 * transaction it never commits, compares the price table against a snapshot taken before, and
 * reads the error log it wrote to count the failing rows.
 */
#include "exchange/sheets/SheetPriceImport.h"

#include "catalogue/barcodes/Barcodes.h"

#include "store/RetiredCross.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Header texts and skip words are compared in this form, so "Цена,  РУБ" and "цена, руб" count as
// the same.
QString normalized(const QString &text) { return text.simplified().toLower(); }

// Cells become UNI fields: no TAB or line end may survive inside one.
QString flat(QString text)
{
    for (QChar &ch : text)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            ch = QLatin1Char(' ');
    return text.trimmed();
}

// Besides the Unicode spaces, the no-break and narrow no-break spaces are treated as spaces;
// spreadsheets often use them as thousands separators.
bool isSpace(QChar ch) { return ch.isSpace() || ch == QChar(0x00A0) || ch == QChar(0x202F); }

QString withoutSpaces(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text)
        if (!isSpace(ch))
            out += ch;
    return out;
}

// "123.456" -> hundredths, rounded half up; nullopt when it is no plain decimal or too long for a price.
std::optional<qint64> hundredths(const QString &decimal)
{
    // At most 13 whole digits are taken, so the whole part times 100 stays far inside qint64; no
    // sign or exponent is allowed, so negative and scientific texts fail here.
    static const QRegularExpression plain(QStringLiteral("^(\\d{1,13})(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = plain.match(decimal);
    if (!m.hasMatch())
        return std::nullopt;
    // Padding with three zeros lets the code read two decimals and a rounding digit even from "7"
    // or "7.5". Example: "12.345" gives frac "345000", so 12*100 + 34 = 1234, and the third digit
    // '5' rounds it up to 1235.
    const QString frac = m.captured(2) + QStringLiteral("000");
    qint64 value = m.captured(1).toLongLong() * 100 + frac.left(2).toLongLong();
    if (frac.at(2) >= QLatin1Char('5'))
        ++value;
    return value;
}

} // namespace

namespace SheetValues {

// Yields the hundredths as plain digits. When the text cannot be read as a non-negative decimal,
// or the rate is not a positive amount, it yields the flattened text unchanged, so the import
// rejects the line rather than loading a made-up price.
QString priceField(const SheetCell &cell, const PriceProfile &profile, const QString &rate)
{
    const QString text = flat(cell.text);
    if (text.isEmpty())
        return {};
    QString decimal;
    // A numeric cell's text is normally already plain. A form such as "1e-05" is written out with
    // six decimals, and a negative value stays as it is, so hundredths() refuses it.
    if (cell.number) {
        static const QRegularExpression plain(QStringLiteral("^\\d+(\\.\\d+)?$"));
        bool ok = false;
        const double v = text.toDouble(&ok);
        decimal = plain.match(text).hasMatch() ? text : ok && v >= 0 ? QString::number(v, 'f', 6) : text;
    } else {
        // Strips one currency sign or word, either in front or at the end, together with its
        // spaces, so "₽ 1 200" and "1 200 руб." both reduce to digits.
        static const QRegularExpression affixes(
            QStringLiteral("^(?:\\$|€|₽|руб\\.?|р\\.?|грн\\.?|usd|eur|rub|uah)?\\s*|\\s*(?:\\$|€|₽|руб\\."
                           "?|р\\.?|грн\\.?|usd|eur|rub|uah)$"),
            QRegularExpression::CaseInsensitiveOption);
        // Example: "1 234,50 руб." loses its suffix and then its spaces, giving "1234,50"; a comma
        // alone is taken as the decimal separator, so the value becomes "1234.50".
        decimal = withoutSpaces(QString(text).remove(affixes));
        const qsizetype comma = decimal.lastIndexOf(QLatin1Char(',')),
                        dot = decimal.lastIndexOf(QLatin1Char('.'));
        // Example: "1.234,56" has its comma after the dot, so '.' is the thousands separator and
        // is removed, giving "1234.56"; "1,234.56" gives the same.
        if (comma >= 0 && dot >= 0) {
            // Both stand in the text: the later one separates the decimals, whatever the profile says.
            const QChar thousands = comma > dot ? QLatin1Char('.') : QLatin1Char(',');
            decimal.remove(thousands);
            decimal.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            // A space separator is already gone through withoutSpaces. Only a single non-space
            // character is removed, so the profile's thousands mark cannot eat the decimal point.
            if (profile.thousands.size() == 1 && !isSpace(profile.thousands.at(0)))
                decimal.remove(profile.thousands.at(0));
            decimal.replace(QLatin1Char(','), QLatin1Char('.'));
        }
    }
    std::optional<qint64> value = hundredths(decimal);
    if (!value)
        return text;
    const std::optional<Money> r = Money::tryParse(rate);
    if (!r || r->raw() <= 0)
        return text;
    // At a rate other than 1 the hundredths are scaled by 100 into Money's raw unit, multiplied by
    // the rate, and brought back to hundredths; the +50 before dividing by 100 rounds half up.
    if (r->raw() != Money::Scale)
        value = (Money::fromRaw(*value * 100).mulDiv(r->raw(), Money::Scale).raw() + 50) / 100;
    return QString::number(*value);
}

// Yields a whole quantity as digits, or the flattened text unchanged when no quantity can be read
// from it.
QString stockField(const SheetCell &cell, const PriceProfile &profile)
{
    const QString text = flat(cell.text);
    if (text.isEmpty())
        return {};
    // Allows only a zero fraction: "12.0" gives "12", while "12.5" matches nothing and the text
    // stays as written.
    static const QRegularExpression whole(QStringLiteral("^(\\d+)(?:[.,]0+)?$"));
    if (cell.number) {
        const QRegularExpressionMatch m = whole.match(text);
        return m.hasMatch() ? m.captured(1) : text;
    }
    // The profile's words are matched first, after lower-casing and collapsing spaces. A negative
    // quantity in the profile is clamped to 0.
    const auto word = profile.stockWords.constFind(normalized(text));
    if (word != profile.stockWords.constEnd())
        return QString::number(qMax(0, *word));
    // ">10", "более 10", "10+", "1 000 шт." all count as the number they name.
    static const QRegularExpression dressed(
        QStringLiteral("^(?:>=|<=|>|<|≥|≤|=|~|\\+|более|больше|свыше|от)?\\s*([\\d\\s\\x{00A0}]+(?:[.,]0+)?)"
                       "\\s*\\+?\\s*(?:шт\\.?|pcs\\.?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // Example: "1 000 шт." captures "1 000 ", which loses its spaces and yields "1000"; ">10"
    // yields "10".
    const QRegularExpressionMatch m = dressed.match(text);
    if (m.hasMatch()) {
        const QRegularExpressionMatch w = whole.match(withoutSpaces(m.captured(1)));
        if (w.hasMatch())
            return w.captured(1);
    }
    return text;
}

} // namespace SheetValues

// The sheet read through the profile, handed to the UNI import line by line.
class SheetPriceImport::Source : public PriceLineSource
{
public:
    // The profile currency's own rate is inserted after the rates map, so it replaces an entry in
    // that map with the same code. Codes are trimmed and upper-cased, as map() upper-cases the
    // currency cell.
    Source(SheetReader &reader, const PriceProfile &profile, const SheetLayout &layout, UniFileInfo info)
        : m_reader(reader)
        , m_profile(profile)
        , m_layout(layout)
        , m_info(std::move(info))
        , m_encoder("windows-1251")
    {
        for (const QString &w : profile.skipWords)
            if (!w.trimmed().isEmpty())
                m_skip.insert(normalized(w));
        for (auto it = profile.rates.cbegin(); it != profile.rates.cend(); ++it)
            m_rates.insert(it.key().trimmed().toUpper(), it.value());
        if (!profile.currency.trimmed().isEmpty())
            m_rates.insert(profile.currency.trimmed().toUpper(), profile.rate);
    }

    UniFileInfo info() override { return m_info; }
    qint64 expectedBytes() const override { return m_expectedBytes; }
    void setExpectedBytes(qint64 bytes) { m_expectedBytes = bytes; }

    // previewMax is 0 unless the dry run sets it, so a load gathers no preview lines.
    int previewMax = 0;
    QList<SheetPreviewLine> preview;
    qint64 lines = 0, bytes = 0;

    // Each call starts its counts and preview afresh, because load reads the same Source twice:
    // once to check the file, then inside the import.
    bool readLines(const std::function<bool(const UniLine &)> &onLine,
                   const std::function<void(qint64, qint64, qint64)> &progress,
                   const std::atomic<bool> *cancel) override
    {
        lines = bytes = 0;
        preview.clear();
        UniLine line;
        const bool whole = m_reader.read(
            m_profile.sheet - 1,
            [&](const SheetRow &row) {
                // The header row and everything above it are skipped; with headerRow 0 every row
                // is read.
                if (row.number <= m_layout.headerRow)
                    return true;
                QStringList f;
                if (!map(row, f))
                    return true;
                line.number = row.number;
                // The fields are joined with TABs and encoded to windows-1251, then split again by
                // the UNI reader, so the import gets exactly the bytes and fields a UNI file with
                // this line would give it.
                line.raw = m_encoder(f.join(QLatin1Char('\t')));
                UniReader::split(line.raw, line.fields);
                ++lines;
                // The +2 counts a CR LF line end, so the byte count matches the size of the same
                // lines written as a UNI file.
                bytes += line.raw.size() + 2;
                // Progress is reported every 500 lines, plus once after the sheet ends, so the
                // final count is always shown.
                if (progress && lines % 500 == 0)
                    progress(lines, bytes, m_expectedBytes);
                // Returning false from onLine stops the reader; the result of read then comes back
                // as the value of readLines.
                return onLine(line);
            },
            cancel);
        if (progress)
            progress(lines, bytes, m_expectedBytes);
        return whole;
    }

private:
    // An unmapped meaning gives an empty text. The column index comes from resolve and may lie
    // past the end of a short row.
    QString cell(const SheetRow &row, const QString &meaning) const
    {
        const int c = m_layout.columns.value(meaning, -1);
        return c < 0 ? QString() : flat(row.text(c));
    }
    // Returns an empty cell when the meaning is unmapped or the row is shorter than the column, so
    // both converters yield an empty field.
    SheetCell rawCell(const SheetRow &row, const QString &meaning) const
    {
        const int c = m_layout.columns.value(meaning, -1);
        return c >= 0 && c < row.cells.size() ? row.cells[c] : SheetCell();
    }

    // The UNI fields of a row: group, part, name, price, nine stock fields. False for a row that is no
    // price line: every mapped cell empty, or a cell holding one of the words to skip.
    bool map(const SheetRow &row, QStringList &f)
    {
        bool any = false;
        // Only mapped columns decide whether a row is empty, so notes in unmapped columns do not
        // make a row count as a price line.
        for (auto it = m_layout.columns.cbegin(); it != m_layout.columns.cend(); ++it)
            any = any || !flat(row.text(it.value())).isEmpty();
        if (!any)
            return false;
        // Unlike the emptiness test, the skip words are checked against every cell of the row,
        // mapped or not.
        if (!m_skip.isEmpty())
            for (const SheetCell &c : row.cells)
                if (m_skip.contains(normalized(c.text)))
                    return false;
        const bool hasGroup = m_layout.columns.contains(QStringLiteral("group"));
        const QString brand = cell(row, QStringLiteral("brand"));
        // The group comes from the group column, else from the brand column, else from the
        // profile's fixed group.
        QString group = hasGroup                                 ? cell(row, QStringLiteral("group"))
            : m_layout.columns.contains(QStringLiteral("brand")) ? brand
                                                                 : flat(m_profile.group);
        QString name = cell(row, QStringLiteral("name"));
        // With a group column of its own the maker would be lost: it goes in front of the name.
        if (hasGroup && !brand.isEmpty())
            name = name.isEmpty() ? brand : brand + QLatin1Char(' ') + name;
        // The currency is upper-cased so it matches the rate keys, which the constructor stores in
        // upper case.
        const QString currency = cell(row, QStringLiteral("currency")).toUpper();
        const SheetCell price = rawCell(row, QStringLiteral("price"));
        // A currency without a rate leaves the price as written with its currency: no price, logged "0003".
        const QString priceText = currency.isEmpty() || m_rates.contains(currency)
            ? SheetValues::priceField(price, m_profile,
                                      currency.isEmpty() ? m_profile.rate : m_rates.value(currency))
            : flat(price.text) + QLatin1Char(' ') + currency;
        f = {group, cell(row, QStringLiteral("part")), name, priceText};
        // The file is read twice (checked whole, then loaded): a map keeps each code once.
        if (const QString code = cell(row, QStringLiteral("barcode")).trimmed(); !code.isEmpty())
            codes.insert({f[1].trimmed(), f[0].trimmed(), code}, true);
        // Stock fields are always nine, WH0 to WH8, so an unmapped warehouse leaves an empty field
        // and the field positions stay fixed.
        for (int n = 0; n < 9; ++n) {
            const QString wh = QStringLiteral("WH%1").arg(n);
            f << (m_layout.columns.contains(wh) ? SheetValues::stockField(rawCell(row, wh), m_profile)
                                                : QString());
        }
        if (preview.size() < previewMax) {
            SheetPreviewLine p;
            p.row = row.number;
            p.group = f[0];
            p.part = f[1];
            p.name = f[2];
            p.price = f[3];
            p.currency = currency;
            p.stock = f.mid(4);
            preview << p;
        }
        return true;
    }

    SheetReader &m_reader;
    PriceProfile m_profile;
    SheetLayout m_layout;
    UniFileInfo m_info;
    QStringEncoder m_encoder;
    QSet<QString> m_skip;
    QHash<QString, QString> m_rates;
    qint64 m_expectedBytes = 0;

public:
    // The barcode column: part number, group, code.
    QMap<std::tuple<QString, QString, QString>, bool> codes;
};

SheetPriceImport::SheetPriceImport(Store &store, PriceImportListener &listener)
    : m_store(store)
    , m_listener(listener)
    , m_import(store, listener)
{
}

SheetPriceImport::~SheetPriceImport() = default;

void SheetPriceImport::cancel()
{
    // Both flags are set: m_cancel stops the check pass in load, and m_import stops the import if
    // it is already running.
    m_cancel = true;
    m_import.cancel();
}

QList<SheetRow> SheetPriceImport::firstRows(SheetReader &reader, int sheet, int count)
{
    QList<SheetRow> rows;
    // The sheet index is passed to the reader as given, 0-based, unlike the profile's 1-based
    // sheet. The row is appended before the count is checked, so a count of 0 or less still
    // returns the first row.
    reader.read(sheet, [&](const SheetRow &r) {
        rows << r;
        return rows.size() < count;
    });
    return rows;
}

SheetLayout SheetPriceImport::resolve(SheetReader &reader, const PriceProfile &profile)
{
    // A profile with problems is refused before the file is read at all.
    const QStringList problems = profile.problems();
    if (!problems.isEmpty())
        throw UserError(
            QStringLiteral("Профиль «%1»: %2").arg(profile.name, problems.join(QStringLiteral("; "))));
    const QStringList names = reader.sheetNames();
    if (profile.sheet > names.size())
        throw UserError(QStringLiteral("В файле нет листа %1").arg(profile.sheet));

    // The header texts the profile names columns by; a letter names a column only when no header says it.
    QStringList wanted, wantedText;
    // Only a spec that is no column letter is sought as header text; empty specs are ignored.
    for (auto it = profile.columns.cbegin(); it != profile.columns.cend(); ++it)
        if (SheetReader::columnIndex(it.value()) < 0 && !it.value().trimmed().isEmpty()) {
            wanted << normalized(it.value());
            wantedText << it.value().trimmed();
        }
    // A profile whose columns are all letters still finds its header row through the headers it
    // stored at its last load, so that chooseProfile can compare them.
    if (wanted.isEmpty() && profile.headerRow == 0)
        for (const QString &h : profile.headers)
            if (!h.trimmed().isEmpty()) {
                wanted << normalized(h);
                wantedText << h.trimmed();
            }

    std::optional<SheetRow> header;
    int best = 0;
    // When there is neither a fixed header row nor any text to look for, no row is read, and the
    // columns go by letter alone.
    if (profile.headerRow > 0 || !wanted.isEmpty()) {
        reader.read(profile.sheet - 1, [&](const SheetRow &r) {
            if (profile.headerRow > 0) {
                if (r.number == profile.headerRow)
                    header = r;
                return r.number < profile.headerRow;
            }
            // The row with most of the texts, at least half of them: a column the list has dropped is then
            // named as missing rather than the whole header.
            QSet<QString> cells;
            for (const SheetCell &c : r.cells)
                cells.insert(normalized(c.text));
            int found = 0;
            for (const QString &w : wanted)
                found += cells.contains(w) ? 1 : 0;
            // Example: with 4 texts wanted, a row with 2 of them qualifies (2*2 >= 4); a later row
            // with 3 replaces it, and a row with all 4 ends the scan.
            if (found * 2 >= wanted.size() && found > best) {
                best = found;
                header = r;
            }
            // A title block runs to a few dozen rows; a header further down is no header.
            return found < wanted.size() && r.number < 200;
        });
        if (!header)
            throw UserError(
                profile.headerRow > 0
                    ? QStringLiteral("Строка заголовка %1 пуста или её нет в файле").arg(profile.headerRow)
                    : QStringLiteral("Не найдена строка заголовка со столбцами: %1")
                          .arg(wantedText.join(QStringLiteral(", "))));
    }

    SheetLayout layout;
    if (header) {
        layout.headerRow = header->number;
        for (const SheetCell &c : header->cells)
            layout.headers << flat(c.text);
        // Trailing empty cells are dropped, so a row padded with blank cells compares equal to a
        // stored header list.
        while (!layout.headers.isEmpty() && layout.headers.last().isEmpty())
            layout.headers.removeLast();
    }
    for (auto it = profile.columns.cbegin(); it != profile.columns.cend(); ++it) {
        const QString spec = it.value().trimmed();
        if (spec.isEmpty())
            continue;
        int index = -1;
        // A header text is looked up before a letter is tried, so a spec that spells a letter,
        // such as "C", goes to a header cell reading "c" if one exists.
        for (int i = 0; i < layout.headers.size() && index < 0; ++i)
            if (normalized(layout.headers[i]) == normalized(spec))
                index = i;
        if (index < 0)
            index = SheetReader::columnIndex(spec);
        // Every non-empty spec must resolve to a column. A missing one fails the whole layout,
        // naming both the spec and the meaning it was for.
        if (index < 0)
            throw UserError(QStringLiteral("В файле нет столбца «%1» (%2)")
                                .arg(spec, PriceProfile::meaningLabel(it.key())));
        layout.columns.insert(it.key(), index);
    }
    return layout;
}

std::optional<PriceProfile> SheetPriceImport::chooseProfile(Store &store, SheetReader &reader,
                                                            const QString &supplier)
{
    // The first stored profile whose header row matches the file wins, in the order
    // PriceProfiles::all returns them. A profile with no stored headers can never be chosen.
    for (const PriceProfile &p : PriceProfiles::all(store)) {
        if (p.headers.isEmpty()
            || (!supplier.isEmpty() && p.supplier.compare(supplier.trimmed(), Qt::CaseInsensitive) != 0))
            continue;
        try {
            const SheetLayout layout = resolve(reader, p);
            // The match must be exact: the same number of header cells and the same normalized
            // texts in the same order.
            if (layout.headers.size() != p.headers.size())
                continue;
            bool same = true;
            for (int i = 0; i < p.headers.size() && same; ++i)
                same = normalized(p.headers[i]) == normalized(layout.headers[i]);
            if (same)
                return p;
        } catch (const UserError &) {
            // Not this profile's layout.
        }
    }
    return std::nullopt;
}

// The supplier name, coefficient and price date come from the Source's UniFileInfo, the same
// header the import reads from the source.
PriceImportOptions SheetPriceImport::importOptions(const SheetImportOptions &options, Source &source) const
{
    PriceImportOptions o;
    o.file = options.file;
    o.source = &source;
    o.supplierName = source.info().header.name;
    o.coefficient = source.info().coefficient;
    o.priceDate = source.info().priceDate;
    o.fullReload = options.fullReload;
    o.errorLog = options.errorLog;
    o.sliceLines = options.sliceLines;
    return o;
}

namespace {

UniFileInfo headerOf(const SheetImportOptions &options)
{
    UniFileInfo info;
    info.header.tag = QStringLiteral("UNIPRICE");
    // The supplier code is trimmed and upper-cased. dryRun looks up the price table under this
    // same code.
    info.header.supplier = options.profile.supplier.trimmed().toUpper();
    info.header.name =
        options.supplierName.trimmed().isEmpty() ? info.header.supplier : options.supplierName.trimmed();
    info.priceDate = options.priceDate.isValid() ? options.priceDate : QDate::currentDate();
    info.coefficient = Money::parse(options.profile.coefficient);
    info.coefficientText = options.profile.coefficient;
    // The warehouse map is identity: stock field n goes to warehouse n, for n from 0 to 8.
    for (int n = 0; n < 9; ++n)
        info.warehouseMap << n;
    return info;
}

// The dry run's answers: every question is counted and answered "Новый номер", so the run goes on.
class DryListener : public PriceImportListener
{
public:
    DryListener(PriceImportListener &outer, const std::atomic<bool> &cancel)
        : m_outer(outer)
        , m_cancel(cancel)
    {
    }
    void setImport(PriceImport *import) { m_import = import; }
    void state(const QString &text) override { m_outer.state(text); }
    // The dry run's PriceImport is a local object that cancel() does not reach, so the cancel flag
    // is checked on each progress report and passed on to that import.
    void progress(const PriceImportCounters &c) override
    {
        m_outer.progress(c);
        if (m_cancel.load() && m_import)
            m_import->cancel();
    }
    void supplierAdded(const QString &) override { supplierNew = true; }
    // Answering New keeps the run from stopping at a question, while questions records how many
    // the real load would ask.
    CrossAnswer askCross(const QString &, const QString &, const QStringList &) override
    {
        ++questions;
        return CrossAnswer{CrossAnswer::New, {}};
    }
    qint64 questions = 0;
    bool supplierNew = false;

private:
    PriceImportListener &m_outer;
    const std::atomic<bool> &m_cancel;
    PriceImport *m_import = nullptr;
};

} // namespace

SheetDryRun SheetPriceImport::dryRun(const SheetImportOptions &options)
{
    m_cancel = false;
    std::unique_ptr<SheetReader> reader = SheetReader::open(options.file, options.limits);
    const SheetLayout layout = resolve(*reader, options.profile);
    // The reader is opened anew for every run, so a dry run and a load each start from the file's
    // first row.
    Source source(*reader, options.profile, layout, headerOf(options));
    source.previewMax = options.previewLines;
    source.setExpectedBytes(reader->sizeHint());
    const QString supplier = source.info().header.supplier;

    SheetDryRun out;
    const QString log = QFileInfo(options.errorLog).dir().filePath(dryRunLogName());
    {
        // Everything the run writes is undone when this transaction ends without a commit.
        Transaction outer(m_store);
        // Creates an empty table with the price table's column types; "WHERE 1 = 0" copies the
        // shape and no rows.
        m_store.execute(
            QStringLiteral("CREATE TEMP TABLE dx_sheet_before AS SELECT PARTNUMBER, GROUPCODE, ROZNICA "
                           "FROM price WHERE 1 = 0"));
        // The snapshot holds the supplier's rows as they stand before the run, leaving out rows
        // that carry the retired cross number.
        SqlQuery(m_store,
                 QStringLiteral(
                     "INSERT INTO dx_sheet_before SELECT PARTNUMBER, GROUPCODE, ROZNICA FROM price "
                     "WHERE SUPPLIER = :s AND CROSSNUMBER <> :r"))
            .bind(QStringLiteral("s"), supplier)
            .bind(QStringLiteral("r"), RetiredCross::number())
            .exec();
        // The newest DATA of the supplier, read before and after the run: if it changed, the run
        // wrote rows and the counts below can be taken.
        const auto latest = [&] {
            SqlQuery m(m_store, QStringLiteral("SELECT MAX(DATA) AS M FROM price WHERE SUPPLIER = :s"));
            m.bind(QStringLiteral("s"), supplier).exec();
            return m.next() ? m.value(QStringLiteral("M")).toString() : QString();
        };
        const QString before = latest();

        DryListener listener(m_listener, m_cancel);
        PriceImport import(m_store, listener);
        listener.setImport(&import);
        PriceImportOptions o = importOptions(options, source);
        o.errorLog = log;
        o.fullReload = options.fullReload;
        // The run writes into the open outer transaction, so its rows can be read back here before
        // they are undone.
        const PriceImportResult r = import.run(o);
        out.counters = r.counters;
        out.error = r.error;
        out.cancelled = r.cancelled;
        out.crossQuestions = listener.questions;
        out.supplierNew = listener.supplierNew;

        const bool wrote = latest() != before;
        // Rows of this load are the supplier's rows stamped with the newest DATA. The subquery
        // binds the supplier a second time as s2.
        const QString thisLoad =
            QStringLiteral("p.SUPPLIER = :s AND p.DATA = (SELECT MAX(DATA) FROM price WHERE SUPPLIER = :s2)");
        if (wrote) {
            // Counts the rows of this load whose part and group pair was absent from the snapshot.
            SqlQuery n(m_store,
                       QStringLiteral("SELECT COUNT(*) AS N FROM price p WHERE ") + thisLoad
                           + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM dx_sheet_before b WHERE "
                                            "b.PARTNUMBER = p.PARTNUMBER AND b.GROUPCODE = p.GROUPCODE)"));
            n.bind(QStringLiteral("s"), supplier).bind(QStringLiteral("s2"), supplier).exec();
            out.newRows = n.next() ? n.integer(QStringLiteral("N")) : 0;
            SqlQuery c(m_store,
                       QStringLiteral("SELECT COUNT(*) AS N FROM price p JOIN dx_sheet_before b ON "
                                      "b.PARTNUMBER = p.PARTNUMBER AND b.GROUPCODE = p.GROUPCODE WHERE ")
                           + thisLoad + QStringLiteral(" AND p.ROZNICA <> b.ROZNICA"));
            c.bind(QStringLiteral("s"), supplier).bind(QStringLiteral("s2"), supplier).exec();
            out.priceChanged = c.next() ? c.integer(QStringLiteral("N")) : 0;
        }
        // Each preview line is looked up under its group and also under the group followed by 'E',
        // with part and group upper-cased.
        for (SheetPreviewLine &p : source.preview) {
            const QString part = p.part.toUpper(), group = p.group.toUpper();
            if (wrote) {
                SqlQuery q(m_store,
                           QStringLiteral("SELECT ROZNICA, PRICE FROM price p WHERE ") + thisLoad
                               + QStringLiteral(" AND p.PARTNUMBER = :p AND p.GROUPCODE IN (:g, :ge)"));
                q.bind(QStringLiteral("s"), supplier)
                    .bind(QStringLiteral("s2"), supplier)
                    .bind(QStringLiteral("p"), part);
                q.bind(QStringLiteral("g"), group).bind(QStringLiteral("ge"), group + QLatin1Char('E')).exec();
                if (q.next()) {
                    p.retail = q.money(QStringLiteral("ROZNICA"));
                    p.purchase = q.money(QStringLiteral("PRICE"));
                }
            }
            // The retail price before the run is read from the snapshot even when the run wrote
            // nothing.
            SqlQuery b(
                m_store,
                QStringLiteral(
                    "SELECT ROZNICA FROM dx_sheet_before WHERE PARTNUMBER = :p AND GROUPCODE IN (:g, :ge)"));
            b.bind(QStringLiteral("p"), part)
                .bind(QStringLiteral("g"), group)
                .bind(QStringLiteral("ge"), group + QLatin1Char('E'))
                .exec();
            if (b.next())
                p.oldRetail = b.money(QStringLiteral("ROZNICA"));
        }
        // The temporary table is dropped while the transaction is still open, before the rollback
        // at the end of the scope.
        m_store.execute(QStringLiteral("DROP TABLE dx_sheet_before"));
    }

    // The log tells which lines would fail and why, with the sheet's row numbers.
    QFile f(log);
    QHash<qint64, QString> codeOfRow;
    QSet<qint64> failedRows, warnedRows;
    // Each entry starts with a four-digit code and the sheet row, such as "0003|57|"; other lines
    // are ignored. A missing log leaves every count at 0.
    if (f.open(QIODevice::ReadOnly)) {
        QStringDecoder dec("windows-1251");
        static const QRegularExpression entry(QStringLiteral("^(\\d{4})\\|(\\d+)\\|"));
        while (!f.atEnd()) {
            const QString line = QString(dec(f.readLine())).trimmed();
            const QRegularExpressionMatch m = entry.match(line);
            if (!m.hasMatch())
                continue;
            const QString code = m.captured(1);
            const qint64 row = m.captured(2).toLongLong();
            ++out.byCode[code];
            if (out.errorLines.size() < 200)
                out.errorLines << line;
            (code == QLatin1String("0004") ? warnedRows : failedRows).insert(row);
            // A failing code always replaces what the row had, and "0004" is kept only when
            // nothing is recorded for the row yet, so a preview line shows a failure rather than a
            // warning.
            if (!codeOfRow.contains(row) || code != QLatin1String("0004"))
                codeOfRow.insert(row, code);
        }
    }
    for (SheetPreviewLine &p : source.preview)
        p.error = codeOfRow.value(p.row);
    out.failed = failedRows.size();
    // A row that both warned and failed counts only as failed.
    for (qint64 row : std::as_const(warnedRows))
        out.warnings += failedRows.contains(row) ? 0 : 1;
    // Example: 120 lines read and 7 distinct failing rows give 113 loaded lines; the result is
    // floored at 0.
    out.loaded = qMax<qint64>(0, source.lines - out.failed);
    out.preview = source.preview;
    return out;
}

// Codes of the barcode column go onto the rows just loaded; a wrong one is skipped and written to
// barcodes.log beside the error log, so the price list itself still loads.
static void loadBarcodes(Store &store, PriceImportListener &listener, const QString &errorLog, const QString &supplier,
                         const QList<std::tuple<QString, QString, QString>> &codes)
{
    // Every code is tied to the supplier's part and group key.
    QList<QPair<PartKey, QString>> list;
    for (const auto &[part, group, code] : codes)
        list.append({PartKey{part, group, supplier}, code});
    // The codes are written in their own committed transaction, after the price import has
    // finished.
    Transaction tx(store);
    const Barcodes::ListResult r = Barcodes::addFromPriceList(store, QStringLiteral("import"), list);
    tx.commit();
    listener.state(QStringLiteral("Штрихкоды: добавлено %1, пропущено %2").arg(r.added).arg(r.skipped));
    if (errorLog.isEmpty())
        return;
    QFile log(QFileInfo(errorLog).absoluteDir().filePath(QStringLiteral("barcodes.log")));
    // The log is written in UTF-8, one problem per line; no barcodes.log is written when the error
    // log path is empty.
    if (r.problems.isEmpty())
        log.remove(); // a log of an earlier list would be taken for this one's
    else if (log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        log.write((r.problems.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

PriceImportResult SheetPriceImport::load(const SheetImportOptions &options)
{
    m_cancel = false;
    std::unique_ptr<SheetReader> reader = SheetReader::open(options.file, options.limits);
    const SheetLayout layout = resolve(*reader, options.profile);
    Source source(*reader, options.profile, layout, headerOf(options));

    // The whole file is read once before the first line is written: a file broken or forged half-way is
    // refused here, with nothing loaded.
    m_listener.state(QStringLiteral("Проверка файла"));
    PriceImportResult result;
    // The check pass drops every line. Only the line count reaches the listener, so it shows how
    // far the check has gone.
    const bool whole = source.readLines([](const UniLine &) { return true; },
                                        [&](qint64 lines, qint64, qint64) {
                                            result.counters.lines = lines;
                                            m_listener.progress(result.counters);
                                        },
                                        &m_cancel);
    // A broken file, or a cancel during the check, returns a cancelled result before the import
    // starts, so nothing is written.
    if (!whole || m_cancel) {
        result.cancelled = true;
        return result;
    }
    // The check pass measured the real byte count, so the import's progress is measured against it
    // instead of the reader's size hint.
    source.setExpectedBytes(source.bytes);
    PriceImportOptions o = importOptions(options, source);
    result = m_import.run(o);
    // The codes are taken from the map's keys, so each distinct part, group and code triple is
    // written once, even though both passes fill the map.
    if (result.error.isEmpty() && !result.cancelled && !result.aborted && !source.codes.isEmpty())
        loadBarcodes(m_store, m_listener, options.errorLog, options.profile.supplier, source.codes.keys());

    // The header row as loaded picks this profile for the supplier's next file.
    if (result.error.isEmpty() && !result.cancelled && !result.aborted
        && options.profile.headers != layout.headers && !layout.headers.isEmpty()
        && PriceProfiles::find(m_store, options.profile.name)) {
        PriceProfile kept = options.profile;
        kept.headers = layout.headers;
        PriceProfiles::save(m_store, kept);
    }
    return result;
}
