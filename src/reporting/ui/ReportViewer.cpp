/*
 * Shows one report file in a read-only, non-wrapping, fixed-width text view, with a search bar,
 * printing and a button that hands the file to the desktop's own program. showFile finds or
 * creates a viewer and calls load, which decodes the file and fills the view. find, printDocument
 * and longestLine all work on the view's document, so they see whatever load last put there. The
 * desktop check is one function object shared by every viewer; each viewer reads it once, in its
 * constructor.
 */
#include "reporting/ui/ReportViewer.h"

#include "documents/ReportProject.h"
#include "files/Windows1251.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowManners.h"
#include "store/StoreError.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Returns the one shared check by reference, so setDesktopCheck can replace what desktopOpensFiles
// calls. On Windows and macOS the check always answers true. Elsewhere it needs one of four
// desktop-session variables and an xdg-open program on the PATH.
std::function<bool()> &desktopCheck()
{
    // A function-local static is built on first use, and the environment is read each time the
    // check runs, not when it is created.
    static std::function<bool()> check = [] {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
        return true;
#else
        // Without a desktop session xdg-open finds no program and the file silently stays unopened.
        const bool session = qEnvironmentVariableIsSet("XDG_CURRENT_DESKTOP")
            || qEnvironmentVariableIsSet("DESKTOP_SESSION") || qEnvironmentVariableIsSet("KDE_FULL_SESSION")
            || qEnvironmentVariableIsSet("GNOME_DESKTOP_SESSION_ID");
        return session && !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
#endif
    };
    return check;
}

// The width ReportProject::print gives a document: an A4 page less its left and right margins (15 and 12 mm).
constexpr double PageWidthPoints = (210.0 - 15.0 - 12.0) / 25.4 * 72.0;
// Bounds for printDocument's font size, in points. A very wide report prints at 6 and wraps rather
// than shrinking further, and a narrow one never grows past 10.
constexpr double LargestPrintSize = 10.0;
constexpr double SmallestPrintSize = 6.0;

} // namespace

ReportViewer::ReportViewer(QWidget *parent)
    : QDialog(parent, WindowManners::workWindowFlags())
{
    setObjectName(QStringLiteral("ReportViewer"));
    setWindowTitle(QStringLiteral("Просмотр отчета"));

    // Builds each action. Only an action with a shortcut gets a tooltip naming the key, in the
    // platform's own notation, e.g. "Найти (Ctrl+F)". actionOpenInEditor has no key, so its
    // tooltip is set separately below.
    const auto make = [this](const char *name, const QString &text, const QKeySequence &key) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        }
        return a;
    };
    actionFind = make("actionFind", QStringLiteral("Найти"), QKeySequence::Find);
    actionFindNext = make("actionFindNext", QStringLiteral("Далее"), QKeySequence(Qt::Key_F3));
    actionFindPrevious =
        make("actionFindPrevious", QStringLiteral("Назад"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    actionPrint = make("actionPrint", QStringLiteral("Печать..."), QKeySequence::Print);
    actionOpenInEditor = make("actionOpenInEditor", QStringLiteral("Открыть в редакторе"), {});
    actionOpenInEditor->setToolTip(
        QStringLiteral("Открыть файл в программе, которую система назначила для текстов"));
    actionClose = make("actionClose", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));

    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("editFind"));
    m_find->setPlaceholderText(QStringLiteral("Текст для поиска"));
    m_find->setClearButtonEnabled(true);
    m_find->setMaximumWidth(260);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(actionFind);
    bar->addWidget(m_find);
    bar->addAction(actionFindNext);
    bar->addAction(actionFindPrevious);
    bar->addSeparator();
    bar->addAction(actionPrint);
    bar->addAction(actionOpenInEditor);
    bar->addSeparator();
    bar->addAction(actionClose);
    // Decided once per viewer: a check replaced by setDesktopCheck only affects viewers built
    // after the replacement.
    actionOpenInEditor->setVisible(desktopOpensFiles());

    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("textReport"));
    m_view->setReadOnly(true);
    // The text can still be selected and copied by mouse and keyboard; the document is only filled
    // through load.
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab stops every eight spaces of the fixed font, so tab-aligned columns in a report line up
    // as they would in a terminal.
    m_view->setTabStopDistance(8 * QFontMetricsF(m_view->font()).horizontalAdvance(QLatin1Char(' ')));

    m_pathLabel = new QLabel(this);
    m_pathLabel->setObjectName(QStringLiteral("labelPath"));
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("labelFindNote"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_pathLabel, 1);
    bottom->addWidget(m_note);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);
    layout->addLayout(bottom);

    connect(actionFind, &QAction::triggered, this, [this] {
        m_find->setFocus(Qt::ShortcutFocusReason);
        m_find->selectAll();
    });
    // F3, Shift+F3 and Enter in the search field all search for the field's current text; Enter
    // goes forward like F3.
    connect(actionFindNext, &QAction::triggered, this, [this] { find(m_find->text(), true); });
    connect(actionFindPrevious, &QAction::triggered, this, [this] { find(m_find->text(), false); });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { find(m_find->text(), true); });
    // Only typing clears the "Не найдено" note. textEdited is not emitted for programmatic
    // changes, so a field filled from code keeps the note.
    connect(m_find, &QLineEdit::textEdited, m_note, &QLabel::clear);
    connect(actionPrint, &QAction::triggered, this, &ReportViewer::print);
    connect(actionOpenInEditor, &QAction::triggered, this, &ReportViewer::openInEditor);
    connect(actionClose, &QAction::triggered, this, &QWidget::close);

    // Wide enough for the widest reports of the catalogue at 1366 pixels, high enough for a page of lines.
    resize(1000, 640);
}

