#pragma once

#include "sales/StockMarking.h"
#include "shell/ActingUser.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>

class CurrentClient;
class Dialogs;
class QWidget;
class Store;

// What the issue, payment and return pages of the client window share. The user is asked for on each
// action, since he logs in after the window was made.
struct SalesRoadContext
{
    Store &store;
    Dialogs &dialogs;
    CurrentClient &client;
    std::function<ActingUser()> user = {};
    // Prints a document of the documents layer by its report name and keys (a preview window).
    std::function<void(QWidget *parent, const QString &report, const QVariantMap &keys)> print = {};
    // Opens the stock marking window for a line; empty: the window itself (TformSklMark).
    std::function<void(QWidget *parent, const StockMarking::Selection &selection)> mark = {};
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // Says on the main window's status bar what an action made (a note, a cheque, a return).
    std::function<void(const QString &text)> status = {};

    void notify(const QString &text) const
    {
        if (status)
            status(text);
    }
};
