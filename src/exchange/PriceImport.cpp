#include "exchange/PriceImport.h"

#include "exchange/ImportErrorLog.h"
#include "exchange/KeyFilter.h"
#include "store/BulkStatement.h"
#include "store/RetiredCross.h"

#include "catalogue/cross/CrossHistory.h"
#include "catalogue/cross/CrossNumbers.h"
#include "catalogue/cross/CrossVetoes.h"
#include "catalogue/cross/ShortNumber.h"
#include "purchasing/PricePolicy.h"
#include "store/ChangeFeed.h"
#include "store/PgCopy.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

PriceImportListener::~PriceImportListener() = default;
PriceLineSource::~PriceLineSource() = default;
void PriceImportListener::state(const QString &) {}
void PriceImportListener::progress(const PriceImportCounters &) {}
void PriceImportListener::supplierAdded(const QString &) {}
CrossAnswer PriceImportListener::askCross(const QString &, const QString &, const QStringList &)
{
    return {}; // closing the dialog
}

QString PriceImportResult::supplierAddedMessage(const QString &name)
{
    return QStringLiteral("В справочник добавлен новый поставщик:\r") + name
        + QStringLiteral("\r\rНе забудьте заполнить карточку клиента.");
}

QString PriceImportResult::supplierMessage() const { return supplierAddedMessage(supplierName); }

QString PriceImport::notUniPriceMessage()
{
    return QStringLiteral("Выбранный файл не является прайс-листом формата UNIPRICE !");
}

QString PriceImport::newGroupName(const QString &code)
{
    return QStringLiteral("Группа товара (автодобавление) ") + code;
}

QString PriceImport::defaultPartName() { return QStringLiteral("Автозапчасти"); }

namespace {


// The list price of a field in hundredths, read from the bytes as the field's text would be (trimmed of codes
// up to 32, NULs dropped); 0 when it is not all digits, empty, or longer than 15 digits.
qint64 listPriceOf(QByteArrayView bytes)
{
    qsizetype b = 0, e = bytes.size();
    while (b < e && quint8(bytes[b]) <= 32)
        ++b;
    while (e > b && quint8(bytes[e - 1]) <= 32)
        --e;
    qint64 value = 0;
    int digits = 0;
    for (qsizetype i = b; i < e; ++i) {
        const char ch = bytes[i];
        if (ch == '\0')
            continue;
        if (ch < '0' || ch > '9' || ++digits > 15)
            return 0;
        value = value * 10 + (ch - '0');
    }
    return value;
}

QString cut(const QString &s, const QString &table, const QString &column)
{
    const ColumnDef *c = Schema::require(table).column(column);
    return c && c->width > 0 && s.size() > c->width ? s.left(c->width) : s;
}

int widthOf(const QString &table, const QString &column)
{
    const ColumnDef *c = Schema::require(table).column(column);
    return c ? c->width : 0;
}

// A refusal found before the line touched the store: the lines before it are whole and are kept.
struct LineRefused
{
    QString message;
};

using Stmt = BulkStatement;

// The digits of one stock column, appended field by field.
struct StockDigits
{
    qint64 value = 0;
    int significant = 0; // digits after the leading zeros; past 9 the value stops growing

    // Appends a raw field, trimmed of codes up to 32 at both ends, NULs inside dropped (as the text of
    // the field would be); false when it holds anything but digits.
    bool append(QByteArrayView bytes)
    {
        qsizetype b = 0, e = bytes.size();
        while (b < e && quint8(bytes[b]) <= 32)
            ++b;
        while (e > b && quint8(bytes[e - 1]) <= 32)
            --e;
        StockDigits next = *this;
        for (qsizetype i = b; i < e; ++i) {
            const char ch = bytes[i];
            if (ch == '\0')
                continue;
            if (ch < '0' || ch > '9')
                return false;
            if (next.significant == 0 && ch == '0')
                continue;
            if (++next.significant <= 9)
                next.value = next.value * 10 + (ch - '0');
        }
        *this = next;
        return true;
    }
};

struct GroupInfo
{
    QString name;
    int discount = 0;
};

} // namespace

PriceImport::PriceImport(Store &store, PriceImportListener &listener)
    : m_store(store)
    , m_listener(listener)
{
}

PriceImport::~PriceImport() = default;

UniFileInfo PriceImport::inspect(Store &store, const QString &file)
{
    UniReader reader(file);
    reader.open();
    UniFileInfo info;
    info.header = reader.readHeader();
    if (!info.header.isUniPrice() || info.header.supplier.isEmpty())
        throw UserError(notUniPriceMessage());
    info.priceDate = StoreDates::parse(info.header.dateText);
    const std::optional<Money> percent = Money::tryParse(info.header.coefficientText);
    info.coefficient = percent ? percent->mulDiv(1, 100) : Money();
    info.coefficientText = info.coefficient.toPlainString(4);
    while (info.coefficientText.contains(QLatin1Char('.'))
           && (info.coefficientText.endsWith(QLatin1Char('0')) || info.coefficientText.endsWith(QLatin1Char('.'))))
        info.coefficientText.chop(1);
    info.coefficientText.replace(QLatin1Char('.'), QLatin1Char(','));

    info.warehouseMap = QVector<int>(9, -1);
    if (info.header.cityCodes.isEmpty()) {
        for (int n = 0; n < 9; ++n)
            info.warehouseMap[n] = n;
    } else {
        SqlQuery q(store, QStringLiteral("SELECT ID, GORODID FROM sklady"));
        q.exec();
        QHash<QString, int> byCity;
        while (q.next()) {
            const QString id = q.text(QStringLiteral("ID"));
            // Only "WH0".."WH8" name a column; anything else is ignored rather than trusted.
            if (!Schema::warehouseColumns().contains(id))
                continue;
            const QString city = q.text(QStringLiteral("GORODID")).toUpper();
            if (!city.isEmpty() && !byCity.contains(city))
                byCity.insert(city, id.at(2).digitValue());
        }
        for (int n = 0; n < 9 && n < info.header.cityCodes.size(); ++n)
            info.warehouseMap[n] = byCity.value(info.header.cityCodes[n].toUpper(), -1);
    }
    return info;
}

class PriceImport::Impl
{
public:
    Impl(Store &store, PriceImportListener &listener, const std::atomic<bool> &cancel,
         const PriceImportOptions &options)
        : store(store)
        , listener(listener)
        , cancel(cancel)
        , options(options)
    {
    }

    Store &store;
    PriceImportListener &listener;
    const std::atomic<bool> &cancel;
    PriceImportOptions options;
    PriceImportResult result;
    qint64 lastGiven = 0;

    QString supplier;
    PriceRules pricePolicy;
    QString supName;
    QString stampText;
    QVariant dateValue;
    QVector<int> map;
    QHash<QString, GroupInfo> groups;
    QSet<QString> egroups; // code + TAB + part number
    std::deque<QVariantList> retiredKeys;
    bool retiredExhausted = false;
    ImportErrorLog log;
    CrossVetoSet vetoes;
    std::unique_ptr<Transaction> tx;
    int inSlice = 0;
    qint64 currentLine = 0;

    // PostgreSQL: every statement is a round trip, so a slice's look-ups are fetched in one query and its
    // writes are sent as multi-row statements; the cross rows found or added stand in these maps meanwhile.
    bool batched = false;
    QHash<QString, QString> partCross;
    QHash<QString, QStringList> shortCross;
    QList<QVariantList> pendingCross;
    QList<QVariantList> pendingPrice;
    QHash<QString, int> pendingPriceIndex; // key -> position in pendingPrice: a key written twice keeps the last

