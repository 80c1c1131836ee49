/*
 * Checks how a search panel reloads its price grid after another connection changes the store
 * underneath it. SetUp fills the demo shop and opens a second connection. It then searches one
 * number, puts the cursor on the third price row, and only after that has the other connection
 * write a new offer, so nothing shows until a refresh reads it. One test feeds change topics
 * through refreshGrids to see which of them trigger a reread. The other refreshes directly and
 * follows where the cursor and the selection land.
 */
#include "CatalogueFixture.h"

#include "support/RecordingDialogs.h"
#include "support/TestStore.h"

#include "apps/gui/LiveRefreshWiring.h"
#include "catalogue/OwnStockModel.h"
#include "catalogue/PriceTableModel.h"
#include "catalogue/ui/SearchPanel.h"
#include "demo/DemoShop.h"
#include "shell/Config.h"
#include "store/ChangeFeed.h"

#include <QItemSelectionModel>
#include <QTableView>

// Another workstation adds a cheaper offer of the variant the search panel shows: the price grid reads it
// and its cursor stays on the row the user stood on.
class SearchPanelRefreshTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        DemoShop::fill(store(), DemoShop::users(QStringLiteral("x")));
        // The second connection writes behind the panel's back, so the panel only learns of the
        // change through a refresh.
        other = db().connect();
        p = std::make_unique<SearchPanel>(store(), ActingUser{{}, QStringLiteral("M")}, dialogs, config);
        p->resize(1000, 600);
        p->show();
        p->runSearch(QStringLiteral("W71275"));
        ASSERT_EQ(p->priceModel()->rowCount(), 3);
        // The cursor sits on row 2 in the Name column, and the refresh tests expect it to follow
        // this row.
        p->priceView()->setCurrentIndex(p->priceModel()->index(2, PriceTableModel::Name));
        ASSERT_EQ(p->priceModel()->rowAt(2).partNumber, QStringLiteral("W 712/75"));
        const PriceRow &first = p->priceModel()->rowAt(0);
        // Supplier, group and cross number are copied from row 0 so that the new price falls into
        // the same variant's list; after a refresh the test expects it at row 0.
        Fixture::price(*other, first.supplier, QStringLiteral("AAA-1"), first.groupCode, first.crossNumber, "0.01");
    }

    QString currentPart() const
    {
        // Reads the part number under the view's current index through the model, so a check tests
        // the data and not just a row number.
        return p->priceModel()->rowAt(p->priceView()->currentIndex().row()).partNumber;
    }

    RecordingDialogs dialogs;
    Config config;
    std::unique_ptr<Store> other;
    std::unique_ptr<SearchPanel> p;
};

TEST_P(SearchPanelRefreshTest, OnlyTheTopicsOfTheGridsReadThemAgain)
{
    // Order matters here: the client-topic case must run first, because once the prices case has
    // reread the grid it stays at four rows.
    const struct {
        QSet<QString> topics;
        int rows;
    } cases[] = {
        {{ChangeTopic::client(42)}, 3},
        {{ChangeTopic::prices()}, 4},
    };
    for (const auto &c : cases) {
        // The same 42 goes to ChangeTopic::client and as the last argument, with the third
        // argument null; a client topic leaves the grid at three rows, while the prices topic
        // rereads it and shows the fourth row.
        refreshGrids(c.topics, p.get(), nullptr, 42);
        EXPECT_EQ(p->priceModel()->rowCount(), c.rows) << c.topics.values().join(u',').toStdString();
    }
}

TEST_P(SearchPanelRefreshTest, TheCursorAndSelectionStayOnTheirRow)
{
    // The refresh after the outside insert turns 3 rows into 4 with the new one on top, so the
    // cursor moves from row 2 to row 3 and keeps the Name column.
    p->refreshGrids();
    ASSERT_EQ(p->priceModel()->rowCount(), 4);
    EXPECT_EQ(p->priceModel()->rowAt(0).partNumber, QStringLiteral("AAA-1"));
    EXPECT_EQ(p->priceView()->currentIndex().row(), 3);
    EXPECT_EQ(p->priceView()->currentIndex().column(), int(PriceTableModel::Name));
    EXPECT_EQ(currentPart(), QStringLiteral("W 712/75"));
    const QModelIndexList selected = p->priceView()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 3);
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // The row the cursor stood on is gone: the cursor stays where it was, on the row now there.
    other->execute(QStringLiteral("DELETE FROM price WHERE PARTNUMBER = 'W 712/75'"));
    // Three rows remain after the delete, the new offer and two original rows, so the expected row
    // 2 is now the last one.
    p->refreshGrids();
    ASSERT_EQ(p->priceModel()->rowCount(), 3);
    EXPECT_EQ(p->priceView()->currentIndex().row(), 2);
}

// Instantiates these TEST_P cases for each parameter INSTANTIATE_ENGINES supplies; SetUp returns
// early where the fixture reports the case skipped.
INSTANTIATE_ENGINES(SearchPanelRefreshTest);
