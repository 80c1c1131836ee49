/*
 * Implements the main window's exchange file actions. ExchangeFiles holds the main window and the
 * hooks. Each action handler holds a shared pointer to it and calls one method. The methods follow
 * one order: ask or choose a file, create the target directory, show the wait window, run one core
 * operation, hide the wait window, then report in the status bar or a dialog. Every catch hides
 * the wait window before showing the error. The imports call the changed hook afterwards so the
 * grids re-read. Files are chosen through the chooseFile hook, which defaults to a QFileDialog.
 */
#include "ExchangeFilesWiring.h"

#include "exchange/AmobImport.h"
#include "exchange/ClientImport.h"
#include "exchange/GroupExchange.h"
#include "exchange/PriceListExport.h"
#include "reporting/ui/ReportViewer.h"
#include "shell/ActingUser.h"
#include "shell/Regional.h"
#include "shell/Session.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TformMain.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>
#include <memory>

namespace {

// Shared by both imports. Each import preselects one of these entries, and the preselected text
// must match an entry exactly for the dialog to pick it.
const QString ImportFilters = QStringLiteral(
    "Текстовые файлы (*.txt);;Прайс-листы (*.uni);;Группы/скидки (*.ung);;Все файлы (*.*)");

class ExchangeFiles
{
public:
    ExchangeFiles(TformMain &main, ExchangeFilesHooks hooks) : m_main(main), m_hooks(std::move(hooks))
    {
        // A missing chooseFile is filled with the real dialog, so callers need only set what tests
        // replace.
        if (!m_hooks.chooseFile)
            m_hooks.chooseFile = chooseFileWithDialog;
    }

    // The kind picks the partner (Uni) or the client price list. A declined question returns
    // before anything is written.
    void exportPrice(PriceListExport::Kind kind)
    {
        if (!dialogs().question(&m_main, PriceListExport::questionText()))
            return;
        Session &s = session();
        QDir().mkpath(s.home.reportsDir());
        m_main.ShowWait(PriceListExport::waitText());
        try {
            // The callback receives the running line count, which is appended to the wait text as
            // the export proceeds.
            const PriceExportResult r = PriceListExport::run(*s.store, s.level(), kind, s.home.reportsDir(),
                                                             QDate::currentDate(), [this](qint64 lines) {
                                                                 m_main.SetWaitText(PriceListExport::waitText()
                                                                                    + QStringLiteral(" ")
                                                                                    + Regional::formatCount(lines));
                                                             });
            // Hiding the wait window before any dialog keeps it from covering the message. Missing
            // groups still produce a written file, followed by a warning.
            m_main.HideWait();
            m_main.statusBar()->showMessage(ReportViewer::writtenText(r.path));
            if (!r.missingGroups.isEmpty())
                dialogs().warning(&m_main, missingGroupsText(r));
        } catch (const UserError &e) {
            m_main.HideWait();
            // The "no suppliers" case is reported as information; any other user error is shown as
            // an error.
            if (e.message() == PriceListExport::noSuppliersText())
                dialogs().information(&m_main, e.message());
            else
                dialogs().error(&m_main, e.message());
        } catch (const StoreError &e) {
            m_main.HideWait();
            dialogs().error(&m_main, e.message());
        }
    }

    void exportGroups()
    {
        if (!dialogs().question(&m_main, GroupExchange::exportQuestionText()))
            return;
        Session &s = session();
        QDir().mkpath(s.home.reportsDir());
        m_main.ShowWait(GroupExchange::exportWaitText());
        try {
            const QString path = GroupExchange::exportGroups(*s.store, s.level(), s.home.reportsDir());
            m_main.HideWait();
            m_main.statusBar()->showMessage(ReportViewer::writtenText(path));
        } catch (const StoreError &e) {
            m_main.HideWait();
            dialogs().error(&m_main, e.message());
        }
    }

    // The header is read first, so the question can describe the file before anything is imported.
    // Cancelling the dialog or declining the question returns without calling changed.
    void importGroups()
    {
        Session &s = session();
        const QString file = m_hooks.chooseFile(&m_main, QStringLiteral("Выберите файл"), ImportFilters,
                                                QStringLiteral("Группы/скидки (*.ung)"), s.home.importDir());
        if (file.isEmpty())
            return;
        try {
            const UngHeader header = GroupExchange::inspect(file);
            if (!dialogs().question(&m_main, GroupExchange::questionText(header)))
                return;
            QDir().mkpath(s.home.importDir());
            m_main.ShowWait(GroupExchange::waitText());
            const UngImportResult r = GroupExchange::importFile(*s.store, s.level(), file, s.home.importDir());
            m_main.HideWait();
            if (r.supplierAdded)
                dialogs().information(&m_main, r.supplierMessage());
            // A positive error count points to the error log, which is kept in the import
            // directory.
            if (r.errors > 0)
                dialogs().warning(&m_main, QStringLiteral("Строк с ошибками: %1. Подробности в файле %2")
                                               .arg(r.errors)
                                               .arg(QDir::toNativeSeparators(QDir(s.home.importDir()).filePath(
                                                   GroupExchange::errorLogName()))));
        } catch (const StoreError &e) {
            m_main.HideWait();
            dialogs().error(&m_main, e.message());
        }
        // Reached after success and after a store error alike, so the grids re-read in both cases.
        changed();
    }

