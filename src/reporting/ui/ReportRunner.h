#pragma once

#include "reporting/ReportRun.h"

#include <QPointer>
#include <QString>
#include <functional>

class Dialogs;
class QWidget;
class TDateDlg;

// The wait window as the reports use it. The program's own wait window (always on top, hourglass) is
// plugged in through this interface.
class ReportWait
{
public:
    virtual ~ReportWait();
    virtual void showWait(const QString &text) = 0;
    virtual void hideWait() = 0;
};

// A wait window made of two callbacks, e.g. the main window's ShowWait and HideWait.
class CallbackWait : public ReportWait
{
public:
    CallbackWait(std::function<void(const QString &)> show, std::function<void()> hide);
    void showWait(const QString &text) override;
    void hideWait() override;

private:
    std::function<void(const QString &)> m_show;
    std::function<void()> m_hide;
};

// Runs a report from its menu action: the selection dialog when the report asks for input, the wait window
// "Формирование отчета", the file, then the report viewer showing it. An error hides the wait
// window and shows the error's text; the file is then left as written and not opened.
class ReportRunner
{
public:
    // Shows a written file; the default opens it in a ReportViewer over the window the report was run from.
    using FileOpener = std::function<void(const QString &path)>;

    ReportRunner(ReportEnvironment env, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ReportRunner();

    void setWait(ReportWait *wait) { m_wait = wait; } // not owned; null shows nothing
    void setFileOpener(FileOpener opener) { m_opener = std::move(opener); }
    ReportEnvironment &environment() { return m_env; }
    TDateDlg &dateDialog();

    // The report action's execute handler. Returns the written file's path, or an empty text after an
    // error (which is shown; a report marked warnOnError shows a warning and still opens its file).
    QString run(const ReportDef &def);
    // The same for a report a window runs for what it shows: `complete` adds the window's own values (its
    // supplier) to those the dialog asked for.
    QString run(const ReportDef &def, const std::function<void(ReportParams &)> &complete);

    static QString waitText() { return QStringLiteral("Формирование отчета"); }

private:
    ReportParams askParams(const ReportDef &def);
    void failed(const ReportDef &def, const QString &path, const QString &message);
    ReportEnvironment m_env;
    Dialogs &m_dialogs;
    QWidget *m_parent;
    ReportWait *m_wait = nullptr;
    FileOpener m_opener;
    // Owned; also a child of the parent window, which may be destroyed first.
    QPointer<TDateDlg> m_dateDlg;
    // The window the current run was started from: its dialog and its file show over it.
    QPointer<QWidget> m_owner;
};
