#pragma once

#include <QDialog>
#include <QString>

class QWidget;

enum class BalloonKind { Information, Warning };

// A modal message about one field: a speech balloon with the standard icon of its kind and one "OK"
// button, its tail pointing at the control. Placed above the control when the screen has room, else below.
class BalloonWindow : public QDialog
{
    Q_OBJECT
public:
    BalloonWindow(const QString &text, BalloonKind kind, QWidget *control);
    bool tailAtBottom() const { return m_tailAtBottom; }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place(QWidget *control);
    QString m_text;
    bool m_tailAtBottom = true; // balloon above the control, tail pointing down
    int m_tailX = 30;
};

void ShowBalloon(const QString &text, BalloonKind kind, QWidget *control);