    void importStock()
    {
        Session &s = session();
        // The stock table is taken from a fixed file name in the import directory, with no file
        // dialog.
        const QString table = QDir(s.home.importDir()).filePath(AmobImport::tableFileName());
        m_main.ShowWait(QStringLiteral("Импорт остатков. Ожидайте..."));
        try {
            const AmobImportResult r = AmobImport::run(*s.store, s.level(), table);
            m_main.HideWait();
            // A reported error is shown, and the done message follows it either way.
            if (!r.error.isEmpty())
                dialogs().error(&m_main, r.error);
            dialogs().information(&m_main, AmobImport::doneText());
        } catch (const StoreError &e) {
            m_main.HideWait();
            dialogs().error(&m_main, e.message());
        }
        changed();
    }

    void importClients()
    {
        Session &s = session();
        const QString file = m_hooks.chooseFile(&m_main, QStringLiteral("Выберите файл"), ImportFilters,
                                                QStringLiteral("Текстовые файлы (*.txt)"), s.home.importDir());
        if (file.isEmpty())
            return;
        try {
            // Warnings from the import go to a dialog; the callback's second argument is not used.
            ClientImport::run(*s.store, ActingUser{s.loginName(), s.level()}, file,
                              [this](const QString &text, const QString &) { dialogs().warning(&m_main, text); });
        } catch (const StoreError &e) {
            dialogs().error(&m_main, e.message());
            // After a failure, when the chosen path is not a file the method stops here. Otherwise
            // the done message and changed still follow.
            if (!QFileInfo(file).isFile())
                return;
        }
        dialogs().information(&m_main, ClientImport::doneText());
        changed();
    }

private:
    Session &session() { return m_main.session(); }
    Dialogs &dialogs() { return m_main.dialogs(); }
    void changed()
    {
        if (m_hooks.changed)
            m_hooks.changed();
    }
    // Lists at most the first 10 missing group codes, adds "..." when there are more, and ends
    // with the count of skipped lines. Example: 12 missing codes give 10 lines, "..." and the
    // count line. Lines are joined with '\r'.
    static QString missingGroupsText(const PriceExportResult &r)
    {
        QStringList lines;
        for (const QString &code : r.missingGroups.mid(0, 10))
            lines << PriceListExport::groupMissingText(code);
        if (r.missingGroups.size() > 10)
            lines << QStringLiteral("...");
        lines << QStringLiteral("Не выгружено строк: %1").arg(r.skipped);
        return lines.join(QLatin1Char('\r'));
    }

    TformMain &m_main;
    ExchangeFilesHooks m_hooks;
};

} // namespace

QString chooseFileWithDialog(QWidget *parent, const QString &title, const QString &filters, const QString &selected,
                             const QString &dir)
{
    // Copied because getOpenFileName takes a pointer to the selected filter and may write the
    // chosen one back into it. A cancelled dialog returns an empty string.
    QString chosen = selected;
    return QFileDialog::getOpenFileName(parent, title, dir, filters, &chosen);
}

// Each of the six actions is attached by name to one method of the shared ExchangeFiles object.
void installExchangeFiles(TformMain &main, ExchangeFilesHooks hooks)
{
    // Lives as long as the main window: the handlers below hold it.
    auto files = std::make_shared<ExchangeFiles>(main, std::move(hooks));
    main.attach(QStringLiteral("actExportUNI"), [files] { files->exportPrice(PriceListExport::Kind::Uni); });
    main.attach(QStringLiteral("actExportClient"), [files] { files->exportPrice(PriceListExport::Kind::Client); });
    main.attach(QStringLiteral("actExportGroup"), [files] { files->exportGroups(); });
    main.attach(QStringLiteral("actImportUNG"), [files] { files->importGroups(); });
    main.attach(QStringLiteral("actImportFromAMOB"), [files] { files->importStock(); });
    main.attach(QStringLiteral("actImportClients"), [files] { files->importClients(); });
}