ReportViewer *ReportViewer::showFile(const QString &path, QWidget *owner)
{
    // The path is made absolute before the comparison, so a relative path and an absolute path to
    // the same file find the same viewer.
    const QString wanted = QFileInfo(path).absoluteFilePath();
    ReportViewer *viewer = nullptr;
    // Only visible viewers count. If several show the file, the last one in the top-level list
    // wins.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<ReportViewer *>(w); v && v->isVisible() && v->path() == wanted)
            viewer = v;
    if (!viewer) {
        // The new viewer is parented to the owner's top-level window, not to the widget itself.
        // Only a viewer created here is deleted on close; one built with the constructor is not.
        viewer = new ReportViewer(owner ? owner->window() : nullptr);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    // An already open viewer reads the file again, so a report written again shows its new
    // contents.
    viewer->load(wanted);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    viewer->textView()->setFocus();
    return viewer;
}

bool ReportViewer::load(const QString &path)
{
    // The path, label and title are set before the file is opened, so a file that fails to open
    // still shows its name next to the error.
    m_path = QFileInfo(path).absoluteFilePath();
    m_pathLabel->setText(QStringLiteral("Файл: ") + QDir::toNativeSeparators(m_path));
    setWindowTitle(QStringLiteral("Просмотр: ") + QFileInfo(m_path).fileName());
    m_note->clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_view->setPlainText(QStringLiteral("Не удалось открыть файл %1: %2")
                                 .arg(QDir::toNativeSeparators(m_path), file.errorString()));
        actionPrint->setEnabled(false);
        return false;
    }
    // The whole file is read at once and decoded from Windows-1251 regardless of its actual
    // encoding.
    QString text = Windows1251::decode(file.readAll());
    // CRLF line ends become single newlines, so each report line becomes one block of the
    // document.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_view->setPlainText(text);
    actionPrint->setEnabled(true);
    return true;
}

QString ReportViewer::text() const { return m_view->toPlainText(); }

