/*
 * Drives the exchange-file actions of the main window on the demo shop, with dialogs recorded and
 * the file chooser replaced by a hook. start() runs the program's start-up, builds the main window
 * on that session, installs the exchange wiring with the test's hooks and logs the given user in
 * at his level. Exports are checked for their question and their files in the reports directory.
 * Imports are checked for the chosen filter, the dialogs shown, the rows stored and the change
 * hook.
 */
#include "shell/ShellTestSupport.h"

#include "apps/gui/ExchangeFilesWiring.h"
#include "demo/DemoShop.h"
#include "shell/ui/TformMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace {

class ExchangeFilesWiring : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        DemoShop::fill(store(), DemoShop::users(QStringLiteral("x")));
    }
    // The main window is destroyed before the session because it was built on a reference to it.
    void TearDown() override
    {
        main.reset();
        session.reset();
        EngineTest::TearDown();
    }
    void start(const QString &user, const QString &level)
    {
        session = Startup::run(db().home(), VersionInfo::fromBuild(), {}, {});
        main = std::make_unique<TformMain>(*session, dialogs);
        // Any argument gets false, so the network check gives the same answer on every machine.
        main->setNetworkCheck([](const QString &) { return false; });
        ExchangeFilesHooks hooks;
        // Records the title and selected filter of each request and hands back whatever `chosen`
        // holds, so a test sets `chosen` before triggering an import.
        hooks.chooseFile = [this](QWidget *, const QString &title, const QString &, const QString &selected,
                                  const QString &) {
            asked << title + QLatin1Char('|') + selected;
            return chosen;
        };
        // Counts every notification from the wiring; the import test expects one per import it
        // triggers.
        hooks.changed = [this] { ++changes; };
        installExchangeFiles(*main, hooks);
        main->startSession({user, user, level});
        main->applyUserLevel();
    }
    QStringList shown()
    {
        QStringList out;
        for (const auto &s : dialogs.shown)
            out << s.kind + QLatin1Char(':') + s.text;
        // Draining the record makes each call see only the dialogs shown since the previous one.
        dialogs.shown.clear();
        return out;
    }
    QString importFile(const QString &name, const QString &text)
    {
        // The import directory may not exist yet in a fresh home, and the file could not be opened
        // without it.
        QDir().mkpath(db().home().importDir());
        const QString path = QDir(db().home().importDir()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The text is written as windows-1251 bytes, as the import files arrive.
        QStringEncoder enc("windows-1251");
        f.write(enc(text));
        return path;
    }

    RecordingDialogs dialogs;
    std::unique_ptr<Session> session;
    std::unique_ptr<TformMain> main;
    QString chosen;
    QStringList asked;
    int changes = 0;
};

TEST_P(ExchangeFilesWiring, ExportsAskFirstAndWriteIntoTheReportsDirectory)
{
    start(QStringLiteral("ivanov"), QStringLiteral("M"));
    EXPECT_FALSE(main->action(QStringLiteral("actExportGroup"))->isEnabled()); // directors and administrators
    EXPECT_FALSE(main->action(QStringLiteral("actImportFromAMOB"))->isVisible());

    const QString uni = QDir(db().home().reportsDir()).filePath(QStringLiteral("1.uni"));
    // A "no" to the question must leave no file behind.
    dialogs.answer = false;
    main->action(QStringLiteral("actExportUNI"))->trigger();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("question:Вы хотите выгрузить свой прайс?")});
    EXPECT_FALSE(QFile::exists(uni));

    dialogs.answer = true;
    main->action(QStringLiteral("actExportUNI"))->trigger();
    main->action(QStringLiteral("actExportClient"))->trigger();
    // The question is asked again on this run, so only error dialogs are required to be absent.
    EXPECT_EQ(shown().filter(QStringLiteral("error:")), QStringList());
    QFile f(uni);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readLine().startsWith("UNIPRICE\t1\t"));
    EXPECT_TRUE(QFile::exists(QDir(db().home().reportsDir()).filePath(QStringLiteral("import.txt"))));
}

TEST_P(ExchangeFilesWiring, ImportsChooseAFileAndReport)
{
    start(QStringLiteral("Admin"), QStringLiteral("A"));
    // A header naming supplier NEWS "Новый" and one group row, AB with discount 7, which must land
    // in the groups table under that supplier.
    chosen = importFile(QStringLiteral("g.ung"), QStringLiteral("UNIGROUP\tNEWS\tНовый\t01.03.2026\r\nAB\tГруппа\t7\r\n"));
    main->action(QStringLiteral("actImportUNG"))->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Выберите файл|Группы/скидки (*.ung)")});
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("question:Хотите загрузить группы/скидки ?\r\rПоставщик: Новый\r"
                                                   "Дата актуальности: 01.03.2026"),
                                    QStringLiteral("information:В справочник добавлен новый поставщик:\rНовый\r\r"
                                                   "Не забудьте заполнить карточку клиента.")}));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT DISCOUNT FROM groups WHERE CODE = 'AB' AND SUPPLIER = 'NEWS'")),
              QStringLiteral("7"));

    // The row "Склад" has an empty client type, so it is skipped with a warning and the load goes
    // on.
    chosen = importFile(QStringLiteral("c.txt"), QStringLiteral("Склад\t\tПоставщик\r\nНовый клиент\t\tСТО\r\n"));
    main->action(QStringLiteral("actImportClients"))->trigger();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("warning:Для СКЛАД не указан тип клиента.\rПропускаем и загружаем дальше."),
                                    QStringLiteral("information:Загрузка завершена")}));

    // No stock table in the import directory.
    main->action(QStringLiteral("actImportFromAMOB"))->trigger();
    const QStringList amob = shown();
    ASSERT_EQ(amob.size(), 1);
    EXPECT_TRUE(amob.value(0).startsWith(QStringLiteral("error:Не могу найти указанный файл: "))) << amob.value(0).toStdString();
    // Three imports were triggered, the failing stock import included.
    EXPECT_EQ(changes, 3);
}

INSTANTIATE_ENGINES(ExchangeFilesWiring);

} // namespace
