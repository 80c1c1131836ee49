/*
 * Builds a Session stage by stage before login and returns it only when every stage has passed.
 * The stages run in a fixed order: check and load the configuration file, create the working
 * directories, run the optional reports stage, apply regional settings, then build, open and check
 * the store. After that it runs the store opening, reads the start-up values, and sets the titles
 * again with the firm's short name. Before each stage the optional Progress callback receives a
 * line of text. Every failure leaves as StartupError; errors raised by the store keep their own
 * wording instead of getting the fatal suffix.
 */
#include "shell/Startup.h"

#include "shell/Regional.h"
#include "shell/Session.h"
#include "store/Migrations.h"
#include "store/StoreOpening.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Appends the fatal suffix so each message raised here ends the same way; being noreturn, callers
// need no code after it.
[[noreturn]] void fail(const QString &text) { throw StartupError(text + Startup::fatalSuffix()); }

void step(const Startup::Progress &progress, const char *text)
{
    // The default, empty Progress makes every stage silent.
    if (progress)
        progress(QString::fromUtf8(text));
}

void createWorkingDirs(const ProgramDir &dir)
{
    // An existing directory is skipped; a missing one is made together with any missing parents.
    for (const QString &path : {dir.importDir(), dir.ordersDir(), dir.reportsDir()}) {
        if (QFileInfo(path).isDir())
            continue;
        // The second isDir confirms that a directory really stands at the path after mkpath
        // reports success.
        if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
            fail(QStringLiteral("Не могу создать отсутствующую директорию:\r")
                 + QDir::toNativeSeparators(path));
    }
}

// The store must exist already: start-up never creates one (that is `detalix-cli init`). A file or
// database without our schema counts as missing too.
void checkStoreExists(Session &s)
{
    const StoreConfig &sc = s.store->config();
    // The place shown in the not-found message: the native path of the SQLite file, or the
    // connection string for any other engine.
    const QString where
        = sc.engine == Engine::Sqlite ? QDir::toNativeSeparators(s.config.dbPath(s.home)) : sc.pgConnection;
    // A missing SQLite file is reported before any attempt to open the store.
    if (sc.engine == Engine::Sqlite && !QFileInfo(sc.sqliteFile).isFile())
        fail(QStringLiteral("По указанному пути не найдена БД:\r") + where);
    try {
        s.store->open();
    } catch (const StoreError &e) {
        // Open errors get the opening's failure prefix, not the fatal suffix that fail() would
        // add.
        throw StartupError(StoreOpening::failurePrefix() + e.message());
    }
    // Version 0 means none of the program's schema is there, so it is reported the same way as a
    // missing file.
    if (Migrations::currentVersion(*s.store) == 0)
        fail(QStringLiteral("По указанному пути не найдена БД:\r") + where);
}

} // namespace

QString Startup::fatalSuffix() { return QStringLiteral("\rПродолжение работы невозможно."); }

std::unique_ptr<Session> Startup::run(const ProgramDir &dir, const VersionInfo &version,
                                      const Progress &progress, const ReportsStage &openReports)
{
    // If any later stage throws, the unique_ptr frees the partly filled session.
    auto s = std::make_unique<Session>(dir);
    s->version = version;

    step(progress, "Инициализация основного модуля ...");
    const QString ini = dir.iniFile();
    if (!QFileInfo(ini).isFile())
        fail(QStringLiteral("Ошибка открытия файла:\r") + QDir::toNativeSeparators(ini));
    s->config = Config::load(ini);
    createWorkingDirs(dir);
    // Provisional titles without the firm, in place for the reports stage; they are rebuilt at the
    // end.
    s->applicationTitle = version.fileDescription();
    s->windowCaption = version.fileDescription() + QStringLiteral(" - ") + version.productName();

    step(progress, "Загрузка отчетов ...");
    if (openReports)
        openReports(*s);

    step(progress, "Изменение локальных настроек ...");
    Regional::apply();

    step(progress, "Инициализация баз данных ...");
    try {
        // The store's settings come from the configuration loaded above, so this step must follow
        // Config::load.
        s->store = std::make_unique<Store>(s->config.storeConfig(dir));
    } catch (const StoreError &e) {
        fail(e.message());
    }
    checkStoreExists(*s);
    try {
        s->opening = StoreOpening::open(*s->store, progress);
    } catch (const StoreError &e) {
        // The opening's own message already says that work cannot go on.
        throw StartupError(e.message());
    }
    try {
        // Needs the opened and checked store; a settings table with no rows stops the start here.
        s->values = StartupValues::read(*s->store);
    } catch (const StoreError &e) {
        throw StartupError(StoreOpening::failurePrefix() + e.message());
    }
    // The register kind comes from the configuration, so it is set after read() returns the store
    // values.
    s->values.ekka = s->config.ekka();
    // With description "X" and firm short name "Y", the title becomes "X::Y".
    s->applicationTitle = version.fileDescription() + QStringLiteral("::") + s->values.firmShortName;
    s->windowCaption = version.fileDescription() + QStringLiteral(" - ") + version.productName()
        + QStringLiteral(" :: ") + s->values.firmShortName;
    return s;
}
