/*
 * Tests program start-up. Broken program directories are checked through ShellApplication::create,
 * INI and store values through Startup::run into a session, version names from build macros, and a
 * store without tables. Each failure case prepares a fresh temporary directory and builds
 * ShellApplication over RecordingDialogs. It then expects one error box holding the case's message
 * plus the common suffix, the StartupFailed exit code and no main window. StartupStore and
 * StartupEmptyStore run once per engine through INSTANTIATE_ENGINES.
 */
#include "ShellTestSupport.h"

#include "BuildInfo.h"

#include "shell/Config.h"
#include "shell/ui/ShellApplication.h"
#include "shell/ui/Splash.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // ASSERT_TRUE leaves only this void helper, so the calling test goes on after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// Each failure of the start-up shows its message once, in the error box, and ends with exit code 1.
TEST(Startup, FailuresShowTheirMessageAndEndTheProgram)
{
    struct Case
    {
        const char *what;
        std::function<void(const QString &home)> prepare;
        std::function<QString(const QString &home)> expected;
    };
    // Message lines are joined with a lone CR, and every failure message ends with this sentence.
    const QString suffix = QStringLiteral("\rПродолжение работы невозможно.");
    const Case cases[] = {
        {"missing INI", [](const QString &) {},
         [&](const QString &h) {
             // The path is shown with native separators, e.g. backslashes on Windows.
             return QStringLiteral("Ошибка открытия файла:\r") + QDir::toNativeSeparators(h + "/detalix.ini")
                 + suffix;
         }},
        {"working directory that cannot be created",
         [](const QString &h) {
             writeFile(h + "/detalix.ini", "[PRICE]\nEngine=sqlite\n");
             // A plain file takes the orders path, so the missing working directory cannot be
             // created there.
             writeFile(h + "/orders", "a file where the directory should be");
         },
         [&](const QString &h) {
             return QStringLiteral("Не могу создать отсутствующую директорию:\r")
                 + QDir::toNativeSeparators(h + "/orders") + suffix;
         }},
        {"missing database",
         [](const QString &h) {
             // DBPath points to a db/ directory that was never created.
             writeFile(h + "/detalix.ini", "[PRICE]\nEngine=sqlite\nDBPath=" + h.toUtf8() + "/db/\n");
         },
         [&](const QString &h) {
             return QStringLiteral("По указанному пути не найдена БД:\r")
                 + QDir::toNativeSeparators(h + "/db/") + suffix;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        c.prepare(dir.path());
        RecordingDialogs dialogs;
        ShellApplication shell{ProgramDir(dir.path()), dialogs};
        EXPECT_FALSE(shell.create());
        EXPECT_EQ(shell.exitCode(), ShellApplication::StartupFailed);
        // Exactly one box: the message is shown once, not repeated by later steps.
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("error"));
        EXPECT_EQ(dialogs.shown[0].text, c.expected(dir.path()));
        EXPECT_EQ(shell.mainWindow(), nullptr);
    }
}

// A configuration without the "PRICE" section starts with the defaults: database in the program
// directory, control directory "C:\", user "Admin", register kind 0; a missing working directory is
// created without a word.
TEST(Startup, IniWithoutSectionStartsWithTheDefaults)
{
    TestStore db(Engine::Sqlite);
    const ProgramDir &home = db.home();
    // Only an OTHER section is present, so its DBPath is ignored and the database path falls back
    // to the program directory.
    writeFile(home.iniFile(), "[OTHER]\nDBPath=/nowhere/\n");
    // Removing the orders directory checks that start-up creates it without showing a dialog.
    QDir(home.ordersDir()).removeRecursively();
    QStringList progress;
    const auto session
        = Startup::run(home, VersionInfo::fromBuild(), [&](const QString &t) { progress << t; });
    EXPECT_EQ(session->config.dbPath(home), home.path() + "/");
    EXPECT_EQ(session->config.netFilePath(), QStringLiteral("C:\\"));
    EXPECT_EQ(session->config.appUser(), QStringLiteral("Admin"));
    EXPECT_EQ(session->values.ekka, 0);
    EXPECT_TRUE(QFileInfo(home.ordersDir()).isDir());
    EXPECT_EQ(progress.value(0), QStringLiteral("Инициализация основного модуля ..."));
    EXPECT_TRUE(progress.contains(QStringLiteral("Изменение локальных настроек ...")));
    EXPECT_TRUE(progress.contains(QStringLiteral("Загрузка списка сотрудников ...")));
}

class StartupStore : public EngineTest
{
};

TEST_P(StartupStore, ReadsTheStartupValuesAndSetsTheTitles)
{
    // NDS 20 becomes vatFactor 1.2 and inverseVatFactor 1/1.2.
    store().execute(QStringLiteral("UPDATE settings SET ID = 'F1', NAMESHORT = 'Автомир', SKLAD = 'WH1', "
                                   "NDS = 20, DISCOUNTLIMIT = 5"));
    Config ini = Config::load(db().home().iniFile());
    // EKKA is read from the INI, not from the store, and gives values.ekka 2.
    ini.setValue(ConfigKey::EKKA, 2);
    ini.save(db().home().iniFile());

    const auto s = Startup::run(db().home(), VersionInfo::fromBuild());
    EXPECT_EQ(s->values.firmId, QStringLiteral("F1"));
    EXPECT_EQ(s->values.firmShortName, QStringLiteral("Автомир"));
    EXPECT_EQ(s->values.ownWarehouse, QStringLiteral("WH1"));
    EXPECT_EQ(s->values.ndsPercent, 20);
    EXPECT_DOUBLE_EQ(s->values.vatFactor, 1.2);
    EXPECT_DOUBLE_EQ(s->values.inverseVatFactor, 1 / 1.2);
    EXPECT_EQ(s->values.discountLimit, 5);
    EXPECT_EQ(s->values.ekka, 2);
    const QString fd = s->version.fileDescription();
    EXPECT_EQ(s->applicationTitle, fd + QStringLiteral("::Автомир"));
    EXPECT_EQ(s->windowCaption,
              fd + QStringLiteral(" - ") + s->version.productName() + QStringLiteral(" :: Автомир"));
    EXPECT_TRUE(s->store->isOpen());
}

INSTANTIATE_ENGINES(StartupStore);

TEST(VersionInfo, TenNamesWithNoneWhereTheBuildGivesNothing)
{
    const VersionInfo v = VersionInfo::fromBuild();
    // Every one of the ten names gets a value, and "None" stands where the build supplies nothing.
    EXPECT_EQ(VersionInfo::names().size(), 10);
    EXPECT_EQ(v.value(QStringLiteral("CompanyName")), QStringLiteral("None"));
    EXPECT_EQ(v.value(QStringLiteral("Comments")), QStringLiteral(DETALIX_COMMENTS));
    EXPECT_EQ(v.fileVersion(), QStringLiteral(DETALIX_VERSION));
    EXPECT_EQ(v.splashLine(),
              QStringLiteral("ver.") + v.fileVersion() + QStringLiteral(" © ") + v.legalCopyright());
}

class StartupEmptyStore : public EngineTest
{
protected:
    // Turning off initialisation leaves the store without the program's tables.
    bool initializeStore() const override { return false; }
};

// A store without our tables is a missing database, not one to create silently.
TEST_P(StartupEmptyStore, StoreWithoutSchemaIsMissing)
{
    try {
        Startup::run(db().home(), VersionInfo::fromBuild());
        // Reaching this line means run accepted the empty store.
        FAIL() << "started on an empty store";
    } catch (const StartupError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("По указанному пути не найдена БД:\r")));
        EXPECT_TRUE(e.message().endsWith(Startup::fatalSuffix()));
    }
}

INSTANTIATE_ENGINES(StartupEmptyStore);
