#pragma once

#include <QString>
#include <functional>

class QWidget;
class TformMain;

// The main window's exchange file commands: the price list exports for partners and clients, the group
// export, the group and discount import, the stock takeover from the old accounting program and the
// client import. Each handler asks, shows the wait window, runs one core operation and shows its result.
struct ExchangeFilesHooks
{
    // The main window's file dialog: title, filters (";;"-separated), the filter preselected and the
    // starting directory; an empty result means the user cancelled. Tests answer it.
    std::function<QString(QWidget *parent, const QString &title, const QString &filters, const QString &selected,
                          const QString &dir)>
        chooseFile;
    // After an import changed price rows, groups or own stock: the grids re-read.
    std::function<void()> changed;
};

void installExchangeFiles(TformMain &main, ExchangeFilesHooks hooks);
// The file dialog every action uses unless a test replaces it.
QString chooseFileWithDialog(QWidget *parent, const QString &title, const QString &filters, const QString &selected,
                             const QString &dir);
