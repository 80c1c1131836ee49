#pragma once

#include "shell/ActingUser.h"

#include <QString>
#include <functional>
#include <optional>

class CurrentClient;
class Dialogs;
class QWidget;
class Store;

struct PickedGroup
{
    QString code;
    QString supplier;
    QString name;
};

// What the client window needs from other windows. Each has a default of its own (a plain pick list, the
// desktop's opener), so the window works alone; the main window hands in its own where it has them.
struct ClientsWindowHooks
{
    // The group directory: the group the user picked, or none.
    std::function<std::optional<PickedGroup>(QWidget *parent)> pickGroup;
    // The car makes page of the settings window: the chosen make, or none.
    std::function<std::optional<QString>(QWidget *parent)> pickCarMake;
    // Hands a written file to the desktop to open.
    std::function<void(const QString &path)> openFile;
    // The main window's wait window.
    std::function<void(const QString &text)> showWait;
    std::function<void()> hideWait;
    // Says on the main window's status bar what an action made (an order, a note, a cheque, a return).
    std::function<void(const QString &text)> notify;
};

// Shared by the pages of the client window.
struct ClientsContext
{
    Store &store;
    Dialogs &dialogs;
    CurrentClient &client;
    ActingUser user;
    QString reportsDir;
    ClientsWindowHooks hooks;

    void notify(const QString &text) const
    {
        if (hooks.notify)
            hooks.notify(text);
    }
};
