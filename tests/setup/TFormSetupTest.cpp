/*
 * Drives the setup window TFormSetup through its pages as a user would, over a store filled with
 * demo shop data whose users all have the password "x". RecordingDialogs collects errors,
 * warnings, questions and information messages instead of showing them, so tests can check the
 * exact text and whether anything was asked. The tests cover the tab order and which tabs a
 * manager may open, the user page's edit flow after wrong passwords, a director's limits on the
 * Admin row, the actions that copy firm details, and the city and supplier directory pages. They
 * also check that suppliers are written and deleted by their key.
 */
#include "support/RecordingDialogs.h"
#include "support/TestStore.h"

#include "demo/DemoShop.h"
#include "shell/setup/UserAccounts.h"
#include "shell/ui/setup/DirectoryModel.h"
#include "shell/ui/setup/DirectoryPage.h"
#include "shell/ui/setup/FirmFieldsPage.h"
#include "shell/ui/setup/TFormSetup.h"
#include "shell/ui/setup/UsersPage.h"
#include "shell/ui/setup/SuppliersPage.h"
#include "store/SqlQuery.h"
#include <QCheckBox>
#include <QListView>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

class TFormSetupTest : public EngineTest
{
protected:
    // When the engine is not available the base SetUp skips the test, and the demo data must not
    // be loaded into a store that does not exist.
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        DemoShop::fill(store(), DemoShop::users(QStringLiteral("x")));
    }
    // Shared by every window a test creates, so the lists build up across calls and tests check
    // the last entry or the whole list.
    RecordingDialogs dialogs;
};

TEST_P(TFormSetupTest, PagesInOrderAndClosedToManagers)
{
    // Opens the window as a manager, level M.
    TFormSetup m(store(), {QStringLiteral("ivanov"), QStringLiteral("M")}, dialogs);
    const QStringList titles = {QStringLiteral("Общие"), QStringLiteral("Поставщики"), QStringLiteral("Автомобили"),
                                QStringLiteral("Пользователи"), QStringLiteral("Склад"), QStringLiteral("Регионы"),
                                QStringLiteral("Параметры"), QStringLiteral("Фирмы"), QStringLiteral("Города")};
    ASSERT_EQ(m.tabs()->count(), titles.size());
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(m.tabs()->tabText(i), titles[i]);
    // Tabs 0, 6 and 7 (general, parameters, firms) are disabled for a manager.
    for (int i : {0, 6, 7})
        EXPECT_FALSE(m.tabs()->isTabEnabled(i)) << i;
    m.setPage(TFormSetup::Users);
    EXPECT_EQ(m.tabs()->currentIndex(), 3);
    m.show();
    // A manager sees only himself and may change only his password.
    UsersPage *users = m.usersPage();
    // The grid is filtered to the manager's own row.
    ASSERT_EQ(users->grid()->model()->rowCount(), 1);
    EXPECT_TRUE(users->editButton()->isEnabled());
    EXPECT_FALSE(users->addButton()->isEnabled());
    // The name is locked while the old-password field opens, since a manager may change only his
    // password.
    users->beginEdit(false);
    EXPECT_FALSE(users->nameEdit()->isEnabled());
    EXPECT_TRUE(users->oldPasswordEdit()->isEnabled());
    users->oldPasswordEdit()->setText(QStringLiteral("bad"));
    users->newPassword1Edit()->setText(QStringLiteral("n1"));
    users->newPassword2Edit()->setText(QStringLiteral("n1"));
    users->save();
    // After a wrong old password the old field is cleared, the new ones are kept and editing goes
    // on.
    EXPECT_EQ(dialogs.errors, QStringList{UserAccounts::oldPasswordWrongText()});
    EXPECT_TRUE(users->oldPasswordEdit()->text().isEmpty());
    EXPECT_EQ(users->newPassword1Edit()->text(), QStringLiteral("n1"));
    EXPECT_TRUE(users->editing());
    users->oldPasswordEdit()->setText(QStringLiteral("x"));
    users->newPassword2Edit()->setText(QStringLiteral("n2"));
    users->save();
    // With the right old password but a differing pair, both new fields are cleared.
    EXPECT_EQ(dialogs.errors.last(), UserAccounts::newPasswordsText());
    EXPECT_TRUE(users->newPassword1Edit()->text().isEmpty());
    EXPECT_TRUE(users->newPassword2Edit()->text().isEmpty());
    users->newPassword1Edit()->setText(QStringLiteral("n3"));
    users->newPassword2Edit()->setText(QStringLiteral("n3"));
    users->oldPasswordEdit()->setText(QStringLiteral("x"));
    users->save();
    // A full valid triple ends editing and locks the password field again.
    EXPECT_FALSE(users->editing());
    EXPECT_FALSE(users->oldPasswordEdit()->isEnabled());
}

