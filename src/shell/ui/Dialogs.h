#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through this seam, so window tests can answer them.
// Texts use "\r" as the line break, as the system's messages are written; the boxes show it as a new line.
class Dialogs
{
public:
    virtual ~Dialogs();
    virtual bool question(QWidget *parent, const QString &text) = 0; // Yes/No; true only for Yes
    virtual void information(QWidget *parent, const QString &text) = 0;
    virtual void warning(QWidget *parent, const QString &text) = 0;
    virtual void error(QWidget *parent, const QString &text) = 0;
};

class MessageBoxDialogs : public Dialogs
{
public:
    bool question(QWidget *parent, const QString &text) override;
    void information(QWidget *parent, const QString &text) override;
    void warning(QWidget *parent, const QString &text) override;
    void error(QWidget *parent, const QString &text) override;
};
