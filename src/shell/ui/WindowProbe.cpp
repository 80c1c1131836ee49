/*
 * Polls a directory every 100 ms. When a file named request appears there, it writes a snapshot of
 * every visible top-level window to state and deletes request. A scenario therefore creates the
 * request, waits for it to vanish and then reads state. The snapshot is plain text with one record
 * per line: each line starts with a kind word such as active, window, menu, grid, column, row or
 * button, followed by tab-separated fields. describe() builds the whole snapshot, describeWindow()
 * adds one window's records and describeView() adds those of a grid.
 */
#include "shell/ui/WindowProbe.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace {

// Only the first 40 rows of a grid are written as row records; the grid record still reports the
// full row count.
constexpr int rowsShown = 40;

// Fields are separated by tabs and records by line ends, so these characters in any widget text
// become spaces.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString nameOf(const QWidget *w)
{
    // A widget without an object name is known by its class, e.g. QLineEdit, so several widgets
    // can share a name.
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString geometry(const QWidget *w)
{
    // The frame geometry includes the title bar and borders and is written as x,y,width,height.
    const QRect r = w->frameGeometry();
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void describeView(QStringList &out, const QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QString name = nameOf(view);
    const QScrollBar *bar = view->verticalScrollBar();
    // The fields are name, rows, columns and scroll value/maximum. A grid scrolled to the bottom
    // shows the value equal to the maximum, e.g. 120/120.
    out << QStringLiteral("grid\t%1\t%2\t%3\t%4/%5")
               .arg(name)
               .arg(model->rowCount())
               .arg(model->columnCount())
               .arg(bar->value())
               .arg(bar->maximum());
    if (const auto *table = qobject_cast<const QTableView *>(view)) {
        const QHeaderView *header = table->horizontalHeader();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            // The width the header text needs beside the width it got: a clipped header shows as need > width.
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            // For example, a title 80 px wide with a header margin of 4 needs 88. A section 70
            // wide then reports 70 and 88, so the text is cut.
            const int need = header->fontMetrics().horizontalAdvance(title)
                + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            out << QStringLiteral("column\t%1\t%2\t%3\t%4\t%5")
                       .arg(name)
                       .arg(c)
                       .arg(oneLine(title))
                       .arg(header->sectionSize(c))
                       .arg(need);
        }
    }
    const QModelIndex current = view->currentIndex();
    if (current.isValid())
        out << QStringLiteral("current\t%1\t%2\t%3").arg(name).arg(current.row()).arg(current.column());
    // Cells of hidden columns are left out. A row's fields therefore follow the visible columns,
    // while the grid record counts all model columns.
    for (int r = 0; r < std::min(model->rowCount(), rowsShown); ++r) {
        QStringList cells{QStringLiteral("row"), name, QString::number(r)};
        for (int c = 0; c < model->columnCount(); ++c) {
            if (const auto *table = qobject_cast<const QTableView *>(view); table && table->isColumnHidden(c))
                continue;
            cells << oneLine(model->index(r, c).data().toString());
        }
        out << cells.join(QLatin1Char('\t'));
    }
}

QString rectOnScreen(const QWidget *w, const QRect &r)
{
    // Only the corner is mapped to global coordinates; width and height are written as given.
    const QPoint topLeft = w->mapToGlobal(r.topLeft());
    return QStringLiteral("%1,%2,%3,%4").arg(topLeft.x()).arg(topLeft.y()).arg(r.width()).arg(r.height());
}

void describeWindow(QStringList &out, QWidget *window)
{
    // The window record comes first, so the records after it, up to the next window record, belong
    // to that window.
    out << QStringLiteral("window\t%1\t%2\t%3\t%4")
               .arg(oneLine(window->windowTitle()), nameOf(window), geometry(window),
                    window->isActiveWindow() ? QStringLiteral("active") : QString());
    // Menu titles and the items of an open menu, with their place, so a scenario can use them with the mouse.
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->menuBar()) {
        const QMenuBar *bar = main->menuBar();
        for (QAction *a : bar->actions()) {
            const QRect r = bar->actionGeometry(a);
            if (a->isVisible() && !r.isEmpty())
                out << QStringLiteral("menu\t%1\t%2\t%3")
                           .arg(a->text().remove(QLatin1Char('&')), rectOnScreen(bar, r),
                                a->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        }
    }
    // An open popup menu is itself a top-level widget, so it arrives here as its own window and
    // lists its items.
    if (auto *menu = qobject_cast<QMenu *>(window)) {
        for (QAction *a : menu->actions()) {
            const QRect r = menu->actionGeometry(a);
            if (a->isVisible() && !a->isSeparator() && !r.isEmpty())
                out << QStringLiteral("menuitem\t%1\t%2\t%3")
                           .arg(a->text().remove(QLatin1Char('&')), rectOnScreen(menu, r),
                                a->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        }
    }
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->statusBar()) {
        // The first part is the status message even when it is empty, so a bar with no message and
        // one label reads "|text".
        QStringList parts{main->statusBar()->currentMessage()};
        for (const QLabel *label : main->statusBar()->findChildren<QLabel *>())
            if (label->isVisible())
                parts << label->text();
        out << QStringLiteral("status\t") + oneLine(parts.join(QLatin1Char('|')));
    }
    for (const QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        // findChildren also reaches widgets of child windows, such as a dialog owned by this
        // window; those are left to that window's own record. Header views are item views too, and
        // they are skipped.
        if (view->isVisible() && view->window() == window && !qobject_cast<const QHeaderView *>(view))
            describeView(out, view);
    }
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        // Labels without an object name are left out.
        if (label->isVisible() && !label->objectName().isEmpty() && label->window() == window)
            out << QStringLiteral("label\t%1\t%2").arg(label->objectName(), oneLine(label->text()));
    }
    const auto enabled = [](const QWidget *w) {
        return w->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled");
    };
    for (const QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        if (edit->isVisible() && edit->window() == window)
            out << QStringLiteral("edit\t%1\t%2\t%3\t%4")
                       .arg(nameOf(edit), rectOnScreen(edit, edit->rect()), enabled(edit),
                            oneLine(edit->text()));
    }
    // Buttons and tabs with their place on the screen, so a scenario can click them as a user does.
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Buttons without text, such as icon-only tool buttons, are left out.
        if (!button->isVisible() || button->window() != window || button->text().isEmpty())
            continue;
        // A tool bar button is known by its action's name; two panes often share a caption.
        QString name = button->objectName();
        if (const auto *tool = qobject_cast<const QToolButton *>(button); tool && tool->defaultAction())
            name = tool->defaultAction()->objectName();
        // The fields are caption, rectangle, state and name. The name comes last because it may be
        // empty.
        out << QStringLiteral("button\t%1\t%2\t%3\t%4")
                   .arg(oneLine(button->text()).remove(QLatin1Char('&')),
                        rectOnScreen(button, button->rect()),
                        button->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"), name);
    }
    for (const QComboBox *box : window->findChildren<QComboBox *>()) {
        if (box->isVisible() && box->window() == window)
            out << QStringLiteral("combo\t%1\t%2\t%3\t%4")
                       .arg(oneLine(box->currentText()), rectOnScreen(box, box->rect()),
                            box->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                            nameOf(box));
    }
    for (const QTabBar *bar : window->findChildren<QTabBar *>()) {
        if (!bar->isVisible() || bar->window() != window)
            continue;
        // Every tab of a visible bar is listed with its own rectangle; only the selected tab
        // carries "current".
        for (int i = 0; i < bar->count(); ++i)
            out << QStringLiteral("tab\t%1\t%2\t%3")
                       .arg(oneLine(bar->tabText(i)).remove(QLatin1Char('&')),
                            rectOnScreen(bar, bar->tabRect(i)),
                            i == bar->currentIndex() ? QStringLiteral("current") : QString());
    }
    for (const QAbstractScrollArea *area : window->findChildren<QAbstractScrollArea *>()) {
        // Item views are scroll areas too, but they are already written as grids.
        if (area->isVisible() && area->window() == window && !qobject_cast<const QAbstractItemView *>(area))
            out << QStringLiteral("scroll\t%1\t%2\t%3\t%4")
                       .arg(nameOf(area))
                       .arg(area->verticalScrollBar()->value())
                       .arg(area->verticalScrollBar()->minimum())
                       .arg(area->verticalScrollBar()->maximum());
    }
}

} // namespace

