#include "shell/StartupValues.h"

#include "store/SqlQuery.h"
#include "store/StoreError.h"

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
    v.ndsPercent = int(q.integer(QStringLiteral("NDS")));
    v.discountLimit = int(q.integer(QStringLiteral("DISCOUNTLIMIT")));
    if (v.ndsPercent <= -100)
        throw StoreError(QStringLiteral("Неверная ставка НДС в настройках: %1%").arg(v.ndsPercent));
    v.vatRate = v.ndsPercent / 100.0;
    v.vatFactor = 1 + v.vatRate;
    v.inverseVatFactor = 1 / v.vatFactor;
    return v;
}
