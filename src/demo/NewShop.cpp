/*
 * Creates a shop's store in a program directory. createEmpty makes the working folders, opens a
 * store newly created from the config's settings, initializes it and saves the ini file.
 * createDemo builds on createEmpty, then fills the store with demo data, adds cash desk settings
 * and saves the ini a second time.
 */
#include "demo/NewShop.h"

#include "demo/DemoCashDesk.h"
#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/StoreSetup.h"

#include <QFileInfo>

namespace NewShop {

std::unique_ptr<Store> createEmpty(const ProgramDir &home, Config &config, const QString &adminPassword)
{
    home.createWorkingDirs();
    StoreConfig sc = config.storeConfig(home);
    // Only the SQLite engine is checked for an existing file, and the engine counts as sqlite when
    // the key is absent.
    if (config.value(QStringLiteral("Engine"), QStringLiteral("sqlite")).toString() == QLatin1String("sqlite")
        && QFileInfo::exists(sc.sqliteFile))
        throw StoreError(QStringLiteral("База данных уже существует: %1").arg(sc.sqliteFile));
    sc.create = true;
    auto store = std::make_unique<Store>(sc);
    store->open();
    StoreSetup::initialize(*store, adminPassword);
    config.save(home.iniFile());
    return store;
}

QList<DemoUser> createDemo(const ProgramDir &home, Config &config, const QString &password)
{
    const QList<DemoUser> users = DemoShop::users(password);
    // The first demo user is Admin, so its password becomes the admin password that initialize
    // sets.
    const std::unique_ptr<Store> store = createEmpty(home, config, users.first().password);
    DemoShop::fill(*store, users);
    DemoCashDesk::configure(config);
    config.save(home.iniFile());
    return users;
}

} // namespace NewShop
