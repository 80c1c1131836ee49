#pragma once

#include <QString>
#include <optional>

// The numbering rules of retail barcodes: EAN-13, EAN-8 and UPC-A carry a check digit (the weights 3 and 1
// from the right), everything else is taken as a supplier's own code printed as Code 128.
namespace BarcodeDigits {

enum class Symbology
{
    Ean13,
    Ean8,
    UpcA,
    Code128
};

// The check digit of the digits before it (7, 11 or 12 of them), or nothing for any other text.
std::optional<int> checkDigit(const QString &body);

// What a typed or scanned code is: digits of 8, 12 or 13 are EAN-8, UPC-A and EAN-13, the rest Code 128.
Symbology symbologyOf(const QString &code);
QString symbologyName(Symbology symbology); // "EAN-13", "EAN-8", "UPC-A", "Code 128"

// The code as it is kept and looked up: blanks around it dropped, and a UPC-A written as the EAN-13 that
// scanners report for it ("0" in front), so both readings find the same part.
QString normalized(const QString &code);

// Empty when the code may be kept; otherwise the refusal: a wrong check digit names the expected one,
// a code of other characters than printable ASCII is refused, and so is one longer than 20.
QString problem(const QString &code);

// Codes the shop numbers itself: EAN-13 in the in-store range 200-299.
bool isInStore(const QString &code);

} // namespace BarcodeDigits
