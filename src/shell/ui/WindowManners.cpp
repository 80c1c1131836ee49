#include "shell/ui/WindowManners.h"

#include "shell/ui/Dialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace {

// Set on a window this filter places: its place is kept when it hides and given back when it shows.
const char *const PlacedProperty = "dx_placed";
// Set on a window that placed itself before it was shown (a balloon at its control): left alone.
const char *const OwnPlaceProperty = "dx_ownPlace";
const char *const KeptProperty = "dx_keptPlace";
// The section of a date field a digit was typed in, until the next key.
const char *const DigitFromProperty = "dx_digitFrom";

class Manners : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPressed(watched, static_cast<QKeyEvent *>(event));
        case QEvent::Show:
            // A window coming back from the task bar is where the user had it.
            if (!event->spontaneous())
                if (QWidget *w = placeable(watched))
                    place(w);
            break;
        case QEvent::Hide:
            if (!event->spontaneous())
                if (QWidget *w = placeable(watched); w && w->property(PlacedProperty).toBool())
                    keep(w);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static QDateTimeEdit *dateField(QObject *o)
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            return nullptr;
        auto *edit = qobject_cast<QDateTimeEdit *>(w);
        if (!edit && qobject_cast<QLineEdit *>(w))
            edit = qobject_cast<QDateTimeEdit *>(w->parentWidget());
        if (!edit)
            return nullptr;
        // A date editing a grid's cell: the grid's delegate already takes Tab to the next cell.
        for (QWidget *p = edit->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            if (qobject_cast<QAbstractItemView *>(p))
                return nullptr;
        return edit;
    }

    static bool isSeparator(const QKeyEvent *key)
    {
        static const QString separators = QStringLiteral(".,/-: ");
        return key->text().size() == 1 && separators.contains(key->text().at(0));
    }

    static bool keyPressed(QObject *watched, const QKeyEvent *key)
    {
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        QDateTimeEdit *edit = dateField(watched);
        if (!edit)
            return false;
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return typedInDate(edit, key);
        // The window moves the focus as it does from any other field; the date field itself would take
        // the key to its next section.
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(edit->window(), &tab);
        return true;
    }

    // A date typed as "20.04.2026": the field goes on to the month by itself once the day's two digits are
    // in, so the separator typed after them must not take it on to the year as well.
    static bool typedInDate(QDateTimeEdit *edit, const QKeyEvent *key)
    {
        const QVariant from = edit->property(DigitFromProperty);
        edit->setProperty(DigitFromProperty, QVariant());
        const bool movedOn = from.isValid() && from.toInt() != edit->currentSectionIndex();
        if (isSeparator(key) && movedOn)
            return true;
        if (key->text().size() == 1 && key->text().at(0).isDigit())
            edit->setProperty(DigitFromProperty, edit->currentSectionIndex());
        return false;
    }

    static QWidget *placeable(QObject *o)
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || !w->isWindow() || !w->parentWidget())
            return nullptr;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
            return nullptr;
        if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
            return nullptr;
        return w;
    }

    // Windows made anew at each opening keep their place under their name.
    static QString key(const QWidget *w)
    {
        return w->objectName().isEmpty()
            ? QString()
            : QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName();
    }

    void keep(QWidget *w)
    {
        w->setProperty(KeptProperty, w->pos());
        if (const QString k = key(w); !k.isEmpty())
            m_kept.insert(k, w->pos());
    }

    void place(QWidget *w)
    {
        if (w->property(OwnPlaceProperty).toBool())
            return;
        if (!w->property(PlacedProperty).toBool() && w->testAttribute(Qt::WA_Moved)) {
            w->setProperty(OwnPlaceProperty, true);
            return;
        }
        w->setProperty(PlacedProperty, true);
        QWidget *owner = w->parentWidget()->window();
        const QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        QPoint at;
        if (const QVariant kept = w->property(KeptProperty); kept.isValid()) {
            at = kept.toPoint();
        } else if (const auto k = m_kept.constFind(key(w)); k != m_kept.cend() && !key(w).isEmpty()) {
            at = *k;
        } else if (qobject_cast<QDialog *>(w)) {
            return; // a dialog is centred on its parent by Qt itself
        } else {
            const QRect over = owner->isVisible() ? owner->frameGeometry() : area;
            at = over.center() - QPoint(w->width() / 2, w->height() / 2);
        }
        if (area.isValid()) {
            at.setX(std::max(area.left(), std::min(at.x(), area.right() - w->width())));
            at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - w->height())));
        }
        w->move(at);
    }

    QHash<QString, QPoint> m_kept;
};

class CloseGuard : public QObject
{
public:
    CloseGuard(QWidget *window, Dialogs &dialogs, std::function<bool()> unsaved,
               std::function<void()> discard)
        : QObject(window)
        , m_window(window)
        , m_dialogs(dialogs)
        , m_unsaved(std::move(unsaved))
        , m_discard(std::move(discard))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Close || !m_window->isVisible() || !m_unsaved
            || !m_unsaved())
            return false;
        if (!m_dialogs.question(m_window, WindowManners::discardQuestion())) {
            event->ignore();
            return true;
        }
        if (m_discard)
            m_discard();
        return false;
    }

private:
    QWidget *m_window;
    Dialogs &m_dialogs;
    std::function<bool()> m_unsaved;
    std::function<void()> m_discard;
};

} // namespace

namespace WindowManners {

void install()
{
    static QPointer<Manners> installed;
    if (installed || !qApp)
        return;
    installed = new Manners(qApp);
    qApp->installEventFilter(installed);
}

Qt::WindowFlags workWindowFlags()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint;
}

void closeOnEscape(QWidget *window, Dialogs &dialogs, std::function<bool()> unsaved,
                   std::function<void()> discard)
{
    auto *close = new QAction(window);
    close->setObjectName(QStringLiteral("actionCloseWindow"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, [window] { window->close(); });
    window->addAction(close);
    if (unsaved)
        new CloseGuard(window, dialogs, std::move(unsaved), std::move(discard));
}

QString discardQuestion() { return QStringLiteral("Изменения не сохранены.\rЗакрыть окно без сохранения?"); }

QWidget *ownerWindow(QWidget *fallback)
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    QWidget *active = QApplication::activeWindow();
    // The wait window and the like never own what a command opens.
    if (active && !(active->windowFlags() & Qt::WindowStaysOnTopHint) && active->windowType() != Qt::Popup)
        return active;
    return fallback ? fallback->window() : nullptr;
}

} // namespace WindowManners
