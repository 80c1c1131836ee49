#pragma once

#include "purchasing/OrderSuggestions.h"
#include "shell/ActingUser.h"

#include <QDate>
#include <QDialog>
#include <QList>

class Dialogs;
class QAction;
class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;
class Store;
class TformMain;

// "Предложение заказа": what to reorder from a supplier and why — sales and searches without a sale of
// the period, the free stock of interchangeable numbers, units on the way, the delivery days. The
// director ticks lines and sends them into the supplier's stock order, or makes them the parts' minimums.
class OrderSuggestionsWindow : public QDialog
{
    Q_OBJECT
public:
    OrderSuggestionsWindow(Store &store, Dialogs &dialogs, QWidget *parent = nullptr);

    void setUser(const ActingUser &user) { m_user = user; }
    void setToday(const QDate &today) { m_today = today; }

    QAction *action(const QString &name) const;
    QComboBox *supplierBox() const { return m_supplier; }
    QSpinBox *daysEdit() const { return m_days; }
    QSpinBox *coverEdit() const { return m_cover; }
    QTableWidget *grid() const { return m_grid; }
    const QList<OrderSuggestion> &lines() const { return m_lines; }
    QList<OrderSuggestion> tickedLines() const;

    void actionSuggestRefreshExecute();
    void actionSuggestOrderExecute();
    void actionSuggestRaiseMinimumExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAction *addAction(const char *name, const QString &caption, const QString &hint);
    void updateActions();

    Store &m_store;
    Dialogs &m_dialogs;
    ActingUser m_user;
    QDate m_today;
    QList<OrderSuggestion> m_lines;
    QComboBox *m_supplier = nullptr;
    QSpinBox *m_days = nullptr, *m_cover = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_summary = nullptr;
    QList<QAction *> m_actions;
};

// Opens the window by the main window's action "Предложение заказа", for the user logged in.
void installOrderSuggestions(TformMain &main);
