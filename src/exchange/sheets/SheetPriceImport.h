#pragma once

#include "exchange/PriceImport.h"
#include "exchange/sheets/PriceProfile.h"
#include "exchange/sheets/SheetReader.h"
#include "store/Money.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <atomic>
#include <optional>

// Where a profile's columns stand in one file.
struct SheetLayout
{
    qint64 headerRow = 0;
    QStringList headers;         // the header row's texts
    QHash<QString, int> columns; // meaning -> column index
};

// A sheet line as the load would take it: the UNI fields it maps to.
struct SheetPreviewLine
{
    qint64 row = 0;
    QString group, part, name, price, currency;
    QStringList stock; // nine texts, WH0 … WH8
    // Filled by the dry run: what the price table would hold, and the line's error code if it fails.
    std::optional<Money> retail, purchase, oldRetail;
    QString error;
};

struct SheetDryRun
{
    PriceImportCounters counters; // as the load would show them
    qint64 loaded = 0;            // lines that would be written
    qint64 failed = 0;            // lines that would be skipped
    qint64 warnings = 0;          // lines loaded with a stock quantity of 0 ("0004")
    qint64 newRows = 0;           // rows of parts the supplier's price does not have yet
    qint64 priceChanged = 0;      // rows whose retail price would change
    qint64 crossQuestions = 0;    // new parts whose short number is known: the load asks about each
    bool supplierNew = false;
    QMap<QString, qint64> byCode;    // error code -> lines
    QStringList errorLines;          // the first entries as "errors.log" would have them
    QList<SheetPreviewLine> preview; // the first lines
    QString error;                   // the store's message when the load would stop
    bool cancelled = false;          // stopped by cancel(): the counts are those of the lines read so far
};

struct SheetImportOptions
{
    QString file;
    PriceProfile profile;
    QString supplierName; // used when the supplier is new; the profile's supplier code otherwise names it
    QDate priceDate;      // today when invalid
    bool fullReload = false;
    QString errorLog; // "errors.log" for a load; the dry run writes its own next to it
    int sliceLines = 5000;
    int previewLines = 20;
    ZipLimits limits;
};

// A supplier's price list in its own layout (.xlsx, .xls, .ods, .csv), read through a profile into lines of
// the UNI fields and loaded by the UNI import itself: the same rules, error log, retirement, progress,
// cancel and slices.
//
// The file is read through once before anything is written, so a file that turns out broken or hostile
// half-way loads nothing.
class SheetPriceImport
{
public:
    SheetPriceImport(Store &store, PriceImportListener &listener);
    ~SheetPriceImport();

    // Finds the header row and the profile's columns in the file; UserError names what is missing.
    static SheetLayout resolve(SheetReader &reader, const PriceProfile &profile);
    // The stored profile whose header row the file has (of the supplier, when one is given).
    static std::optional<PriceProfile> chooseProfile(Store &store, SheetReader &reader,
                                                     const QString &supplier = {});
    // The first rows of a sheet as they stand, for the mapping dialog.
    static QList<SheetRow> firstRows(SheetReader &reader, int sheet, int count);

    // Reads the whole file through the profile and runs the load inside a transaction that is rolled
    // back: the counts are those of a load, and nothing stays written. New parts whose short number is
    // known are counted, not asked about.
    SheetDryRun dryRun(const SheetImportOptions &options);
    PriceImportResult load(const SheetImportOptions &options);
    void cancel();

    static QString dryRunLogName() { return QStringLiteral("errors-dryrun.log"); }

private:
    class Source;
    PriceImportOptions importOptions(const SheetImportOptions &options, Source &source) const;

    Store &m_store;
    PriceImportListener &m_listener;
    PriceImport m_import;
    std::atomic<bool> m_cancel{false};
};

// The conversions of the cells, public for the tests and the mapping dialog's preview.
namespace SheetValues {
// The price in hundredths as digits, or the text as it stood when it is no price (the load then logs
// "0003" for the line). A text with both "," and "." takes the later one as the decimal separator.
QString priceField(const SheetCell &cell, const PriceProfile &profile, const QString &rate);
// The quantity as digits, or the text as it stood when it means no quantity (the load logs "0004").
QString stockField(const SheetCell &cell, const PriceProfile &profile);
} // namespace SheetValues
