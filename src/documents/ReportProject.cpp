/*
 * Reads a project file that maps report names to layout files. It expands a layout with the
 * parameters and query data held in the object into a QTextDocument, then renders that document
 * onto A4 pages or into PDF and ODF files. open must succeed before execute; open resets all state
 * first, so a failed open leaves the project closed. print paginates at the device's resolution,
 * paints page by page and numbers the pages of multi-page documents, while writePdf wraps it and
 * writeOdf uses Qt's document writer.
 */
#include "documents/ReportProject.h"

#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextDocumentWriter>

namespace {

// ok is set from the open result, and a file that opens is decoded as UTF-8 without further
// checks.
QString readUtf8(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

QString ReportProject::fileName()
{
    return QStringLiteral("detalix.rav");
}

// Candidates are checked in order, and the first existing regular file wins. The order is the
// program directory, then beside the executable and in the share tree relative to it, then the
// source data directory fixed at build time, then the system-wide share path. Empty directory
// arguments are skipped, and an empty string comes back when no candidate exists.
QString ReportProject::locate(const QString &programDir, const QString &executableDir)
{
    QStringList candidates;
    if (!programDir.isEmpty())
        candidates << QDir(programDir).filePath(fileName());
    if (!executableDir.isEmpty())
        candidates << QDir(executableDir).filePath(fileName())
                   << QDir(executableDir).filePath(QStringLiteral("../share/detalix/reports/") + fileName());
    candidates
        << QDir(QStringLiteral(DETALIX_SOURCE_DATA_DIR)).filePath(QStringLiteral("reports/") + fileName());
    candidates << QStringLiteral("/usr/share/detalix/reports/") + fileName();
    for (const QString &c : candidates)
        if (QFileInfo(c).isFile())
            return QFileInfo(c).absoluteFilePath();
    return {};
}

void ReportProject::open(const QString &projectFile)
{
    close();
    bool ok = false;
    const QString text = readUtf8(projectFile, &ok);
    if (!ok)
        throw UserError(QStringLiteral("Ошибка открытия файла отчетов:\r%1").arg(projectFile));
    const QDir base = QFileInfo(projectFile).absoluteDir();
    QMap<QString, QString> layouts;
    int lineNo = 0;
    // Each non-blank line other than comments starting with # or ; must read name = layout path.
    // Relative paths resolve against the project file's directory, and a later line with the same
    // name replaces the earlier one.
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = line.left(eq).trimmed();
        const QString layout = line.mid(eq + 1).trimmed();
        // eq is -1 for a line without '=' and 0 for a line starting with it. Both are rejected, as
        // are empty sides, and the line number is counted from 1 including skipped lines.
        if (eq <= 0 || name.isEmpty() || layout.isEmpty())
            throw UserError(QStringLiteral("Ошибка в файле отчетов %1, строка %2:\r%3")
                                .arg(projectFile)
                                .arg(lineNo)
                                .arg(line));
        layouts.insert(name, base.filePath(layout));
    }
    // Members are set only after every line has parsed, so an error leaves the project as the
    // close call above left it.
    m_layouts = layouts;
    m_file = QFileInfo(projectFile).absoluteFilePath();
}

void ReportProject::close()
{
    m_file.clear();
    m_layouts.clear();
    m_parameters.clear();
    m_queries.clear();
}

// The layout file is read anew on each call, so edits take effect on the next run without
// reopening the project.
std::unique_ptr<QTextDocument> ReportProject::execute(const QString &reportName) const
{
    if (!isOpen())
        throw UserError(QStringLiteral("Файл отчетов не открыт"));
    auto it = m_layouts.constFind(reportName);
    if (it == m_layouts.constEnd())
        throw UserError(QStringLiteral("Отчет %1 не найден в файле отчетов\r%2").arg(reportName, m_file));
    bool ok = false;
    const QString layout = readUtf8(it.value(), &ok);
    if (!ok)
        throw UserError(QStringLiteral("Не найден макет отчета %1:\r%2").arg(reportName, it.value()));
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    document->setHtml(ReportLayout::expand(layout, m_parameters, m_queries));
    // A <title> in the layout wins; otherwise the report name becomes the title, which writePdf
    // passes on to the PDF.
    if (document->metaInformation(QTextDocument::DocumentTitle).isEmpty())
        document->setMetaInformation(QTextDocument::DocumentTitle, reportName);
    return document;
}

void ReportProject::print(QTextDocument &document, QPagedPaintDevice &device)
{
    // Margins in millimetres: left 15, top 12, right 12, bottom 10.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 12, 12, 10), QPageLayout::Millimeter));
    // Laid out at the device's own resolution on its printable area less a strip for the page numbers.
    const int dpi = device.logicalDpiY();
    const QSizeF area = device.pageLayout().paintRectPixels(device.logicalDpiX()).size();
    // Six millimetres in device pixels: at 300 dpi, 6 / 25.4 × 300 ≈ 70.9.
    const qreal footer = 6.0 / 25.4 * dpi;
    document.documentLayout()->setPaintDevice(&device);
    document.setDocumentMargin(0);
    document.setPageSize(QSizeF(area.width(), area.height() - footer));
    const QSizeF page = document.pageSize();
    // The page count depends on the paint device and page size set just above, so it must be taken
    // after them.
    const int pages = document.pageCount();

    QPainter painter(&device);
    if (!painter.isActive())
        throw UserError(QStringLiteral("Не удалось начать печать документа"));
    QFont numberFont = document.defaultFont();
    numberFont.setPointSizeF(7.5);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device.newPage();
        painter.save();
        // Page i shows the strip of the document starting at i page heights. Translating up by
        // that amount puts the strip at the top of the sheet, while the clip hides the
        // neighbouring pages.
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.setClipRect(QRectF(QPointF(0, 0), page));
        painter.translate(0, -view.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        // A one-page document gets no page number.
        if (pages > 1) {
            painter.setFont(numberFont);
            painter.drawText(QRectF(0, page.height(), page.width(), footer), Qt::AlignRight | Qt::AlignBottom,
                             QStringLiteral("Сторінка %1 з %2").arg(i + 1).arg(pages));
        }
    }
    painter.end();
    // The device may not outlive this call (a PDF writer); the next print sets its own.
    document.documentLayout()->setPaintDevice(nullptr);
}

void ReportProject::writePdf(QTextDocument &document, const QString &file)
{
    {
        // Opening the target for writing first reports an unwritable path with the system's
        // reason. The probe closes at the end of this block, before the PDF writer opens the same
        // file.
        QFile probe(file);
        if (!probe.open(QIODevice::WriteOnly))
            throw UserError(
                QStringLiteral("Не удалось записать файл:\r%1\r%2").arg(file, probe.errorString()));
    }
    QPdfWriter writer(file);
    writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
    writer.setCreator(QStringLiteral("Detalix"));
    // print lays out at this resolution, so text metrics are taken at 300 dpi.
    writer.setResolution(300);
    print(document, writer);
}

void ReportProject::writeOdf(QTextDocument &document, const QString &file)
{
    // Writes OpenDocument text, selected by the format name. A failure reports only the path, with
    // no reason.
    QTextDocumentWriter writer(file, "odf");
    if (!writer.write(&document))
        throw UserError(QStringLiteral("Не удалось записать файл:\r%1").arg(file));
}
