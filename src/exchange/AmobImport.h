#pragma once

#include <QString>
#include <atomic>
#include <functional>

class Store;

struct AmobImportResult
{
    qint64 records = 0;   // records of the table looked at
    qint64 imported = 0;  // records turned into invoice lines and units (and flagged)
    qint64 notInPrice = 0; // records of the supplier whose part has no live price row: left unflagged
    qint64 invoices = 0;  // invoices created
    qint64 units = 0;     // stock units created
    qint64 resumed = 0;   // records an interrupted run had written but not flagged: flagged now, nothing added
    bool cancelled = false;
    QString error;        // the message that stopped the import; empty when it ran to the end
};

// Takes the stock of the old accounting program over: every unflagged record of the bound supplier with
// stock becomes a line of an incoming invoice ("ПР", keyed by the document's number and date) and that
// many free units. Each record goes in one transaction; its FLAG_ is written to the table, synced, right
// after that transaction commits, so a second run takes nothing twice.
class AmobImport
{
public:
    static QString tableFileName();  // "xmag2.dbf"
    static QString supplierCode();   // "ELIT"
    static QString supplierText();   // the POSTAV value of the supplier's records
    static QString doneText();       // "Загрузка завершена."
    static QString refusedText();
    static QString supplierMissingText(); // "Не могу найти в справочнике поставщика: ELIT"

    // Missing file, missing supplier, a table that is not dBase, lacks a used column or is cut short come
    // as UserError/StoreError before anything is written. An error on a record ends the import with the
    // records before it imported; it is returned in `error`, naming the record.
    static AmobImportResult run(Store &store, const QString &level, const QString &tablePath,
                                const std::function<void(qint64 record, qint64 total)> &progress = {},
                                const std::atomic<bool> *cancel = nullptr);
};
