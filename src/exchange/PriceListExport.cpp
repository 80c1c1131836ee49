/*
 * Writes the shop's price list for export, either as a partner UNIPRICE file with a header line or
 * as a plain client file. `run` checks the user's right and that some supplier is marked for
 * export, reads the firm's own warehouse, and for partners reads the warehouse list that fixes the
 * order of the stock fields. A single query, sorted by group and part, returns every offered price
 * row together with the shop's own count. `Writer` gathers the consecutive rows of one part and
 * group and, on `flush`, turns them into one output line. The file is committed only after the
 * last part has been flushed.
 */
#include "exchange/PriceListExport.h"

#include "catalogue/cross/ShortNumber.h"
#include "files/ExchangeFileWriter.h"
#include "shell/FirmFiles.h"
#include "shell/StartupValues.h"
#include "shell/UserLevel.h"
#include "store/Money.h"
#include "store/RetiredCross.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <QDir>
#include <array>
#include <optional>

namespace {

using Stock = std::array<qint64, 9>;

// Pairs a warehouse's stock column index with its city; the city goes into the UNIPRICE header in
// the same order as the stock fields.
struct Warehouse
{
    int column = 0;
    QString city;
};

int columnOf(const QString &id, const QString &what)
{
    // The column is the position of the trimmed, upper-cased id in the schema's warehouse column
    // list; an id not in that list throws a UserError naming `what`.
    const int n = int(Schema::warehouseColumns().indexOf(id.trimmed().toUpper()));
    if (n < 0)
        throw UserError(QStringLiteral("%1: \"%2\" не является складом WH0…WH8").arg(what, id));
    return n;
}

// The stock fields of a part in the order of `columns`: TAB + value up to the last position with stock;
// a position without stock before it (none, or a negative availability left by client orders) is a TAB
// alone.
QString stockFields(const Stock &stock, const QList<int> &columns)
{
    // Trailing positions without stock are dropped. For example, columns {0,1,2} with stock 0, 3,
    // 0 give last = 1 and the text "\t\t3".
    qsizetype last = -1;
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (stock[size_t(columns[i])] > 0)
            last = i;
    QString out;
    for (qsizetype i = 0; i <= last; ++i) {
        out += QLatin1Char('\t');
        const qint64 v = stock[size_t(columns[i])];
        if (v > 0)
            out += QString::number(v);
    }
    return out;
}

// One row of the merged query: a live price row of a part that is offered, with the shop's own count of
// that part and group.
struct PriceRow
{
    QString supplier, partNumber, groupCode, partName, crossNumber;
    Money roznica;
    Stock stock{};
    bool listed = false;  // its supplier is marked for export
    // Stays empty when the group has no EXPCODE; a part none of whose rows has one is skipped by
    // `flush`.
    std::optional<qint64> expCode;
    // The shop's own count for this part and group. It is the same on every row of the part,
    // because the subquery groups by part number and group code.
    qint64 own = 0;
};

// The nine WH columns follow ROZNICA, so they sit at result positions 6 to 14; `run` reads them by
// those positions.
QString selectText()
{
    QString wh, any;
    for (int n = 0; n < 9; ++n) {
        wh += QStringLiteral(", p.WH%1").arg(n);
        any += (n ? QStringLiteral(" OR p.WH%1 > 0") : QStringLiteral("p.WH%1 > 0")).arg(n);
    }
    // Own units are counted once per part and group, whatever their names and however many live price
    // rows the part has; the price rows only lend the line its name and price.
    return QStringLiteral(
               "SELECT p.SUPPLIER, p.PARTNUMBER, p.GROUPCODE, p.PARTNAME, p.CROSSNUMBER, p.ROZNICA%1, "
               "u.SHOW AS LISTED, g.EXPCODE, o.CNT "
               "FROM price p "
               "LEFT JOIN supplier u ON u.SUPPLIER = p.SUPPLIER "
               "LEFT JOIN groups g ON g.CODE = p.GROUPCODE AND g.SUPPLIER = p.SUPPLIER "
               "LEFT JOIN (SELECT s.PARTNUMBER, s.GROUPCODE, COUNT(*) AS CNT FROM skltovar s "
               "  JOIN supplier su ON su.SUPPLIER = s.SUPPLIER "
               "  WHERE s.STATE IN (:sStock, :sPartner) AND su.SHOW = :bShowOwn "
               "  GROUP BY s.PARTNUMBER, s.GROUPCODE) o "
               "ON o.PARTNUMBER = p.PARTNUMBER AND o.GROUPCODE = p.GROUPCODE "
               "WHERE p.CROSSNUMBER <> :sRetired "
               "AND ((u.SHOW = :bShow AND (%2)) OR o.CNT > 0) "
               "ORDER BY p.GROUPCODE, p.PARTNUMBER, p.SUPPLIER")
        .arg(wh, any);
}

// Collects the consecutive rows of one part and group and writes them as one line. It relies on
// the query's ORDER BY to keep each part's rows together, and `run` must call `flush` once more
// after the last row.
class Writer
{
public:
    Writer(PriceListExport::Kind kind, const StartupValues &firm, int own, QList<int> columns, ExchangeFileWriter &file,
           PriceExportResult &result)
        : m_kind(kind), m_firm(firm.firmId.trimmed()), m_own(own), m_columns(std::move(columns)), m_file(file),
          m_result(result)
    {
    }

