/*
 * Checks that a director's veto on the selected row of a cross-number group takes that part out of
 * the panel's shown group and records a veto entry in the part's history window. The veto action
 * is visible for a user of level "D" but not "M", so the level must be set before acting. The
 * steps run in order: set the user, show the number, select the row, veto it, then open the
 * history so it reads the new entry.
 */
#include "CatalogueFixture.h"
#include "support/RecordingDialogs.h"
#include "support/TestStore.h"

#include "catalogue/cross/CrossHistory.h"
#include "catalogue/cross/ui/CrossHistoryWindow.h"
#include "catalogue/cross/ui/CrossPanel.h"
#include "catalogue/cross/ui/CrossRowsEditor.h"
#include "store/SqlQuery.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTableWidget>

using namespace Fixture;

namespace {

class CrossPanelLinksTest : public EngineTest
{
};

TEST_P(CrossPanelLinksTest, DirectorVetoesTheCurrentRowAndItsHistoryShowsWhy)
{
    // Both parts get cross number 1, so showing that number gives a two-row group.
    cross(store(), QStringLiteral("A1"), QStringLiteral("A1"), crossNr(1));
    cross(store(), QStringLiteral("B1"), QStringLiteral("B1"), crossNr(1));
    RecordingDialogs dialogs;
    CrossPanel panel(store(), dialogs, QString(), QString());
    panel.setUser({QStringLiteral("man"), QStringLiteral("M")});
    EXPECT_FALSE(panel.actCrossVeto->isVisible());
    panel.setUser({QStringLiteral("dir"), QStringLiteral("D")});
    EXPECT_TRUE(panel.actCrossVeto->isVisible());

    panel.showNumber(crossNr(1));
    QTableView *view = panel.editor()->view();
    // Model row 1 must be B1 for the veto to hit the intended part, which the ASSERT on the next
    // line confirms before anything is changed.
    view->setCurrentIndex(view->model()->index(1, 0));
    ASSERT_EQ(panel.editor()->currentPartNumber(), QStringLiteral("B1"));
    panel.vetoCurrent(QStringLiteral("не та модель"));
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    // Only A1 is left under cross number 1 once B1 is vetoed.
    EXPECT_EQ(view->model()->rowCount(), 1); // B1 left the shown group

    // Built after the veto so it loads the logged entry: column 1 holds the cross number, 3 the
    // veto source text, 4 the reason and 6 the director's login.
    CrossHistoryWindow history(store(), dialogs, QStringLiteral("B1"));
    ASSERT_EQ(history.grid()->rowCount(), 1);
    EXPECT_EQ(history.grid()->item(0, 1)->text(), crossNr(1));
    EXPECT_EQ(history.grid()->item(0, 3)->text(), CrossLogEntry::sourceText(CrossLogEntry::Veto));
    EXPECT_EQ(history.grid()->item(0, 4)->text(), QStringLiteral("не та модель"));
    EXPECT_EQ(history.grid()->item(0, 6)->text(), QStringLiteral("dir"));
}

INSTANTIATE_ENGINES(CrossPanelLinksTest);

} // namespace
