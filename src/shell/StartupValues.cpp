#include "shell/StartupValues.h"

#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/Vat.h"

StartupValues StartupValues::read(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT ID, NAMESHORT, SKLAD, NDS, DISCOUNTLIMIT FROM settings"));
    q.exec();
    if (!q.next())
        throw StoreError(QStringLiteral("В базе данных нет строки настроек (таблица settings пуста)"));
    StartupValues v;
    v.firmId = q.text(QStringLiteral("ID"));
    v.firmShortName = q.text(QStringLiteral("NAMESHORT"));
    v.ownWarehouse = q.text(QStringLiteral("SKLAD"));
    v.discountLimit = int(q.integer(QStringLiteral("DISCOUNTLIMIT")));
    // The same row gives the rate: start-up reads settings once.
    const Vat vat(int(q.integer(QStringLiteral("NDS"))));
    v.ndsPercent = vat.percent();
    // The rate divides by 100 + NDS everywhere, so a rate that makes it zero or negative stops the start.
    if (v.ndsPercent <= -100)
        throw StoreError(QStringLiteral("Неверная ставка НДС в настройках: %1%").arg(v.ndsPercent));
    v.vatRate = vat.rate();
    v.vatFactor = vat.factor();
    v.inverseVatFactor = 1 / v.vatFactor;
    return v;
}