    QVariant supNameValue, stampValue, dateBound, supplierValue;
    int partWidth = 0, groupWidth = 0, nameWidth = 0, whMax = 32767;
    std::unique_ptr<Stmt> crossByPart, crossByShort, crossInsert, crossLogInsert, groupInsert, groupRead;
    QVariant crossOrigin;
    std::unique_ptr<Stmt> priceUpdate, priceRefresh, priceReuse, priceInsert, priceInsertNew, retiredPick, crossMax, allocationLock;
    // While lines keep adding rows (a first load), the insert is tried before the update: one index
    // search a line instead of two. A key that exists switches back to update-first.
    bool insertFirst = false;
    bool allocatedInSlice = false;

    // The next cross number, as CrossNumbers allocates it (one above the store's highest, inside the
    // slice's transaction, under the allocation lock on PostgreSQL), with statements prepared once.
    QString nextCross()
    {
        // The slice's transaction keeps other writers out from the first allocation to its commit (the
        // write lock on SQLite, the advisory lock on PostgreSQL), so the highest number is read once a slice.
        if (allocatedInSlice) {
            if (lastGiven + 1 > CrossNumbers::Highest)
                throw UserError(QStringLiteral("Исчерпаны номера замен: достигнут номер %1").arg(CrossNumbers::format(CrossNumbers::Highest)));
            return CrossNumbers::format(++lastGiven);
        }
        allocatedInSlice = true;
        if (allocationLock) {
            allocationLock->exec();
            allocationLock->finish();
        }
        crossMax->exec();
        qint64 highest = 0;
        if (crossMax->next())
            highest = qMax<qint64>(0, CrossNumbers::parse(crossMax->value(0).toString()));
        crossMax->finish();
        const qint64 n = qMax(highest, lastGiven) + 1;
        if (n > CrossNumbers::Highest)
            throw UserError(QStringLiteral("Исчерпаны номера замен: достигнут номер %1").arg(CrossNumbers::format(CrossNumbers::Highest)));
        lastGiven = n;
        return CrossNumbers::format(n);
    }

    void writeLog(const char *code, const UniLine &l)
    {
        ++result.counters.errors;
        log.entry(code, l.number, l.raw);
    }

    void openLog()
    {
        log.open(options.errorLog);
        vetoes.load(store);
    }

    // A link ruled out by a veto: the line still loads, under another number, and the log says why.
    void logVeto(const CrossVeto &v, const UniLine &l)
    {
        QStringEncoder enc("windows-1251");
        log.entry("0007", l.number, l.raw + " | " + QByteArray(enc(CrossVetoes::skippedLine(v))));
    }

    // Where a cross row the list added came from: the supplier and the date of the list.
    void recordCross(const QString &part, const QString &cross)
    {
        if (crossOrigin.isNull())
            crossOrigin = crossLogInsert->text((supplier + QLatin1Char(' ') + result.supplierName).left(60));
        crossLogInsert->add(stampValue).addText(part).addText(cross).addText(QString(QLatin1Char(CrossLogEntry::PriceImport)))
            .add(crossOrigin).add(dateBound).exec();
    }

    void closeLog() { log.close(); }

    void beginSlice()
    {
        tx = std::make_unique<Transaction>(store);
        inSlice = 0;
        allocatedInSlice = false;
        // The slice holds the write lock, so the dictionary cannot change under the filter while it runs.
        if (wantFilter) {
            wantFilter = false;
            buildFilter();
        } else if (partFilter && dataVersion() != filterVersion) {
            // Another connection wrote meanwhile (a workstation, the cross dialog): the filter may be stale.
            partFilter.reset();
            shortFilter.reset();
        }
    }

    // The look-up filter: decided once, at the end of the first slice, from what that slice found.
    std::unique_ptr<KeyFilter> partFilter, shortFilter;
    QByteArray hashBuffer;
    bool filterDecided = false, wantFilter = false;
    qint64 filterVersion = 0, linesSeen = 0, bytesSeen = 0, misses = 0;

    qint64 dataVersion()
    {
        Stmt v(store, QStringLiteral("PRAGMA data_version"));
        v.exec();
        const qint64 version = v.next() ? v.value(0).toLongLong() : -1;
        v.finish();
        return version;
    }

    qint64 crossRowCount()
    {
        Stmt n(store, QStringLiteral("SELECT COUNT(*) FROM \"cross\""));
        n.exec();
        const qint64 rows = n.next() ? n.value(0).toLongLong() : 0;
        n.finish();
        return rows;
    }

    // The lines the whole file holds, judged by the length of those read so far.
    qint64 expectedLines() const
    {
        const qint64 bytes = options.source ? options.source->expectedBytes() : QFileInfo(options.file).size();
        return bytes / qMax<qint64>(1, bytesSeen / qMax<qint64>(1, linesSeen));
    }

    void sliceDone()
    {
        if (filterDecided || batched || store.engine() != Engine::Sqlite || options.lookupFilter == 0 || linesSeen == 0)
            return;
        filterDecided = true;
        if (options.lookupFilter == 1) {
            wantFilter = true;
            return;
        }
        // A search costs a few times what reading one dictionary row costs: the filter pays when the searches it
        // will spare outnumber a quarter of the dictionary.
        const qint64 remaining = qMax<qint64>(0, expectedLines() - linesSeen);
        wantFilter = misses * 2 >= linesSeen && remaining * misses / linesSeen >= crossRowCount() / 4;
    }

    void buildFilter()
    {
        const qint64 expected = crossRowCount() + expectedLines();
        partFilter = std::make_unique<KeyFilter>(expected);
        shortFilter = std::make_unique<KeyFilter>(expected);
        Stmt all(store, QStringLiteral("SELECT PARTNUMBER, SHORTPARTNUMBER FROM \"cross\""));
        all.exec();
        while (all.next()) {
            partFilter->add(all.bytes(0));
            shortFilter->add(all.bytes(1));
        }
        all.finish();
        filterVersion = dataVersion();
    }

    void commitSlice()
    {
        if (tx) {
            store.announce(ChangeTopic::prices());
            tx->commit();
            tx.reset();
        }
    }

