/*
 * Exercises ReportPreview, the window that shows a report run from a ReportProject. Once shown,
 * the preview must be maximised, at zoom 1.0 and at the top of its first page. It must save PDF
 * and ODF files, and report a failed save through its Dialogs object without losing the document.
 * The static run() is checked both as a modal flow that shows warnings before the preview and as
 * one that shows an error instead. RecordingDialogs keeps every message prefixed with its kind, so
 * the tests can assert exactly what the user would have seen.
 */
#include "documents/ReportProject.h"
#include "documents/ui/ReportPreview.h"
#include "shell/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class RecordingDialogs : public Dialogs
{
public:
    // Every question is answered no; the other kinds of message are only recorded.
    bool question(QWidget *, const QString &) override { return false; }
    void information(QWidget *, const QString &t) override { shown << QStringLiteral("info: ") + t; }
    void warning(QWidget *, const QString &t) override { shown << QStringLiteral("warning: ") + t; }
    void error(QWidget *, const QString &t) override { shown << QStringLiteral("error: ") + t; }
    QStringList shown;
};

ReportProject openProject()
{
    ReportProject project;
    project.open(ReportProject::locate({}, {}));
    project.setParameter(QStringLiteral("StringVariable6"), QStringLiteral("ЧК26-0042"));
    return project;
}

TEST(ReportPreview, OpensMaximisedAtFullSizeAndSavesPdfAndOdf)
{
    const ReportProject project = openProject();
    RecordingDialogs dialogs;
    ReportPreview preview(project.execute(QStringLiteral("ChequeD")), dialogs);
    preview.show();
    QApplication::processEvents();
    EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
    EXPECT_DOUBLE_EQ(preview.zoomFactor(), 1.0);
    EXPECT_EQ(preview.previewWidget()->pageCount(), 1);
    // The reader starts at the top of the first page, not at its signature line at the bottom.
    QTest::qWait(50);
    auto *view = preview.previewWidget()->findChild<QGraphicsView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0) << "a page at 100 % is taller than the window";
    QGraphicsItem *page = nullptr;
    // An item with no parent is taken as the page; if there are several, the last one found is
    // used.
    for (QGraphicsItem *item : view->scene()->items())
        if (!item->parentItem())
            page = item;
    ASSERT_NE(page, nullptr);
    // A page top within 0 to 20 pixels of the viewport's top means the view opens at the top of
    // the page rather than scrolled down.
    const int pageTop = view->mapFromScene(page->sceneBoundingRect().topLeft()).y();
    EXPECT_GE(pageTop, 0);
    EXPECT_LE(pageTop, 20);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cheque.pdf"));
    const QString odt = dir.filePath(QStringLiteral("cheque.odt"));
    EXPECT_TRUE(preview.savePdf(pdf));
    EXPECT_TRUE(preview.saveOdf(odt));
    // Both files must be over 1000 bytes, and no dialog may have appeared for a successful save.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_GT(QFileInfo(odt).size(), 1000);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QLatin1Char(';')).toStdString();

    // A path into a directory that does not exist makes savePdf return false and show exactly one
    // error.
    EXPECT_FALSE(preview.savePdf(dir.filePath(QStringLiteral("no/such/dir/x.pdf"))));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().startsWith(QStringLiteral("error: Не удалось записать файл")));
    // Still previewable after the failed save.
    EXPECT_EQ(preview.previewWidget()->pageCount(), 1);
}

TEST(ReportPreview, RunShowsWarningsThenThePreviewAndErrorsInsteadOfIt)
{
    const ReportProject project = openProject();
    RecordingDialogs dialogs;
    bool previewShown = false;
    // Queued with zero delay, the lambda runs once run() has opened its modal loop. It checks that
    // the preview holds the parameter set on the project, then closes it so run() can return.
    QTimer::singleShot(0, [&] {
        if (auto *p = qobject_cast<ReportPreview *>(QApplication::activeModalWidget())) {
            previewShown = p->document().toPlainText().contains(QStringLiteral("ЧК26-0042"));
            p->actionClose->trigger();
        }
    });
    ReportPreview::run(nullptr, dialogs, project, QStringLiteral("ChequeD"),
                       {QStringLiteral("Ошибка открытия запроса queryCheque:\rнет таблицы")});
    EXPECT_TRUE(previewShown);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(
        dialogs.shown.first().startsWith(QStringLiteral("warning: Ошибка открытия запроса queryCheque")));

    dialogs.shown.clear();
    // An unknown report name gives a single error dialog instead of a preview.
    ReportPreview::run(nullptr, dialogs, project, QStringLiteral("NoSuchReport"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().startsWith(QStringLiteral("error: Отчет NoSuchReport не найден")));
}

} // namespace
