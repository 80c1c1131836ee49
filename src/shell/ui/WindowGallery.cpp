/*
 * Flattens the main window's menu bar into a list of enabled command actions and triggers them one
 * at a time. Before each action it notes the visible windows and arms a timer, then fires the
 * action. When the timer runs, the newly opened window is photographed with the whole screen,
 * listed in windows.tsv and closed. Dialogs that follow a closed one are taken the same way, up to
 * maxDepth levels, before the next action; after the last action the main window is closed.
 */
#include "shell/ui/WindowGallery.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace {
// Long enough for a window to be laid out, filled and placed by the window manager.
constexpr int settleMs = 900;
// Dialogs opened from dialogs (a period, then the report's own question) are followed this deep.
constexpr int maxDepth = 4;
} // namespace

WindowGallery::WindowGallery(QMainWindow &main, const QString &dir, QObject *parent)
    : QObject(parent)
    , m_main(main)
    , m_dir(dir)
{
    m_dir.mkpath(QStringLiteral("."));
    // save() only appends to the list, so each run starts it empty.
    QFile::remove(m_dir.filePath(QStringLiteral("windows.tsv")));
}

void WindowGallery::collect(const QList<QAction *> &actions, const QString &path)
{
    for (QAction *a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        // '&' marks the mnemonic letter: "&File" gives "File", and an item under it gets the path
        // "File → Open".
        const QString text = a->text().remove(QLatin1Char('&'));
        const QString here = path.isEmpty() ? text : path + QStringLiteral(" → ") + text;
        if (a->menu())
            collect(a->menu()->actions(), here);
        else if (a->isEnabled() && a->objectName() != QLatin1String("actExit"))
            m_entries << Entry{a, here};
    }
}

void WindowGallery::start()
{
    collect(m_main.menuBar()->actions(), {});
    save(QStringLiteral("00_main.png"), QStringLiteral("Главное окно"), m_main.windowTitle());
    QTimer::singleShot(0, this, &WindowGallery::next);
}

void WindowGallery::next()
{
    // m_index starts at -1, so the first call takes entry 0. Past the last entry, the run ends by
    // closing the main window.
    if (++m_index >= m_entries.size()) {
        m_main.close();
        return;
    }
    m_before.clear();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            m_before.insert(w);
    // Armed before the action runs: a modal dialog's own event loop runs the timer.
    QTimer::singleShot(settleMs, this, [this] { capture(0); });
    QPointer<QAction> action = m_entries[m_index].action;
    // The action is triggered from the event loop after next() has returned. The QPointer skips an
    // action that was deleted after it was collected.
    QTimer::singleShot(0, this, [action] {
        if (action && action->isEnabled())
            action->trigger();
    });
}

QWidget *WindowGallery::openedWindow() const
{
    // A modal dialog is taken first. Otherwise it takes the first visible top-level window that is
    // not the main window, was not visible before the action, and is not a popup menu.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != &m_main && !m_before.contains(w) && !qobject_cast<QMenu *>(w))
            return w;
    return nullptr;
}

void WindowGallery::capture(int depth)
{
    const Entry &entry = m_entries[m_index];
    QWidget *w = openedWindow();
    if (w) {
        // Entry 3 (index 2) of action actReport gives 03_actReport.png at depth 0 and
        // 03_actReport_2.png at depth 1.
        const QString file = QStringLiteral("%1_%2%3.png")
                                 .arg(m_index + 1, 2, 10, QLatin1Char('0'))
                                 .arg(entry.action->objectName())
                                 .arg(depth ? QStringLiteral("_%1").arg(depth + 1) : QString());
        save(file, entry.path, w->windowTitle());
        w->close();
        if (depth + 1 < maxDepth) {
            // Closing may open the next dialog of the same action, or return to the main loop.
            QTimer::singleShot(settleMs, this, [this, depth] {
                if (openedWindow())
                    capture(depth + 1);
                else
                    next();
            });
            return;
        }
    }
    // Reached when nothing opened, or at depth 3, where depth + 1 equals maxDepth. The next action
    // then follows after a short pause.
    QTimer::singleShot(300, this, &WindowGallery::next);
}

void WindowGallery::save(const QString &file, const QString &path, const QString &title)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // grabWindow(0) takes the whole desktop. Without a primary screen, neither a picture nor a
    // list line is written.
    screen->grabWindow(0).save(m_dir.filePath(file));
    QFile list(m_dir.filePath(QStringLiteral("windows.tsv")));
    if (list.open(QIODevice::Append | QIODevice::Text)) {
        QTextStream out(&list);
        out << file << '\t' << path << '\t' << QString(title).replace(QLatin1Char('\t'), QLatin1Char(' '))
            << '\n';
    }
}
