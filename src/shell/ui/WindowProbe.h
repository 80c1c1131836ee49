#pragma once

#include <QDir>
#include <QObject>

class QTimer;

// Lets a scenario driven through the X server read what the screens show. When the directory named by
// DETALIX_PROBE_DIR holds a file `request`, the program writes `state` there (active and modal window,
// focus, status bar, grids with their first rows, lists, labels, scroll positions) and removes the request.
// Only reads widgets; absent the variable nothing runs.
class WindowProbe : public QObject
{
    Q_OBJECT
public:
    static void startFromEnvironment(QObject *parent);
    // The text `state` would hold now.
    static QString describe();

private:
    WindowProbe(const QString &dir, QObject *parent);
    void poll();

    QDir m_dir;
    QTimer *m_timer = nullptr;
};