    void prepare()
    {
        const QString priceCols = QStringLiteral("PARTNAME = ?, CROSSNUMBER = ?, PRICE = ?, ROZNICA = ?, "
                                                 "WH0 = ?, WH1 = ?, WH2 = ?, WH3 = ?, WH4 = ?, WH5 = ?, "
                                                 "WH6 = ?, WH7 = ?, WH8 = ?, SUPNAME = ?, DATA = ?, PRICEDATA = ?");
        // Two plain searches instead of one OR: most parts are either known (the first answers) or new with
        // an unknown short number (the second reads the covering index only).
        crossByPart = std::make_unique<Stmt>(store, QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = ?"));
        crossByShort = std::make_unique<Stmt>(
            store, QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE SHORTPARTNUMBER = ? ORDER BY CROSSNUMBER"));
        crossInsert = std::make_unique<Stmt>(
            store, QStringLiteral("INSERT INTO \"cross\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) VALUES (?, ?, ?)"));
        crossLogInsert = std::make_unique<Stmt>(
            store, QStringLiteral("INSERT INTO crosslog (CHANGED, PARTNUMBER, CROSSNUMBER, SOURCE, ORIGIN, ORIGINDATE) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"));
        groupInsert = std::make_unique<Stmt>(
            store, QStringLiteral("INSERT INTO groups (CODE, SUPPLIER, NAME, DISCOUNT) VALUES (?, ?, ?, ?) "
                                  "ON CONFLICT DO NOTHING"));
        groupRead = std::make_unique<Stmt>(
            store, QStringLiteral("SELECT NAME, DISCOUNT FROM groups WHERE CODE = ? AND SUPPLIER = ?"));
        priceUpdate = std::make_unique<Stmt>(
            store, QStringLiteral("UPDATE price SET %1 WHERE SUPPLIER = ? AND PARTNUMBER = ? AND GROUPCODE = ?")
                       .arg(priceCols));
        if (store.engine() == Engine::Sqlite)
            priceRefresh = std::make_unique<Stmt>(
                store, QStringLiteral("UPDATE price SET PARTNAME = ?, ROZNICA = ?, WH0 = ?, WH1 = ?, WH2 = ?, WH3 = ?, "
                                      "WH4 = ?, WH5 = ?, WH6 = ?, WH7 = ?, WH8 = ?, SUPNAME = ?, DATA = ?, PRICEDATA = ? "
                                      "WHERE SUPPLIER = ? AND PARTNUMBER = ? AND GROUPCODE = ? AND CROSSNUMBER = ? AND PRICE = ?"));
        priceReuse = std::make_unique<Stmt>(
            store, QStringLiteral("UPDATE price SET SUPPLIER = ?, PARTNUMBER = ?, GROUPCODE = ?, %1 "
                                  "WHERE SUPPLIER = ? AND PARTNUMBER = ? AND GROUPCODE = ? AND CROSSNUMBER = ?")
                       .arg(priceCols));
        const QString insertSql = QStringLiteral("INSERT INTO price (PARTNAME, CROSSNUMBER, PRICE, ROZNICA, WH0, WH1, WH2, "
                                                 "WH3, WH4, WH5, WH6, WH7, WH8, SUPNAME, DATA, PRICEDATA, SUPPLIER, "
                                                 "PARTNUMBER, GROUPCODE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                                 "?, ?, ?, ?, ?, ?)");
        priceInsert = std::make_unique<Stmt>(store, insertSql);
        priceInsertNew = std::make_unique<Stmt>(
            store, insertSql + QStringLiteral(" ON CONFLICT (SUPPLIER, PARTNUMBER, GROUPCODE) DO NOTHING"));
        // Retired rows are reused cheapest first, of any supplier, as the index on CROSSNUMBER;PRICE lists them.
        crossMax = std::make_unique<Stmt>(store, QStringLiteral("SELECT MAX(CROSSNUMBER) FROM \"cross\""));
        if (store.engine() == Engine::Postgres)
            allocationLock = std::make_unique<Stmt>(store, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(CrossNumbers::allocationLockKey()));
        upsertTail = QStringLiteral(" ON CONFLICT (SUPPLIER, PARTNUMBER, GROUPCODE) DO UPDATE SET "
                                    "PARTNAME = excluded.PARTNAME, CROSSNUMBER = excluded.CROSSNUMBER, "
                                    "PRICE = excluded.PRICE, ROZNICA = excluded.ROZNICA, WH0 = excluded.WH0, "
                                    "WH1 = excluded.WH1, WH2 = excluded.WH2, WH3 = excluded.WH3, WH4 = excluded.WH4, "
                                    "WH5 = excluded.WH5, WH6 = excluded.WH6, WH7 = excluded.WH7, WH8 = excluded.WH8, "
                                    "SUPNAME = excluded.SUPNAME, DATA = excluded.DATA, PRICEDATA = excluded.PRICEDATA");
        supNameValue = priceInsert->text(supName);
        stampValue = priceInsert->text(stampText);
        dateBound = dateValue.metaType().id() == QMetaType::QString ? priceInsert->text(dateValue.toString()) : dateValue;
        supplierValue = priceInsert->text(supplier);
        partWidth = widthOf(QStringLiteral("price"), QStringLiteral("PARTNUMBER"));
        groupWidth = widthOf(QStringLiteral("price"), QStringLiteral("GROUPCODE"));
        nameWidth = widthOf(QStringLiteral("price"), QStringLiteral("PARTNAME"));
        whMax = Schema::require(QStringLiteral("price")).column(QStringLiteral("WH0"))->maxValue;
        retiredPick = std::make_unique<Stmt>(
            store, QStringLiteral("SELECT SUPPLIER, PARTNUMBER, GROUPCODE FROM price WHERE CROSSNUMBER = ? "
                                  "AND SUPPLIER IS NOT NULL AND PARTNUMBER IS NOT NULL AND GROUPCODE IS NOT NULL "
                                  "ORDER BY CROSSNUMBER, PRICE LIMIT 256"));
    }

    void loadCaches()
    {
        SqlQuery g(store, QStringLiteral("SELECT CODE, NAME, DISCOUNT FROM groups WHERE SUPPLIER = :s"));
        g.bind(QStringLiteral("s"), supplier).exec();
        while (g.next())
            groups.insert(g.text(QStringLiteral("CODE")),
                          GroupInfo{g.text(QStringLiteral("NAME")), int(g.integer(QStringLiteral("DISCOUNT")))});
        SqlQuery e(store, QStringLiteral("SELECT CODE, PARTNUMBER FROM egroups WHERE SUPPLIER = :s"));
        e.bind(QStringLiteral("s"), supplier).exec();
        while (e.next())
            egroups.insert(e.text(QStringLiteral("CODE")) + QLatin1Char('\t') + e.text(QStringLiteral("PARTNUMBER")));
    }

    void checkWidth(const QString &value, const QString &table, const QString &column)
    {
        const int w = widthOf(table, column);
        if (w > 0 && value.size() > w)
            throw LineRefused{Store::describeError(QStringLiteral("dxw_%1_%2").arg(table, column.toLower()))};
    }

    const GroupInfo &ensureGroup(const QString &code, const QString &name, int discount, bool withDiscount)
    {
        auto it = groups.find(code);
        if (it != groups.end())
            return *it;
        checkWidth(code, QStringLiteral("groups"), QStringLiteral("CODE"));
        groupInsert->add(code).add(supplier).add(cut(name, QStringLiteral("groups"), QStringLiteral("NAME")));
        // A group added for a new code leaves its discount empty; it counts as 0.
        groupInsert->add(withDiscount ? QVariant(discount) : QVariant(QMetaType::fromType<int>()));
        groupInsert->exec();
        GroupInfo info{name, withDiscount ? discount : 0};
        if (groupInsert->affected() == 0) { // another workstation added it meanwhile
            groupRead->add(code).add(supplier).exec();
            if (groupRead->next())
                info = GroupInfo{groupRead->value(0).toString(), groupRead->value(1).toInt()};
            groupRead->finish();
        }
        return *groups.insert(code, info);
    }

    // Reads the first retired rows; with none, every line takes the one-statement write at once.
    void probeRetired()
    {
        retiredPick->add(RetiredCross::number()).exec();
        while (retiredPick->next())
            retiredKeys.push_back({retiredPick->value(0), retiredPick->value(1), retiredPick->value(2)});
        retiredPick->finish();
        retiredExhausted = retiredKeys.empty();
    }

    // The values of one price row. Bound straight into the statements: building variants for each of the
    // nineteen columns cost more than some of the statements themselves.
    struct PriceRow
    {
        QString name, cross, part, code;
        qint64 purchase = 0, retail = 0;
        int stock[9] = {};
    };

    // PARTNAME … PRICEDATA, in the order of the insert's and the updates' column lists.
    void bindValues(Stmt &st, const PriceRow &r)
    {
        st.addText(r.name).addText(r.cross).add(r.purchase).add(r.retail);
        for (int q : r.stock)
            st.add(qint64(q));
        st.addKept(supNameValue).addKept(stampValue).addKept(dateBound);
    }
    void bindKey(Stmt &st, const PriceRow &r) { st.addKept(supplierValue).addText(r.part).addText(r.code); }

    bool takeRetired(const PriceRow &row)
    {
        for (;;) {
            if (retiredKeys.empty()) {
                if (retiredExhausted)
                    return false;
                retiredPick->add(RetiredCross::number()).exec();
                while (retiredPick->next())
                    retiredKeys.push_back({retiredPick->value(0), retiredPick->value(1), retiredPick->value(2)});
                retiredPick->finish();
                if (retiredKeys.empty()) {
                    retiredExhausted = true;
                    return false;
                }
            }
            const QVariantList key = retiredKeys.front();
            retiredKeys.pop_front();
            bindKey(*priceReuse, row);
            bindValues(*priceReuse, row);
            priceReuse->add(key[0]).add(key[1]).add(key[2]).add(RetiredCross::number()).exec();
            if (priceReuse->affected() > 0)
                return true;
            // Taken by another workstation meanwhile: try the next one.
        }
    }

    // Returns false when the load must end (the cross dialog was closed).
    bool processLine(const UniLine &l)
    {
        currentLine = l.number;
        result.counters.lines = l.number;
        ++linesSeen;
        bytesSeen += l.raw.size() + 2;
        const QList<QByteArrayView> &f = l.fields;
        if (f.size() < 2 || f[0].size() < 2) {
            writeLog("0001", l);
            return true;
        }
        QString code = UniReader::field(f[0]).toUpper();
        const GroupInfo base = ensureGroup(code, PriceImport::newGroupName(code), 0, false);

        const QString part = UniReader::field(f[1]).toUpper();
        const QString shortNumber = ShortNumber::reduce(part);
        if (shortNumber.size() < 2) {
            writeLog("0002", l);
            return true;
        }
        GroupInfo group = base;
        if (!egroups.isEmpty() && egroups.contains(code + QLatin1Char('\t') + part)) {
            code += QLatin1Char('E');
            group = ensureGroup(code, base.name, 33, true);
        }
        QString name = f.size() > 2 ? UniReader::field(f[2]) : QString();
        if (name.isEmpty())
            name = PriceImport::defaultPartName();
        if (name.size() > nameWidth) // the column is narrower than some names: cut on purpose
            name.truncate(nameWidth);

        // More than 15 digits cannot be a price in hundredths and would overflow the arithmetic.
        const qint64 listPrice = f.size() > 3 ? listPriceOf(f[3]) : 0;
        if (listPrice <= 0) {
            writeLog("0003", l);
            return true;
        }

        // A column's stock is the digits of its fields written one after another (two fields may name the
        // same column); a field that is not all digits resets the column to 0. Read straight from the bytes:
        // digits are the same in the code page, and only the value and its length without leading zeros count.
        StockDigits stock[9];
        for (int n = 0; n < 9 && 4 + n < f.size(); ++n) {
            const int c = map.value(n, -1);
            if (c < 0)
                continue;
            if (!stock[c].append(f[4 + n])) {
                stock[c] = StockDigits();
                writeLog("0004", l);
            }
        }
        int quantities[9];
        for (int c = 0; c < 9; ++c) {
            const qint64 v = stock[c].significant > 9 ? qint64(whMax) + 1 : stock[c].value;
            if (v > whMax)
                throw LineRefused{Store::describeError(QStringLiteral("dxr_price_wh%1").arg(c))};
            quantities[c] = int(v);
        }
        if (part.size() > partWidth)
            checkWidth(part, QStringLiteral("price"), QStringLiteral("PARTNUMBER"));
        if (code.size() > groupWidth)
            checkWidth(code, QStringLiteral("price"), QStringLiteral("GROUPCODE"));

        // One look-up answers both questions: is the part known, and else which numbers share its short form.
        QString cross;
        QStringList known;
        if (batched) {
            cross = partCross.value(part);
            if (cross.isEmpty())
                known = shortCross.value(shortNumber);
        } else {
            if (!partFilter || partFilter->mayContain(BulkStatement::utf8(part, hashBuffer))) {
                crossByPart->addText(part).exec();
                if (crossByPart->next())
                    cross = crossByPart->value(0).toString();
                crossByPart->finish();
            }
            if (cross.isEmpty())
                ++misses;
            if (cross.isEmpty() && (!shortFilter || shortFilter->mayContain(BulkStatement::utf8(shortNumber, hashBuffer)))) {
                crossByShort->addText(shortNumber).exec();
                while (crossByShort->next()) {
                    const QString number = crossByShort->value(0).toString();
                    if (known.isEmpty() || known.last() != number) // sorted: equal numbers come together
                        known << number;
                }
                crossByShort->finish();
            }
        }
        if (cross.isEmpty()) {
            known.sort();
            if (!vetoes.isEmpty())
                known.removeIf([&](const QString &number) {
                    const CrossVeto *v = vetoes.find(part, number);
                    if (v)
                        logVeto(*v, l);
                    return v != nullptr;
                });
            if (!known.isEmpty()) {
                // No transaction stays open while the user thinks: the dialog may merge numbers.
                flushPending();
                commitSlice();
                const CrossAnswer answer = listener.askCross(part, name, known);
                beginSlice();
                dictionaryChanged = true;
                switch (answer.kind) {
                case CrossAnswer::Add:
                    cross = answer.crossNumber.isEmpty() ? known.first() : answer.crossNumber;
                    checkWidth(cross, QStringLiteral("cross"), QStringLiteral("CROSSNUMBER"));
                    vetoes.load(store); // the dialog may have merged numbers, and vetoes follow merges
                    if (const CrossVeto *v = vetoes.find(part, cross)) {
                        logVeto(*v, l);
                        cross = nextCross();
                    }
                    break;
                case CrossAnswer::New:
                    cross = nextCross();
                    break;
                case CrossAnswer::Skip:
                    writeLog("0005", l);
                    return true;
                case CrossAnswer::Abort:
                    writeLog("0006", l);
                    result.aborted = true;
                    return false;
                }
            } else {
                cross = nextCross();
            }
            if (batched) {
                pendingCross.append({part, shortNumber, cross});
                partCross.insert(part, cross);
                QStringList &numbers = shortCross[shortNumber];
                if (!numbers.contains(cross)) {
                    numbers << cross;
                    numbers.sort();
                }
            } else {
                crossInsert->addText(part).addText(shortNumber).addText(cross).exec();
                recordCross(part, cross);
                if (partFilter) {
                    partFilter->add(BulkStatement::utf8(part, hashBuffer));
                    shortFilter->add(BulkStatement::utf8(shortNumber, hashBuffer));
                }
            }
        }

        const Money listed = Money::fromRaw(listPrice * 100).mulDiv(options.coefficient.raw(), Money::Scale);
        const Money purchase = listed.mulDiv(100 - group.discount, 100);
        // The shop's markup rule, where one covers the row, prices it instead of the coefficient.
        const Money retail = pricePolicy.retailOr(supplier, code, purchase, listed);

        if (batched) {
            QVariantList values;
            values.reserve(19);
            values << priceInsert->text(name) << priceInsert->text(cross) << purchase.toStore() << retail.toStore();
            for (int q : quantities)
                values << q;
            values << supNameValue << stampValue << dateBound << supplierValue << priceInsert->text(part)
                   << priceInsert->text(code);
            const QString key = part + QLatin1Char('\t') + code;
            const auto at = pendingPriceIndex.constFind(key);
            if (at != pendingPriceIndex.constEnd()) {
                pendingPrice[*at] = values;
            } else {
                pendingPriceIndex.insert(key, int(pendingPrice.size()));
                pendingPrice.append(values);
            }
            return true;
        }
        PriceRow row;
        row.name = name;
        row.cross = cross;
        row.part = part;
        row.code = code;
        row.purchase = purchase.raw();
        row.retail = retail.raw();
        std::copy(std::begin(quantities), std::end(quantities), std::begin(row.stock));
        // On SQLite a row that exists is rewritten by an UPDATE (cheaper there than an upsert's failed insert);
        // only a key it does not find takes a retired row or a new one.
        if (insertFirst && retiredExhausted) {
            bindValues(*priceInsertNew, row);
            bindKey(*priceInsertNew, row);
            if (priceInsertNew->exec().affected() > 0)
                return true;
            insertFirst = false;
        }
        // A row whose cross number and price stay as they were is rewritten without touching the index on
        // them (a reload of an unchanged list rewrites every row).
        if (priceRefresh) {
            priceRefresh->addText(row.name).add(row.retail);
            for (int q : row.stock)
                priceRefresh->add(qint64(q));
            priceRefresh->addKept(supNameValue).addKept(stampValue).addKept(dateBound);
            bindKey(*priceRefresh, row);
            priceRefresh->addText(row.cross).add(row.purchase).exec();
            if (priceRefresh->affected() > 0)
                return true;
        }
        bindValues(*priceUpdate, row);
        bindKey(*priceUpdate, row);
        priceUpdate->exec();
        if (priceUpdate->affected() == 0 && !takeRetired(row)) {
            bindValues(*priceInsert, row);
            bindKey(*priceInsert, row);
            priceInsert->exec();
            insertFirst = true;
        }
        return true;
    }

    bool dictionaryChanged = false;

    static QString arrayLiteral(const QStringList &values)
    {
        QStringList quoted;
        quoted.reserve(values.size());
        for (QString v : values) {
            v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            quoted << QLatin1Char('"') + v + QLatin1Char('"');
        }
        return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
    }

    // Fetches the dictionary rows of the lines' part and short numbers in one query.
    void prefetch(const std::vector<UniLine> &lines, size_t from)
    {
        partCross.clear();
        shortCross.clear();
        QStringList parts, shorts;
        for (size_t i = from; i < lines.size(); ++i) {
            const QList<QByteArrayView> &f = lines[i].fields;
            if (f.size() < 2)
                continue;
            const QString part = UniReader::field(f[1]).toUpper();
            parts << part;
            shorts << ShortNumber::reduce(part);
        }
        if (parts.isEmpty())
            return;
        // Two joins of the lists to the indexes: with the lists' thousands of values one OR of two
        // "= ANY" tests is planned as a scan of the whole table.
        SqlQuery q(store, QStringLiteral("SELECT PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER FROM \"cross\" "
                                         "WHERE PARTNUMBER IN (SELECT UNNEST(CAST(:p AS TEXT[]))) UNION ALL "
                                         "SELECT PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER FROM \"cross\" "
                                         "WHERE SHORTPARTNUMBER IN (SELECT UNNEST(CAST(:s AS TEXT[])))"));
        q.bind(QStringLiteral("p"), arrayLiteral(parts)).bind(QStringLiteral("s"), arrayLiteral(shorts)).exec();
        while (q.next()) {
            const QString number = q.text(QStringLiteral("CROSSNUMBER"));
            partCross.insert(q.text(QStringLiteral("PARTNUMBER")), number);
            QStringList &numbers = shortCross[q.text(QStringLiteral("SHORTPARTNUMBER"))];
            if (!numbers.contains(number))
                numbers << number;
        }
        for (QStringList &numbers : shortCross)
            numbers.sort();
    }

    // The slice's rows reach PostgreSQL through COPY into staging tables of this connection, then one
    // statement per table merges them; the staging rows go with the slice's commit (ON COMMIT DELETE ROWS).
    static QString priceColumns()
    {
        return QStringLiteral("PARTNAME, CROSSNUMBER, PRICE, ROZNICA, WH0, WH1, WH2, WH3, WH4, WH5, WH6, WH7, WH8, "
                              "SUPNAME, DATA, PRICEDATA, SUPPLIER, PARTNUMBER, GROUPCODE");
    }
    bool stagingNested = false; // the slices run inside the caller's transaction: no commit empties staging

    void createStaging()
    {
        // Typed as the store's columns but without their constraints: a bad value fails in the merge, on
        // the store's own table, with the constraint name the messages are made from.
        store.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS dx_stage_cross ON COMMIT DELETE ROWS AS "
                                     "SELECT PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER FROM \"cross\" WITH NO DATA"));
        store.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS dx_stage_price ON COMMIT DELETE ROWS AS "
                                     "SELECT CAST(0 AS INTEGER) AS L, %1 FROM price WITH NO DATA").arg(priceColumns()));
        stagingNested = store.inTransaction();
        if (stagingNested)
            store.execute(QStringLiteral("TRUNCATE pg_temp.dx_stage_cross, pg_temp.dx_stage_price"));
    }

    // New keys of the slice take retired rows (of any supplier, cheapest first, in the order of the lines)
    // before the table grows; the merge that follows writes the same values to them again.
    void reuseRetired()
    {
        const QString keyed = QStringLiteral("SUPPLIER IS NOT NULL AND PARTNUMBER IS NOT NULL AND GROUPCODE IS NOT NULL");
        QStringList set;
        for (const QString &c : priceColumns().split(QStringLiteral(", ")))
            set << QStringLiteral("%1 = f.%1").arg(c);
        SqlQuery reuse(store, QStringLiteral(
            "WITH fresh AS (SELECT s.*, ROW_NUMBER() OVER (ORDER BY s.L) AS N FROM pg_temp.dx_stage_price s "
            "  WHERE NOT EXISTS (SELECT 1 FROM price p WHERE p.SUPPLIER = s.SUPPLIER AND p.PARTNUMBER = s.PARTNUMBER "
            "                    AND p.GROUPCODE = s.GROUPCODE)), "
            "spare AS (SELECT RS, RP, RG, ROW_NUMBER() OVER (ORDER BY CROSSNUMBER, PRICE) AS N FROM ("
            "  SELECT SUPPLIER AS RS, PARTNUMBER AS RP, GROUPCODE AS RG, CROSSNUMBER, PRICE FROM price "
            "  WHERE CROSSNUMBER = :r AND %1 "
            "  AND NOT EXISTS (SELECT 1 FROM pg_temp.dx_stage_price s WHERE s.SUPPLIER = price.SUPPLIER "
            "                  AND s.PARTNUMBER = price.PARTNUMBER AND s.GROUPCODE = price.GROUPCODE) "
            "  ORDER BY CROSSNUMBER, PRICE LIMIT (SELECT COUNT(*) FROM fresh) FOR UPDATE SKIP LOCKED) r) "
            "UPDATE price SET %2 FROM fresh f JOIN spare r ON r.N = f.N "
            "WHERE price.SUPPLIER = r.RS AND price.PARTNUMBER = r.RP AND price.GROUPCODE = r.RG")
                                       .arg(keyed, set.join(QStringLiteral(", "))));
        reuse.bind(QStringLiteral("r"), RetiredCross::number()).exec();
        SqlQuery left(store, QStringLiteral("SELECT 1 AS X FROM price WHERE CROSSNUMBER = :r AND %1 LIMIT 1").arg(keyed));
        left.bind(QStringLiteral("r"), RetiredCross::number()).exec();
        retiredExhausted = !left.next();
    }

    // Sends the slice's pending cross and price rows.
    void flushPending()
    {
        if (!batched || (pendingCross.isEmpty() && pendingPrice.isEmpty()))
            return;
        PgCopy copy(store);
        if (!pendingCross.isEmpty()) {
            copy.begin(QStringLiteral("pg_temp.dx_stage_cross"),
                       {QStringLiteral("PARTNUMBER"), QStringLiteral("SHORTPARTNUMBER"), QStringLiteral("CROSSNUMBER")});
            for (const QVariantList &row : std::as_const(pendingCross))
                copy.row(row);
            copy.end();
            store.execute(QStringLiteral("INSERT INTO \"cross\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) "
                                         "SELECT PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER FROM pg_temp.dx_stage_cross "
                                         "ORDER BY PARTNUMBER"));
            SqlQuery(store, QStringLiteral("INSERT INTO crosslog (CHANGED, PARTNUMBER, CROSSNUMBER, SOURCE, ORIGIN, ORIGINDATE) "
                                           "SELECT :t, PARTNUMBER, CROSSNUMBER, :s, :g, :d FROM pg_temp.dx_stage_cross"))
                .bind(QStringLiteral("t"), QDateTime::currentDateTime())
                .bind(QStringLiteral("s"), QString(QLatin1Char(CrossLogEntry::PriceImport)))
                .bind(QStringLiteral("g"), (supplier + QLatin1Char(' ') + result.supplierName).left(60))
                .bind(QStringLiteral("d"), options.priceDate)
                .exec();
        }
        if (!pendingPrice.isEmpty()) {
            copy.begin(QStringLiteral("pg_temp.dx_stage_price"), (QStringLiteral("L, ") + priceColumns()).split(QStringLiteral(", ")));
            int line = 0;
            for (QVariantList &row : pendingPrice) {
                row.prepend(++line);
                copy.row(row);
            }
            copy.end();
            if (!retiredExhausted)
                reuseRetired();
            // In key order: the slice's keys lie scattered over the key index, and visited in order each
            // of its pages is read once per slice.
            store.execute(QStringLiteral("INSERT INTO price (%1) SELECT %1 FROM pg_temp.dx_stage_price "
                                         "ORDER BY SUPPLIER, PARTNUMBER, GROUPCODE").arg(priceColumns())
                          + upsertTail);
        }
        if (stagingNested)
            store.execute(QStringLiteral("TRUNCATE pg_temp.dx_stage_cross, pg_temp.dx_stage_price"));
        pendingCross.clear();
        pendingPrice.clear();
        pendingPriceIndex.clear();
    }
    QString upsertTail;

    // Processes one slice of lines on the batched path; false when the load must end.
    bool processBatch(const std::vector<UniLine> &lines)
    {
        prefetch(lines, 0);
        for (size_t i = 0; i < lines.size(); ++i) {
            dictionaryChanged = false;
            if (!processLine(lines[i])) {
                flushPending();
                return false;
            }
            if (dictionaryChanged) // the dialog may have merged numbers
                prefetch(lines, i + 1);
        }
        flushPending();
        return true;
    }

    // The keys of own stock, folded once into a temporary table: tested row by row against skltovar itself,
    // each price row would fold and scan every unit in stock. Gives the clause that keeps those rows, or
    // nothing when there is no such unit.
    QString ownStockKept()
    {
        const Dialect &d = store.dialect();
        store.execute(QStringLiteral("DROP TABLE IF EXISTS dx_retire_keep"));
        store.execute(QStringLiteral("CREATE TEMP TABLE dx_retire_keep AS SELECT DISTINCT %1 AS P, %2 AS G FROM skltovar "
                                     "WHERE STATE = 'S' AND PARTNUMBER IS NOT NULL AND GROUPCODE IS NOT NULL")
                          .arg(d.fold(QStringLiteral("PARTNUMBER")), d.fold(QStringLiteral("GROUPCODE"))));
        SqlQuery kept(store, QStringLiteral("SELECT COUNT(*) AS N FROM dx_retire_keep"));
        if (!kept.exec().next() || kept.integer(QStringLiteral("N")) == 0)
            return {};
        store.execute(QStringLiteral("CREATE INDEX dx_retire_keep_key ON dx_retire_keep (P, G)"));
        store.execute(QStringLiteral("ANALYZE dx_retire_keep"));
        return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM dx_retire_keep WHERE P = %1 AND G = %2)")
            .arg(d.fold(QStringLiteral("price.PARTNUMBER")), d.fold(QStringLiteral("price.GROUPCODE")));
    }

    // SQLite: the supplier's rows are visited in table order, so each chunk reads and writes neighbouring
    // pages instead of pages scattered over the whole table. A chunk is a rowid range; it is closed early
    // where the supplier's rows thin out, so the other rows a range scans stay a small multiple of its own.
    void retireByRowid()
    {
        // One transaction for the whole pass: a commit a chunk would write the CROSSNUMBER index pages it
        // touched (scattered all over it) again each time. A cancelled pass is rolled back and retires nothing.
        Transaction t(store);
        const QString keep = QStringLiteral("CROSSNUMBER <> ? AND (DATA IS NULL OR DATA <> ?)") + ownStockKept();
        std::vector<qint64> rowids;
        QVariant retiredValue, supplierText, stampValue;
        {
            Stmt ids(store, QStringLiteral("SELECT rowid FROM price WHERE SUPPLIER = ?"));
            retiredValue = ids.text(RetiredCross::number());
            supplierText = ids.text(supplier);
            stampValue = ids.text(stampText);
            ids.add(supplierText).exec();
            while (ids.next())
                rowids.push_back(ids.value(0).toLongLong());
            ids.finish();
        }
        std::sort(rowids.begin(), rowids.end());

        // Retiring most of the table moves most entries of the CROSSNUMBER index: two scattered index writes a
        // row. Building the index again once the rows are rewritten costs less than that from about half the
        // table on; it is part of the same transaction, so a cancel or an error restores the index as it was.
        const TableDef &priceTable = Schema::require(QStringLiteral("price"));
        const IndexDef *crossIndex = nullptr;
        for (const IndexDef &i : priceTable.indexes)
            if (i.name.compare(QLatin1String("I_CROSSNUMBER"), Qt::CaseInsensitive) == 0)
                crossIndex = &i;
        bool rebuild = false;
        const qint64 supplierRows = qint64(rowids.size());
        if (crossIndex && supplierRows > 0 && supplierRows >= options.massRetirementRows) {
            SqlQuery all(store, QStringLiteral("SELECT COUNT(*) AS N FROM price"));
            all.exec();
            const qint64 tableRows = all.next() ? all.integer(QStringLiteral("N")) : 0;
            if (supplierRows * 2 >= tableRows) {
                // Only rows that actually retire count: a second load of the same list retires none.
                Stmt n(store, QStringLiteral("SELECT COUNT(*) FROM price WHERE SUPPLIER = ? AND ") + keep);
                n.add(supplierText).add(retiredValue).add(stampValue).exec();
                const qint64 toRetire = n.next() ? n.value(0).toLongLong() : 0;
                n.finish();
                rebuild = toRetire >= options.massRetirementRows && toRetire * 2 >= tableRows;
            }
        }
        if (rebuild)
            store.execute(QStringLiteral("DROP INDEX %1").arg(Schema::physicalIndexName(priceTable.name, crossIndex->name)));

        Stmt update(store, QStringLiteral("UPDATE price SET CROSSNUMBER = ? WHERE rowid BETWEEN ? AND ? AND SUPPLIER = ? AND ") + keep);
        const size_t chunk = 10000;
        size_t at = 0;
        qint64 nextReport = qint64(chunk);
        while (at < rowids.size()) {
            if (cancel.load()) {
                result.cancelled = true;
                result.counters.retired = 0;
                return;
            }
            size_t end = at + 1;
            while (end < rowids.size() && end - at < chunk && rowids[end] - rowids[at] < qint64(4 * (end - at) + 64))
                ++end;
            update.add(retiredValue).add(rowids[at]).add(rowids[end - 1]).add(supplierText);
            update.add(retiredValue).add(stampValue);
            update.exec();
            result.counters.retired += update.affected();
            result.counters.examined += qint64(end - at);
            at = end;
            if (result.counters.examined >= nextReport) {
                listener.progress(result.counters);
                nextReport = result.counters.examined + qint64(chunk);
            }
        }
        if (rebuild) {
            if (cancel.load()) {
                result.cancelled = true;
                result.counters.retired = 0;
                return;
            }
            store.execute(store.dialect().createIndex(priceTable, *crossIndex));
        }
        store.execute(QStringLiteral("DROP TABLE dx_retire_keep"));
        t.commit();
        listener.progress(result.counters);
    }

    void retire()
    {
        listener.state(QStringLiteral("Удаление старых данных"));
        if (store.engine() == Engine::Sqlite) {
            retireByRowid();
            return;
        }
        // The supplier's rows are visited in the order they lie in the table, a range of pages per
        // statement, so each statement reads and rewrites neighbouring pages: visited in key order they lie
        // scattered over the whole table, which made the pass several times slower. One transaction for the
        // whole pass: a cancelled pass is rolled back and retires nothing.
        Transaction t(store);
        const QString retireIf = QStringLiteral(" AND CROSSNUMBER <> :r AND (DATA IS NULL OR DATA <> :t)") + ownStockKept();
        std::vector<std::pair<qint64, qint64>> pages; // page number, the supplier's rows on it
        {
            SqlQuery q(store, QStringLiteral("SELECT CAST((CAST(CAST(ctid AS TEXT) AS POINT))[0] AS BIGINT) AS B, "
                                             "COUNT(*) AS N FROM price WHERE SUPPLIER = :s GROUP BY 1 ORDER BY 1"));
            q.bind(QStringLiteral("s"), supplier).exec();
            while (q.next())
                pages.emplace_back(q.integer(QStringLiteral("B")), q.integer(QStringLiteral("N")));
        }
        // Retiring most of the table would add an entry to the CROSSNUMBER index for every row, and with the
        // index in place no row can be rewritten in place on its own page either (an indexed column
        // changes), so each one also gains a new entry in the key index. Without it the rewrite stays on the
        // row's page where there is room (the table keeps some, see its fill factor) and touches no index;
        // building the index once afterwards costs a fraction of that. Dropping it locks the table against
        // readers until the commit, which a pass of this size keeps short.
        const TableDef &priceTable = Schema::require(QStringLiteral("price"));
        const IndexDef *crossIndex = nullptr;
        for (const IndexDef &i : priceTable.indexes)
            if (i.name.compare(QLatin1String("I_CROSSNUMBER"), Qt::CaseInsensitive) == 0)
                crossIndex = &i;
        qint64 supplierRows = 0;
        for (const auto &page : pages)
            supplierRows += page.second;
        // Only rows that actually retire count: a second load of the same list retires none.
        const qint64 toRetire = supplierRows - (result.counters.lines - result.counters.errors);
        bool rebuild = false;
        if (crossIndex && toRetire >= options.massRetirementRows) {
            SqlQuery n(store, QStringLiteral("SELECT CAST(reltuples AS BIGINT) AS N FROM pg_class WHERE oid = CAST('price' AS REGCLASS)"));
            n.exec();
            qint64 tableRows = n.next() ? n.integer(QStringLiteral("N")) : -1;
            if (tableRows < supplierRows) { // never counted by the engine, or counted before the load
                SqlQuery all(store, QStringLiteral("SELECT COUNT(*) AS N FROM price"));
                all.exec();
                tableRows = all.next() ? all.integer(QStringLiteral("N")) : 0;
            }
            rebuild = toRetire * 2 >= tableRows;
        }
        if (rebuild)
            store.execute(QStringLiteral("DROP INDEX %1").arg(Schema::physicalIndexName(priceTable.name, crossIndex->name)));

        // Rows rewritten by this pass move to pages past the ones read here or to pages of later ranges,
        // where they no longer match (their CROSSNUMBER is the retired one).
        // Each range is read page by page: right after a load the planner's figures for the supplier are
        // stale and it would walk the supplier's whole part of the key index for every range instead.
        store.execute(QStringLiteral("SET LOCAL enable_indexscan = off"));
        store.execute(QStringLiteral("SET LOCAL enable_bitmapscan = off"));
        const qint64 chunkRows = 20000, largestGap = 256;
        size_t at = 0;
        while (at < pages.size()) {
            size_t end = at;
            qint64 rows = 0;
            do {
                rows += pages[end].second;
                ++end;
            } while (end < pages.size() && rows < chunkRows && pages[end].first - pages[end - 1].first <= largestGap);
            SqlQuery u(store, QStringLiteral("UPDATE price SET CROSSNUMBER = :r WHERE ctid >= CAST(:a AS TID) AND "
                                             "ctid < CAST(:b AS TID) AND SUPPLIER = :s") + retireIf);
            u.bind(QStringLiteral("r"), RetiredCross::number()).bind(QStringLiteral("s"), supplier);
            u.bind(QStringLiteral("t"), stampText);
            u.bind(QStringLiteral("a"), QStringLiteral("(%1,0)").arg(pages[at].first));
            u.bind(QStringLiteral("b"), QStringLiteral("(%1,0)").arg(pages[end - 1].first + 1));
            u.exec();
            result.counters.retired += qMax(0, u.rowsAffected());
            result.counters.examined += rows;
            at = end;
            listener.progress(result.counters);
            if (cancel.load()) {
                result.cancelled = true;
                result.counters.retired = 0;
                return;
            }
        }
        // Not left to the end of the transaction: the caller's transaction may go on after this one.
        store.execute(QStringLiteral("RESET enable_indexscan"));
        store.execute(QStringLiteral("RESET enable_bitmapscan"));
        if (rebuild) {
            // The server's default memory for it sorts the index's entries on disk, several times slower.
            store.execute(QStringLiteral("SET LOCAL maintenance_work_mem = '256MB'"));
            store.execute(store.dialect().createIndex(priceTable, *crossIndex));
            store.execute(QStringLiteral("RESET maintenance_work_mem"));
        }
        store.execute(QStringLiteral("DROP TABLE dx_retire_keep"));
        t.commit();
    }
};

