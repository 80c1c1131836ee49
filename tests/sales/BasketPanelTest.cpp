/*
 * Tests the sales basket panel through its named actions, for each parameter of the parameterized
 * suite. The fixture builds a panel for a current client, logs in a manager and replaces the
 * quantity prompt with a recorder. That recorder logs each prompt and returns queued answers. Each
 * test then fires actions as a user would and checks the grid cells, the total box, the dialog
 * logs and the rows kept in the store.
 */
#include "SalesFixture.h"

#include "sales/CurrentClient.h"
#include "sales/ui/BasketPanel.h"
#include "sales/ui/TSpinDlg.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {
// The actions that work on a basket line; each must be disabled while the basket is empty and
// enabled once it holds a line.
const char *lineActions[] = {"actionPreorderEdit", "actionPreorderEditDiscount", "actionPreorderDelete",
                             "actionPreorderClear", "actionPreorderRefresh"};
}

class BasketPanelTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // A skipped fixture returns before the panel is built, so `panel` stays null and the test
        // body must not run.
        if (IsSkipped())
            return;
        // The client id is set before the panel is built, because the panel is constructed with
        // this client.
        client.setId(person);
        panel = std::make_unique<BasketPanel>(store(), dialogs, client);
        // Each prompt is logged as "label initial min-max", e.g. "Скидка 10 0-25". It returns the
        // next queued answer, or the initial value when the queue is empty, as if the default were
        // confirmed.
        panel->setNumberAsker([this](QWidget *, const QString &label, int initial, int min, int max) {
            asked << QStringLiteral("%1 %2 %3-%4").arg(label).arg(initial).arg(min).arg(max);
            return answers.isEmpty() ? initial : answers.takeFirst();
        });
        panel->setUser(manager());
        panel->show();
    }
    QAction *act(const char *name) { return panel->action(QString::fromLatin1(name)); }
    QString cell(int row, int column) { return panel->grid()->model()->index(row, column).data().toString(); }
    void insert(const PriceLine &line)
    {
        // This is the same path a user takes: choose a price row, then fire the insert action.
        panel->setCurrentPriceLine(line);
        act("actionPreorderInsertPrice")->trigger();
    }

    // Collects the texts of infos, warnings, questions and errors that the panel shows.
    FakeDialogs dialogs;
    CurrentClient client;
    std::unique_ptr<BasketPanel> panel;
    // Prompts in call order; `answers` is consumed front first.
    QStringList asked;
    QList<int> answers;
};

TEST_P(BasketPanelTest, ActionsCaptionsAndTheEmptyBasket)
{
    QStringList captions, hints;
    for (QAction *a : panel->basketActions()) {
        captions << a->text();
        hints << a->statusTip();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("В корзину"), QStringLiteral("Кол-во"), QStringLiteral("Скидка"),
                                     QStringLiteral("Удалить"), QStringLiteral("Очистить"), QStringLiteral("Пересчет")}));
    EXPECT_EQ(hints.first(), QStringLiteral("Добавить текущее наименование в корзину заказов"));
    EXPECT_EQ(panel->totalEdit()->text(), QStringLiteral("0,00 грн."));
    for (const char *name : lineActions)
        EXPECT_FALSE(act(name)->isEnabled()) << name;
    EXPECT_FALSE(act("actionPreorderInsertPrice")->isEnabled()); // no price row yet
    // The main window's own action of the same name follows the basket's state and runs it.
    QAction outer;
    outer.setObjectName(QStringLiteral("actionPreorderEdit"));
    panel->bindAction(&outer);
    EXPECT_FALSE(outer.isEnabled());
    panel->setCurrentPriceLine(lamp());
    EXPECT_TRUE(act("actionPreorderInsertPrice")->isEnabled());
    act("actionPreorderInsertPrice")->trigger();
    for (const char *name : lineActions)
        EXPECT_TRUE(act(name)->isEnabled()) << name;
    EXPECT_TRUE(outer.isEnabled());
    // The insert above got no answer and kept the initial 1. The outer action runs the quantity
    // edit, whose prompt starts at that 1, and 6 is stored.
    answers = {6};
    outer.trigger();
    EXPECT_EQ(asked.last(), QStringLiteral("Колличество 1 1-10000"));
    EXPECT_EQ(panel->view().lines.value(0).count, 6);
    // Clearing empties the basket, and the bound outer action follows it back to disabled.
    act("actionPreorderClear")->trigger();
    EXPECT_FALSE(outer.isEnabled());
    EXPECT_EQ(panel->totalEdit()->text(), QStringLiteral("0,00 грн."));
    for (const char *name : lineActions)
        EXPECT_FALSE(act(name)->isEnabled()) << name;
}

