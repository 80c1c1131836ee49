/*
 * Tests the groups directory dialog and the product group change dialog against a store filled
 * with demo shop data. A level "M" user gets a read-only grid with no toolbar and column 3 hidden,
 * while a level "D" user gets the toolbar and edits rows in place through the add and save
 * actions. The group change dialog, opened at level "A", first refuses to accept with no new group
 * chosen. A test hook then picks the group, and accepting moves the product. Warnings and errors
 * land in the shared RecordingDialogs so the tests can assert on them.
 */
#include "support/RecordingDialogs.h"
#include "support/TestStore.h"

#include "catalogue/Groups.h"
#include "catalogue/PartSearch.h"
#include "catalogue/ui/GroupChangeDialog.h"
#include "catalogue/ui/GroupsDialog.h"
#include "demo/DemoShop.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>

class GroupDialogsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // No demo data is written once the base setup has skipped the test.
        if (IsSkipped())
            return;
        // The demo data supplies the groups PODV, BRK and FLT and the price rows the tests below
        // depend on.
        DemoShop::fill(store(), DemoShop::users(QStringLiteral("x")));
    }
    // A fresh recorder for each test, since gtest builds a new fixture per test.
    RecordingDialogs dialogs;
};

TEST_P(GroupDialogsTest, ManagerBrowsesReadOnlyWithoutDiscount)
{
    TFormGroups m(store(), QStringLiteral("M"), dialogs);
    m.show();
    EXPECT_FALSE(m.toolBar()->isVisible());
    // Column 3 holds the discount, which a manager must not see.
    EXPECT_TRUE(m.grid()->isColumnHidden(3));
    EXPECT_EQ(m.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);

    // "Поиск по коду" jumps to the first code at or after the typed text.
    QTest::keyClicks(m.searchEdit(), QStringLiteral("pod"));
    // Typed text is shown uppercased, and "POD" selects PODV as the first code at or after it.
    EXPECT_EQ(m.searchEdit()->text(), QStringLiteral("POD"));
    ASSERT_TRUE(m.currentGroup());
    EXPECT_EQ(m.currentGroup()->code, QStringLiteral("PODV"));
}

TEST_P(GroupDialogsTest, DirectorEditsInPlace)
{
    TFormGroups d(store(), QStringLiteral("D"), dialogs);
    d.show();
    EXPECT_TRUE(d.toolBar()->isVisible());
    EXPECT_FALSE(d.grid()->isColumnHidden(3));
    // The add action appends a row at the end of the model and enters editing, so the test fills
    // the last row.
    d.addAction()->trigger();
    ASSERT_TRUE(d.editing());
    auto *model = qobject_cast<QStandardItemModel *>(d.grid()->model());
    const int row = model->rowCount() - 1;
    // Codes typed in lowercase are stored uppercased, which is why the lookup below uses NEW1 and
    // AVT.
    model->item(row, 0)->setText(QStringLiteral("new1"));
    model->item(row, 1)->setText(QStringLiteral("avt"));
    model->item(row, 2)->setText(QStringLiteral("Новая группа"));
    model->item(row, 3)->setText(QStringLiteral("12"));
    d.saveAction()->trigger();
    // Any failure to save would appear in dialogs.errors, joined here for the failure message.
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('|')).toStdString();
    const std::optional<GroupInfo> g = Groups::find(store(), QStringLiteral("NEW1"), QStringLiteral("AVT"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->discount, 12);
    // After saving, the new row stays the current group in the grid.
    EXPECT_EQ(d.currentGroup()->code, QStringLiteral("NEW1"));
}

TEST_P(GroupDialogsTest, GroupChangeDialogRefusesEmptyGroupThenMovesTheProduct)
{
    const QList<PriceRow> rows = PartSearch::priceRows(store(), QStringLiteral("0000000001"));
    // The test relies on the last price row for this number being the part W 712/75, and the
    // ASSERT checks that before the dialog opens.
    const PriceRow mann = rows.last();
    ASSERT_EQ(mann.partNumber, QStringLiteral("W 712/75"));
    GroupChangeDialog dlg(store(), QStringLiteral("A"), dialogs, mann);
    // prepare must succeed before accept has a product to act on.
    ASSERT_TRUE(dlg.prepare());
    // Accepting with no new group chosen only shows the empty-group warning and leaves the dialog
    // rejected.
    dlg.accept();
    EXPECT_EQ(dialogs.warnings, QStringList{Groups::emptyNewGroupText()});
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    // The hook replaces the interactive picker: the dialog passes the product's supplier and uses
    // the returned group.
    dlg.chooseGroup = [&](const QString &supplier) {
        EXPECT_EQ(supplier, QStringLiteral("AVT"));
        return Groups::find(store(), QStringLiteral("BRK"), supplier);
    };
    // Clicking the choose button is what calls the hook and fills newGroup.
    QTest::mouseClick(dlg.chooseButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.newGroup(), QStringLiteral("BRK"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The price row now sits under BRK, and no skltovar row is left in its former group FLT.
    EXPECT_EQ(count(store(), QStringLiteral("price"), QStringLiteral("PARTNUMBER = 'W 712/75' AND GROUPCODE = 'BRK'")), 1);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("PARTNUMBER = 'W 712/75' AND GROUPCODE = 'FLT'")), 0);
}

INSTANTIATE_ENGINES(GroupDialogsTest);
