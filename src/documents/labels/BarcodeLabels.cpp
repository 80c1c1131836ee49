/*
 * Draws price labels with barcodes onto paged devices and keeps the label layout settings in the
 * configuration. LabelLayout is read from and written to the configuration, and render() uses it
 * to choose between one label per page of the label's size and a grid of cells on an A4 sheet.
 * render() passes each cell to paint(), which splits the label into horizontal bands of text and
 * bars. drawFitted() shrinks and elides the text to fit, and drawSymbol() encodes the code with
 * zint and paints its vector rectangles scaled into the band. writePdf() checks that the file can
 * be written, then renders onto a 300 dpi PDF writer.
 */
#include "documents/labels/BarcodeLabels.h"

#include "shell/Config.h"
#include "store/StoreError.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <zint.h>

#include <memory>

namespace {

// The sheet grid is computed from these millimetres, not from the device's reported size.
constexpr QSizeF A4Mm{210, 297};
constexpr qreal SheetMarginMm = 5;
constexpr qreal PaddingMm = 1.5;

// Lets a unique_ptr free the zint symbol on every path out of drawSymbol(), including the throws.
struct SymbolDelete
{
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

bool digitsOnly(const QString &code)
{
    // QChar::isDigit() also accepts digits of other scripts, so the check against '9' keeps only
    // ASCII 0..9. An empty code is not digits-only.
    for (QChar c : code)
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    return !code.isEmpty();
}

// Device units per millimetre; at 300 dpi this is about 11.81.
qreal unitsPerMm(const QPaintDevice &device) { return device.logicalDpiX() / 25.4; }

// Fits the text into the rectangle on one line, the font shrunk down to a floor and then elided.
void drawFitted(QPainter &painter, const QRectF &rect, const QString &text, bool bold, Qt::Alignment align)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(bold);
    font.setPixelSize(std::max(1, int(rect.height() * 0.8)));
    // The metrics are taken for the painter's device, so the widths are in the same units as the
    // rectangle.
    QFontMetricsF fm(font, painter.device());
    // The font starts at 80 % of the band height and may shrink to 60 % of that. For example, a
    // 50-unit band starts at 40 px with a floor of 24 px; text that is still too wide is then
    // elided with "…".
    const int floor = std::max(1, font.pixelSize() * 3 / 5);
    while (fm.horizontalAdvance(text) > rect.width() && font.pixelSize() > floor) {
        font.setPixelSize(font.pixelSize() - 1);
        fm = QFontMetricsF(font, painter.device());
    }
    painter.setFont(font);
    painter.drawText(rect, int(align | Qt::AlignVCenter), fm.elidedText(text, Qt::ElideRight, rect.width()));
}

void drawSymbol(QPainter &painter, const QRectF &rect, const QString &code)
{
    std::unique_ptr<zint_symbol, SymbolDelete> symbol(ZBarcode_Create());
    if (!symbol)
        throw UserError(QStringLiteral("Не удалось нарисовать штрихкод %1").arg(code));
    // Only codes of exactly 8 or 13 ASCII digits become EAN. For example, "12345" or "AB-12" print
    // as Code 128.
    const bool ean = digitsOnly(code) && (code.size() == 8 || code.size() == 13);
    // The check digit comes with the code and is verified, never computed anew.
    symbol->symbology = ean ? BARCODE_EANX_CHK : BARCODE_CODE128;
    // The readable code is drawn by paint() in its own band, so zint's text is turned off.
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->height = 50;
    const QByteArray data = code.toLatin1();
    const int error =
        ZBarcode_Encode_and_Buffer_Vector(symbol.get(),
                                          reinterpret_cast<const unsigned char *>(data.constData()),
                                          int(data.size()), 0);
    // Codes below ZINT_ERROR only warn and are still drawn. A failed encode or a missing vector
    // reports zint's error text.
    if (error >= ZINT_ERROR || !symbol->vector)
        throw UserError(QStringLiteral("Не удалось нарисовать штрихкод %1: %2")
                            .arg(code, QString::fromLatin1(symbol->errtxt)));
    const zint_vector &v = *symbol->vector;
    // A symbol with no extent draws nothing instead of dividing by zero.
    if (v.width <= 0 || v.height <= 0)
        return;
    // x and y are scaled apart, so the bars stretch to fill the band and the symbol's aspect ratio
    // is not kept.
    const qreal sx = rect.width() / v.width;
    const qreal sy = rect.height() / v.height;
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next)
        painter.fillRect(QRectF(rect.left() + r->x * sx, rect.top() + r->y * sy, r->width * sx,
                                r->height * sy),
                         Qt::black);
}

} // namespace

// Each setting is checked on its own, and width and height are accepted only as a pair. For
// example, LabelColumns 12 keeps 3 columns, and a width of 300 mm keeps the 58×40 size. Any mode
// other than "single" stays Sheet.
LabelLayout LabelLayout::fromConfig(const Config &config)
{
    LabelLayout l;
    if (config.value(QStringLiteral("LabelMode")).toString() == QLatin1String("single"))
        l.mode = Mode::Single;
    const int columns = config.value(QStringLiteral("LabelColumns"), l.columns).toInt();
    const int rows = config.value(QStringLiteral("LabelRows"), l.rows).toInt();
    if (columns >= 1 && columns <= 10)
        l.columns = columns;
    if (rows >= 1 && rows <= 20)
        l.rows = rows;
    const double w = config.value(QStringLiteral("LabelWidthMm"), l.singleMm.width()).toDouble();
    const double h = config.value(QStringLiteral("LabelHeightMm"), l.singleMm.height()).toDouble();
    if (w >= 20 && w <= 200 && h >= 15 && h <= 200)
        l.singleMm = QSizeF(w, h);
    return l;
}

