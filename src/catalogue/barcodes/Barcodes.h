#pragma once

#include "catalogue/PartSearch.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Store;
struct ActingUser;

// A part as the price list keys it: one supplier's row of a part number in a group.
struct PartKey
{
    QString partNumber;
    QString groupCode;
    QString supplier;
    bool operator==(const PartKey &) const = default;
};

enum class BarcodeKind
{
    Maker,
    Supplier,
    Own
};

struct BarcodeRow
{
    QString code;
    PartKey part;
    BarcodeKind kind = BarcodeKind::Maker;
    QString userName;
    QDateTime added;
};

// What a scanned code leads to: the code's parts and the price row a counter scan puts into the basket.
struct ScanResult
{
    QString code;                     // as looked up (a UPC-A with its leading zero)
    QList<BarcodeRow> rows;           // the code's rows; empty when the code stands on no part
    QString partNumber;               // the part found, searched as a typed number would be
    std::optional<PriceRow> priceRow; // a live row of the part, in stock first, then the cheapest

    bool known() const { return !partNumber.isEmpty(); }
};

// What a label shows of one part.
struct PartLabel
{
    QString partNumber;
    QString partName;
    QString code; // the part's own code first, then a maker's, then a supplier's; else the part number
    Money retail; // ROZNICA, with VAT
};

// The barcodes of parts: any number of codes per part, checked on entry, the shop's own EAN-13 codes
// numbered without gaps in the in-store range, and the lookup behind a scan.
namespace Barcodes {

QString kindName(BarcodeKind kind); // "maker", "supplier", "own" (the command line's names)
std::optional<BarcodeKind> kindFromName(const QString &name);
QString kindCaption(BarcodeKind kind); // "производителя", "поставщика", "свой"

// Writes a code on a part that has a live price row. Without a kind, an EAN/UPC code is a maker's and
// any other a supplier's. Refuses a wrong check digit (naming the right one), a maker's code that is no
// EAN/UPC, an own code outside the in-store range, a code the part already has, and another part's
// own code. Returns the code as kept.
QString add(Store &store, const ActingUser &user, const PartKey &part, const QString &code,
            std::optional<BarcodeKind> kind = std::nullopt);
// Gives the part the next own EAN-13 code and returns it.
QString addOwn(Store &store, const ActingUser &user, const PartKey &part);
// Removes the code from the part; false when the part did not have it.
bool remove(Store &store, const ActingUser &user, const PartKey &part, const QString &code);

// The codes of a part number (of every group and supplier, or of one), oldest first.
QList<BarcodeRow> ofPart(Store &store, const QString &partNumber, const std::optional<PartKey> &exact = {});
// The rows of a code, oldest first.
QList<BarcodeRow> withCode(Store &store, const QString &code);

// Looks a scanned code up. A code on no part is also tried as a part number, as labels of parts without
// a code carry their number.
ScanResult scan(Store &store, const QString &code);

// The label of a part; throws UserError when the price list has no such row.
PartLabel labelFor(Store &store, const PartKey &part);
// The live price rows of a part number (exact, any supplier and group), in stock first, then the cheapest.
QList<PriceRow> rowsOfNumber(Store &store, const QString &partNumber);
// The label of a part number from its first row as rowsOfNumber() orders them; UserError without one.
PartLabel labelForNumber(Store &store, const QString &partNumber);

// Writes codes from a supplier's price list: wrong codes and codes the part already has are skipped and
// counted. Runs inside the caller's transaction.
struct ListResult
{
    int added = 0;
    int skipped = 0;
    QStringList problems; // one line per refused code
};
ListResult addFromPriceList(Store &store, const QString &userName,
                            const QList<QPair<PartKey, QString>> &codes);

QString notFoundText(const QString &code); // "Код … не найден"
QString noPriceRowText(const PartKey &part);

} // namespace Barcodes
