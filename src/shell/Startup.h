#pragma once

#include "shell/ProgramDir.h"
#include "shell/VersionInfo.h"
#include "store/StoreError.h"

#include <functional>
#include <memory>

struct Session;

// A start-up failure: its message is the whole text of the error box, ending with
// "\rПродолжение работы невозможно.".
class StartupError : public StoreError
{
public:
    using StoreError::StoreError;
};

// The start-up sequence up to the login: configuration file, working directories, regional settings,
// the store opened and checked, the start-up values read, the titles set.
class Startup
{
public:
    using Progress = std::function<void(const QString &text)>;
    // Opens the report project at its stage ("Загрузка отчетов ..."), given the session so far.
    using ReportsStage = std::function<void(Session &)>;

    // Throws StartupError.
    static std::unique_ptr<Session> run(const ProgramDir &dir, const VersionInfo &version,
                                        const Progress &progress = {}, const ReportsStage &openReports = {});

    static QString fatalSuffix(); // "\rПродолжение работы невозможно."
};
