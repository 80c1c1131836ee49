#include "shell/ui/ScanBurstFilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

bool isTextField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

bool isCodeCharacter(const QKeyEvent &e)
{
    if (e.text().size() != 1 || (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    return e.text().at(0).isPrint(); // a blank too: part numbers on labels hold them
}

} // namespace

ScanBurstFilter::ScanBurstFilter(QWidget *window, int gapMs)
    : QObject(window)
    , m_window(window)
    , m_gapMs(gapMs > 0 ? gapMs : DefaultGapMs)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ScanBurstFilter::flush);
    qApp->installEventFilter(this);
}

ScanBurstFilter::~ScanBurstFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void ScanBurstFilter::setGapMs(int ms) { m_gapMs = ms > 0 ? ms : DefaultGapMs; }

bool ScanBurstFilter::watches(QWidget *widget) const
{
    return m_window && widget && widget->window() == m_window && m_window->isActiveWindow();
}

bool ScanBurstFilter::takesScans(QWidget *focus) const
{
    if (!focus || !isTextField(focus))
        return true;
    for (const QPointer<QWidget> &open : m_openFields)
        if (open && (focus == open || open->isAncestorOf(focus)))
            return true;
    return false;
}

qint64 ScanBurstFilter::timeOf(const QKeyEvent &event) const
{
    // The X server stamps each key when it is pressed: a burst that waited in the queue behind a slow
    // repaint still shows its own pace. Events made inside the program carry no stamp.
    return event.timestamp() != 0 ? qint64(event.timestamp()) : m_clock.elapsed();
}

bool ScanBurstFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (m_replaying || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!watches(target))
        return false;
    auto &key = static_cast<QKeyEvent &>(*event);
    return event->type() == QEvent::KeyPress ? press(target, key) : release(key);
}

bool ScanBurstFilter::press(QWidget *target, QKeyEvent &event)
{
    if (isModifierKey(event.key()))
        return false; // a scanner presses Shift for capitals: that is no pause
    const qint64 now = timeOf(event);
    const bool fast = !m_held.isEmpty() && now - m_last <= m_gapMs;
    if (isCodeCharacter(event) && !event.isAutoRepeat() && takesScans(QApplication::focusWidget())) {
        if (!m_held.isEmpty() && !fast)
            flush();
        m_held.append({target, event.key(), event.modifiers(), event.text(), false});
        m_last = now;
        // The timer only ends a pause the stamps cannot see yet; a longer wait never splits a burst that
        // waited in the queue.
        m_timer.start(m_gapMs + 70);
        return true;
    }
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && fast
        && m_held.size() >= MinLength) {
        QString code;
        for (const Held &h : std::as_const(m_held)) {
            code += h.text;
            if (!h.released)
                m_scanReleases << h.key;
        }
        m_scanReleases << event.key();
        m_held.clear();
        m_timer.stop();
        emit scanned(code);
        return true;
    }
    flush();
    return false;
}

bool ScanBurstFilter::release(QKeyEvent &event)
{
    for (Held &h : m_held) {
        if (h.key == event.key() && !h.released) {
            h.released = true;
            return true;
        }
    }
    return m_scanReleases.removeOne(event.key());
}

void ScanBurstFilter::flush()
{
    m_timer.stop();
    if (m_held.isEmpty())
        return;
    const QList<Held> held = std::exchange(m_held, {});
    m_replaying = true;
    for (const Held &h : held) {
        // The focus may have moved with an earlier key (Tab is never held, but a click is possible).
        QWidget *to = QApplication::focusWidget() && QApplication::focusWidget()->window() == m_window
            ? QApplication::focusWidget()
            : h.target.data();
        if (!to)
            continue;
        QKeyEvent down(QEvent::KeyPress, h.key, h.modifiers, h.text);
        QApplication::sendEvent(to, &down);
        if (h.released) {
            QKeyEvent up(QEvent::KeyRelease, h.key, h.modifiers, h.text);
            QApplication::sendEvent(to, &up);
        }
    }
    m_replaying = false;
}
