/*
 * Drives the TformClients window through its tabs and actions. open sets the current client and
 * passes hooks that replace the group and make pickers, file opening and the wait message with
 * fixture members the tests read or set. The tests cover tab order and placeholders, the discount
 * cap and the director's override, adding and deleting discounts, client deletion and editing
 * rules, printing and export, and adding cars.
 */
#include "SalesFixture.h"

#include "sales/Clients.h"
#include "sales/CurrentClient.h"
#include "sales/ui/ClientsCarsPage.h"
#include "sales/ui/ClientsDiscountsPage.h"
#include "sales/ui/ClientsGeneralPage.h"
#include "sales/ui/TSkidkaDlg.h"
#include "sales/ui/TformClients.h"
#include "store/RowWriter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TformClientsTest : public SalesTest
{
protected:
    // The pickGroup hook reads picked when it is called, so a test may set it after opening the
    // window.
    std::unique_ptr<TformClients> open(const ActingUser &user, qint64 current)
    {
        client.setId(current);
        ClientsWindowHooks hooks;
        hooks.pickGroup = [this](QWidget *) { return picked; };
        // The make picker always answers Volvo.
        hooks.pickCarMake = [](QWidget *) { return std::optional<QString>(QStringLiteral("Volvo")); };
        hooks.openFile = [this](const QString &path) { opened << path; };
        hooks.showWait = [this](const QString &text) { waits << text; };
        hooks.hideWait = [] {};
        auto w = std::make_unique<TformClients>(store(), dialogs, client, user, db().home().reportsDir(), hooks);
        w->show();
        return w;
    }
    void toPage(TformClients &w, const char *title)
    {
        w.tabs()->setCurrentIndex(int(TformClients::pageTitles().indexOf(QString::fromUtf8(title))));
    }
    // Edits the discount of the page's current row and saves it.
    void editDiscount(TformClients &w, int value)
    {
        // While editing, saving is enabled and adding is disabled.
        ClientsDiscountsPage *page = w.discountsPage();
        page->action(QStringLiteral("actionDiscountEdit"))->trigger();
        ASSERT_NE(page->discountEditor(), nullptr);
        EXPECT_TRUE(page->action(QStringLiteral("actionDiscountPost"))->isEnabled());
        EXPECT_FALSE(page->action(QStringLiteral("actionDiscountAdd"))->isEnabled());
        page->discountEditor()->setValue(value);
        page->action(QStringLiteral("actionDiscountPost"))->trigger();
    }

    FakeDialogs dialogs;
    CurrentClient client;
    std::optional<PickedGroup> picked;
    QStringList opened, waits;
};

TEST_P(TformClientsTest, PagesInOrderLaterOnesMarkedNotYetAvailable)
{
    auto w = open(manager(), motor);
    // Ten pages, with the tabs at the bottom. Without installSalesRoad, the six sales pages are
    // still placeholders.
    ASSERT_EQ(w->tabs()->count(), 10);
    QStringList titles;
    for (int i = 0; i < w->tabs()->count(); ++i)
        titles << w->tabs()->tabText(i);
    EXPECT_EQ(titles, TformClients::pageTitles());
    EXPECT_EQ(w->tabs()->tabPosition(), QTabWidget::South);
    EXPECT_FALSE(w->isPlaceholder(QStringLiteral("Скидки")));
    EXPECT_FALSE(w->isPlaceholder(QStringLiteral("Заказы")));
    for (const char *t : {"К получению", "Получено", "К оплате", "Оплочено (Б/Н)", "Оплочено (Нал)", "Возвраты"})
        EXPECT_TRUE(w->isPlaceholder(QString::fromUtf8(t))) << t;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Клиенты - Мотор"));
    EXPECT_EQ(w->searchAction()->shortcut(), QKeySequence(Qt::Key_F7));
    // The window must be active for the F7 key click to reach its shortcut. F7 then focuses the
    // search box of the page that is showing.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    toPage(*w, "Скидки");
    QTest::keyClick(w.get(), Qt::Key_F7);
    EXPECT_EQ(QApplication::focusWidget(), w->discountsPage()->searchBox());
    toPage(*w, "Общее");
    QTest::keyClick(w.get(), Qt::Key_F7);
    EXPECT_EQ(QApplication::focusWidget(), w->generalPage()->searchBox());
}