// All five settings are written, so fromConfig() reads back what is saved here as long as the
// values are within its ranges.
void LabelLayout::save(Config &config) const
{
    config.setValue(QStringLiteral("LabelMode"),
                    mode == Mode::Single ? QStringLiteral("single") : QStringLiteral("sheet"));
    config.setValue(QStringLiteral("LabelColumns"), columns);
    config.setValue(QStringLiteral("LabelRows"), rows);
    config.setValue(QStringLiteral("LabelWidthMm"), singleMm.width());
    config.setValue(QStringLiteral("LabelHeightMm"), singleMm.height());
}

namespace BarcodeLabels {

// The band shares 0.16, 0.13, 0.18, 0.42 and 0.11 add up to the full inner height. Each band()
// call starts where the previous one ended, so changing one share moves every band below it.
void paint(QPainter &painter, const QRectF &rect, const LabelItem &item)
{
    const qreal pad = PaddingMm * unitsPerMm(*painter.device());
    const QRectF in = rect.adjusted(pad, pad, -pad, -pad);
    const qreal h = in.height();
    // Saving and restoring keeps this label's font and pen from leaking into the grey frame pen
    // that render() sets for the next label.
    painter.save();
    painter.setPen(Qt::black);
    qreal y = in.top();
    auto band = [&](qreal share) {
        const QRectF r(in.left(), y, in.width(), h * share);
        y += h * share;
        return r;
    };
    drawFitted(painter, band(0.16), item.partNumber, true, Qt::AlignLeft);
    drawFitted(painter, band(0.13), item.partName, false, Qt::AlignLeft);
    drawFitted(painter, band(0.18), item.priceText, true, Qt::AlignRight);
    const QRectF bars = band(0.42);
    drawSymbol(painter, bars, item.code);
    drawFitted(painter, band(0.11), item.code, false, Qt::AlignHCenter);
    painter.restore();
}

void render(QPagedPaintDevice &device, const QList<LabelItem> &items, const LabelLayout &layout)
{
    const bool single = layout.mode == LabelLayout::Mode::Single;
    // Page size, orientation and zero margins are set before the QPainter opens the device, so
    // they apply from the first page.
    device.setPageSize(single ? QPageSize(layout.singleMm, QPageSize::Millimeter) : QPageSize(QPageSize::A4));
    // A label wider than it is tall, such as 70×40 mm, gets a landscape page; a square one stays
    // portrait.
    device.setPageOrientation(single && layout.singleMm.width() > layout.singleMm.height()
                                  ? QPageLayout::Landscape
                                  : QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter(&device);
    if (!painter.isActive())
        throw UserError(QStringLiteral("Не удалось начать печать этикеток"));
    const qreal mm = unitsPerMm(device);
    QSizeF cell;
    QPointF origin;
    if (single) {
        cell = QSizeF(device.width(), device.height());
    } else {
        origin = QPointF(SheetMarginMm * mm, SheetMarginMm * mm);
        // For example, 3 columns and 8 rows give cells of (210 − 10) / 3 ≈ 66.7 mm by (297 − 10) /
        // 8 ≈ 35.9 mm, inside a 5 mm sheet margin.
        cell = QSizeF((A4Mm.width() - 2 * SheetMarginMm) * mm / layout.columns,
                      (A4Mm.height() - 2 * SheetMarginMm) * mm / layout.rows);
    }
    const int perPage = layout.perPage();
    for (int i = 0; i < items.size(); ++i) {
        // With 24 labels per page, item 24 starts page 2. In single mode every item after the
        // first starts a new page.
        if (i > 0 && i % perPage == 0)
            device.newPage();
        const int at = i % perPage;
        // The position on the page gives the column as at % columns and the row as at / columns.
        // For example, at 4 with 3 columns is column 1 of row 1.
        const QRectF rect(origin.x() + (single ? 0 : at % layout.columns) * cell.width(),
                          origin.y() + (single ? 0 : at / layout.columns) * cell.height(), cell.width(),
                          cell.height());
        if (!single) {
            // A hairline frame to cut along on plain paper.
            painter.setPen(QPen(Qt::lightGray, 0));
            painter.drawRect(rect);
        }
        paint(painter, rect, items[i]);
    }
}

void writePdf(const QList<LabelItem> &items, const LabelLayout &layout, const QString &file)
{
    {
        // Opening the file first reports an unwritable path with the system's reason before any
        // drawing starts. The inner scope closes the probe before the writer opens the same file.
        QFile probe(file);
        if (!probe.open(QIODevice::WriteOnly))
            throw UserError(
                QStringLiteral("Не удалось записать файл:\r%1\r%2").arg(file, probe.errorString()));
    }
    QPdfWriter writer(file);
    writer.setTitle(QStringLiteral("Этикетки"));
    writer.setCreator(QStringLiteral("Detalix"));
    // Device units become 1/300 inch, which unitsPerMm() turns into millimetres for the padding
    // and the grid.
    writer.setResolution(300);
    render(writer, items, layout);
}

} // namespace BarcodeLabels
