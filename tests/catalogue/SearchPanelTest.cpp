/*
 * Drives the search panel as a user would. typeSearch clears the number box, focuses it and types
 * keys plus Return; the tests then read the variant list, the price and own-stock models, the
 * search history and the config. The panel() helper builds one panel per user level over the demo
 * shop. It routes balloon messages into the balloons and balloonControls lists and waits for the
 * window to become active, because typed keys only arrive through the focus widget. Config is
 * shared by every panel in one test, so options one panel writes back are what the next one reads.
 * A plain test at the end pages a price model over SQLite without any panel.
 */
#include "support/RecordingDialogs.h"
#include "support/TestStore.h"

#include "catalogue/OwnStockModel.h"
#include "catalogue/PriceTableModel.h"
#include "catalogue/ui/SearchPanel.h"
#include "store/RowWriter.h"
#include "demo/DemoShop.h"
#include "shell/Config.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

class SearchPanelTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        DemoShop::fill(store(), DemoShop::users(QStringLiteral("x")));
    }
    std::unique_ptr<SearchPanel> panel(const QString &level)
    {
        auto p = std::make_unique<SearchPanel>(store(), ActingUser{{}, level}, dialogs, config);
        // Balloons are recorded instead of shown, with text and target control at matching
        // positions, so a test can check which widget a message was aimed at.
        p->setBalloonFunction([this](const QString &text, BalloonKind, QWidget *control) {
            balloons << text;
            balloonControls << control;
        });
        p->resize(1000, 600);
        p->show();
        p->activateWindow();
        // This is EXPECT rather than ASSERT because ASSERT cannot be used in a helper that returns
        // a value; a window that never activates still returns the panel, and later focus checks
        // fail.
        EXPECT_TRUE(QTest::qWaitForWindowActive(p.get()));
        return p;
    }
    // Keys go where the X server sends them: to the focus widget, which for the editable number box is the
    // combo box itself, not its inner line edit.
    void typeSearch(SearchPanel &p, const QString &text)
    {
        p.searchBox()->lineEdit()->clear();
        p.searchBox()->setFocus();
        // An ASSERT failure here returns from this helper only, and the calling test goes on
        // without the keys typed.
        ASSERT_EQ(QApplication::focusWidget(), p.searchBox());
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    RecordingDialogs dialogs;
    Config config;
    QStringList balloons;
    QList<QWidget *> balloonControls;
};

