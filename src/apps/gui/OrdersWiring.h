#pragma once

#include <QObject>

class BasketPanel;
class ClientsOrdersPage;
class ReportProject;
class TformClients;
class TformMain;
class TformMinSklad;

// The orders road in the running program: the client window's page "Заказы" (printing through the
// report project), the minimum stock window behind "Минимум склада" and the supplier order dispatch
// behind "Заказы поставщикам". Lives as a child of the main window, found as "OrdersWiring".
class OrdersWiring : public QObject
{
    Q_OBJECT
public:
    OrdersWiring(TformMain &main, TformClients &clients, BasketPanel *basket, ReportProject &reports);

    ClientsOrdersPage *ordersPage() const { return m_page; }
    TformMinSklad *minSkladWindow() const { return m_minSklad; }
    // "Заказы поставщикам": the question, the dispatch into the orders directory and its messages.
    void actSendOrdersExecute();

private:
    TformMain &m_main;
    ClientsOrdersPage *m_page = nullptr; // owned by the client window
    TformMinSklad *m_minSklad = nullptr; // owned by the main window
};

OrdersWiring *installOrders(TformMain &main, TformClients &clients, BasketPanel *basket, ReportProject &reports);