TEST_P(TformClientsTest, DiscountCapAndTheDirectorsOverrideThroughTheWindow)
{
    {
        // The block destroys the manager's window before the director's window opens.
        auto w = open(manager(), motor);
        toPage(*w, "Скидки");
        ASSERT_EQ(w->discountsPage()->rows().size(), 1);
        // For a manager, 26 is over the group cap of 25: the value is refused with a warning, the
        // edit is cancelled, and the stored 10 stays.
        editDiscount(*w, 26);
        EXPECT_EQ(dialogs.warnings, QStringList{QStringLiteral("Для этой группы скидка должна быть от 0% до 25% !")});
        EXPECT_EQ(storedDiscount(motor, "FILTERS", "AVT"), 10);
        EXPECT_FALSE(w->discountsPage()->isEditing()); // the edit is cancelled
        editDiscount(*w, 25);
        EXPECT_EQ(storedDiscount(motor, "FILTERS", "AVT"), 25);
    }
    dialogs.warnings.clear();
    auto w = open(director(), motor);
    toPage(*w, "Скидки");
    // The director may go past the cap without a warning.
    editDiscount(*w, 29);
    EXPECT_TRUE(dialogs.warnings.isEmpty());
    EXPECT_EQ(storedDiscount(motor, "FILTERS", "AVT"), 29);
}

TEST_P(TformClientsTest, AddOneDiscountAskAndDeleteWithTheConfirmation)
{
    auto w = open(manager(), person);
    toPage(*w, "Скидки");
    picked = PickedGroup{QStringLiteral("BRAKES"), QStringLiteral("AVT"), QStringLiteral("Тормоза")};
    ClientsDiscountsPage *page = w->discountsPage();
    page->action(QStringLiteral("actionDiscountAdd"))->trigger();
    // The question names the group picked through the hook; its lines are separated by "\r".
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("Добавить скидку клиенту?\rГруппа: Тормоза"));
    ASSERT_TRUE(page->isEditing());
    page->discountEditor()->setValue(20);
    page->action(QStringLiteral("actionDiscountPost"))->trigger();
    EXPECT_EQ(storedDiscount(person, "BRAKES", "AVT"), 20);
    ASSERT_EQ(page->rows().size(), 1);
    EXPECT_EQ(page->rows()[0].supplierName, QStringLiteral("Автотехника"));

    // A declined question keeps the discount. Once it is deleted, storedDiscount reads -1.
    dialogs.answer = false;
    page->action(QStringLiteral("actionDiscountDelete"))->trigger();
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("Вы действительно хотите удалить скидку\rТормоза ?"));
    EXPECT_EQ(storedDiscount(person, "BRAKES", "AVT"), 20);
    dialogs.answer = true;
    page->action(QStringLiteral("actionDiscountDelete"))->trigger();
    EXPECT_EQ(storedDiscount(person, "BRAKES", "AVT"), -1);
    EXPECT_TRUE(page->rows().isEmpty());
}

TEST_P(TformClientsTest, DiscountsForAllGroupsOfOneSupplierThroughTheDialog)
{
    auto w = open(manager(), person);
    toPage(*w, "Скидки");
    bool gridStartedDisabled = false;
    // The dialog runs modally inside trigger, so its steps are queued beforehand and run inside
    // the modal loop. A failed ASSERT there only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TSkidkaDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Добавление скидок клиенту"));
        EXPECT_EQ(dlg->coefficientBox()->singleStep(), 2);
        gridStartedDisabled = dlg->allSuppliersBox()->isChecked() && !dlg->supplierGrid()->isEnabled();
        dlg->coefficientBox()->setValue(50);
        // Clearing "all suppliers" enables the supplier grid, so only the Электра row gets the
        // discount.
        dlg->allSuppliersBox()->setChecked(false);
        for (int r = 0; r < dlg->supplierGrid()->rowCount(); ++r)
            if (dlg->supplierGrid()->item(r, 0)->text() == QStringLiteral("Электра"))
                dlg->supplierGrid()->setCurrentCell(r, 0);
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    w->discountsPage()->action(QStringLiteral("actionDiscountAddAll"))->trigger();
    EXPECT_TRUE(gridStartedDisabled);
    EXPECT_EQ(waits, QStringList{QStringLiteral("Добавление групп. Ожидайте...")});
    EXPECT_EQ(storedDiscount(person, "FILTERS", "ELT"), 8); // cap 15 * 50 / 100 = 7.5 -> 8
    EXPECT_EQ(storedDiscount(person, "FILTERS", "AVT"), -1);
    EXPECT_EQ(w->discountsPage()->rows().size(), 1);
}

