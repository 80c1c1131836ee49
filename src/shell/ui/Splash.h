#pragma once

#include <QFrame>

class QLabel;
class VersionInfo;

// The start-up window: borderless, always on top, centred; a progress line that each start-up stage
// sets, and the version line.
class Splash : public QFrame
{
    Q_OBJECT
public:
    explicit Splash(const VersionInfo &version);

    // Shows the text and lets the window system paint it.
    void setProgress(const QString &text);
    QString progress() const;

private:
    QLabel *m_progress;
};