TEST_P(SearchPanelTest, TypedNumberShowsVariantPricesAndOwnStock)
{
    auto p = panel(QStringLiteral("M"));
    typeSearch(*p, QStringLiteral("w 712/75"));
    EXPECT_EQ(p->searchBox()->currentText(), QStringLiteral("W 712/75")); // letters forced to upper case
    EXPECT_EQ(p->foundLabel()->text(), QStringLiteral("Ok"));
    ASSERT_EQ(p->variantList()->count(), 1);
    EXPECT_EQ(p->variantList()->item(0)->text(), QStringLiteral("0000000001"));
    EXPECT_TRUE(balloons.isEmpty());
    PriceTableModel *prices = p->priceModel();
    ASSERT_EQ(prices->rowCount(), 3);
    EXPECT_EQ(prices->rowAt(0).partNumber, QStringLiteral("0 451 103 316"));
    EXPECT_EQ(prices->rowAt(2).partNumber, QStringLiteral("W 712/75"));
    // A successful search moves focus to the price grid. The check is waived when the window is no
    // longer active, since focus is not reported then.
    EXPECT_TRUE(p->priceView()->hasFocus() || !p->isActiveWindow());

    // Own units of the family: free stock and a reservation, the reservation in blue.
    OwnStockModel *own = p->ownStockModel();
    ASSERT_GE(own->rowCount(), 1);
    bool sawReserved = false;
    for (int r = 0; r < own->rowCount(); ++r) {
        const QString where = own->data(own->index(r, OwnStockModel::Where), Qt::DisplayRole).toString();
        // The Where text marks the reservation row, and only that row is checked for a blue
        // foreground in column 0.
        if (where == QStringLiteral("на клиенте")) {
            sawReserved = true;
            EXPECT_EQ(own->data(own->index(r, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        }
    }
    EXPECT_TRUE(sawReserved);

    // The same number with other punctuation: one history entry.
    typeSearch(*p, QStringLiteral("W71275"));
    // The earlier spelling "w 712/75" and "W71275" count as one number, so the latest spelling
    // replaces the entry and the combo box keeps one item.
    EXPECT_EQ(p->history().entries(), QStringList{QStringLiteral("W71275")});
    EXPECT_EQ(p->searchBox()->count(), 1);
    p->saveHistory();
    // saveHistory writes the single entry under SearchNr0.
    EXPECT_EQ(config.value(QStringLiteral("SearchNr0")).toString(), QStringLiteral("W71275"));

    // Nothing found: the grids keep what they showed.
    typeSearch(*p, QStringLiteral("QQQ"));
    EXPECT_EQ(p->foundLabel()->text(), QStringLiteral("не найден"));
    // This is the same model object taken before the miss; a search that finds nothing leaves its
    // rows as they were.
    EXPECT_EQ(prices->rowCount(), 3);
}

TEST_P(SearchPanelTest, SeveralVariantsShowTheBalloonAtTheList)
{
    auto p = panel(QStringLiteral("A"));
    // A single digit matches more than one variant, which raises exactly one balloon aimed at the
    // variant list.
    typeSearch(*p, QStringLiteral("0"));
    ASSERT_GT(p->variantList()->count(), 1);
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons.first(), QStringLiteral("Имеется несколько замен"));
    EXPECT_EQ(balloonControls.first(), p->variantList());
    // Clicking another variant shows its rows.
    const QString second = p->variantList()->item(1)->text();
    // showVariant switches the price model to the named variant without a new search.
    p->showVariant(second);
    EXPECT_EQ(p->priceModel()->variant(), second);
}

TEST_P(SearchPanelTest, ViewOptionsAndLevels)
{
    // All three options are switched on before any panel exists, to see which ones survive each
    // level's restore.
    config.setValue(QStringLiteral("ShowPrice"), true);
    config.setValue(QStringLiteral("ShowWH1"), true);
    config.setValue(QStringLiteral("ShowWH6"), true);
    {
        // A manager never sees purchase prices; restoring stores the option as off.
        auto m = panel(QStringLiteral("M"));
        EXPECT_FALSE(m->priceFieldPriceAction()->isVisible());
        EXPECT_TRUE(m->priceView()->isColumnHidden(PriceTableModel::Price));
        EXPECT_FALSE(config.value(QStringLiteral("ShowPrice")).toBool());
        EXPECT_FALSE(m->changeGroupAction()->isVisible());
    }
    // The option is switched back on because the manager's panel stored it as off.
    config.setValue(QStringLiteral("ShowPrice"), true);
    auto p = panel(QStringLiteral("D"));
    EXPECT_FALSE(p->priceView()->isColumnHidden(PriceTableModel::Price));
    // WH1 is the warehouse in Харьков, shown in the second warehouse slot (VIEWINDEX 1).
    EXPECT_TRUE(p->priceFieldWarehouseAction(1)->isChecked());
    EXPECT_EQ(p->priceFieldWarehouseAction(1)->text(), QStringLiteral("Склад Харьков"));
    EXPECT_EQ(p->priceModel()->headerData(PriceTableModel::FirstWarehouse + 1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Харьков"));
    EXPECT_FALSE(p->priceView()->isColumnHidden(PriceTableModel::FirstWarehouse + 1));
    // Warehouse actions are indexed by warehouse number, while columns use FirstWarehouse plus the
    // view slot; column FirstWarehouse itself stays hidden.
    EXPECT_TRUE(p->priceView()->isColumnHidden(PriceTableModel::FirstWarehouse));
    // No warehouse WH6: its action cannot be checked.
    EXPECT_FALSE(p->priceFieldWarehouseAction(6)->isChecked());
    // Triggering the action does not check it either while the warehouse is absent.
    p->priceFieldWarehouseAction(6)->trigger();
    EXPECT_FALSE(p->priceFieldWarehouseAction(6)->isChecked());

    QSignalSpy filter(p.get(), &SearchPanel::priceFilterChanged);
    typeSearch(*p, QStringLiteral("LX1211"));
    EXPECT_EQ(p->priceModel()->rowCount(), 2);
    // Turning the stock filter on saves Exists as true and emits one change whose second argument
    // is the caption. Both rows found have stock, so the count stays at 2.
    p->priceFilterAction()->trigger();
    EXPECT_TRUE(config.value(QStringLiteral("Exists")).toBool());
    ASSERT_EQ(filter.size(), 1);
    EXPECT_EQ(filter.at(0).at(1).toString(), QStringLiteral("Наличие"));
    for (int r = 0; r < p->priceModel()->rowCount(); ++r)
        EXPECT_TRUE(p->priceModel()->rowAt(r).inStock());
    EXPECT_EQ(p->priceModel()->rowCount(), 2);
    // The filter stays on for later searches, so only one of this number's rows remains.
    typeSearch(*p, QStringLiteral("6PK1150"));
    EXPECT_EQ(p->priceModel()->rowCount(), 1);  // CONTITECH has nothing anywhere
}

TEST_P(SearchPanelTest, EnterOnThePriceGridAsksForTheBasket)
{
    auto m = panel(QStringLiteral("M"));
    QSignalSpy spy(m.get(), &SearchPanel::basketRequested);
    typeSearch(*m, QStringLiteral("OC90"));
    m->priceView()->setFocus();
    // A release left over from Enter confirming another dialog asks for nothing; the press does.
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(spy.size(), 0);
    // The full click emits one request whose PriceRow is the first row of this search.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<PriceRow>().partNumber, QStringLiteral("0 451 103 316"));

    // Level B gets the same grid, but Enter sent straight to the view asks for nothing.
    auto b = panel(QStringLiteral("B"));
    QSignalSpy none(b.get(), &SearchPanel::basketRequested);
    typeSearch(*b, QStringLiteral("OC90"));
    QTest::keyClick(b->priceView(), Qt::Key_Return);
    EXPECT_EQ(none.size(), 0);
}

INSTANTIATE_ENGINES(SearchPanelTest);

TEST(PriceModelPaging, WholeListIsFetchedPageByPage)
{
    TestStore db(Engine::Sqlite);
    // 450 rows share supplier S and group G. Only row 7 gets a different cross number, and the
    // model leaves that row out.
    for (int i = 0; i < 450; ++i)
        RowWriter::insert(db.store(), QStringLiteral("price"),
                          {{QStringLiteral("SUPPLIER"), QStringLiteral("S")},
                           {QStringLiteral("PARTNUMBER"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("G")},
                           {QStringLiteral("CROSSNUMBER"), i == 7 ? QStringLiteral("0000000000") : QStringLiteral("0000000001")}});
    PriceTableModel m(db.store());
    m.reload();
    // reload fetches only the first page. The canFetchMore and fetchMore loop pulls the rest, as a
    // view would while scrolling.
    EXPECT_EQ(m.rowCount(), PriceTableModel::PageSize);
    while (m.canFetchMore({}))
        m.fetchMore({});
    EXPECT_EQ(m.rowCount(), 449); // the retired row is never shown
    EXPECT_EQ(m.rowAt(448).partNumber, QStringLiteral("P0449"));
    // findRow returns the model row. P0300 was insert 300; with P0007 missing it moves one place
    // up, to 299. Likewise P0449 ends at 448.
    EXPECT_EQ(m.findRow(QStringLiteral("S"), QStringLiteral("P0300"), QStringLiteral("G")), 299);
}
