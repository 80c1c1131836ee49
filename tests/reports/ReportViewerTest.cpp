/*
 * Checks the report viewer window and how a finished report reaches it. A Windows-1251 file with
 * CR LF endings is loaded, and the test checks the decoded LF text, the path label and a
 * fixed-pitch font. It then drives the search by keys: Ctrl+F, typed letters, Enter, F3 and
 * Shift+F3, which wrap round the text, and a failed find. The print document's font is checked as
 * it shrinks with the widest line down to a floor. A report run through ReportRunner must open one
 * visible viewer per file and reuse it when the same file is written again.
 */
#include "reporting/ui/ReportViewer.h"
#include "ReportTestSupport.h"
#include "files/Windows1251.h"
#include "reporting/ui/ReportRunner.h"
#include "reports/ReportCatalogue.h"
#include "shell/ui/Dialogs.h"
#include "store/RowWriter.h"
#include "support/TestStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace ReportTest;

namespace {

// Encodes the text to Windows-1251 bytes, the form the viewer reads, and returns the path inside
// the temporary directory whether or not the write succeeded.
QString writeReport(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(Windows1251::encode(text));
    return path;
}

// Keys without a character (F3) go through sendKeyEvent: keyClick knows only the keys that have one.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Each event goes to whatever widget holds focus at the moment of the press, so the window
    // must be active and focused first.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(key), QString(), modifiers);
}

// Typed letter by letter with their text, Cyrillic ones too.
void type(const QString &text)
{
    // The key code is the upper-case letter's code point and the event text is the letter as
    // given, so a widget that reads the text sees the original case.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(c.toUpper().unicode()),
                            QString(c), Qt::NoModifier);
}

// The zero-based line of the cursor's block, so 1 is the file's second line.
int selectedLine(const ReportViewer &v) { return v.textView()->textCursor().block().blockNumber(); }

// Answers yes to every question, drops information messages and records warnings and errors in
// shown, which a failed run prints as its assertion message.
class SilentDialogs : public Dialogs
{
public:
    bool question(QWidget *, const QString &) override { return true; }
    void information(QWidget *, const QString &) override {}
    void warning(QWidget *, const QString &t) override { shown << t; }
    void error(QWidget *, const QString &t) override { shown << t; }
    QStringList shown;
};

// Only visible top-level viewers count, so a closed or hidden viewer drops out of the list.
QList<ReportViewer *> viewers()
{
    QList<ReportViewer *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<ReportViewer *>(w); v && v->isVisible())
            found << v;
    return found;
}

} // namespace

TEST(ReportViewer, ShowsTheFileDecodedFromWindows1251AndFindsItsTextByKeys)
{
    QTemporaryDir dir;
    // The file uses CR LF; the expected text below uses LF, so loading turns each CR LF into a
    // single LF.
    const QString path = writeReport(dir, QStringLiteral("report.txt"),
                                     QStringLiteral("ОТЧЕТ\r\nпо остатку товара на складе\r\n\r\n"
                                                    "Фильтр масляный MANN\r\n"
                                                    "  Колличество товара на складе: 5 шт.\r\n"));
    ReportViewer v;
    ASSERT_TRUE(v.load(path));
    EXPECT_EQ(v.text(),
              QStringLiteral("ОТЧЕТ\nпо остатку товара на складе\n\nФильтр масляный MANN\n"
                             "  Колличество товара на складе: 5 шт.\n"));
    EXPECT_TRUE(v.pathLabel()->text().endsWith(QDir::toNativeSeparators(path)));
    // Passes if either the requested font is marked fixed-pitch or the font actually resolved
    // reports fixed pitch.
    EXPECT_TRUE(v.textView()->font().fixedPitch() || QFontInfo(v.textView()->font()).fixedPitch());

    v.show();
    v.activateWindow();
    // Key events sent to the focus widget need an active window, so the test waits for activation
    // before pressing keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    v.textView()->setFocus();
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), v.findEdit());
    // Letter case does not matter, Cyrillic included; Enter and F3 go on and round the end.
    type(QStringLiteral("ТОВАРА"));
    press(Qt::Key_Return);
    EXPECT_EQ(v.textView()->textCursor().selectedText(), QStringLiteral("товара"));
    EXPECT_EQ(selectedLine(v), 1);
    press(Qt::Key_F3);
    EXPECT_EQ(selectedLine(v), 4);
    press(Qt::Key_F3);
    EXPECT_EQ(selectedLine(v), 1);
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selectedLine(v), 4);
    EXPECT_TRUE(v.findNote()->text().isEmpty());

    // Calling find directly returns false on no match, sets the note and keeps the earlier
    // selection.
    EXPECT_FALSE(v.find(QStringLiteral("тормозные")));
    EXPECT_EQ(v.findNote()->text(), QStringLiteral("Не найдено"));
    EXPECT_EQ(selectedLine(v), 4); // the place found last stays

    press(Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
}

