#pragma once

#include "purchasing/IncomingInvoices.h"

#include <QString>
#include <QStringList>

class Store;
struct ActingUser;

// Counting a delivery by scanning its boxes: each scan is one more unit of the scanned part on the
// invoice, received as a typed line would be (waiting orders filled first, then stock).
namespace ScanReceipt {

struct Result
{
    QString partNumber;
    QString groupCode;
    int count = 0;        // the line's count after the scan
    bool newLine = false; // the part was not on the invoice: a line at the supplier's list price
    QStringList warnings;
};

// Adds one unit of the part the code stands on. The invoice's supplier must offer the part: a part of
// his is taken before the same code on another supplier's rows. A code on no part is tried as a part
// number. Refuses an unknown code with Barcodes::notFoundText(), a part the supplier does not offer with
// IncomingInvoices::notInPriceText().
Result receive(Store &store, const ActingUser &user, const InvoiceKey &key, const QString &code);

} // namespace ScanReceipt
