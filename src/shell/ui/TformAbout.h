#pragma once

#include <QDialog>

class QLabel;
class QTextBrowser;
struct AboutInfo;

// "Информация о программе": name, version line, the comment as a link to the web site, and the change
// history "history.html" in a read-only pane that runs no scripts and loads nothing from the network.
class TformAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TformAbout(const AboutInfo &info, QWidget *parent = nullptr);

    QLabel *commentLabel() const { return m_comment; }
    QTextBrowser *history() const { return m_history; }

private:
    QLabel *m_comment;
    QTextBrowser *m_history;
};