TEST(ReportViewer, PrintsTheWidestLineWithinThePageAsFarAsItStaysReadable)
{
    QTemporaryDir dir;
    ReportViewer v;
    // Each call writes a single line of width dashes to its own file and reloads the same viewer,
    // then reads the print document's default point size.
    const auto printSize = [&](int width) {
        v.load(writeReport(dir, QStringLiteral("w%1.txt").arg(width), QString(width, QLatin1Char('-'))));
        return v.printDocument()->defaultFont().pointSizeF();
    };
    // Traced: 60 columns keep the 10 pt maximum, 130 columns get a size between the limits, and
    // 400 columns stop at the 6 pt floor.
    const double narrow = printSize(60), wide = printSize(130), widest = printSize(400);
    EXPECT_DOUBLE_EQ(narrow, 10.0);
    EXPECT_LT(wide, narrow);
    EXPECT_GT(wide, 6.0);
    EXPECT_DOUBLE_EQ(widest, 6.0);
    EXPECT_EQ(v.printDocument()->toPlainText(), v.text());
}

TEST(ReportViewer, AWrittenReportShowsInOneViewerPerFile)
{
    // One unit in state S is enough for the stock report to print a row with A100.
    TestStore db(Engine::Sqlite);
    RowWriter::insert(db.store(), QStringLiteral("skltovar"),
                      Row{{QStringLiteral("PARTNUMBER"), QStringLiteral("A100")},
                          {QStringLiteral("STATE"), "S"}});
    SilentDialogs dialogs;
    // The third argument is the VAT percent, as in StockBalance::run.
    ReportRunner runner(environment(db.store(), db.home().reportsDir(), 20), dialogs);
    const ReportDef &def = *ReportCatalogue::find(QStringLiteral("actionReportsOst"));
    const QString path = runner.run(def);
    ASSERT_FALSE(path.isEmpty()) << dialogs.shown.join(QLatin1Char('\n')).toStdString();
    // Running the report opens a viewer as a side effect, with no call from the test.
    ASSERT_EQ(viewers().size(), 1);
    ReportViewer *shown = viewers().first();
    EXPECT_EQ(QDir::toNativeSeparators(shown->path()),
              QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    EXPECT_TRUE(shown->text().contains(QStringLiteral("     1|A100  ")));

    // Run again: the same viewer reads the new file.
    RowWriter::insert(db.store(), QStringLiteral("skltovar"),
                      Row{{QStringLiteral("PARTNUMBER"), QStringLiteral("B200")},
                          {QStringLiteral("STATE"), "S"}});
    // The second run writes the same path, so the viewer already showing it must reload rather
    // than open a second window.
    runner.run(def);
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().first(), shown);
    EXPECT_TRUE(shown->text().contains(QStringLiteral("B200")));
    shown->close();
    // Deletions queued by deleteLater are processed now, so the count reflects the state after
    // closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewers().isEmpty());
}
