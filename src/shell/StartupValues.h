#pragma once

#include <QString>

class Store;

// Values read once at start-up and kept until exit: the active firm from the single `settings` row, the
// VAT rate with its factors and the discount limit; after login the user's name and level letter; from
// the configuration the cash register kind.
struct StartupValues
{
    QString firmId;
    QString firmShortName;
    QString ownWarehouse;
    int ndsPercent = 0;          // `settings`.`NDS`; prices without VAT are computed on Money from it
    double vatRate = 0;          // NDS / 100, for display and the documents' factors
    double vatFactor = 1;        // 1 + rate
    double inverseVatFactor = 1; // 1 / (1 + rate)
    int discountLimit = 0;
    QString loginName;
    QString level;
    int ekka = 0;

    // Reads the firm values; throws StoreError when the store has no settings row.
    static StartupValues read(Store &store);
};
