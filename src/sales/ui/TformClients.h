#pragma once

#include "sales/ui/ClientsContext.h"

#include <QDialog>
#include <memory>

class ClientsCarsPage;
class ClientsDiscountsPage;
class ClientsGeneralPage;
class ClientsOrdersPage;
class QAction;
class QTabWidget;

// The client window "Клиенты": the directory, the current client's discounts and cars, and the pages
// of the client's orders, goods to issue, payments and returns. Those later pages are tabs that say
// they are not yet available until their windows are put in with setPage().
class TformClients : public QDialog
{
    Q_OBJECT
public:
    TformClients(Store &store, Dialogs &dialogs, CurrentClient &client, const ActingUser &user,
                 const QString &reportsDir, ClientsWindowHooks hooks = {}, QWidget *parent = nullptr);
    ~TformClients() override;

    // The page titles in order: "Общее", "Скидки", "Автомобили", "Заказы", "К получению", "Получено",
    // "К оплате", "Оплочено (Б/Н)", "Оплочено (Нал)", "Возвраты".
    static const QStringList &pageTitles();
    // The user logged in after the window was made: his level decides the delete action and the rules.
    void setUser(const ActingUser &user);
    const ActingUser &user() const { return m_ctx.user; }
    // Puts a page in place of the placeholder with this title.
    void setPage(const QString &title, QWidget *page);
    bool isPlaceholder(const QString &title) const;

    QTabWidget *tabs() const { return m_tabs; }
    ClientsGeneralPage *generalPage() const { return m_general; }
    ClientsDiscountsPage *discountsPage() const { return m_discounts; }
    ClientsCarsPage *carsPage() const { return m_cars; }
    ClientsOrdersPage *ordersPage() const { return m_orders; }
    QAction *searchAction() const { return m_search; }   // "Поиск", F7
    QAction *closeAction() const { return m_close; }      // "Закрыть"
    ClientsWindowHooks &hooks() { return m_ctx.hooks; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateCaption();
    void pageChanged(int index);
    void searchExecute();
    QWidget *placeholder(const QString &title);

    ClientsContext m_ctx;
    QTabWidget *m_tabs;
    QAction *m_close;
    QAction *m_search;
    ClientsGeneralPage *m_general;
    ClientsDiscountsPage *m_discounts;
    ClientsCarsPage *m_cars;
    ClientsOrdersPage *m_orders;
};
