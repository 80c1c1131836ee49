#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QKeyEvent;
class QWidget;

// Tells a barcode scanner from a person at the same keyboard. A scanner types the whole code and Enter
// within a few milliseconds per key; a person needs a hundred or more. Printable keys that reach the
// watched window are held back for one gap: when the next key comes sooner, they may be a scan; when
// it does not, they go on to the focused widget as typed, a gap late. Enter after a fast burst of at
// least MinLength keys is a scan: the keys never reach the widget and scanned() carries the code.
//
// Only the watched window's own widgets are watched (not its dialogs), and not while the focus is in a
// text field the owner did not open to scans (a count, a price: a scanned code there would be typed).
class ScanBurstFilter : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultGapMs = 30;
    static constexpr int MinLength = 3;

    // Installs itself on the application; watches key presses inside `window`.
    explicit ScanBurstFilter(QWidget *window, int gapMs = DefaultGapMs);
    ~ScanBurstFilter() override;

    int gapMs() const { return m_gapMs; }
    void setGapMs(int ms);
    // Text fields where a scan is still taken (the search box).
    void openToScans(QWidget *field) { m_openFields << field; }

signals:
    void scanned(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held
    {
        QPointer<QWidget> target;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool released = false;
    };

    bool watches(QWidget *widget) const;
    bool takesScans(QWidget *focus) const;
    qint64 timeOf(const QKeyEvent &event) const;
    bool press(QWidget *target, QKeyEvent &event);
    bool release(QKeyEvent &event);
    // Hands the held keys on to their widget as typed.
    void flush();

    QPointer<QWidget> m_window;
    int m_gapMs;
    QList<QPointer<QWidget>> m_openFields;
    QList<Held> m_held;
    // Keys of a scan whose release is still to come: those releases are swallowed too.
    QList<int> m_scanReleases;
    qint64 m_last = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_replaying = false;
};