    void add(PriceRow row)
    {
        // A change of group or part number closes the previous part before the new row starts the
        // next one.
        if (!m_rows.isEmpty()
            && (row.groupCode != m_rows.first().groupCode || row.partNumber != m_rows.first().partNumber))
            flush();
        m_rows.append(std::move(row));
    }

    void flush()
    {
        if (m_rows.isEmpty())
            return;
        // Picks the row that supplies the code, name and price: the first listed row that has an
        // export code, or else the first row that has one.
        const PriceRow *prefix = nullptr;
        for (const PriceRow &r : m_rows)
            if (r.expCode && (!prefix || (r.listed && !prefix->listed)))
                prefix = &r;
        // With no export code on any row, the part is counted as skipped, and each of its groups
        // is recorded once as "code (supplier)" for the report.
        if (!prefix) {
            ++m_result.skipped;
            for (const PriceRow &r : m_rows) {
                const QString code = r.groupCode + QStringLiteral(" (") + r.supplier + QLatin1Char(')');
                if (!m_result.missingGroups.contains(code))
                    m_result.missingGroups << code;
            }
            m_rows.clear();
            return;
        }
        Stock stock{};
        // A later supplier row of the same part and group replaces an earlier one's availability.
        for (const PriceRow &r : m_rows)
            if (r.listed)
                stock = r.stock;
        // The own-warehouse column always takes the shop's count. `run` zeroes that column on
        // listed rows, so supplier stock never reaches it.
        stock[size_t(m_own)] = m_rows.first().own;

        // The line code is the trimmed firm id followed by the group's export code.
        const QString code = m_firm + QString::number(*prefix->expCode);
        QStringList fields;
        if (m_kind == PriceListExport::Kind::Uni) {
            const qint64 raw = prefix->roznica.raw();
            // Rounds half away from zero: raw 12345 gives 123, raw 12350 gives 124, and raw -12350
            // gives -124.
            const qint64 hundredths = raw >= 0 ? (raw + 50) / 100 : -((-raw + 50) / 100);
            fields = {code, prefix->partNumber, prefix->partName, QString::number(hundredths)};
        } else {
            QString name = prefix->partName;
            // The client file gets name text with every double quote removed, plus the reduced
            // part number and the cross number.
            name.remove(QLatin1Char('"'));
            fields = {code, prefix->partNumber, ShortNumber::reduce(prefix->partNumber), name,
                      prefix->crossNumber, ExchangeFileWriter::money(prefix->roznica)};
        }
        // The stock fields are ready-made TAB-separated text: join the rest as fields, then append.
        QString line;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                line += QLatin1Char('\t');
            // A TAB inside a value is turned into a space, so it cannot shift the fields that
            // follow.
            line += QString(fields[i]).replace(QLatin1Char('\t'), QLatin1Char(' '));
        }
        m_file.line(line + stockFields(stock, m_columns));
        ++m_result.lines;
        m_rows.clear();
    }

private:
    PriceListExport::Kind m_kind;
    QString m_firm;
    int m_own;
    QList<int> m_columns;
    ExchangeFileWriter &m_file;
    PriceExportResult &m_result;
    QList<PriceRow> m_rows;
};

} // namespace

QString PriceListExport::questionText() { return QStringLiteral("Вы хотите выгрузить свой прайс?"); }
QString PriceListExport::waitText() { return QStringLiteral("Выгрузка прайса. Ожидайте..."); }
QString PriceListExport::noSuppliersText() { return QStringLiteral("Не указаны поставщики для выгрузки прайса."); }
QString PriceListExport::refusedText()
{
    return QStringLiteral("Выгрузка прайса доступна только менеджеру, директору и администратору");
}
QString PriceListExport::groupMissingText(const QString &code) { return QStringLiteral("Группа не найдена: ") + code; }
QString PriceListExport::clientFileName() { return QStringLiteral("import.txt"); }

QString PriceListExport::fileName(Store &store, Kind kind)
{
    // Partners get a firm-based file name ending in ".uni"; clients always get the fixed client
    // file name.
    return kind == Kind::Uni ? FirmFiles::fileName(store, QStringLiteral(".uni")) : clientFileName();
}

