/*
 * Reads the old program's dBase stock table record by record and turns each unflagged, in-stock
 * record of one supplier into an incoming invoice line plus that many free stock units. run()
 * checks the user's right, opens the table writable, confirms the supplier exists, resolves the
 * columns and prepares every statement once. It then checks each record, matches it to a live
 * price row, writes it in its own transaction and flags it in the table only after the commit. The
 * set of line keys seen in this run, together with an exact match against an existing invoice
 * line, lets a rerun after an interruption flag a record that was already written instead of
 * adding it again. The first refused or failing record ends the loop, and its message is returned
 * in the result.
 */
#include "exchange/AmobImport.h"

#include "exchange/DbfTable.h"
#include "shell/UserLevel.h"
#include "store/ChangeFeed.h"
#include "store/Money.h"
#include "store/RetiredCross.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/Vat.h"

#include <QDate>
#include <QSet>
#include <QStringDecoder>
#include <optional>

namespace {

// Every invoice, line and unit this import writes carries this type, so findInvoice and findLine
// search only among invoices of it.
const QString InvoiceType = QStringLiteral("ПР");
// Warehouse code stored on every unit this import creates.
const QString UnitWarehouse = QStringLiteral("WH1");
// wholeCount refuses a NUMBER above this, so the number padded to four places in run() never grows
// wider.
constexpr int MaxDocument = 9999;  // the invoice number is four characters wide
// Counts above this are refused, so the later int cast of the unit count keeps its value.
constexpr int MaxCount = 32767;    // the invoice line's count is a small integer

// Field indices, resolved once by DbfTable::field before the loop; every text() and setLogical()
// call reads or writes through them.
struct Columns
{
    int number, date, supplierInvoice, dueDate, postav, part, count, price, flag;
};

// A record refused before anything of it is written.
struct Refused
{
    // Its text follows the record's name in result.error; throwing it ends the whole run, not only
    // the current record.
    QString reason;
};

// A logical field is true for T or Y in either case; anything else, including an empty value,
// counts as not yet imported.
bool flagSet(const QByteArray &text)
{
    return text == "T" || text == "t" || text == "Y" || text == "y";
}

// DBF dates are eight digits with the year first; blank or malformed text gives an invalid QDate,
// which the callers test.
QDate dbfDate(const QByteArray &text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd")); }

// Numbers are taken from the field's decimal text, never through a floating value.
std::optional<Money> number(const QByteArray &text) { return Money::tryParse(QString::fromLatin1(text)); }

// Turns a parsed value into a whole count in 0…max, or throws Refused naming the column. For
// example, 12.0 gives 12, 3.5 leaves a remainder against Money::Scale and is refused, and a NUMBER
// of 10000 is above MaxDocument and is refused.
std::int64_t wholeCount(const Money &value, const char *column, std::int64_t max)
{
    if (value.raw() % Money::Scale != 0)
        throw Refused{QStringLiteral("%1 = %2 не является целым числом").arg(QLatin1String(column), value.toPlainString(4))};
    const std::int64_t n = value.raw() / Money::Scale;
    if (n < 0 || n > max)
        throw Refused{QStringLiteral("%1 = %2 вне допустимого диапазона 0…%3").arg(QLatin1String(column)).arg(n).arg(max)};
    return n;
}

// The price row's values, copied onto the invoice line and onto every unit of the record.
struct PriceRow
{
    QString groupCode, partName, crossNumber;
};

} // namespace

QString AmobImport::tableFileName() { return QStringLiteral("xmag2.dbf"); }
QString AmobImport::supplierCode() { return QStringLiteral("ELIT"); }
QString AmobImport::supplierText() { return QStringLiteral("ЭЛИТ УКРАИНА Киев"); }
QString AmobImport::doneText() { return QStringLiteral("Загрузка завершена."); }
QString AmobImport::refusedText() { return QStringLiteral("Импорт остатков доступен только администратору"); }
QString AmobImport::supplierMissingText()
{
    return QStringLiteral("Не могу найти в справочнике поставщика: ") + supplierCode();
}

// Progress gets the record index every 100 records and the total at the end. The cancel flag is
// read before each record, so a cancel stops between records and never inside a record's
// transaction.
AmobImportResult AmobImport::run(Store &store, const QString &level, const QString &tablePath,
                                 const std::function<void(qint64, qint64)> &progress,
                                 const std::atomic<bool> *cancel)
{
    // The right is checked before the file is opened, so a refused user never touches the table.
    if (!UserLevel::may(level, QStringLiteral("actImportFromAMOB")))
        throw UserError(refusedText());
    DbfTable table(tablePath);
    // Opened writable because each imported record has its FLAG_ set in place.
    table.open(true);
    {
        // The supplier must already be in the directory; invoices and units are written with its
        // code.
        SqlQuery s(store, QStringLiteral("SELECT SUPPLIER FROM supplier WHERE SUPPLIER = :sSupplier"));
        s.bind(QStringLiteral("sSupplier"), supplierCode()).exec();
        if (!s.next())
            throw UserError(supplierMissingText());
    }
    // Each lookup throws if the column is missing or has another type, so a wrong table is refused
    // before anything is written.
    const Columns c{table.field("NUMBER", 'N'), table.field("DATE", 'D'), table.field("NISH_NAK"),
                    table.field("DATE_OPL", 'D'), table.field("POSTAV"), table.field("NAME_TOVAR"),
                    table.field("O_KOLICH", 'N'), table.field("PI_CENAB", 'N'), table.field("FLAG_", 'L')};
    // The rate is read once; it gives every invoice's NDS and every line's price with VAT.
    const Vat vat = Vat::fromSettings(store);
    // Text columns are decoded from code page 866, while numbers and dates are ASCII and are read
    // as Latin-1.
    QStringDecoder dos("IBM866");

    // Prefer the supplier's own row of the part; otherwise the first live row of any supplier.
    SqlQuery findPrice(store, QStringLiteral("SELECT GROUPCODE, PARTNAME, CROSSNUMBER FROM price "
                                             "WHERE PARTNUMBER = :sPart AND CROSSNUMBER <> :sRetired "
                                             "ORDER BY CASE WHEN SUPPLIER = :sSupplier THEN 0 ELSE 1 END, "
                                             "SUPPLIER, GROUPCODE"));
    // Invoices are keyed by type, date and padded number, so a second record of the same document
    // adds to the invoice that exists.
    SqlQuery findInvoice(store, QStringLiteral("SELECT SUMMA_WO_NDS, SUPPLIERNUMBER FROM prihnakl "
                                               "WHERE PRIH_NAKL_TYPE = :sType AND PRIH_NAKL_DATA = :dDate "
                                               "AND PRIH_NAKL_NUM = :sNum"));
    SqlQuery addInvoice(store, QStringLiteral(
        "INSERT INTO prihnakl (PRIH_NAKL_TYPE, PRIH_NAKL_DATA, PRIH_NAKL_NUM, SUPPLIER, SUPPLIERNUMBER, "
        "SUMMA_WO_NDS, OTSROCHKA, NDS) VALUES (:sType, :dDate, :sNum, :sSupplier, :sSupplierNumber, "
        ":mSum, :iOtsrochka, :mNds)"));
    // Used when a record adds to an existing invoice, to rewrite its sum and VAT.
    SqlQuery setTotals(store, QStringLiteral("UPDATE prihnakl SET SUMMA_WO_NDS = :mSum, NDS = :mNds "
                                             "WHERE PRIH_NAKL_TYPE = :sType AND PRIH_NAKL_DATA = :dDate "
                                             "AND PRIH_NAKL_NUM = :sNum"));
    SqlQuery addLine(store, QStringLiteral(
        "INSERT INTO prihtovar (PRIH_NAKL_TYPE, PRIH_NAKL_DATA, PRIH_NAKL_NUM, PARTNUMBER, GROUPCODE, PARTNAME, "
        "PARTCOUNT, PRICE_WO_NDS, PRICE_W_NDS, CROSSNUMBER) VALUES (:sType, :dDate, :sNum, :sPart, :sGroup, "
        ":sName, :iCount, :mPrice, :mPriceNds, :sCross)"));
    // These units are not matched against waiting client orders: they are the stock being taken over.
    SqlQuery addUnit(store, QStringLiteral(
        "INSERT INTO skltovar (STATE, SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, SO_SKLADA, "
        "PRICE_WO_NDS_VHOD, PRIH_NAKL_TYPE, PRIH_NAKL_NUM, PRIH_NAKL_DATA, PRIH_NAKL_SUPP) VALUES (:sState, "
        ":sSupplier, :sPart, :sGroup, :sName, :sCross, :sWarehouse, :mPrice, :sType, :sNum, :dDate, :sSupplierNumber)"));

    // Used only by the resume check below.
    SqlQuery findLine(store, QStringLiteral("SELECT PARTCOUNT, PRICE_WO_NDS FROM prihtovar WHERE PRIH_NAKL_TYPE = "
                                            ":sType AND PRIH_NAKL_DATA = :dDate AND PRIH_NAKL_NUM = :sNum AND "
                                            "PARTNUMBER = :sPart AND GROUPCODE = :sGroup"));
    // Lets a second record with the same key be told apart from the record whose interrupted write
    // it matches.
    QSet<QString> linesOfThisRun;

    AmobImportResult result;
    const int total = table.recordCount();
    for (int rec = 0; rec < total; ++rec) {
        // Reports at records 0, 100, 200 and so on.
        if (progress && rec % 100 == 0)
            progress(rec, total);
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        // Deleted records are neither counted nor imported.
        if (table.isDeleted(rec))
            continue;
        // Counts every live record, including flagged records and other suppliers' records, which
        // are skipped next.
        ++result.records;
        if (flagSet(table.text(rec, c.flag)) || dos.decode(table.text(rec, c.postav)) != supplierText())
            continue;
        const QByteArray countText = table.text(rec, c.count);
        const QString part = dos.decode(table.text(rec, c.part));
        const QString name = QStringLiteral("Запись %1 таблицы %2 (товар %3): ").arg(rec + 1).arg(tableFileName(), part);
        try {
            // An empty count is read as zero and skipped below instead of being refused; text that
            // does not parse is refused.
            const std::optional<Money> count = countText.isEmpty() ? Money() : number(countText);
            if (!count)
                throw Refused{QStringLiteral("O_KOLICH = \"%1\" не является числом").arg(QString::fromLatin1(countText))};
            // Zero or negative stock is skipped without counting and left unflagged.
            if (*count <= Money())
                continue;
            const std::int64_t units = wholeCount(*count, "O_KOLICH", MaxCount);

            findPrice.bind(QStringLiteral("sPart"), part)
                .bind(QStringLiteral("sRetired"), RetiredCross::number())
                .bind(QStringLiteral("sSupplier"), supplierCode())
                .exec();
            // With no live price row the record is counted and left unflagged, so a later run
            // picks it up once the part is priced.
            if (!findPrice.next()) {
                ++result.notInPrice;
                continue;
            }
            const PriceRow p{findPrice.text(QStringLiteral("GROUPCODE")), findPrice.text(QStringLiteral("PARTNAME")),
                             findPrice.text(QStringLiteral("CROSSNUMBER"))};
            // Ends this read of the query before it is bound again for the next record.
            findPrice.raw().finish();

            // NUMBER must be whole and in 0…9999 and DATE must be a valid date; either failure
            // ends the run.
            const std::optional<Money> numberValue = number(table.text(rec, c.number));
            if (!numberValue)
                throw Refused{QStringLiteral("NUMBER не является числом")};
            const std::int64_t document = wholeCount(*numberValue, "NUMBER", MaxDocument);
            const QDate date = dbfDate(table.text(rec, c.date));
            if (!date.isValid())
                throw Refused{QStringLiteral("DATE не является датой")};
            const QByteArray priceText = table.text(rec, c.price);
            // An empty price is read as zero, like an empty count.
            const std::optional<Money> price = priceText.isEmpty() ? Money() : number(priceText);
            if (!price)
                throw Refused{QStringLiteral("PI_CENAB = \"%1\" не является числом").arg(QString::fromLatin1(priceText))};
            // May be blank; a new invoice then gets a deferral of 0 days.
            const QDate due = dbfDate(table.text(rec, c.dueDate));
            const QString supplierNumber = dos.decode(table.text(rec, c.supplierInvoice));
            // Right-aligned in four characters, for example 42 → "  42", the form in which
            // invoices are stored and looked up.
            const QString num = QStringLiteral("%1").arg(document, 4);

            // A run cut off between a record's commit and its flag left the record's line and units behind.
            // The line that matches the record exactly is that record's own: the record is flagged, not
            // taken twice. A line this run has already accounted for is a second record of the same part,
            // which the invoice's key refuses as before.
            const QString lineKey = date.toString(Qt::ISODate) + QLatin1Char('|') + num + QLatin1Char('|') + part
                + QLatin1Char('|') + p.groupCode;
            findLine.bind(QStringLiteral("sType"), InvoiceType)
                .bind(QStringLiteral("dDate"), date)
                .bind(QStringLiteral("sNum"), num)
                .bind(QStringLiteral("sPart"), part)
                .bind(QStringLiteral("sGroup"), p.groupCode)
                .exec();
            // A resume needs the existing line to match count and price exactly; a line that
            // differs falls through to the insert path.
            const bool writtenBefore = findLine.next() && findLine.integer(QStringLiteral("PARTCOUNT")) == units
                && findLine.money(QStringLiteral("PRICE_WO_NDS")) == *price;
            findLine.raw().finish();
            const bool firstClaim = !linesOfThisRun.contains(lineKey);
            linesOfThisRun.insert(lineKey);
            // Resumed records are flagged but nothing is written to the store, and they do not
            // count as imported.
            if (writtenBefore && firstClaim) {
                ++result.resumed;
                table.setLogical(rec, c.flag, true);
                continue;
            }

            // Everything this record writes (invoice, line and units) is inside this transaction,
            // and the flag is set only after it commits.
            Transaction tx(store);
            findInvoice.bind(QStringLiteral("sType"), InvoiceType)
                .bind(QStringLiteral("dDate"), date)
                .bind(QStringLiteral("sNum"), num)
                .exec();
            // Sum for a new invoice, for example 12.50 × 4 units = 50.00, rounded to kopecks.
            Money sum = (*price * units).roundedToKopecks();
            QString invoiceSupplierNumber = supplierNumber;
            // An existing invoice keeps its stored supplier number and deferral. Only its sum and
            // VAT are recomputed, from the stored sum plus this line: a stored 100.00 plus 3 ×
            // 12.50 gives 137.50.
            if (findInvoice.next()) {
                sum = (findInvoice.money(QStringLiteral("SUMMA_WO_NDS")) + *price * units).roundedToKopecks();
                invoiceSupplierNumber = findInvoice.text(QStringLiteral("SUPPLIERNUMBER"));
                findInvoice.raw().finish();
                setTotals.bind(QStringLiteral("mSum"), sum)
                    .bind(QStringLiteral("mNds"), vat.taxRounded(sum))
                    .bind(QStringLiteral("sType"), InvoiceType)
                    .bind(QStringLiteral("dDate"), date)
                    .bind(QStringLiteral("sNum"), num)
                    .exec();
            } else {
                findInvoice.raw().finish();
                addInvoice.bind(QStringLiteral("sType"), InvoiceType)
                    .bind(QStringLiteral("dDate"), date)
                    .bind(QStringLiteral("sNum"), num)
                    .bind(QStringLiteral("sSupplier"), supplierCode())
                    .bind(QStringLiteral("sSupplierNumber"), supplierNumber)
                    .bind(QStringLiteral("mSum"), sum)
                    .bind(QStringLiteral("iOtsrochka"), due.isValid() ? int(date.daysTo(due)) : 0)
                    .bind(QStringLiteral("mNds"), vat.taxRounded(sum))
                    .exec();
                ++result.invoices;
            }
            addLine.bind(QStringLiteral("sType"), InvoiceType)
                .bind(QStringLiteral("dDate"), date)
                .bind(QStringLiteral("sNum"), num)
                .bind(QStringLiteral("sPart"), part)
                .bind(QStringLiteral("sGroup"), p.groupCode)
                .bind(QStringLiteral("sName"), p.partName)
                .bind(QStringLiteral("iCount"), int(units))
                .bind(QStringLiteral("mPrice"), *price)
                .bind(QStringLiteral("mPriceNds"), vat.grossRounded(*price))
                .bind(QStringLiteral("sCross"), p.crossNumber)
                .exec();
            // One unit row per piece, each at the line's net price and carrying the invoice's
            // supplier number, which is the stored one when the invoice already existed.
            for (std::int64_t i = 0; i < units; ++i)
                addUnit.bind(QStringLiteral("sState"), QStringLiteral("S"))
                    .bind(QStringLiteral("sSupplier"), supplierCode())
                    .bind(QStringLiteral("sPart"), part)
                    .bind(QStringLiteral("sGroup"), p.groupCode)
                    .bind(QStringLiteral("sName"), p.partName)
                    .bind(QStringLiteral("sCross"), p.crossNumber)
                    .bind(QStringLiteral("sWarehouse"), UnitWarehouse)
                    .bind(QStringLiteral("mPrice"), *price)
                    .bind(QStringLiteral("sType"), InvoiceType)
                    .bind(QStringLiteral("sNum"), num)
                    .bind(QStringLiteral("dDate"), date)
                    .bind(QStringLiteral("sSupplierNumber"), invoiceSupplierNumber)
                    .exec();
            store.announce(ChangeTopic::ownStock());
            tx.commit();
            // The counters move only after a successful commit.
            result.units += units;
            ++result.imported;
            // The flag comes after the commit; a crash between the two leaves the record to the
            // resume check above.
            table.setLogical(rec, c.flag, true);
        } catch (const Refused &r) {
            result.error = name + r.reason;
            break;
        } catch (const StoreError &e) {
            result.error = name + e.message();
            break;
        }
    }
    // The final report reaches the total even after a cancel or an error.
    if (progress)
        progress(total, total);
    return result;
}
