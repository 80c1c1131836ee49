/*
 * Fills a freshly migrated store with its starting rows: settings, the own-stock client and the
 * administrator. It can also tell whether this was already done, judging by the migration version
 * and the settings table.
 */
#include "store/StoreSetup.h"

#include "store/Migrations.h"
#include "store/Passwords.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

QString StoreSetup::ownStockClientName() { return QStringLiteral("Склад"); }

bool StoreSetup::isInitialized(Store &store)
{
    // Version 0 means no migration has run, so the settings table is not queried.
    if (Migrations::currentVersion(store) == 0)
        return false;
    SqlQuery q(store, QStringLiteral("SELECT COUNT(*) AS C FROM settings"));
    q.exec();
    return q.next() && q.integer(QStringLiteral("C")) > 0;
}

void StoreSetup::initialize(Store &store, const QString &adminPassword)
{
    // Both password checks run before any schema change; size() counts UTF-16 code units.
    if (adminPassword.isEmpty())
        throw UserError(QStringLiteral("Не задан пароль администратора"));
    if (adminPassword.size() > 10)
        throw UserError(QStringLiteral("Пароль не может быть длиннее 10 символов"));
    // Migrations come first so that isInitialized can find the tables; a second call on a filled
    // store is refused.
    Migrations::apply(store);
    if (isInitialized(store))
        throw UserError(QStringLiteral("База данных уже создана"));
    // The three rows commit together, or none of them if any insert throws.
    Transaction tx(store);
    SqlQuery(store, QStringLiteral("INSERT INTO settings (ID, NAMESHORT, NDS, DISCOUNTLIMIT, TRANSPRASH_W_NDS) "
                                   "VALUES (:id, :name, :nds, 0, 0)"))
        .bind(QStringLiteral("nds"), 20)
        .bind(QStringLiteral("id"), QStringLiteral("1"))
        .bind(QStringLiteral("name"), QStringLiteral("Магазин"))
        .exec();
    SqlQuery(store, QStringLiteral("INSERT INTO clients (ID, NAME, TYPE, KREDIT) VALUES (:id, :name, :type, 0)"))
        .bind(QStringLiteral("id"), 0)
        .bind(QStringLiteral("name"), ownStockClientName())
        .bind(QStringLiteral("type"), QStringLiteral("Частное лицо"))
        .exec();
    // The password is stored only as its hash.
    SqlQuery(store, QStringLiteral("INSERT INTO salesman (NAME, FLN, PASS, LEVEL) VALUES (:user, :fln, :pass, :level)"))
        .bind(QStringLiteral("user"), QStringLiteral("Admin"))
        .bind(QStringLiteral("level"), QStringLiteral("A"))
        .bind(QStringLiteral("fln"), QStringLiteral("Администратор"))
        .bind(QStringLiteral("pass"), Passwords::hash(adminPassword))
        .exec();
    tx.commit();
}