QString PriceListExport::actionName(Kind kind)
{
    return kind == Kind::Uni ? QStringLiteral("actExportUNI") : QStringLiteral("actExportClient");
}

PriceExportResult PriceListExport::run(Store &store, const QString &level, Kind kind, const QString &dir,
                                       const QDate &today, const std::function<void(qint64)> &progress)
{
    // The right is checked against the action that matches this kind, before anything is read or
    // written.
    if (!UserLevel::may(level, actionName(kind)))
        throw UserError(refusedText());
    {
        // Refuses the export when no supplier is marked for showing, which would otherwise produce
        // a file with no supplier stock.
        SqlQuery q(store, QStringLiteral("SELECT COUNT(*) FROM supplier WHERE SHOW = :bShow"));
        q.bind(QStringLiteral("bShow"), true).exec();
        if (!q.next() || q.value(0).toLongLong() == 0)
            throw UserError(noSuppliersText());
    }
    const StartupValues firm = StartupValues::read(store);
    // Throws a UserError when the firm's own-warehouse setting names no known warehouse column.
    const int own = columnOf(firm.ownWarehouse, QStringLiteral("Свой склад фирмы"));

    // Stock fields: for partners, one per warehouse listed in the header in the order of ID, so the n-th
    // field always carries the n-th listed warehouse; without warehouses (and for clients) the nine
    // columns in order.
    QList<Warehouse> warehouses;
    if (kind == Kind::Uni) {
        // Every warehouse row must name a valid column, otherwise the whole export stops with a
        // UserError.
        SqlQuery q(store, QStringLiteral("SELECT ID, GORODID FROM sklady ORDER BY ID"));
        q.exec();
        while (q.next())
            warehouses.append({columnOf(q.text(QStringLiteral("ID")), QStringLiteral("Склад")),
                               q.text(QStringLiteral("GORODID")).trimmed()});
    }
    QList<int> columns;
    for (const Warehouse &w : warehouses)
        columns << w.column;
    // Client files, and partner files with no warehouse rows, carry all nine columns in order 0 to
    // 8.
    if (columns.isEmpty())
        columns = {0, 1, 2, 3, 4, 5, 6, 7, 8};

    PriceExportResult result;
    result.path = QDir(dir).filePath(fileName(store, kind));
    ExchangeFileWriter file(result.path);
    if (kind == Kind::Uni) {
        // The header lists the tag, firm id, short name, date and "100", then one city per stock
        // field.
        QStringList header{QStringLiteral("UNIPRICE"), firm.firmId.trimmed(), firm.firmShortName,
                           ExchangeFileWriter::date(today), QStringLiteral("100")};
        for (const Warehouse &w : warehouses)
            header << w.city;
        file.fields(header);
    }

    Writer writer(kind, firm, own, columns, file, result);
    SqlQuery q(store, selectText());
    q.bind(QStringLiteral("sStock"), QStringLiteral("S"))
        .bind(QStringLiteral("sPartner"), QStringLiteral("P"))
        .bind(QStringLiteral("bShowOwn"), true)
        .bind(QStringLiteral("bShow"), true)
        .bind(QStringLiteral("sRetired"), RetiredCross::number())
        .exec();
    qint64 rows = 0;
    while (q.next()) {
        PriceRow r;
        r.supplier = q.text(QStringLiteral("SUPPLIER"));
        r.partNumber = q.text(QStringLiteral("PARTNUMBER"));
        r.groupCode = q.text(QStringLiteral("GROUPCODE"));
        r.partName = q.text(QStringLiteral("PARTNAME"));
        r.crossNumber = q.text(QStringLiteral("CROSSNUMBER"));
        r.roznica = q.money(QStringLiteral("ROZNICA"));
        r.listed = q.logical(QStringLiteral("LISTED"));
        // Unlisted rows keep zero stock, so they add only through their own count and as
        // candidates for the code, name and price.
        if (r.listed)
            for (int n = 0; n < 9; ++n)
                r.stock[size_t(n)] = n == own ? 0 : q.value(6 + n).toLongLong();
        if (!q.isNull(QStringLiteral("EXPCODE")))
            r.expCode = q.integer(QStringLiteral("EXPCODE"));
        r.own = q.integer(QStringLiteral("CNT"));
        writer.add(std::move(r));
        // Progress is reported after every 5000 query rows, but it passes the number of lines
        // written so far, which can be lower.
        if (progress && ++rows % 5000 == 0)
            progress(result.lines);
    }
    // Writes the last collected part, which no later row would flush.
    writer.flush();
    // The commit is reached only after every line has been written, so an exception thrown earlier
    // skips it.
    file.commit();
    if (progress)
        progress(result.lines);
    return result;
}
