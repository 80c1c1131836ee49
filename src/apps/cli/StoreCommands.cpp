#include "apps/cli/CliCommand.h"
#include "demo/DemoCashDesk.h"
#include "demo/DemoShop.h"
#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/StoreOpening.h"
#include "store/StoreSetup.h"

#include <QFileInfo>

namespace {

// Creates the program directory, writes the store keys into detalix.ini and creates an empty store.
std::unique_ptr<Store> createStore(CliContext &ctx, const QString &adminPassword)
{
    ProgramDir &home = ctx.home();
    home.createWorkingDirs();
    Config &config = ctx.config();
    const QString engine = ctx.args.option(QStringLiteral("engine"), config.value(QStringLiteral("Engine"), QStringLiteral("sqlite")).toString());
    if (engine != QLatin1String("sqlite") && engine != QLatin1String("postgres"))
        throw UserError(QStringLiteral("--engine: ожидается sqlite или postgres"));
    config.setValue(QStringLiteral("Engine"), engine);
    if (ctx.args.has(QStringLiteral("connection")))
        config.setValue(QStringLiteral("Connection"), ctx.args.option(QStringLiteral("connection")));
    if (engine == QLatin1String("sqlite")) {
        const StoreConfig sc = config.storeConfig(home);
        if (QFileInfo::exists(sc.sqliteFile))
            throw UserError(QStringLiteral("База данных уже существует: %1").arg(sc.sqliteFile));
    }
    StoreConfig sc = config.storeConfig(home);
    sc.create = true;
    auto store = std::make_unique<Store>(sc);
    store->open();
    StoreSetup::initialize(*store, adminPassword);
    config.save(home.iniFile());
    return store;
}

QString adminPassword(CliContext &ctx)
{
    QString pw = ctx.args.option(QStringLiteral("admin-password"));
    if (pw.isEmpty())
        pw = CliContext::secret(QStringLiteral("DETALIX_ADMIN_PASSWORD"), QStringLiteral("Пароль Admin: "));
    if (pw.isEmpty())
        throw UserError(QStringLiteral("Задайте пароль Admin: --admin-password, DETALIX_ADMIN_PASSWORD или ввод"));
    return pw;
}

const CliCommand initCommand(
    "init", "init [--engine sqlite|postgres] [--connection STR] [--admin-password PW]",
    "создать каталог программы и пустую базу данных с пользователем Admin",
    [](CliContext &ctx) {
        createStore(ctx, adminPassword(ctx));
        ctx.out << "Создана база данных в " << ctx.home().path() << "\n";
        return 0;
    });

const CliCommand demoCommand(
    "demo", "demo [--engine sqlite|postgres] [--connection STR]",
    "создать демонстрационный магазин; пароли пользователей печатаются (DETALIX_DEMO_PASSWORD задает общий)",
    [](CliContext &ctx) {
        const QList<DemoUser> users = DemoShop::users(qEnvironmentVariable("DETALIX_DEMO_PASSWORD"));
        auto store = createStore(ctx, users.first().password);
        DemoShop::fill(*store, users);
        DemoCashDesk::configure(ctx.config());
        ctx.config().save(ctx.home().iniFile());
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
        const OpeningResult r = StoreOpening::open(store, [&](const QString &t) { ctx.out << t << "\n"; ctx.out.flush(); });
        ctx.out << "Наибольший номер замены: " << r.highestCrossNumber << "\n";
        return 0;
    });

} // namespace
