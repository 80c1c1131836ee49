#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class Dialogs;
class QAction;
class QPrintPreviewWidget;
class QPrinter;
class QTextDocument;
class ReportProject;
class Store;

// The preview of a printed document: opens maximised at 100 %, prints it, saves it as PDF or as an
// editable OpenDocument text. Owns the document it shows.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(std::unique_ptr<QTextDocument> document, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Runs a report as the printing windows do: shows each warning (a query that failed to open) and
    // goes on, lays the report out and shows the preview modally. An error of the project (unknown
    // report, missing layout) is shown in an error box instead.
    static void run(QWidget *parent, Dialogs &dialogs, const ReportProject &project,
                    const QString &reportName, const QStringList &warnings = {});

    // Prepares a document as its printing window does (DocumentPrint::prepare: queries, totals, every
    // parameter) and runs it as run() does. A refusal (a document that does not exist) is an error box.
    static void printDocument(QWidget *parent, Dialogs &dialogs, Store &store, ReportProject &project,
                              const QString &reportName, const QVariantMap &keys);

    // The directory the save dialogs start in (the program's reports directory).
    static void setSaveDirectory(const QString &dir);

    QTextDocument &document() { return *m_document; }
    QPrintPreviewWidget *previewWidget() const { return m_preview; }
    qreal zoomFactor() const;
    // Save without asking for the name; errors go to the dialogs. True when the file was written.
    bool savePdf(const QString &file);
    bool saveOdf(const QString &file);

    QAction *actionPrint = nullptr;
    QAction *actionSavePdf = nullptr;
    QAction *actionSaveOdf = nullptr;
    QAction *actionZoomIn = nullptr;
    QAction *actionZoomOut = nullptr;
    QAction *actionZoom100 = nullptr;
    QAction *actionClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void paint(QPrinter *printer);
    void showPageTop(int page);
    void printOnPrinter();
    void askSavePdf();
    void askSaveOdf();
    QString suggestedName(const QString &extension) const;

    std::unique_ptr<QTextDocument> m_document;
    Dialogs &m_dialogs;
    QPrintPreviewWidget *m_preview = nullptr;
    bool m_zoomSet = false;
};
