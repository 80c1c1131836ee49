#include "exchange/InvoiceImport.h"

#include "exchange/ImportErrorLog.h"
#include "exchange/UniReader.h"
#include "purchasing/IncomingInvoices.h"
#include "purchasing/InvoiceReceipt.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QDir>
#include <optional>

namespace {

// Ten billion hryvnias: more than any line, with room for the count, VAT and the invoice's totals.
constexpr qint64 MaxKopecks = 1'000'000'000'000LL;

// A whole number, or nothing: "3.5", "abc", "" and numbers beyond any amount are not whole.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v > 1'000'000'000'000'000LL || v < -1'000'000'000'000'000LL)
        return std::nullopt;
    return v;
}

// The cheapest way to the lowest live group of the supplier's part: retired rows are never received.
std::optional<InvoicePriceRow> priceRow(Store &store, const QString &supplier, const QString &part)
{
    const QList<InvoicePriceRow> rows = IncomingInvoices::priceRows(store, supplier, part);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace

QString InvoiceImport::noCountText(const QString &part)
{
    return QStringLiteral("Для товара %1 не указано колличество.\rПропускаем и загружаем дальше.").arg(part);
}

QString InvoiceImport::notInPriceText(const QString &part)
{
    return QStringLiteral("Товар %1 не найден в прайсе.\rПропускаем и загружаем дальше.").arg(part);
}

QString InvoiceImport::alreadyThereText(const QString &part)
{
    return QStringLiteral("Товар %1 уже есть в накладной\rПропускаем и загружаем дальше.").arg(part);
}

InvoiceImportResult InvoiceImport::run(Store &store, const ActingUser &user, const InvoiceKey &key, const QString &file,
                                       const QString &importDir, const Warn &warn)
{
    if (!UserLevel::may(user.level, QStringLiteral("actionPostuplenie")))
        throw UserError(IncomingInvoices::rightsRefused());
    const std::optional<InvoiceHeader> header = IncomingInvoices::find(store, key);
    if (!header)
        throw UserError(QStringLiteral("Приходная накладная %1 не найдена").arg(key.displayed()));
    UniReader reader(file);
    reader.open();

    InvoiceImportResult result;
    result.logPath = QDir(importDir).filePath(logFileName());
    ImportErrorLog log;
    log.open(result.logPath);
    const int vat = IncomingInvoices::vatPercent(store);
    auto refuse = [&](const char *code, const UniLine &l, const QString &text) {
        if (warn)
            warn(text);
        log.entry(code, l.number, l.raw);
        ++result.errors;
    };

    reader.readLines([&](const UniLine &l) {
        result.lines = l.number;
        // A line without a TAB, or with a part number field shorter than two characters, is no goods line.
        if (l.fields.size() < 2 || l.fields[0].size() < 2)
            return true;
        const QString part = UniReader::field(l.fields[0]).toUpper();
        const std::optional<qint64> count = wholeNumber(UniReader::field(l.fields[1]));
        if (!count || *count <= 0 || *count > IncomingInvoices::MaxCount) {
            refuse("0002", l, noCountText(part));
            return true;
        }
        // The price is the rest of the line, in kopecks.
        std::optional<qint64> kopecks;
        if (l.fields.size() > 2) {
            const qsizetype start = l.fields[2].data() - l.raw.constData();
            kopecks = wholeNumber(UniReader::field(QByteArrayView(l.raw).sliced(start)));
        }
        // A price no delivery can have is no price at all, like text: the line's VAT and totals must not
        // overflow and end the whole import.
        if (kopecks && (*kopecks > MaxKopecks || *kopecks < -MaxKopecks))
            kopecks.reset();
        const Money price = Money::fromKopecks(kopecks.value_or(0));
        const std::optional<InvoicePriceRow> row = priceRow(store, header->supplier, part);
        if (!row) {
            refuse("0004", l, notInPriceText(part));
            return true;
        }
        const Money priceWithVat = IncomingInvoices::withVat(price, vat);
        if (const auto w = IncomingInvoices::priceWarning(priceWithVat, row->price, part, row->partName); w && warn)
            warn(*w);

        InvoiceReceipt::Receipt r;
        r.key = key;
        r.supplier = header->supplier;
        r.supplierNumber = header->supplierNumber;
        r.row = *row;
        r.count = int(*count);
        r.price = price;
        r.priceWithVat = priceWithVat;
        r.manager = user.name;
        try {
            Transaction tx(store);
            if (InvoiceReceipt::hasLine(store, key, row->partNumber, row->groupCode)) {
                refuse("0005", l, alreadyThereText(part));
                return true;
            }
            InvoiceReceipt::receive(store, r);
            InvoiceReceipt::recomputeTotals(store, key);
            tx.commit();
            ++result.imported;
        } catch (const StoreError &e) {
            // Another workstation may have saved the same line meanwhile: that is the duplicate too.
            if (InvoiceReceipt::hasLine(store, key, row->partNumber, row->groupCode)) {
                refuse("0005", l, alreadyThereText(part));
                return true;
            }
            result.stopped = true;
            result.message = e.message();
            return false;
        }
        return true;
    });
    log.close();
    return result;
}
