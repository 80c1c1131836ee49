#pragma once

#include "shell/ActingUser.h"
#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "shell/StartupValues.h"
#include "shell/VersionInfo.h"
#include "store/Store.h"
#include "store/StoreOpening.h"

#include <QStringList>
#include <memory>

// What the program holds from start-up to exit: the program directory, the configuration in memory,
// the one store connection and what its opening found, the start-up values (firm, VAT, user) and the
// search history. The main window owns it; the subsystems' windows receive it.
struct Session
{
    explicit Session(ProgramDir dir)
        : home(std::move(dir))
    {
    }

    ProgramDir home;
    VersionInfo version;
    Config config;
    std::unique_ptr<Store> store;
    OpeningResult opening;
    StartupValues values;
    // Newest first; at most Config::searchHistorySize entries are loaded, all are written back.
    QStringList searchHistory;
    QString applicationTitle;
    QString windowCaption;

    const QString &loginName() const { return values.loginName; }
    const QString &level() const { return values.level; }
    ActingUser user() const { return {values.loginName, values.level}; }
    // The user level's right to an action, tool bar, panel or other right of the gates.
    bool may(const QString &name) const;
};
