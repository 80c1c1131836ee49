#pragma once

#include <QList>
#include <QString>

class Store;

struct DemoUser
{
    QString name;
    QString fullName;
    QString level;
    QString password;
};

// A small but real-looking shop covering every table: suppliers with warehouses in cities, groups with
// discounts, interchangeable part numbers, price rows with stock, clients of every kind with discounts and
// cars, users of all four levels, and units in every state with the documents and log rows behind them.
class DemoShop
{
public:
    // The demo users; the first is "Admin". Passwords are `password` for all when given, else random.
    static QList<DemoUser> users(const QString &password = {});
    // Fills an initialized store ("Admin" already exists) in one transaction.
    static void fill(Store &store, const QList<DemoUser> &users);
};
