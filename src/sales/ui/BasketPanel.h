#pragma once

#include "sales/PreorderBasket.h"
#include "shell/ActingUser.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class CurrentClient;
class Dialogs;
class QAction;
class QDateEdit;
class QLineEdit;
class QMenu;
class QStandardItemModel;
class QTableView;
class QToolBar;
class Store;

// The preorder basket at the bottom of the main window: the client search box and the current client,
// the basket grid with the client's prices, the total, the tool bar ToolBarMainPreorder and the
// context menu, each built from the same six actions. The main window places the panel and connects
// the price grid: setCurrentPriceLine() on every move of its current row, and its double click or
// Enter to actionPreorderInsertPrice.
class BasketPanel : public QWidget
{
    Q_OBJECT
public:
    // Asks for a number (label, initial, minimum, maximum): the entered value, or the initial one.
    using NumberAsker = std::function<int(QWidget *, const QString &, int, int, int)>;

    BasketPanel(Store &store, Dialogs &dialogs, CurrentClient &client, QWidget *parent = nullptr);

    // After login: the basket shows this user's rows only; the date is set to today. Users whose level
    // has no basket get a hidden panel with hidden, disabled actions.
    void setUser(const ActingUser &user);
    const ActingUser &user() const { return m_user; }

    QAction *action(const QString &name) const; // by objectName, e.g. "actionPreorderEdit"
    // Lets an action of the same objectName elsewhere (the main window's menu and tool bar item) run the
    // basket's action and follow its enabled state.
    void bindAction(QAction *outer);
    QList<QAction *> basketActions() const { return m_actions; }
    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *contextMenu() const { return m_menu; }
    // The grid's context menu from now on (the main window's, which holds its own basket actions).
    void setContextMenu(QMenu *menu);
    // The group column follows the price grid's group option.
    void setGroupColumnVisible(bool visible);

    void setCurrentPriceLine(const std::optional<PriceLine> &line);
    void setNumberAsker(NumberAsker asker) { m_ask = std::move(asker); }

    const BasketView &view() const { return m_view; }
    QTableView *grid() const { return m_grid; }
    QLineEdit *clientSearch() const { return m_search; }
    QLineEdit *clientName() const { return m_clientName; }
    QLineEdit *totalEdit() const { return m_total; }
    std::optional<BasketKey> currentKey() const;

public slots:
    // "В корзину" on the given price row.
    void insertPrice(const PriceLine &line);
    // "Пересчет": re-reads the basket with the current client's discounts.
    void recompute();

signals:
    // After "В корзину" the focus belongs back in the part-number search box.
    void partSearchFocusRequested();
    void basketChanged();

private:
    QAction *makeAction(const QString &name, const QString &caption, const QString &hint);
    void updateActions();
    void showClientName();
    void run(const std::function<void()> &step); // shows refusals and engine errors
    void actionPreorderInsertPriceExecute();
    void actionPreorderEditExecute();
    void actionPreorderEditDiscountExecute();
    void actionPreorderDeleteExecute();
    void actionPreorderClearExecute();

    Store &m_store;
    Dialogs &m_dialogs;
    CurrentClient &m_client;
    ActingUser m_user;
    NumberAsker m_ask;
    std::optional<PriceLine> m_priceLine;
    std::optional<BasketKey> m_focusKey;
    BasketView m_view;
    bool m_open = false;
    QList<QAction *> m_actions;
    QHash<QString, QAction *> m_byName;
    QToolBar *m_toolBar;
    QMenu *m_menu;
    QLineEdit *m_search;
    QLineEdit *m_clientName;
    QDateEdit *m_date;
    QLineEdit *m_total;
    QTableView *m_grid;
    QStandardItemModel *m_model;
};
