#pragma once

#include "purchasing/IncomingInvoices.h"

#include "store/Money.h"

#include <QString>

class Store;

// What receiving a line does to the units, shared by the line panel and the import of a goods file; runs
// inside the caller's transaction.
namespace InvoiceReceipt {

struct Receipt
{
    InvoiceKey key;
    QString supplier;       // the invoice's supplier: new units come from him
    QString supplierNumber; // PRIH_NAKL_SUPP
    InvoicePriceRow row;    // the price-list row the line is received as
    int count = 0;
    Money price;
    Money priceWithVat;
    QString manager;
};

// Refuses a line count outside 0 ... MaxCount with IncomingInvoices::countRangeText().
void checkCount(int count);
// Inserts the line and creates or fills its units. Throws StoreError (a key violation when the invoice
// already has the part in that group).
LinePosted receive(Store &store, const Receipt &r);
// Recomputes SUMMA_WO_NDS and NDS from the lines.
InvoiceTotals recomputeTotals(Store &store, const InvoiceKey &key);
// True when the invoice already has a line of the part in that group.
bool hasLine(Store &store, const InvoiceKey &key, const QString &partNumber, const QString &groupCode);

} // namespace InvoiceReceipt
