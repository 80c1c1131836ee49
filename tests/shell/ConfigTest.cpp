#include "shell/Config.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The history is read in index order up to the first empty value, at most 20 entries.
TEST(ConfigHistory, LoadsTwentyAtMostAndStopsAtAGap)
{
    struct Case
    {
        const char *what;
        QList<int> present; // indexes that have a value
        int expected;
    };
    const Case cases[] = {
        {"21 entries", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 20},
        {"gap at 3", {0, 1, 2, 4, 5}, 3},
        {"none", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Config config;
        for (int i : c.present)
            config.setValue(QStringLiteral("SearchNr%1").arg(i), QStringLiteral("N%1").arg(i));
        const QStringList history = config.searchHistory();
        ASSERT_EQ(history.size(), c.expected);
        for (int i = 0; i < history.size(); ++i)
            EXPECT_EQ(history[i], QStringLiteral("N%1").arg(i));
    }
}

// The file is read whole and written back whole: keys the shell does not know survive, the history is
// written under its positions, and logical keys read as the old installations wrote them.
TEST(ConfigFile, RoundTripKeepsEveryKey)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("detalix.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[PRICE]\nShowPrice=1\nShowGroup=true\nExists=0\nAppUser=ivanov\nCustom=keep me\n"
                "SearchNr0=AB12\n");
    }
    Config config = Config::load(ini);
    EXPECT_TRUE(config.flag(ConfigKey::ShowPrice));
    EXPECT_TRUE(config.flag(ConfigKey::ShowGroup));
    EXPECT_FALSE(config.flag(ConfigKey::Exists));
    EXPECT_FALSE(config.flag(QStringLiteral("ShowWH3")));
    EXPECT_EQ(config.appUser(), QStringLiteral("ivanov"));
    config.setSearchHistory({QStringLiteral("NEW1"), QStringLiteral("AB12")});
    config.setValue(ConfigKey::NETFilePath, config.netFilePath());
    config.save(ini);

    const Config again = Config::load(ini);
    EXPECT_EQ(again.searchHistory(), QStringList({QStringLiteral("NEW1"), QStringLiteral("AB12")}));
    EXPECT_EQ(again.value(QStringLiteral("Custom")).toString(), QStringLiteral("keep me"));
    EXPECT_EQ(again.netFilePath(), QStringLiteral("C:\\"));
}