PriceImportResult PriceImport::run(const PriceImportOptions &options)
{
    m_cancel = false;
    UniFileInfo info = options.source ? options.source->info() : inspect(m_store, options.file);
    Impl im(m_store, m_listener, m_cancel, options);
    im.map = info.warehouseMap;
    im.supplier = info.header.supplier;
    im.pricePolicy = PriceRules::load(m_store, im.supplier);
    if (im.supplier.size() > widthOf(QStringLiteral("supplier"), QStringLiteral("SUPPLIER")))
        throw UserError(Store::describeError(QStringLiteral("dxw_supplier_supplier")));

    // The supplier: found by its code, else added with the window's name.
    {
        SqlQuery s(m_store, QStringLiteral("SELECT NAME FROM supplier WHERE SUPPLIER = :s"));
        s.bind(QStringLiteral("s"), im.supplier).exec();
        if (s.next()) {
            im.result.supplierName = s.text(QStringLiteral("NAME"));
        } else {
            im.result.supplierName = cut(options.supplierName.trimmed(), QStringLiteral("supplier"), QStringLiteral("NAME"));
            SqlQuery a(m_store, QStringLiteral("INSERT INTO supplier (SUPPLIER, NAME) VALUES (:s, :n)"));
            a.bind(QStringLiteral("s"), im.supplier).bind(QStringLiteral("n"), im.result.supplierName).exec();
            im.result.supplierAdded = true;
            m_listener.supplierAdded(im.result.supplierMessage());
        }
    }
    // SUPNAME is narrower than the supplier's NAME: the copy is cut to fit on purpose.
    im.supName = cut(im.result.supplierName, QStringLiteral("price"), QStringLiteral("SUPNAME"));

    // The load's stamp tells this load's rows from older ones in the retirement pass, so it must differ
    // from every earlier stamp of the supplier even when two loads fall within one second.
    QDateTime stamp = QDateTime::currentDateTime();
    stamp.setTime(QTime(stamp.time().hour(), stamp.time().minute(), stamp.time().second()));
    {
        // With few suppliers the engine's statistics make SQLite scan the whole table for this; the supplier's
        // rows are found through the key.
        const QString byKey = m_store.engine() == Engine::Sqlite
            ? QStringLiteral(" INDEXED BY %1").arg(Schema::physicalIndexName(QStringLiteral("price"), QStringLiteral("I_PARTNUMBER")))
            : QString();
        SqlQuery m(m_store, QStringLiteral("SELECT MAX(DATA) AS M FROM price%1 WHERE SUPPLIER = :s").arg(byKey));
        m.bind(QStringLiteral("s"), im.supplier).exec();
        if (m.next()) {
            const QDateTime latest = m.timestamp(QStringLiteral("M"));
            if (latest.isValid() && latest >= stamp)
                stamp = latest.addSecs(1);
        }
    }
    im.stampText = stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!options.priceDate.isValid())
        im.dateValue = QVariant(QMetaType::fromType<QString>());
    else if (m_store.engine() == Engine::Sqlite)
        im.dateValue = options.priceDate.toString(Qt::ISODate);
    else
        im.dateValue = options.priceDate;

    // SQLite, for the load's duration on this connection: a page cache of 32 MB, and no per-row width and
    // range checks by the engine — every value the load writes was checked against the schema before, with
    // the same messages (the checks cost a tenth of a large load). Both are put back however the load ends.
    // A bigger cache measured slower: the load's pages are scattered over big indexes and are read back
    // from the system's file cache cheaply, while a large cache keeps claiming fresh memory.
    struct SqliteLoadSettings
    {
        Store &store;
        QString cacheSize;
        explicit SqliteLoadSettings(Store &s)
            : store(s)
        {
            if (store.engine() != Engine::Sqlite)
                return;
            SqlQuery c(store, QStringLiteral("PRAGMA cache_size"));
            c.exec();
            if (c.next())
                cacheSize = c.value(0).toString();
            store.execute(QStringLiteral("PRAGMA cache_size=-32768"));
            store.execute(QStringLiteral("PRAGMA ignore_check_constraints=ON"));
        }
        ~SqliteLoadSettings()
        {
            if (store.engine() != Engine::Sqlite)
                return;
            try {
                store.execute(QStringLiteral("PRAGMA ignore_check_constraints=OFF"));
                if (!cacheSize.isEmpty())
                    store.execute(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize.toInt()));
            } catch (const StoreError &) {
                // The connection is failing anyway; the next statement reports it.
            }
        }
    } settings(m_store);

    im.loadCaches();
    im.prepare();
    im.probeRetired();
    im.openLog();
    m_listener.state(QStringLiteral("Формирование новых данных"));

    std::optional<UniReader> reader;
    if (!options.source) {
        reader.emplace(options.file);
        reader->open();
        reader->readHeader();
    }
    const auto readLines = [&](const auto &onLine, const auto &progress, const std::atomic<bool> *cancel) {
        return options.source ? options.source->readLines(onLine, progress, cancel)
                              : reader->readLines(onLine, progress, cancel);
    };
    try {
        im.batched = m_store.engine() == Engine::Postgres;
        if (im.batched)
            im.createStaging();
        im.beginSlice();
        std::vector<UniLine> buffer;
        bool whole = readLines(
            [&](const UniLine &l) {
                if (im.batched) {
                    buffer.push_back(l);
                    if (qsizetype(buffer.size()) < options.sliceLines)
                        return true;
                    const bool go = im.processBatch(buffer);
                    buffer.clear();
                    im.commitSlice();
                    im.beginSlice();
                    return go;
                }
                if (!im.processLine(l))
                    return false;
                if (++im.inSlice >= options.sliceLines) {
                    im.commitSlice();
                    im.sliceDone();
                    im.beginSlice();
                }
                return true;
            },
            [&](qint64 lines, qint64, qint64) {
                if (!im.batched)
                    im.result.counters.lines = qMax(im.result.counters.lines, lines);
                m_listener.progress(im.result.counters);
            },
            &m_cancel);
        // The last lines of the batched path; a cancelled load leaves the lines not yet written.
        if (whole && !buffer.empty())
            whole = im.processBatch(buffer);
        im.result.cancelled = !whole && !im.result.aborted;
        im.commitSlice();
        m_listener.progress(im.result.counters);
        if (options.fullReload && whole)
            im.retire();
    } catch (const LineRefused &r) {
        im.result.error = r.message;
        im.result.errorLine = im.currentLine;
        try {
            im.flushPending();
            im.commitSlice(); // the lines before the refused one are whole
        } catch (const StoreError &e) {
            im.tx.reset();
            im.result.error = e.message();
        }
    } catch (const StoreError &e) {
        im.tx.reset(); // the line in progress is not whole: its slice is undone
        im.result.error = e.message();
        im.result.errorLine = im.currentLine;
    }
    im.tx.reset();
    im.closeLog();
    m_listener.progress(im.result.counters);
    m_listener.state(QStringLiteral("Загрузка завершена"));
    return im.result;
}
