/*
 * Wires the incoming invoice window and the main window's invoice export actions. The constructor
 * builds TformBuh with hooks for printing an invoice through the report project, opening a written
 * file through a replaceable opener, and choosing an import file. It then attaches each name in
 * mainExports to runExport. On each login the user is stored and passed to the invoice window with
 * a fresh VAT percent. runExport looks up the export, asks for a period, writes the file into the
 * reports directory and opens it.
 */
#include "apps/gui/PurchasingWiring.h"

#include "documents/ui/ReportPreview.h"
#include "exchange/InvoiceExports.h"
#include "purchasing/ui/TformBuh.h"
#include "reporting/SupplierList.h"
#include "reporting/ui/ReportViewer.h"
#include "reporting/ui/TDateDlg.h"
#include "shell/Session.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TformMain.h"
#include "shell/ui/WindowManners.h"
#include "store/StoreError.h"

#include <QFileDialog>
#include <QStatusBar>

namespace {

// Each name becomes a main-window action calling runExport; a name InvoiceExports::action does not
// know makes that action do nothing.
const char *const mainExports[] = {"actExportPrihNakl", "actExportPrihNaklShortR", "actExportPrihNaklShortN",
                                   "actExportRashNaklAll"};

} // namespace

PurchasingWiring::PurchasingWiring(TformMain &main, Dialogs &dialogs, ReportProject &reports)
    : QObject(&main)
    , m_main(main)
    , m_dialogs(dialogs)
    , m_opener([this](const QString &path) {
        ReportViewer::showFile(path, WindowManners::ownerWindow(&m_main));
    })
{
    Session &session = main.session();
    Store &store = *session.store;
    TformBuh::Hooks hooks;
    // Prints report "PrihNakl" keyed by the invoice's type, number and date, parented to m_buh,
    // which is read when the hook runs and is set by then.
    hooks.print = [this, &store, &reports](const InvoiceKey &key) {
        ReportPreview::printDocument(m_buh, m_dialogs, store, reports, QStringLiteral("PrihNakl"),
                                     {{QStringLiteral("sPrihNaklType"), key.type},
                                      {QStringLiteral("sPrihNaklNum"), key.number},
                                      {QStringLiteral("dPrihNaklData"), key.date}});
    };
    // An empty opener set through setFileOpener turns opening into a no-op instead of calling an
    // empty std::function.
    hooks.openFile = [this](const QString &path) {
        if (m_opener)
            m_opener(path);
    };
    // Copied by value into the hook, so choosing a file needs no session access later.
    const QString importDir = session.home.importDir();
    hooks.chooseImportFile = [this, importDir] {
        return QFileDialog::getOpenFileName(m_buh, QStringLiteral("Выберите файл для импорта"), importDir,
                                            QStringLiteral("Текстовые файлы *.txt (*.txt);;Все файлы *.* (*)"));
    };
    m_buh = new TformBuh(store, dialogs, importDir, session.home.reportsDir(), std::move(hooks), &main);
    // Set once here and again in loggedIn from the same session value.
    m_buh->setVatPercent(session.values.ndsPercent);
    main.setWindow(QStringLiteral("actionPostuplenie"), m_buh, TformMain::OpenMode::Modal);
    for (const char *name : mainExports) {
        const QString action = QString::fromLatin1(name);
        // action is captured by value, so each handler keeps its own export name.
        main.attach(action, [this, action] { runExport(action); });
    }
    connect(&main, &TformMain::loggedIn, this, &PurchasingWiring::loggedIn);
}

TformBuh *PurchasingWiring::invoiceWindow() const { return m_buh; }
TDateDlg *PurchasingWiring::dateDialog() const { return m_dateDlg; }

void PurchasingWiring::loggedIn(const ActingUser &user)
{
    m_user = user;
    // m_buh is a QPointer, so a destroyed invoice window is skipped instead of being touched.
    if (m_buh) {
        m_buh->setUser(m_user);
        m_buh->setVatPercent(m_main.session().values.ndsPercent);
    }
}

void PurchasingWiring::runExport(const QString &name)
{
    // An unknown export name returns before any dialog or wait window appears.
    const InvoiceExports::Action *action = InvoiceExports::action(name);
    if (!action)
        return;
    Store &store = *m_main.session().store;
    // The date dialog is made on the first export and reused; being a QPointer, it is rebuilt if
    // it was destroyed.
    if (!m_dateDlg)
        m_dateDlg = new TDateDlg(&m_main);
    // A failing supplier load only warns; the dialog still opens with its previous list.
    try {
        m_dateDlg->setSuppliers(SupplierList::load(store));
    } catch (const StoreError &e) {
        m_dialogs.warning(&m_main, e.message());
    }
    // Both dates today; no client type and no supplier to choose.
    m_dateDlg->prepare(DialogSetup{}, QDate::currentDate());
    const ReportParams period = m_dateDlg->ask();
    m_main.ShowWait(QStringLiteral("Формирование отчета"));
    QString path;
    try {
        path = InvoiceExports::run(store, m_user, *action, m_main.session().home.reportsDir(), period.begin, period.end);
    } catch (const StoreError &e) {
        // The wait window is hidden before the warning so it does not cover it; no file is opened
        // on failure.
        m_main.HideWait();
        m_dialogs.warning(&m_main, e.message());
        return;
    }
    m_main.HideWait();
    // Only reached when run returned, so the status text and the opener both use the written path.
    m_main.statusBar()->showMessage(ReportViewer::writtenText(path));
    if (m_opener)
        m_opener(path);
}

PurchasingWiring *installPurchasing(TformMain &main, Dialogs &dialogs, ReportProject &reports)
{
    return new PurchasingWiring(main, dialogs, reports);
}
