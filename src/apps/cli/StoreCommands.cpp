/*
 * Defines the commands that create or open the store: init, demo and open. init first tries to
 * attach the program directory to an already initialised PostgreSQL store and creates a new empty
 * shop with an Admin password only when that does not happen. Both init and demo pass through
 * newShopConfig, which checks the engine and writes it and any given connection into ctx.config()
 * before the shop is made. open opens the configured store the way program start-up does, printing
 * each progress line as it comes.
 */
#include "apps/cli/CliCommand.h"
#include "demo/DemoCashDesk.h"
#include "demo/DemoShop.h"
#include "demo/NewShop.h"
#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/StoreOpening.h"
#include "store/StoreSetup.h"


namespace {

// The engine and connection the command line asks for, into the configuration of the new shop.
Config &newShopConfig(CliContext &ctx)
{
    Config &config = ctx.config();
    // The engine comes from --engine, then from the configured Engine value, then falls back to
    // sqlite.
    const QString engine = ctx.args.option(QStringLiteral("engine"),
                                           config.value(QStringLiteral("Engine"), QStringLiteral("sqlite")).toString());
    if (engine != QLatin1String("sqlite") && engine != QLatin1String("postgres"))
        throw UserError(QStringLiteral("--engine: ожидается sqlite или postgres"));
    config.setValue(QStringLiteral("Engine"), engine);
    // An existing Connection value is replaced only when --connection is given.
    if (ctx.args.has(QStringLiteral("connection")))
        config.setValue(QStringLiteral("Connection"), ctx.args.option(QStringLiteral("connection")));
    return config;
}

QString adminPassword(CliContext &ctx)
{
    // The option is tried first and CliContext::secret only after it. An empty result from both
    // stops the command.
    QString pw = ctx.args.option(QStringLiteral("admin-password"));
    if (pw.isEmpty())
        pw = CliContext::secret(QStringLiteral("DETALIX_ADMIN_PASSWORD"), QStringLiteral("Пароль Admin: "));
    if (pw.isEmpty())
        throw UserError(QStringLiteral("Задайте пароль Admin: --admin-password, DETALIX_ADMIN_PASSWORD или ввод"));
    return pw;
}

// A workstation joining a PostgreSQL store that `server-init` (or the first workstation) already made
// only needs its program directory; the store and its users stay as they are.
bool joinExistingStore(CliContext &ctx)
{
    // Joining is tried only when both --engine postgres and --connection are given explicitly; the
    // configured Engine value is not consulted here.
    if (ctx.args.option(QStringLiteral("engine")) != QLatin1String("postgres") || !ctx.args.has(QStringLiteral("connection")))
        return false;
    // A separate Config is used for the probe, so ctx.config() changes only after the store proves
    // to be initialised.
    Config config;
    config.setValue(QStringLiteral("Engine"), QStringLiteral("postgres"));
    config.setValue(QStringLiteral("Connection"), ctx.args.option(QStringLiteral("connection")));
    Store store(config.storeConfig(ctx.home()));
    store.open();
    // An uninitialised database returns false, and init then creates a new shop in it.
    if (!StoreSetup::isInitialized(store))
        return false;
    ctx.home().createWorkingDirs();
    Config &own = ctx.config();
    own.setValue(QStringLiteral("Engine"), QStringLiteral("postgres"));
    own.setValue(QStringLiteral("Connection"), ctx.args.option(QStringLiteral("connection")));
    // Only the engine and connection are written into the program directory's ini file; the store
    // and its users stay as they are.
    own.save(ctx.home().iniFile());
    return true;
}

const CliCommand initCommand(
    "init", "init [--engine sqlite|postgres] [--connection STR] [--admin-password PW]",
    "создать каталог программы и пустую базу данных с пользователем Admin (к уже созданной базе PostgreSQL "
    "каталог программы только подключается)",
    [](CliContext &ctx) {
        if (joinExistingStore(ctx)) {
            ctx.out << "Каталог программы " << ctx.home().path() << " подключен к существующей базе данных\n";
            return 0;
        }
        NewShop::createEmpty(ctx.home(), newShopConfig(ctx), adminPassword(ctx));
        ctx.out << "Создана база данных в " << ctx.home().path() << "\n";
        return 0;
    });

const CliCommand demoCommand(
    "demo", "demo [--engine sqlite|postgres] [--connection STR]",
    "создать демонстрационный магазин; пароли пользователей печатаются (DETALIX_DEMO_PASSWORD задает общий)",
    [](CliContext &ctx) {
        const QList<DemoUser> users
            = NewShop::createDemo(ctx.home(), newShopConfig(ctx), qEnvironmentVariable("DETALIX_DEMO_PASSWORD"));
        ctx.out << "Демонстрационный магазин создан в " << ctx.home().path() << "\n";
        ctx.out << DemoCashDesk::hint() << "\n";
        ctx.out << "Пользователь\tУровень\tПароль\n";
        for (const DemoUser &u : users)
            ctx.out << u.name << "\t" << u.level << "\t" << u.password << "\n";
        return 0;
    });

const CliCommand openCommand(
    "open", "open", "открыть базу данных так, как это делает программа при запуске (с восстановлением индексов)",
    [](CliContext &ctx) {
        Store store(ctx.config().storeConfig(ctx.home()));
        // Each progress line is flushed at once so it shows while the open is still running; the
        // highest cross number is printed last.
        const OpeningResult r = StoreOpening::open(store, [&](const QString &t) { ctx.out << t << "\n"; ctx.out.flush(); });
        ctx.out << "Наибольший номер замены: " << r.highestCrossNumber << "\n";
        return 0;
    });

} // namespace
