#pragma once

#include <QDialog>

class QLabel;

// "Выполнение операции ...": one bold line of text, no system buttons, always on top of its owner, with
// the hourglass cursor while it is shown. Long operations show it through TformMain::ShowWait.
class WaitWindow : public QDialog
{
    Q_OBJECT
public:
    explicit WaitWindow(QWidget *owner);
    ~WaitWindow() override;

    void setText(const QString &text);
    QString text() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_label;
};
