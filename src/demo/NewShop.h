#pragma once

#include "demo/DemoShop.h"

#include <QList>
#include <QString>
#include <memory>

class Config;
class ProgramDir;
class Store;

// A new shop in a program directory: its working folders, the store keys written into detalix.ini (the
// engine and connection already set in `config`), an empty store with the user Admin, and for the demo
// shop its goods, clients, documents and cash desk settings.
namespace NewShop {

// Refuses an SQLite store file that is already there.
std::unique_ptr<Store> createEmpty(const ProgramDir &home, Config &config, const QString &adminPassword);
// The demo users with their passwords (one given password for all when not empty).
QList<DemoUser> createDemo(const ProgramDir &home, Config &config, const QString &password = {});

} // namespace NewShop