void WindowProbe::startFromEnvironment(QObject *parent)
{
    // Without the variable, or with it empty, no probe is created and no timer runs.
    const QString dir = qEnvironmentVariable("DETALIX_PROBE_DIR");
    if (!dir.isEmpty())
        new WindowProbe(dir, parent);
}

WindowProbe::WindowProbe(const QString &dir, QObject *parent)
    : QObject(parent)
    , m_dir(dir)
    , m_timer(new QTimer(this))
{
    // The probe lives as long as its parent; the timer is its child and goes with it.
    connect(m_timer, &QTimer::timeout, this, &WindowProbe::poll);
    m_timer->start(100);
}

QString WindowProbe::describe()
{
    QStringList out;
    // The active, modal and focus records are written every time, with empty fields when there is
    // no such widget.
    const QWidget *active = QApplication::activeWindow();
    out << QStringLiteral("active\t%1\t%2")
               .arg(active ? oneLine(active->windowTitle()) : QString(), active ? nameOf(active) : QString());
    const QWidget *modal = QApplication::activeModalWidget();
    out << QStringLiteral("modal\t%1\t%2")
               .arg(modal ? oneLine(modal->windowTitle()) : QString(), modal ? nameOf(modal) : QString());
    const QWidget *focus = QApplication::focusWidget();
    out << QStringLiteral("focus\t%1\t%2\t%3")
               .arg(focus ? nameOf(focus) : QString(),
                    focus ? QString::fromLatin1(focus->metaObject()->className()) : QString(),
                    focus ? rectOnScreen(focus, focus->rect()) : QString());
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            describeWindow(out, window);
    }
    // Every record, including the last, ends with a line break.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void WindowProbe::poll()
{
    if (!m_dir.exists(QStringLiteral("request")))
        return;
    // QSaveFile writes to a temporary file and replaces state only on commit, so a reader never
    // sees a half-written snapshot.
    QSaveFile file(m_dir.filePath(QStringLiteral("state")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(describe().toUtf8());
        file.commit();
    }
    // The request is removed only after the write and commit, so its disappearance tells the
    // scenario that the new state can be read.
    m_dir.remove(QStringLiteral("request"));
}
