/*
 * Runs the purchasing actions as the whole program installs them on the demo shop. An accountant
 * exports a register through the period dialog and opens the invoice window modally, while a
 * manager finds both disabled. Modal windows are handled by zero-delay timers that fire inside
 * their event loops.
 */
#include "ProgramFixture.h"

#include "apps/gui/PurchasingWiring.h"
#include "apps/gui/Subsystems.h"
#include "demo/DemoShop.h"
#include "purchasing/ui/TformBuh.h"
#include "reporting/ui/TDateDlg.h"
#include "shell/ui/TformMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QTimer>

// The invoice window and the register exports as the program installs them.
class PurchasingWiringTest : public ProgramTest
{
};

TEST_P(PurchasingWiringTest, AccountantOpensInvoicesAndExportsThePeriodsRegisters)
{
    start(QStringLiteral("buh"), QStringLiteral("B"));
    PurchasingWiring *wiring = main->findChild<PurchasingWiring *>();
    ASSERT_TRUE(wiring);
    EXPECT_TRUE(main->action(QStringLiteral("actionPostuplenie"))->isEnabled());
    for (const char *name : {"actExportPrihNakl", "actExportPrihNaklShortR", "actExportPrihNaklShortN",
                             "actExportRashNaklAll"})
        EXPECT_TRUE(main->action(QString::fromLatin1(name))->isEnabled()) << name;

    QStringList opened;
    // The exported file is collected here instead of being handed to the desktop.
    wiring->setFileOpener([&](const QString &path) { opened << path; });
    // The period dialog opens with both dates today; its answer is not checked.
    QTimer::singleShot(0, [] {
        // Fires inside the period dialog's modal loop, after the trigger below has opened it.
        if (auto *dlg = qobject_cast<TDateDlg *>(QApplication::activeModalWidget())) {
            dlg->DateTimePickerB->setDate(QDate(2000, 1, 1));
            // The dialog is rejected, yet the export is still expected to write one file.
            dlg->reject();
        }
    });
    main->action(QStringLiteral("actExportPrihNaklShortR"))->trigger();
    // On failure, prints the last recorded dialog text.
    ASSERT_EQ(opened.size(), 1) << (dialogs.shown.isEmpty() ? std::string() : dialogs.shown.last().text.toStdString());
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("prihnaklsr.txt")));
    EXPECT_GT(QFileInfo(opened[0]).size(), 0); // the demo's invoices since 2000

    // The invoice window opens modally and acts as the logged-in user.
    QTimer::singleShot(0, [this] {
        if (auto *buh = qobject_cast<TformBuh *>(QApplication::activeModalWidget())) {
            // The filter is set to "ПР" before the add action and the current invoice are checked.
            buh->comboboxBuhPrihodNaklFilter->setCurrentText(QStringLiteral("ПР"));
            EXPECT_TRUE(buh->actionBuhPrihodNaklAdd->isEnabled());
            EXPECT_TRUE(buh->currentInvoice().has_value());
            buh->close();
        } else {
            // Without the modal window the trigger would return and the test would pass silently.
            ADD_FAILURE() << "the invoice window did not open";
        }
    });
    main->action(QStringLiteral("actionPostuplenie"))->trigger();
}

TEST_P(PurchasingWiringTest, ManagerHasNeitherInvoicesNorExports)
{
    start(QStringLiteral("ivanov"), QStringLiteral("M"));
    // The manager's level disables the invoice window and the register exports.
    EXPECT_FALSE(main->action(QStringLiteral("actionPostuplenie"))->isEnabled());
    EXPECT_FALSE(main->action(QStringLiteral("actExportRashNaklAll"))->isEnabled());
}

INSTANTIATE_ENGINES(PurchasingWiringTest);