// An empty search text returns false without a note. A failed search sets the note; a successful
// one leaves it cleared.
bool ReportViewer::find(const QString &text, bool forward)
{
    m_note->clear();
    if (text.isEmpty())
        return false;
    QTextDocument *doc = m_view->document();
    const QTextDocument::FindFlags flags = forward ? QTextDocument::FindFlags() : QTextDocument::FindBackward;
    QTextCursor from = m_view->textCursor();
    // The search starts after the current selection when going forward and before it when going
    // back, so pressing F3 on a match moves on instead of finding it again.
    from.setPosition(forward ? from.selectionEnd() : from.selectionStart());
    QTextCursor found = doc->find(text, from, flags);
    if (found.isNull()) {
        // Wrap-around: with no hit between the cursor and the end, the search repeats from the
        // start (or from the end when going back). Only a miss in both passes reports "Не
        // найдено".
        QTextCursor edge(doc);
        edge.movePosition(forward ? QTextCursor::Start : QTextCursor::End);
        found = doc->find(text, edge, flags);
    }
    if (found.isNull()) {
        m_note->setText(QStringLiteral("Не найдено"));
        return false;
    }
    m_view->setTextCursor(found);
    m_view->ensureCursorVisible();
    return true;
}

bool ReportViewer::desktopOpensFiles() { return desktopCheck()(); }

void ReportViewer::setDesktopCheck(std::function<bool()> check) { desktopCheck() = std::move(check); }

QString ReportViewer::writtenText(const QString &path)
{
    return QStringLiteral("Записан файл ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

int ReportViewer::longestLine() const
{
    int longest = 0;
    // A block's length includes its terminating separator, hence minus one. An empty document has
    // one block of length 1 and gives 0.
    for (QTextBlock b = m_view->document()->begin(); b.isValid(); b = b.next())
        longest = std::max(longest, int(b.length()) - 1);
    return longest;
}

std::unique_ptr<QTextDocument> ReportViewer::printDocument() const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setMetaInformation(QTextDocument::DocumentTitle, QFileInfo(m_path).fileName());
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Measured at 72 dots per inch, where a pixel is a point.
    QImage points(1, 1, QImage::Format_Mono);
    // 72 dots per inch expressed per metre (about 2835), so the font metrics below come out in
    // points.
    points.setDotsPerMeterX(qRound(72.0 / 0.0254));
    points.setDotsPerMeterY(qRound(72.0 / 0.0254));
    font.setPointSizeF(100);
    // The width of an 'M' is measured at 100 pt, then divided by 100, giving points per character
    // per point of font size.
    const double perCharAndPoint = QFontMetricsF(font, &points).horizontalAdvance(QLatin1Char('M')) / 100.0;
    // At least one character wide, so an empty report does not divide by zero below.
    const int chars = std::max(longestLine(), 1);
    // The font size is the A4 width (about 518.7 pt) divided by the longest line in characters
    // times the per-point width. For example, with 0.6 pt per character, 120 characters give about
    // 7.2 pt. 80 characters would give 10.8, clamped to 10; 180 would give 4.8, clamped to 6.
    // Lines still too wide then wrap.
    font.setPointSizeF(
        std::clamp(PageWidthPoints / (chars * perCharAndPoint), SmallestPrintSize, LargestPrintSize));
    doc->setDefaultFont(font);
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    doc->setPlainText(text());
    return doc;
}

void ReportViewer::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(m_path).fileName());
    QPrintDialog dialog(&printer, this);
    // Cancelling the print dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only a StoreError raised while laying out or printing is caught; it is shown as an error
    // message over the viewer.
    try {
        std::unique_ptr<QTextDocument> doc = printDocument();
        ReportProject::print(*doc, printer);
    } catch (const StoreError &e) {
        MessageBoxDialogs().error(this, e.message());
    }
}

void ReportViewer::openInEditor()
{
    // A false result from openUrl, meaning the desktop found no program for the file, becomes a
    // warning naming the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_path)))
        MessageBoxDialogs().warning(this,
                                    QStringLiteral("Нет программы для открытия файла ")
                                        + QDir::toNativeSeparators(m_path));
}
