/*
 * Maps each view-option action name of the price grid to the configuration key holding its state
 * and to the price column it toggles. The three fixed options have fixed names. The warehouse
 * options are formatted from numbers 0 to 8. warehouseCity looks up a warehouse's city for its
 * caption.
 */
#include "shell/ViewOptions.h"

#include "shell/Config.h"
#include "store/SqlQuery.h"

namespace ViewOptions {

// n is not range-checked here; only 0 to 8 are recognised by the functions below.
QString warehouseAction(int n) { return QStringLiteral("actionPriceFieldWH%1").arg(n); }

QStringList actions()
{
    QStringList list{priceAction, filterAction, groupAction};
    // Inclusive bounds give nine warehouse actions after price, filter and group: twelve in all.
    for (int n = 0; n <= 8; ++n)
        list << warehouseAction(n);
    return list;
}

// Rebuilds the full list on every call.
bool isOption(const QString &actionName) { return actions().contains(actionName); }

int warehouseNumber(const QString &actionName)
{
    // Returns -1 for the three fixed actions and for any unknown name.
    for (int n = 0; n <= 8; ++n)
        if (actionName == warehouseAction(n))
            return n;
    return -1;
}

QString configKey(const QString &actionName)
{
    if (actionName == priceAction)
        return ConfigKey::ShowPrice;
    if (actionName == groupAction)
        return ConfigKey::ShowGroup;
    // The filter has a key but no column: column() falls through to warehouseNumber, which returns
    // -1.
    if (actionName == filterAction)
        return ConfigKey::Exists;
    const int n = warehouseNumber(actionName);
    // For example, "actionPriceFieldWH3" maps to ShowWH followed by "3"; an unknown name gives an
    // empty key.
    return n < 0 ? QString() : ConfigKey::ShowWH + QString::number(n);
}

QString column(const QString &actionName)
{
    if (actionName == priceAction)
        return QStringLiteral("PRICE");
    if (actionName == groupAction)
        return QStringLiteral("GROUPCODE");
    const int n = warehouseNumber(actionName);
    // For example, "actionPriceFieldWH3" gives "WH3"; the filter and unknown names give empty
    // text.
    return n < 0 ? QString() : QStringLiteral("WH%1").arg(n);
}

std::optional<QString> warehouseCity(Store &store, int n)
{
    SqlQuery q(store,
               QStringLiteral("SELECT g.GORODNAME FROM sklady s LEFT JOIN gorod g ON g.ID = s.GORODID "
                              "WHERE s.ID = :id"));
    // Warehouse IDs in sklady are the column names themselves, so n = 2 binds "WH2".
    q.bind(QStringLiteral("id"), QStringLiteral("WH%1").arg(n)).exec();
    // Only a missing warehouse gives nullopt; because of the LEFT JOIN, a warehouse without a
    // matching city still returns a row.
    if (!q.next())
        return std::nullopt;
    return q.text(QStringLiteral("GORODNAME"));
}

QString warehouseCaption(const QString &city) { return QStringLiteral("Склад ") + city; }

} // namespace ViewOptions
