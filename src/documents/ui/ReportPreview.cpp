/*
 * Shows a laid-out report in a modal dialog with a toolbar for printing, saving as PDF or ODF, and
 * zooming. The dialog owns the QTextDocument. QPrintPreviewWidget asks for pages through
 * paintRequested, which paint() answers by laying the document out on the widget's printer.
 * Printing or saving a PDF lays the document out for another device, so the preview is refreshed
 * afterwards. run() and printDocument() are the entry points: they turn StoreError into an error
 * box and show the dialog modally. A directory held in a function-local static, shared by every
 * preview, gives the starting path of the save dialogs.
 */
#include "documents/ui/ReportPreview.h"

#include "documents/DocumentPrint.h"
#include "documents/ReportProject.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QRegularExpression>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QGraphicsItem>
#include <algorithm>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTimer>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Shared by every preview and set through setSaveDirectory(). While it is empty, QDir resolves the
// suggested name against the current directory.
QString &saveDirectory()
{
    static QString dir;
    return dir;
}
} // namespace

ReportPreview::ReportPreview(std::unique_ptr<QTextDocument> document, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_document(std::move(document))
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("ReportPreview"));
    // The document title names the window and, through suggestedName(), the file offered for
    // saving.
    const QString title = m_document->metaInformation(QTextDocument::DocumentTitle);
    setWindowTitle(QStringLiteral("Просмотр: %1").arg(title));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto make = [this](const QString &name, const QString &text, const QKeySequence &key) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setToolTip(text);
        a->setStatusTip(text);
        return a;
    };
    actionPrint = make(QStringLiteral("actionPrint"), QStringLiteral("Печать..."), QKeySequence::Print);
    actionSavePdf =
        make(QStringLiteral("actionSavePdf"), QStringLiteral("Сохранить PDF..."), QKeySequence::Save);
    actionSaveOdf = make(QStringLiteral("actionSaveOdf"), QStringLiteral("Сохранить документ ODF..."),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    actionZoomIn = make(QStringLiteral("actionZoomIn"), QStringLiteral("Увеличить"), QKeySequence::ZoomIn);
    actionZoomOut = make(QStringLiteral("actionZoomOut"), QStringLiteral("Уменьшить"), QKeySequence::ZoomOut);
    actionZoom100 =
        make(QStringLiteral("actionZoom100"), QStringLiteral("100 %"), QKeySequence(Qt::CTRL | Qt::Key_0));
    // Escape closes the dialog through accept().
    actionClose =
        make(QStringLiteral("actionClose"), QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(actionPrint);
    bar->addAction(actionSavePdf);
    bar->addAction(actionSaveOdf);
    bar->addSeparator();
    bar->addAction(actionZoomOut);
    bar->addAction(actionZoom100);
    bar->addAction(actionZoomIn);
    bar->addSeparator();
    bar->addAction(actionClose);

    m_preview = new QPrintPreviewWidget(this);
    // The widget calls paint() each time it needs the pages, so the document is laid out again on
    // every updatePreview().
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paint);
    if (auto *view = m_preview->findChild<QGraphicsView *>()) {
        // Page blocks moved by the wheel are repainted whole; partial updates left ghost copies behind.
        view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    }
    // Each new layout of the pages (the first one, a zoom, a print) keeps the reader at the top of the page
    // being read, not where the view's centre happened to land.
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, [this] {
        // Deferred to the event loop, so the scroll runs after the widget has finished handling
        // the change.
        QTimer::singleShot(0, this, [this] { showPageTop(m_preview->currentPage()); });
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);

    connect(actionPrint, &QAction::triggered, this, &ReportPreview::printOnPrinter);
    connect(actionSavePdf, &QAction::triggered, this, &ReportPreview::askSavePdf);
    connect(actionSaveOdf, &QAction::triggered, this, &ReportPreview::askSaveOdf);
    connect(actionZoomIn, &QAction::triggered, m_preview, [this] { m_preview->zoomIn(); });
    connect(actionZoomOut, &QAction::triggered, m_preview, [this] { m_preview->zoomOut(); });
    connect(actionZoom100, &QAction::triggered, m_preview, [this] { m_preview->setZoomFactor(1.0); });
    connect(actionClose, &QAction::triggered, this, &QDialog::accept);
    setWindowState(windowState() | Qt::WindowMaximized);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::run(QWidget *parent, Dialogs &dialogs, const ReportProject &project,
                        const QString &reportName, const QStringList &warnings)
{
    // Each warning gets its own box, and all of them come before the layout starts.
    for (const QString &w : warnings)
        dialogs.warning(parent, w);
    std::unique_ptr<QTextDocument> document;
    try {
        document = project.execute(reportName);
    } catch (const StoreError &e) {
        dialogs.error(parent, e.message());
        return;
    }
    // The dialog lives on the stack, so the document it owns is destroyed when the modal run ends.
    ReportPreview preview(std::move(document), dialogs, parent);
    preview.exec();
}

void ReportPreview::printDocument(QWidget *parent, Dialogs &dialogs, Store &store, ReportProject &project,
                                  const QString &reportName, const QVariantMap &keys)
{
    DocumentPrint::Result prepared;
    try {
        // A refused preparation stops here, and no warning or preview is shown.
        prepared = DocumentPrint::prepare(store, project, reportName, keys);
    } catch (const StoreError &e) {
        dialogs.error(parent, e.message());
        return;
    }
    run(parent, dialogs, project, reportName, prepared.warnings);
}

void ReportPreview::setSaveDirectory(const QString &dir)
{
    saveDirectory() = dir;
}

qreal ReportPreview::zoomFactor() const
{
    return m_preview->zoomFactor();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // 100 % once the widget is shown; before that the preview would fit the page to the window.
    if (!m_zoomSet) {
        m_zoomSet = true;
        m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_preview->setZoomFactor(1.0);
        m_preview->setCurrentPage(1);
        QTimer::singleShot(0, this, [this] { showPageTop(1); });
    }
}

void ReportPreview::showPageTop(int page)
{
    auto *view = m_preview->findChild<QGraphicsView *>();
    if (!view || !view->scene())
        return;
    // The pages stand one under the other in the scene in page order.
    QList<QGraphicsItem *> pages;
    // Only top-level items are taken as pages, and they are then sorted by their vertical
    // position.
    for (QGraphicsItem *item : view->scene()->items(Qt::AscendingOrder)) {
        if (!item->parentItem())
            pages << item;
    }
    std::sort(pages.begin(), pages.end(),
              [](const QGraphicsItem *a, const QGraphicsItem *b) { return a->pos().y() < b->pos().y(); });
    if (pages.isEmpty())
        return;
    // The page is clamped to the pages present, so page 0 or a number past the end goes to the
    // first or last page.
    const QGraphicsItem *target = pages.at(std::clamp(page, 1, int(pages.size())) - 1);
    const QPoint topLeft = view->mapFromScene(target->sceneBoundingRect().topLeft());
    // Scrolls so that the page's top edge sits 10 pixels below the viewport's top. For example, a
    // top edge at y 250 with the scroll bar at 1000 moves it to 1240.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + topLeft.y() - 10);
}

void ReportPreview::paint(QPrinter *printer)
{
    ReportProject::print(*m_document, *printer);
}

void ReportPreview::printOnPrinter()
{
    // A cancelled print dialog leaves both the document and the preview untouched.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ReportProject::print(*m_document, printer);
    // The layout followed the printer; lay it out again for the preview.
    m_preview->updatePreview();
}

QString ReportPreview::suggestedName(const QString &extension) const
{
    QString name = m_document->metaInformation(QTextDocument::DocumentTitle);
    // Each run of characters that file names forbid becomes one underscore, and simplified() trims
    // and collapses spaces. For example, the title "Рахунок 12/3" gives "Рахунок 12_3.pdf".
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|]+)"));
    name.replace(unsafe, QStringLiteral("_"));
    return QDir(saveDirectory()).filePath(name.simplified() + extension);
}

bool ReportPreview::savePdf(const QString &file)
{
    try {
        ReportProject::writePdf(*m_document, file);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        // The preview is laid out again whether or not the write failed, as after printing.
        m_preview->updatePreview();
        return false;
    }
    m_preview->updatePreview();
    return true;
}

bool ReportPreview::saveOdf(const QString &file)
{
    try {
        ReportProject::writeOdf(*m_document, file);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        return false;
    }
    return true;
}

void ReportPreview::askSavePdf()
{
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить PDF"),
                                     suggestedName(QStringLiteral(".pdf")), QStringLiteral("PDF (*.pdf)"));
    // An empty name means the save dialog was cancelled, and nothing is written.
    if (!file.isEmpty())
        savePdf(file);
}

void ReportPreview::askSaveOdf()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить документ"),
                                                      suggestedName(QStringLiteral(".odt")),
                                                      QStringLiteral("Документ ODF (*.odt)"));
    if (!file.isEmpty())
        saveOdf(file);
}
