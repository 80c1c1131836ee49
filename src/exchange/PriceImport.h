#pragma once

#include "exchange/UniReader.h"
#include "store/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>

class Store;

// What the user chose in the cross dialog for a new part whose short number is already known.
struct CrossAnswer
{
    enum Kind { Add, New, Skip, Abort };
    Kind kind = Abort;
    QString crossNumber; // for Add: the number chosen in the dialog
};

struct PriceImportCounters
{
    qint64 lines = 0;    // "Обработано:" of the load
    qint64 errors = 0;   // "Ошибок:"
    qint64 examined = 0; // "Обработано:" of the retirement pass
    qint64 retired = 0;  // "Удалено:"
};

// The questions and reports of a running load. Calls come from the thread that runs the import.
class PriceImportListener
{
public:
    virtual ~PriceImportListener();
    virtual void state(const QString &text);
    virtual void progress(const PriceImportCounters &counters);
    // A supplier was added to the directory; the text is the information the user is shown.
    virtual void supplierAdded(const QString &message);
    // Asked with no transaction open, so the dialog may change the store (merge numbers) meanwhile.
    virtual CrossAnswer askCross(const QString &partNumber, const QString &partName,
                                 const QStringList &crossNumbers);
};

// A chosen file, as the window shows it before the load.
struct UniFileInfo
{
    UniHeader header;
    QDate priceDate;              // invalid when the header's date is not "dd.MM.yyyy"
    Money coefficient;            // the header's percent divided by 100 ("100" gives 1)
    QString coefficientText;      // what the window shows: "1", "1,055"
    QVector<int> warehouseMap;    // nine entries: price column 0..8, or -1 when the field is ignored
};

// Where the data lines come from when the list is not a UNI file: a supplier's own layout, read through a
// mapping into lines of the UNI fields, so that they go through the same rules as a UNI file's lines.
class PriceLineSource
{
public:
    virtual ~PriceLineSource();
    // What the header of a UNI file would give: supplier, name, coefficient, warehouse map.
    virtual UniFileInfo info() = 0;
    // As UniReader::readLines; the lines' fields must be views into their own `raw`.
    virtual bool readLines(const std::function<bool(const UniLine &)> &onLine,
                           const std::function<void(qint64 lines, qint64 bytes, qint64 total)> &progress,
                           const std::atomic<bool> *cancel) = 0;
    // The bytes the data lines would take as a UNI file, estimated: sizes the look-up filter.
    virtual qint64 expectedBytes() const = 0;
};

struct PriceImportOptions
{
    QString file;
    PriceLineSource *source = nullptr; // when set, the lines come from it and `file` names the list only
    QString supplierName;         // the window's supplier name (used when the supplier is new)
    Money coefficient;
    QDate priceDate;
    bool fullReload = false;
    QString errorLog;             // path of "errors.log"
    int sliceLines = 5000;        // lines written per transaction
    // A retirement pass of at least this many rows that is also half the price table or more rebuilds the
    // CROSSNUMBER index once instead of moving each row's entry (SQLite).
    qint64 massRetirementRows = 100000;
    // SQLite: after the first slice, a filter of the dictionary's numbers lets certainly new parts skip their
    // searches. -1: when the rest of the list promises to repay reading the dictionary once; 0: never; 1: always.
    int lookupFilter = -1;
};

struct PriceImportResult
{
    PriceImportCounters counters;
    bool cancelled = false;
    bool aborted = false;         // the cross dialog was closed ("0006")
    QString error;                // the store's message when an error stopped the load
    qint64 errorLine = 0;         // the data line the error stopped at (0: none)
    bool supplierAdded = false;
    QString supplierName;         // the supplier's name as the store holds it
    QString supplierMessage() const; // the information text for a new supplier
    // The information text for a supplier an import added to the directory.
    static QString supplierAddedMessage(const QString &name);
};

// The UNI price list import: merges one file into price, supplier, groups and cross (with egroups), writes
// "errors.log" and, for a full reload, retires the supplier's rows the file no longer has.
//
// Lines are written in slices, one transaction each, so every committed slice holds whole lines: no price
// row without its cross and groups rows. A cancelled load keeps the committed slices and retires nothing;
// an error stops the load after committing the lines before the failing one.
class PriceImport
{
public:
    PriceImport(Store &store, PriceImportListener &listener);
    ~PriceImport();

    // "Выбранный файл не является прайс-листом формата UNIPRICE !" and the missing-file message come as
    // UserError.
    static UniFileInfo inspect(Store &store, const QString &file);
    static QString notUniPriceMessage();

    PriceImportResult run(const PriceImportOptions &options);
    void cancel() { m_cancel = true; }
    const std::atomic<bool> &cancelFlag() const { return m_cancel; }

    static QString newGroupName(const QString &code);
    static QString defaultPartName();

private:
    class Impl;
    Store &m_store;
    PriceImportListener &m_listener;
    std::atomic<bool> m_cancel{false};
};