TEST_P(TFormSetupTest, DirectorCannotTouchAdminRow)
{
    TFormSetup d(store(), {QStringLiteral("director"), QStringLiteral("D")}, dialogs);
    d.show();
    UsersPage *users = d.usersPage();
    auto *model = users->grid()->model();
    // The director sees all five demo users, Admin included.
    ASSERT_EQ(model->rowCount(), 5);
    for (int r = 0; r < model->rowCount(); ++r) {
        users->grid()->setCurrentIndex(model->index(r, 0));
        const bool admin = model->index(r, 0).data().toString() == QStringLiteral("Admin");
        // Selecting each row in turn; only the Admin row disables edit, add and delete.
        EXPECT_EQ(users->editButton()->isEnabled(), !admin);
        EXPECT_EQ(users->addButton()->isEnabled(), !admin);
        EXPECT_EQ(users->deleteButton()->isEnabled(), !admin);
    }
}

TEST_P(TFormSetupTest, FirmCopiesAndWarehouseCities)
{
    TFormSetup a(store(), {QStringLiteral("Admin"), QStringLiteral("A")}, dialogs);
    a.show();
    EXPECT_EQ(a.commonPage()->field(QStringLiteral("NAMESHORT"))->text(), QStringLiteral("ТОВ \"Автодеталь\""));
    EXPECT_EQ(a.commonPage()->warehouseBox()->currentText(), QStringLiteral("Киев"));
    // The parameters page shows money with a decimal comma.
    EXPECT_EQ(a.parametersPage()->field(QStringLiteral("TRANSPRASH_W_NDS"))->text(), QStringLiteral("60,00"));

    const qint64 before = count(store(), QStringLiteral("owners"));
    // Triggered twice over a firm already in the directory, the action leaves the owners count
    // unchanged.
    a.common2OwnersAction()->trigger();
    a.common2OwnersAction()->trigger();
    EXPECT_EQ(count(store(), QStringLiteral("owners")), before);
    EXPECT_EQ(dialogs.informations.last(), QStringLiteral("Данные успешно сохранены в справочнике"));

    // Make the second firm active.
    DirectoryPage *owners = a.directoryPage(TFormSetup::Owners);
    QTableView *grid = owners->grid();
    // Finds the firm whose short name starts with the ФОП prefix; if several match, the last one
    // is used.
    int second = -1;
    const int nameCol = owners->model()->column(QStringLiteral("NAMESHORT"));
    for (int r = 0; r < owners->model()->rowCount(); ++r)
        if (owners->model()->index(r, nameCol).data().toString().startsWith(QStringLiteral("ФОП")))
            second = r;
    ASSERT_GE(second, 0);
    grid->setCurrentIndex(owners->model()->index(second, 0));
    ASSERT_TRUE(grid->currentIndex().isValid()) << second << " of " << owners->model()->rowCount();
    // Copies the selected owners row into settings; any recorded errors are printed if the message
    // check fails.
    a.owners2CommonAction()->trigger();
    EXPECT_EQ(dialogs.informations.last(), QStringLiteral("Активные реквизиты изменены успешно")) << dialogs.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.commonPage()->field(QStringLiteral("NAMESHORT"))->text(), QStringLiteral("ФОП Коваленко П.С."));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT NAMESHORT FROM settings")), QStringLiteral("ФОП Коваленко П.С."));

    // The warehouse grid shows cities by name; a new city added on its page is stored with an upper-case code.
    DirectoryPage *sklady = a.directoryPage(TFormSetup::Warehouses);
    // Takes the GORODNAME column if the model has one, otherwise the last column, and expects the
    // header Город.
    EXPECT_EQ(sklady->model()->headerData(sklady->model()->column(QStringLiteral("GORODNAME")) >= 0
                                              ? sklady->model()->column(QStringLiteral("GORODNAME"))
                                              : sklady->model()->columnCount() - 1,
                                          Qt::Horizontal).toString(),
              QStringLiteral("Город"));
    DirectoryPage *cities = a.directoryPage(TFormSetup::Cities);
    // add appends a blank row at the end, which is why the row index is rowCount minus one.
    cities->add();
    const int row = cities->model()->rowCount() - 1;
    cities->model()->setData(cities->model()->index(row, cities->model()->column(QStringLiteral("ID"))), QStringLiteral("lv"), Qt::EditRole);
    cities->model()->setData(cities->model()->index(row, cities->model()->column(QStringLiteral("GORODNAME"))), QStringLiteral("Львов"), Qt::EditRole);
    ASSERT_TRUE(cities->save()) << dialogs.errors.join(QLatin1Char('|')).toStdString();
    // The code was typed as lv and is found as LV.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT GORODNAME FROM gorod WHERE ID = 'LV'")), QStringLiteral("Львов"));
    // A too long name is refused with the store's message, and nothing is written.
    cities->add();
    const int row2 = cities->model()->rowCount() - 1;
    cities->model()->setData(cities->model()->index(row2, cities->model()->column(QStringLiteral("GORODNAME"))),
                             QStringLiteral("Очень длинное название города"), Qt::EditRole);
    // save returns false and records an error. cancel then drops the unsaved row, and the count of
    // five still includes the LV row.
    EXPECT_FALSE(cities->save());
    EXPECT_FALSE(dialogs.errors.isEmpty());
    cities->cancel();
    EXPECT_EQ(count(store(), QStringLiteral("gorod")), 5);
}

