#pragma once

#include <functional>
#include <memory>

class CurrentClient;
class Dialogs;
class ReportProject;
class Store;
class TformClients;
struct SalesRoadContext;

// Puts the pages of issue, payment and return into the client window ("К получению" to "Возвраты"),
// printing through the report project. The returned context lives as long as the pages; the caller
// keeps it.
std::unique_ptr<SalesRoadContext> installSalesRoad(TformClients &clients, Store &store, Dialogs &dialogs,
                                                   CurrentClient &client, ReportProject &reports,
                                                   std::function<void(const QString &)> status = {});
