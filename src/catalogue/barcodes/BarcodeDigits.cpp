/*
 * Classifies retail barcodes by length and digits, computes the EAN/UPC check digit and validates
 * typed codes before they are kept. problem builds on symbologyOf and checkDigit: only all-digit
 * codes of 8, 12 or 13 digits get a check-digit test, and every other printable code up to 20
 * characters passes as Code 128.
 */
#include "catalogue/barcodes/BarcodeDigits.h"

namespace BarcodeDigits {

namespace {

constexpr int MaxWidth = 20;

bool allDigits(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

} // namespace

std::optional<int> checkDigit(const QString &body)
{
    if (!allDigits(body) || (body.size() != 7 && body.size() != 11 && body.size() != 12))
        return std::nullopt;
    // The digit next to the check digit weighs 3, whatever the length: one rule for EAN-8, UPC-A, EAN-13.
    int sum = 0;
    int weight = 3;
    // Weights alternate 3, 1 from the right; for the body 1234567 the sum is 21+6+15+4+9+2+3 = 60.
    for (qsizetype i = body.size() - 1; i >= 0; --i) {
        sum += (body.at(i).unicode() - '0') * weight;
        weight = 4 - weight;
    }
    // The outer modulo turns 10 into 0: a sum of 60 gives check digit 0, so 12345670 passes.
    return (10 - sum % 10) % 10;
}

Symbology symbologyOf(const QString &code)
{
    if (allDigits(code)) {
        switch (code.size()) {
        case 13:
            return Symbology::Ean13;
        case 12:
            return Symbology::UpcA;
        case 8:
            return Symbology::Ean8;
        default:
            break;
        }
    }
    return Symbology::Code128;
}

QString symbologyName(Symbology symbology)
{
    switch (symbology) {
    case Symbology::Ean13:
        return QStringLiteral("EAN-13");
    case Symbology::Ean8:
        return QStringLiteral("EAN-8");
    case Symbology::UpcA:
        return QStringLiteral("UPC-A");
    case Symbology::Code128:
        break;
    }
    return QStringLiteral("Code 128");
}

QString normalized(const QString &code)
{
    const QString c = code.trimmed();
    // A 12-digit code becomes 13 digits with a leading 0 and is then classified as EAN-13.
    return symbologyOf(c) == Symbology::UpcA ? QLatin1Char('0') + c : c;
}

QString problem(const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return QStringLiteral("Штрихкод не задан");
    if (c.size() > MaxWidth)
        return QStringLiteral("Штрихкод %1 длиннее %2 знаков").arg(c).arg(MaxWidth);
    for (QChar ch : c)
        if (ch.unicode() < 0x21 || ch.unicode() > 0x7E)
            return QStringLiteral("Штрихкод %1: допустимы только латинские буквы, цифры и знаки").arg(c);
    const Symbology s = symbologyOf(c);
    if (s == Symbology::Code128)
        return {};
    // symbologyOf returned an EAN or UPC type here, so the code has 8, 12 or 13 digits and its
    // body has the 7, 11 or 12 digits that checkDigit accepts.
    const int expected = *checkDigit(c.left(c.size() - 1));
    if (c.back().unicode() - '0' != expected)
        return QStringLiteral("Неверная контрольная цифра в штрихкоде %1 (%2): должна быть %3")
            .arg(c, symbologyName(s))
            .arg(expected);
    return {};
}

bool isInStore(const QString &code)
{
    // The code is tested as given, without trimming.
    return symbologyOf(code) == Symbology::Ean13 && code.at(0) == QLatin1Char('2');
}

} // namespace BarcodeDigits
