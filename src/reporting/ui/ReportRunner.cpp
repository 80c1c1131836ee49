/*
 * Drives a report from a window. It asks for parameters, runs the engine while a wait window
 * shows, then opens the written file over the window the run started from. WaitGuard ties hiding
 * the wait window to scope, so a throw hides it too. Errors of any type are turned into one dialog
 * by failed(). The date dialog is created on first use and kept between runs.
 */
#include "reporting/ui/ReportRunner.h"

#include "reporting/SupplierList.h"
#include "reporting/ui/ReportViewer.h"
#include "reporting/ui/TDateDlg.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowManners.h"
#include "store/StoreError.h"

#include <QFileInfo>

ReportWait::~ReportWait() = default;

CallbackWait::CallbackWait(std::function<void(const QString &)> show, std::function<void()> hide)
    : m_show(std::move(show))
    , m_hide(std::move(hide))
{
}

void CallbackWait::showWait(const QString &text)
{
    if (m_show)
        m_show(text);
}

void CallbackWait::hideWait()
{
    if (m_hide)
        m_hide();
}

namespace {

// Hides the wait window on every way out of a run.
class WaitGuard
{
public:
    // The wait window appears when the guard is constructed and disappears when it is hidden or
    // destroyed.
    explicit WaitGuard(ReportWait *wait) : m_wait(wait)
    {
        if (m_wait)
            m_wait->showWait(ReportRunner::waitText());
    }
    ~WaitGuard() { hide(); }
    void hide()
    {
        if (m_wait)
            m_wait->hideWait();
        // After the first hide the pointer is cleared, so the destructor does not hide a second
        // time.
        m_wait = nullptr;
    }

private:
    ReportWait *m_wait;
};

} // namespace

ReportRunner::ReportRunner(ReportEnvironment env, Dialogs &dialogs, QWidget *parent)
    : m_env(std::move(env))
    , m_dialogs(dialogs)
    , m_parent(parent)
    , m_opener([this](const QString &path) {
        // When the owner window has been destroyed, the QPointer is null and the viewer opens over
        // the parent.
        ReportViewer::showFile(path, m_owner ? m_owner.data() : m_parent);
    })
{
}

// If the parent window already deleted the dialog, the QPointer reads null and the delete does
// nothing.
ReportRunner::~ReportRunner() { delete m_dateDlg.data(); }

TDateDlg &ReportRunner::dateDialog()
{
    if (!m_dateDlg)
        m_dateDlg = new TDateDlg(m_parent);
    return *m_dateDlg;
}

ReportParams ReportRunner::askParams(const ReportDef &def)
{
    const QDate today = m_env.clock().date();
    if (!def.dialog)
        return ReportEngine::defaultParams(*m_env.store, def, today);
    TDateDlg &dlg = dateDialog();
    // Over the window the report was asked from, so that window stays in front of the main window.
    QWidget *owner = m_owner ? m_owner.data() : m_parent;
    // setParent is given the current flags so that the dialog stays a separate window when it
    // moves to a new owner.
    if (owner && owner != &dlg && dlg.parentWidget() != owner)
        dlg.setParent(owner, dlg.windowFlags());
    dlg.setSuppliers(SupplierList::load(*m_env.store));
    dlg.prepare(*def.dialog, today);
    return dlg.ask();
}

QString ReportRunner::run(const ReportDef &def) { return run(def, {}); }

QString ReportRunner::run(const ReportDef &def, const std::function<void(ReportParams &)> &complete)
{
    const QString path = ReportEngine::filePath(m_env, def);
    // Taken before any dialog of the run takes the focus.
    m_owner = WindowManners::ownerWindow(m_parent);
    try {
        // Parameters are asked for before the wait guard exists, so the wait window never covers
        // the dialog.
        ReportParams params = askParams(def);
        if (complete)
            complete(params);
        WaitGuard wait(m_wait);
        ReportEngine::run(m_env, def, params);
        // The wait window is hidden before the viewer opens.
        wait.hide();
        // The file is opened only if it exists.
        if (QFileInfo::exists(path))
            m_opener(path);
        return path;
    } catch (const StoreError &e) {
        failed(def, path, e.message());
    } catch (const std::exception &e) {
        failed(def, path, QString::fromUtf8(e.what()));
    }
    // This is reached only after an error has been shown.
    return {};
}

void ReportRunner::failed(const ReportDef &def, const QString &path, const QString &message)
{
    // Without warnOnError the message is shown as an error and the partial file is not opened.
    // With warnOnError it is shown as a warning and an existing file is opened.
    if (!def.warnOnError) {
        m_dialogs.error(m_parent, message);
        return;
    }
    m_dialogs.warning(m_parent, message);
    if (QFileInfo::exists(path))
        m_opener(path);
}
