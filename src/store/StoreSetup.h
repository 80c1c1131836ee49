#pragma once

#include <QString>

class Store;

// Creates the content every store starts with: the settings row, the client with ID 0 (the shop's own
// stock) and the administrator "Admin" of level "A" with the given password. No password is built in.
class StoreSetup
{
public:
    static void initialize(Store &store, const QString &adminPassword);
    static bool isInitialized(Store &store);
    static QString ownStockClientName();
};
