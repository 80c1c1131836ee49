/*
 * Drives the minimum-stock window as a manager: choosing a supplier, adding a row through part
 * lookup and group pick, editing its count, ordering, and deleting the row. SetUp stores two price
 * rows for AVT part F1, in groups FILTERS and OIL, before the window is built, so looking up F1
 * gives two picks. Messages are captured by the recording dialogs object, whose answer field
 * decides questions.
 */
#include "PurchasingFixture.h"

#include "purchasing/ui/TformMinSklad.h"
#include "support/RecordingDialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

class TformMinSkladTest : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        if (IsSkipped())
            return;
        priceRow(QStringLiteral("AVT"), QStringLiteral("F1"), QStringLiteral("FILTERS"), QStringLiteral("Фильтр"), 2, 0);
        priceRow(QStringLiteral("AVT"), QStringLiteral("F1"), QStringLiteral("OIL"), QStringLiteral("Фильтр масла"), 0, 0);
        window = std::make_unique<TformMinSklad>(store(), dialogs);
        window->setUser(manager());
        window->setToday(today);
    }
    // Actions are looked up by their object name.
    QAction *action(const char *name) { return window->action(QString::fromLatin1(name)); }

    RecordingDialogs dialogs;
    std::unique_ptr<TformMinSklad> window;
};

TEST_P(TformMinSkladTest, AddLookUpSaveAndOrderFromTheWindow)
{
    ASSERT_EQ(window->suppliers()->topLevelItemCount(), 2);
    EXPECT_EQ(window->suppliers()->topLevelItem(0)->text(0), QStringLiteral("Автотехника"));
    // Ordering needs a selected supplier.
    action("actionMinSkladOrder")->trigger();
    EXPECT_EQ(dialogs.informations.last(), QStringLiteral("Для заказа выберите поставщика!"));

    window->selectSupplier(QStringLiteral("AVT"));
    action("actionMinSkladAdd")->trigger();
    EXPECT_TRUE(window->isEditing());
    // While a row is in edit, ordering is disabled and saving is enabled.
    EXPECT_FALSE(action("actionMinSkladOrder")->isEnabled());
    EXPECT_TRUE(action("actionMinSkladPost")->isEnabled());

    // Saving before a part is found is refused and the row stays in edit.
    action("actionMinSkladPost")->trigger();
    EXPECT_EQ(dialogs.warnings.last(), QStringLiteral("Невозможно сохранить изменения:\rУказан несуществующий товар."));
    EXPECT_TRUE(window->isEditing());

    QTest::keyClicks(window->partEdit(), QStringLiteral("ZZ"));
    QTest::keyClick(window->partEdit(), Qt::Key_Return);
    EXPECT_EQ(dialogs.warnings.last(), QStringLiteral("Товар не найден!"));
    window->partEdit()->clear();
    QTest::keyClicks(window->partEdit(), QStringLiteral("F1"));
    QTest::keyClick(window->partEdit(), Qt::Key_Return);
    ASSERT_EQ(window->picks()->rowCount(), 2);
    // Row 0 is the FILTERS group, so the saved row shows its name "Фильтр" and count 3.
    window->picks()->setCurrentCell(0, 0); // FILTERS
    window->countEdit()->setValue(3);
    action("actionMinSkladPost")->trigger();
    EXPECT_FALSE(window->isEditing());
    ASSERT_EQ(window->grid()->rowCount(), 1);
    EXPECT_EQ(window->grid()->item(0, 1)->text(), QStringLiteral("Фильтр"));
    EXPECT_EQ(window->grid()->item(0, 3)->text(), QStringLiteral("3"));

    action("actionMinSkladEdit")->trigger();
    window->countEdit()->setValue(4);
    action("actionMinSkladPost")->trigger();
    EXPECT_EQ(window->grid()->item(0, 3)->text(), QStringLiteral("4"));

    // With the minimum set to 4, ordering leaves four units in state Z and the stock figure for
    // AVT F1 at -2.
    action("actionMinSkladOrder")->trigger();
    EXPECT_EQ(dialogs.informations.last(),
              QStringLiteral("Товар добавлен к заказу на склад.\rНе забудьте выгрузить и отправить заказы!"));
    EXPECT_EQ(unitStates(), QStringLiteral("ZZZZ"));
    EXPECT_EQ(stock(QStringLiteral("AVT"), QStringLiteral("F1"), 0), -2);

    // With no main warehouse for the supplier and a raised minimum, ordering reports an error and
    // adds no further Z units.
    store().execute(QStringLiteral("UPDATE sklady SET MAIN = FALSE"));
    store().execute(QStringLiteral("UPDATE minsklad SET MINCOUNT = 5"));
    action("actionMinSkladOrder")->trigger();
    EXPECT_EQ(dialogs.errors.last(),
              QStringLiteral("Ошибка при добавлении товара к заказу на склад:\r\rНе задан главный склад поставщика!"));
    EXPECT_EQ(unitStates(), QStringLiteral("ZZZZ"));

    // The question is answered yes, so the row is deleted from the grid.
    dialogs.answer = true;
    action("actionMinSkladDelete")->trigger();
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("Вы действительно хотите удалить строку\rF1 --> Фильтр ?"));
    EXPECT_EQ(window->grid()->rowCount(), 0);
}

INSTANTIATE_ENGINES(TformMinSkladTest);