TEST_P(BasketPanelTest, CancellingTheQuantityDialogAddsOneAndAPartAlreadyThereIsOnlyReported)
{
    panel->setNumberAsker(&TSpinDlg::ask); // the real dialog, cancelled with Escape
    QString caption, range;
    // A zero-delay timer fires inside the modal loop of the dialog that `insert` opens. A failed
    // ASSERT here only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TSpinDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        caption = dlg->windowTitle();
        range = dlg->rangeLabel()->text();
        // The value 25 is typed but then cancelled with Escape, so the line is added with quantity
        // 1, not 25.
        dlg->spinBox()->setValue(25);
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    int focusRequests = 0;
    QObject::connect(panel.get(), &BasketPanel::partSearchFocusRequested, [&] { ++focusRequests; });
    insert(oilFilter());
    EXPECT_EQ(caption, QStringLiteral("Введите  значение"));
    EXPECT_EQ(range, QStringLiteral("(1 - 10000)"));
    ASSERT_EQ(panel->view().lines.size(), 1);
    EXPECT_EQ(panel->view().lines[0].count, 1);
    EXPECT_EQ(cell(0, 6), QStringLiteral("1"));

    // Enter confirms what was typed.
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<TSpinDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->spinBox()->selectAll();
        QTest::keyClicks(dlg->spinBox(), QStringLiteral("7"));
        QTest::keyClick(dlg->spinBox(), Qt::Key_Return);
    });
    insert(lamp());
    // The stored quantity is read back from the store by key, not from the grid.
    EXPECT_EQ(PreorderBasket::count(store(), manager(), {QStringLiteral("H7"), QStringLiteral("LAMPS"), QStringLiteral("AVT")}), 7);

    // The same part again: nothing asked, nothing added, the box says so; the quantity stays.
    panel->setNumberAsker([](QWidget *, const QString &, int, int, int) -> int {
        ADD_FAILURE() << "quantity asked for a part already in the basket";
        return 3;
    });
    insert(oilFilter());
    EXPECT_EQ(dialogs.infos, QStringList{QStringLiteral("Указанный товар уже есть в корзине!\rПросто измените колличество.")});
    EXPECT_EQ(panel->view().lines.size(), 2);
    EXPECT_EQ(PreorderBasket::count(store(), manager(), {QStringLiteral("W712"), QStringLiteral("FILTERS"), QStringLiteral("AVT")}), 1);
    // One focus request per insert, the duplicate included: 3 inserts give 3.
    EXPECT_EQ(focusRequests, 3);
}

TEST_P(BasketPanelTest, TheSearchBoxChangesTheClientButPricesOnlyAfterRecompute)
{
    answers = {2};
    insert(oilFilter()); // 120.35 x 2 for Иванов, no discount
    EXPECT_EQ(panel->totalEdit()->text(), QStringLiteral("240,70 грн."));
    for (const QChar ch : QStringLiteral("мот")) // typed letter by letter (Cyrillic has no test key codes)
        panel->clientSearch()->insert(ch);
    // Each typed letter narrows the search; after "мот" the client switches to Мотор.
    EXPECT_EQ(client.id(), motor);
    EXPECT_EQ(panel->clientName()->text(), QStringLiteral("Мотор"));
    // The row keeps the price computed for the previous client until a recompute.
    EXPECT_EQ(cell(0, 5), QStringLiteral("120,35 грн."));
    EXPECT_EQ(panel->grid()->model()->index(0, 5).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(panel->totalEdit()->text(), QStringLiteral("240,70 грн."));
    // Recompute applies the new client's 10% discount for the group: 120.35 × 0.9 = 108.315 per
    // item, times 2.
    act("actionPreorderRefresh")->trigger();
    EXPECT_EQ(cell(0, 4), QStringLiteral("10"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("108,32 грн.")); // 108.315 shown to the kopeck
    EXPECT_EQ(panel->totalEdit()->text(), QStringLiteral("216,63 грн.")); // 216.63 exactly
}

TEST_P(BasketPanelTest, QuantityAndDiscountEditsAndZeroDiscountDeletesTheClientsRow)
{
    // Мотор is the client from the start, so the discount prompt opens at its stored 10.
    client.setId(motor);
    answers = {1};
    insert(oilFilter());
    answers = {4};
    act("actionPreorderEdit")->trigger();
    EXPECT_EQ(asked.last(), QStringLiteral("Колличество 1 1-10000"));
    EXPECT_EQ(cell(0, 6), QStringLiteral("4"));

    // 26 is above the allowed 25, so a warning is shown and the stored discount stays 10.
    answers = {26};
    act("actionPreorderEditDiscount")->trigger();
    EXPECT_EQ(asked.last(), QStringLiteral("Скидка 10 0-25"));
    EXPECT_EQ(dialogs.warnings, QStringList{QStringLiteral("Для этой группы скидка должна быть от 0% до 25% !")});
    EXPECT_EQ(storedDiscount(motor, "FILTERS", "AVT"), 10);

    // A zero discount asks for confirmation and then removes the client's row. storedDiscount
    // reports a missing row as -1, and the row goes back to the list price.
    answers = {0};
    act("actionPreorderEditDiscount")->trigger();
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("Вы действительно хотите удалить скидку\rФильтры ?")});
    EXPECT_EQ(storedDiscount(motor, "FILTERS", "AVT"), -1);
    EXPECT_EQ(cell(0, 4), QString());
    EXPECT_EQ(cell(0, 5), QStringLiteral("120,35 грн."));

    // Deleting the only line leaves the basket empty without any error dialog.
    act("actionPreorderDelete")->trigger();
    EXPECT_TRUE(panel->view().lines.isEmpty());
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_P(BasketPanelTest, AnAccountantHasNoBasket)
{
    // With an accountant the panel is hidden and every basket action is hidden and disabled.
    panel->setUser(accountant());
    EXPECT_FALSE(panel->isVisible());
    for (QAction *a : panel->basketActions()) {
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
    // A direct call, not an action trigger, still writes no preorder row.
    panel->insertPrice(oilFilter());
    EXPECT_EQ(count(store(), QStringLiteral("preorder")), 0);
}

// Runs every TEST_P above once for each parameter the macro supplies.
INSTANTIATE_ENGINES(BasketPanelTest);