TEST_P(TformClientsTest, DeleteRulesForClients)
{
    {
        auto w = open(manager(), person);
        // The delete action follows the user set on the window, even when it is set after the
        // window is built.
        EXPECT_FALSE(w->generalPage()->action(QStringLiteral("actionClientDelete"))->isVisible());
        w->setUser(admin()); // made before the login, told the user afterwards
        EXPECT_TRUE(w->generalPage()->action(QStringLiteral("actionClientDelete"))->isVisible());
    }
    auto w = open(admin(), 0);
    QAction *del = w->generalPage()->action(QStringLiteral("actionClientDelete"));
    EXPECT_TRUE(del->isVisible());
    // Client 0 cannot be deleted: nothing is asked and the row stays.
    del->trigger(); // the shop: nothing asked, nothing deleted
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_TRUE(Clients::find(store(), 0).has_value());
    client.setId(person);
    del->trigger();
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("Вы действительно хотите удалить клиента\r№%1  Иванов ?").arg(person)});
    EXPECT_FALSE(Clients::find(store(), person).has_value());
}

TEST_P(TformClientsTest, EditingAServiceClientIsDiscardedWithTheWarningAndKindChangesMoveUnits)
{
    // Editing client 0 is refused when saved. The form goes back to the stored name and the store
    // keeps it.
    auto w = open(manager(), 0);
    ClientsGeneralPage *page = w->generalPage();
    const QString before = Clients::find(store(), 0)->name;
    page->action(QStringLiteral("actionClientEdit"))->trigger();
    EXPECT_TRUE(page->action(QStringLiteral("actionClientPost"))->isEnabled());
    page->nameEdit()->setText(QStringLiteral("Чужой склад"));
    page->action(QStringLiteral("actionClientPost"))->trigger();
    EXPECT_EQ(dialogs.warnings.value(0).left(25), QStringLiteral("Не, ну вы видели? По-русс"));
    EXPECT_FALSE(page->isEditing());
    EXPECT_EQ(page->nameEdit()->text(), before);
    EXPECT_EQ(Clients::find(store(), 0)->name, before);

    // Мотор gets one K unit, so the change of kind has a unit to move.
    RowWriter::insert(store(), QStringLiteral("skltovar"),
                      {{QStringLiteral("CLIENT_NR"), motor}, {QStringLiteral("STATE"), QStringLiteral("K")},
                       {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")}});
    client.setId(motor);
    page->action(QStringLiteral("actionClientEdit"))->trigger();
    page->typeBox()->setCurrentText(QStringLiteral("Партнер"));
    page->action(QStringLiteral("actionClientPost"))->trigger();
    // Changing the kind to Партнер moves the unit from K to P and adds no second warning.
    EXPECT_EQ(Clients::find(store(), motor)->type, QStringLiteral("Партнер"));
    EXPECT_EQ(states(motor), QStringLiteral("P"));
    EXPECT_EQ(dialogs.warnings.size(), 1);
}

TEST_P(TformClientsTest, PrintoutIsWrittenAndOpenedExportAsksFirst)
{
    auto w = open(manager(), motor);
    toPage(*w, "Скидки");
    // The printout is written to discount.txt and handed to the openFile hook.
    w->discountsPage()->action(QStringLiteral("actionDiscountPrint"))->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("discount.txt")));
    EXPECT_TRUE(QFile::exists(opened[0]));
    // The export asks first; dtx.ung appears in the reports directory only after a yes.
    dialogs.answer = false;
    w->discountsPage()->action(QStringLiteral("actionDiscountExport"))->trigger();
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("Вы хотите выгрузить скидки клиента ?"));
    EXPECT_FALSE(QFile::exists(db().home().reportsDir() + QStringLiteral("/dtx.ung")));
    dialogs.answer = true;
    w->discountsPage()->action(QStringLiteral("actionDiscountExport"))->trigger();
    EXPECT_TRUE(QFile::exists(db().home().reportsDir() + QStringLiteral("/dtx.ung")));
}

TEST_P(TformClientsTest, CarsPageAddsWithThePickedMakeInUpperCase)
{
    auto w = open(manager(), motor);
    toPage(*w, "Автомобили");
    ClientsCarsPage *page = w->carsPage();
    // The make button is enabled only while a car is being added. The picked make is upper-cased,
    // and the body text becomes the car number in upper case.
    EXPECT_FALSE(page->makeButton()->isEnabled());
    page->action(QStringLiteral("actionCarAdd"))->trigger();
    EXPECT_TRUE(page->makeButton()->isEnabled());
    page->makeButton()->click();
    EXPECT_EQ(page->makeEdit()->text(), QStringLiteral("VOLVO"));
    page->bodyEdit()->setText(QStringLiteral("yv1abc"));
    page->action(QStringLiteral("actionCarPost"))->trigger();
    ASSERT_EQ(page->cars().size(), 1);
    EXPECT_EQ(page->cars()[0].carNr, QStringLiteral("YV1ABC"));
    EXPECT_FALSE(page->isEditing());
}

INSTANTIATE_ENGINES(TformClientsTest);
