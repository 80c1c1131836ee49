#include "purchasing/ScanReceipt.h"

#include "catalogue/barcodes/BarcodeDigits.h"
#include "catalogue/barcodes/Barcodes.h"
#include "purchasing/InvoiceReceipt.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/Vat.h"

namespace ScanReceipt {

namespace {

// The invoice's supplier's row for the scanned code: his own coded rows first, a line already on the
// invoice before a new one.
std::optional<InvoicePriceRow> pickRow(Store &store, const InvoiceKey &key, const QString &supplier,
                                       const QString &code, bool &known)
{
    QStringList numbers;
    const QList<BarcodeRow> rows = Barcodes::withCode(store, code);
    for (const BarcodeRow &r : rows)
        if (r.part.supplier == supplier && !numbers.contains(r.part.partNumber))
            numbers << r.part.partNumber;
    for (const BarcodeRow &r : rows)
        if (!numbers.contains(r.part.partNumber))
            numbers << r.part.partNumber;
    if (numbers.isEmpty())
        numbers << code;
    // A label without a code carries the part number: a number the catalogue knows is a known code too.
    known = !rows.isEmpty() || !Barcodes::rowsOfNumber(store, code).isEmpty();
    std::optional<InvoicePriceRow> first;
    for (const QString &number : std::as_const(numbers)) {
        for (const InvoicePriceRow &p : IncomingInvoices::priceRows(store, supplier, number)) {
            known = true;
            if (IncomingInvoices::line(store, key, p.partNumber, p.groupCode))
                return p;
            if (!first)
                first = p;
        }
    }
    return first;
}

} // namespace

Result receive(Store &store, const ActingUser &user, const InvoiceKey &key, const QString &typed)
{
    if (!UserLevel::may(user.level, QStringLiteral("actionPostuplenie")))
        throw UserError(IncomingInvoices::rightsRefused());
    const QString code = BarcodeDigits::normalized(typed);
    Transaction tx(store);
    const std::optional<InvoiceHeader> header = IncomingInvoices::find(store, key);
    if (!header)
        throw UserError(QStringLiteral("Накладной %1 нет").arg(key.displayed()));
    bool known = false;
    const std::optional<InvoicePriceRow> row = pickRow(store, key, header->supplier, code, known);
    if (!row)
        throw UserError(known ? IncomingInvoices::notInPriceText() : Barcodes::notFoundText(code));

    Result result{row->partNumber, row->groupCode, 1, false, {}};
    const std::optional<InvoiceLine> line =
        IncomingInvoices::line(store, key, row->partNumber, row->groupCode);
    if (!line) {
        // A new line at the supplier's list price, which carries VAT.
        const Money gross = row->price;
        const Money net = Vat::fromSettings(store).netRounded(gross);
        const LinePosted posted =
            IncomingInvoices::postLine(store, user, key, {row->partNumber, row->groupCode, 1, net, gross});
        result.newLine = true;
        result.warnings = posted.warnings;
        tx.commit();
        return result;
    }
    InvoiceReceipt::checkCount(line->count + 1);
    // The one more unit is received as a line of one (so it fills waiting orders and takes the line's
    // cost like the rest); the line then stands again as one row with the sum of both counts.
    SqlQuery drop(store,
                  QStringLiteral("DELETE FROM prihtovar WHERE ") + InvoiceKey::where()
                      + QStringLiteral(" AND PARTNUMBER = :part AND GROUPCODE = :grp AND PARTCOUNT = :cnt"));
    key.bindTo(drop)
        .bind(QStringLiteral("part"), line->partNumber)
        .bind(QStringLiteral("grp"), line->groupCode)
        .bind(QStringLiteral("cnt"), line->count)
        .exec();
    if (drop.rowsAffected() != 1)
        throw UserError(IncomingInvoices::changedByOthersText());
    InvoiceReceipt::Receipt r;
    r.key = key;
    r.supplier = header->supplier;
    r.supplierNumber = header->supplierNumber;
    r.row = {line->partNumber, line->groupCode, line->partName, line->crossNumber, row->price};
    r.count = 1;
    r.price = line->price;
    r.priceWithVat = line->priceWithVat;
    r.manager = user.name;
    InvoiceReceipt::receive(store, r);
    SqlQuery grow(store,
                  QStringLiteral("UPDATE prihtovar SET PARTCOUNT = :cnt WHERE ") + InvoiceKey::where()
                      + QStringLiteral(" AND PARTNUMBER = :part AND GROUPCODE = :grp"));
    key.bindTo(grow)
        .bind(QStringLiteral("cnt"), line->count + 1)
        .bind(QStringLiteral("part"), line->partNumber)
        .bind(QStringLiteral("grp"), line->groupCode)
        .exec();
    InvoiceReceipt::recomputeTotals(store, key);
    tx.commit();
    result.count = line->count + 1;
    return result;
}

} // namespace ScanReceipt
