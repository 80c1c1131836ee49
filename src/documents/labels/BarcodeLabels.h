#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class Config;
class QPagedPaintDevice;
class QPainter;

// One shelf or part label: what the customer and the salesman read, and the code a scanner reads.
struct LabelItem
{
    QString partNumber;
    QString partName;
    QString priceText; // the retail price with VAT, as the screens show money
    QString code;      // digits of 8 or 13 print as EAN, anything else as Code 128
};

// How labels go onto paper: a sheet of columns x rows labels on A4 (label stock for office printers), or
// one label per page of the label's own size (label printers).
struct LabelLayout
{
    enum class Mode
    {
        Sheet,
        Single
    };
    Mode mode = Mode::Sheet;
    int columns = 3;
    int rows = 8;
    QSizeF singleMm{58, 40};

    // The settings of section "PRICE": LabelMode ("sheet"/"single"), LabelColumns, LabelRows,
    // LabelWidthMm, LabelHeightMm; values out of range fall back to the defaults.
    static LabelLayout fromConfig(const Config &config);
    void save(Config &config) const;
    int perPage() const { return mode == Mode::Single ? 1 : columns * rows; }
};

// Draws labels with the symbols of the barcode library: the bars stay vectors, so the printer's
// resolution decides their sharpness.
namespace BarcodeLabels {

// Draws one label into the rectangle (device units). Throws UserError when the code cannot be drawn.
void paint(QPainter &painter, const QRectF &rect, const LabelItem &item);
// Lays the labels out page by page on the device (a printer or a PDF writer); sets the page size first.
void render(QPagedPaintDevice &device, const QList<LabelItem> &items, const LabelLayout &layout);
// Writes the labels as a PDF file; throws UserError when the file cannot be written.
void writePdf(const QList<LabelItem> &items, const LabelLayout &layout, const QString &file);

} // namespace BarcodeLabels
