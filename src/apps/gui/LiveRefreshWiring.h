#pragma once

#include <QSet>
#include <QString>

class ChangeFeed;
class CurrentClient;
class QObject;
class QWidget;
class SearchPanel;
class Store;
class TformClients;

// Keeps this workstation's open grids up to date with what other workstations change: the search
// panel's own stock and price grid, and the shown page of the client window when its client's units
// changed. The feed listens while the program is the active application. Returns the feed (a child of
// `owner`), or nullptr when the store cannot be listened to; the program then works without it.
ChangeFeed *installLiveRefresh(Store &store, QObject &owner, SearchPanel *search, TformClients *clients,
                               CurrentClient *client);

// What one coalesced change does: the grids the topics concern read themselves again.
void refreshGrids(const QSet<QString> &topics, SearchPanel *search, TformClients *clients, qint64 client);
