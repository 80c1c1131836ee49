#include "ProgramFixture.h"

#include "catalogue/LostDemand.h"
#include "catalogue/LostDemandRecorder.h"
#include "catalogue/ui/SearchPanel.h"
#include "purchasing/ui/LostDemandWindow.h"
#include "shell/ActingUser.h"

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

// Searches of the main window are recorded under the logged-in user; the director opens the list from
// the reports menu; the look-alike option is kept in the configuration.
class LostDemandWiringTest : public ProgramTest
{
protected:
    // The main window records through its recorder's own connection: wait for it.
    void recorded() { subsystems->searchPanel()->recorder()->flush(); }
};

TEST_P(LostDemandWiringTest, DirectorsSearchesAreRecordedAndListed)
{
    start(QStringLiteral("director"), QStringLiteral("D"));
    typeSearch(QStringLiteral("w 712-75"));
    typeSearch(QStringLiteral("Q-404"));
    recorded();
    EXPECT_EQ(count(store(), QStringLiteral("lostdemand"), QStringLiteral("USERNAME = 'director'")), 2);
    EXPECT_EQ(count(store(), QStringLiteral("lostdemand"), QStringLiteral("SHORTNUMBER = 'Q404' AND CROSSNUMBER IS NULL")), 1);

    ASSERT_TRUE(action("actionReportsLostDemand")->isEnabled());
    int rows = -1;
    QTimer::singleShot(0, [&rows] {
        if (auto *w = qobject_cast<LostDemandWindow *>(QApplication::activeModalWidget())) {
            rows = w->grid()->rowCount();
            w->close();
        }
    });
    action("actionReportsLostDemand")->trigger();
    const ActingUser director{QStringLiteral("director"), QStringLiteral("D")};
    const QDate today = QDate::currentDate();
    EXPECT_EQ(rows, LostDemand::list(store(), director, today.addMonths(-1), today).size());
    EXPECT_GE(rows, 2);
}

TEST_P(LostDemandWiringTest, ManagerHasNoListButHisSearchesCount)
{
    start(QStringLiteral("manager"), QStringLiteral("M"));
    EXPECT_FALSE(action("actionReportsLostDemand")->isVisible());
    EXPECT_FALSE(action("actionReportsLostDemand")->isEnabled());
    typeSearch(QStringLiteral("Q-404"));
    recorded();
    EXPECT_EQ(count(store(), QStringLiteral("lostdemand"), QStringLiteral("USERNAME = 'manager'")), 1);
}

// The option is on unless the configuration says otherwise; switching it off is stored and obeyed.
TEST_P(LostDemandWiringTest, LookAlikeOptionFollowsTheConfiguration)
{
    start(QStringLiteral("manager"), QStringLiteral("M"));
    QAction *option = action("actionLookAlikeLetters");
    EXPECT_TRUE(option->isChecked());
    EXPECT_TRUE(subsystems->searchPanel()->lookAlikeLetters());
    // "С 2029" typed with a Cyrillic С finds the Latin C 2029 and says so; a real Cyrillic number is exact.
    typeSearch(QStringLiteral("с 2029"));
    EXPECT_EQ(subsystems->searchPanel()->foundLabel()->text(), QStringLiteral("найдено по латинскому написанию"));
    typeSearch(QStringLiteral("шрус-2108"));
    EXPECT_EQ(subsystems->searchPanel()->foundLabel()->text(), QStringLiteral("Ok"));
    option->trigger();
    EXPECT_FALSE(option->isChecked());
    EXPECT_FALSE(session->config.lookAlikeLetters());
    EXPECT_FALSE(subsystems->searchPanel()->lookAlikeLetters());
    typeSearch(QStringLiteral("с 2029"));
    EXPECT_EQ(subsystems->searchPanel()->foundLabel()->text(), QStringLiteral("не найден"));

    main.reset();
    subsystems.reset();
    session.reset();
    start(QStringLiteral("manager"), QStringLiteral("M"),
          [](Config &c) { c.setFlag(ConfigKey::LookAlikeLetters, false); });
    EXPECT_FALSE(action("actionLookAlikeLetters")->isChecked());
    EXPECT_FALSE(subsystems->searchPanel()->lookAlikeLetters());
}

INSTANTIATE_ENGINES(LostDemandWiringTest);