// Tests defined below this line in the file are still registered for each engine.
INSTANTIATE_ENGINES(TFormSetupTest);

TEST_P(TFormSetupTest, SuppliersListAndFields)
{
    TFormSetup a(store(), {QStringLiteral("Admin"), QStringLiteral("A")}, dialogs);
    a.show();
    SuppliersPage *page = a.suppliersPage();
    // The list has three suppliers; selecting row 1 fills the fields, and NAME is limited to 40
    // characters.
    ASSERT_EQ(page->list()->model()->rowCount(), 3);
    page->list()->setCurrentIndex(page->list()->model()->index(1, page->list()->modelColumn()));
    auto *name = qobject_cast<QLineEdit *>(page->field(QStringLiteral("NAME")));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Элит-Украина"));
    EXPECT_EQ(name->maxLength(), 40);
    EXPECT_TRUE(page->showBox()->isChecked());

    page->directory()->add();
    auto *code = qobject_cast<QLineEdit *>(page->field(QStringLiteral("SUPPLIER")));
    code->setText(QStringLiteral("new"));
    name->setText(QStringLiteral("Новый поставщик"));
    page->showBox()->click();
    ASSERT_TRUE(page->directory()->save()) << dialogs.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT NAME FROM supplier WHERE SUPPLIER = 'NEW'")),
              QStringLiteral("Новый поставщик"));
    EXPECT_EQ(count(store(), QStringLiteral("supplier"), QStringLiteral("SUPPLIER = 'NEW' AND SHOW = TRUE")), 1);
}

// The supplier page found rows by every column as the grid shows them (a check box, money as text), so a
// delete or an edit matched no row and did nothing; a supplier still named by other tables must stay.
TEST_P(TFormSetupTest, SuppliersAreWrittenByTheirKeyAndOneInUseSaysWhyItStays)
{
    // Adds an unused supplier with a SHOW flag and a numeric RATE, so the grid has both a check
    // box and a number column.
    SqlQuery(store(), QStringLiteral("INSERT INTO supplier (SUPPLIER, NAME, SHOW, RATE) "
                                     "VALUES ('NEW', 'Новый', :show, 1.5)"))
        .bind(QStringLiteral("show"), true)
        .exec();
    // Hides the fixture's count helper and counts only supplier rows that match the given
    // condition.
    const auto count = [this](const QString &where) {
        SqlQuery q(store(), QStringLiteral("SELECT COUNT(*) FROM supplier WHERE ") + where);
        q.exec();
        q.next();
        return q.value(0).toInt();
    };
    TFormSetup m(store(), {QStringLiteral("director"), QStringLiteral("D")}, dialogs);
    m.show();
    DirectoryPage *page = m.directoryPage(TFormSetup::Suppliers);
    DirectoryModel *model = page->model();
    // Looks the row up again each time, because saves and deletes can move rows; returns -1 when
    // the code is gone.
    const auto rowOf = [&](const QString &code) {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, model->column(QStringLiteral("SUPPLIER"))).data().toString() == code)
                return r;
        return -1;
    };

    const int avt = rowOf(QStringLiteral("AVT"));
    ASSERT_GE(avt, 0);
    model->setData(model->index(avt, model->column(QStringLiteral("NOTE"))), QStringLiteral("Звонить до 10"),
                   Qt::EditRole);
    ASSERT_TRUE(page->save());
    EXPECT_EQ(count(QStringLiteral("SUPPLIER = 'AVT' AND NOTE = 'Звонить до 10'")), 1);

    page->grid()->setCurrentIndex(model->index(rowOf(QStringLiteral("AVT")), 0));
    // AVT is still used by a price list: one warning explains why, no question is asked and the
    // row stays.
    page->removeCurrent();
    ASSERT_EQ(dialogs.warnings.size(), 1);
    EXPECT_TRUE(dialogs.warnings.first().contains(QStringLiteral("прайс-лист")))
        << dialogs.warnings.first().toStdString();
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SUPPLIER = 'AVT'")), 1);

    page->grid()->setCurrentIndex(model->index(rowOf(QStringLiteral("NEW")), 0));
    // NEW is unused, so one question is asked. The row is then gone from both the store and the
    // grid, so the recorded answer let the delete go ahead.
    page->removeCurrent();
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("Удалить запись?")});
    EXPECT_EQ(count(QStringLiteral("SUPPLIER = 'NEW'")), 0);
    EXPECT_EQ(rowOf(QStringLiteral("NEW")), -1);
}
