#pragma once

#include "exchange/PriceImport.h"

#include <QStringList>

class Dialogs;
class QWidget;
class Store;

// The cross dialog for a new part of a price list whose short number is already known: add it to a group
// shown, make a new group, skip the line, or stop the load.
CrossAnswer askCrossInDialog(Store &store, Dialogs &dialogs, QWidget *parent, const QString &part,
                             const QString &name, const QStringList &numbers);
