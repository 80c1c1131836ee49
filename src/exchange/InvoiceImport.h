#pragma once

#include <QString>
#include <functional>

class Store;
struct InvoiceKey;
struct ActingUser;

struct InvoiceImportResult
{
    qint64 lines = 0;    // lines of the file
    int imported = 0;    // goods lines added to the invoice
    int errors = 0;      // entries of the error log
    bool stopped = false; // an engine error ended the import; `message` says which
    QString message;
    QString logPath;
};

// Reads the goods lines of a supplier's delivery into an incoming invoice from a TAB-separated
// Windows-1251 file: part number, count, price without VAT in kopecks. Each line with its units and the
// invoice totals is one transaction, so a stopped import leaves the lines before it complete and the
// totals exact. Refused lines are reported through `warn` and logged in "errorprih.log" in the import
// directory.
class InvoiceImport
{
public:
    using Warn = std::function<void(const QString &text)>;

    // Throws UserError for a missing file or invoice and a user without the right, StoreError when the log
    // cannot be written; an engine error on a line stops the import and is returned in the result.
    static InvoiceImportResult run(Store &store, const ActingUser &user, const InvoiceKey &key, const QString &file,
                                   const QString &importDir, const Warn &warn = {});

    static QString logFileName() { return QStringLiteral("errorprih.log"); }
    static QString finishedText() { return QStringLiteral("Загрузка завершена"); }
    static QString noCountText(const QString &part);
    static QString notInPriceText(const QString &part);
    static QString alreadyThereText(const QString &part);
};
