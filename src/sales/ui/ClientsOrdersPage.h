#pragma once

#include "sales/ClientOrders.h"
#include "sales/ui/ClientsContext.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolBar;
struct SalesRoadContext;

// The lines of the order page, coloured by state: maroon for reserved, blue for units still to be
// ordered, red for an expected delivery that has passed.
class OrderLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit OrderLinesModel(QObject *parent = nullptr);
    void setLines(QList<OrderLine> lines, const QDate &today);
    const QList<OrderLine> &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The first line at or after `from` whose part number starts with the text, letter case ignored;
    // -1 when none does.
    int find(const QString &typed, int from = 0) const;

private:
    QList<OrderLine> m_lines;
    QDate m_today;
};

// Page "Заказы" of the client window: the current client's open order lines, the order made from the
// basket, deleting a line and printing the order or an invoice for it. Its actions are found by their
// objectName; "Выдать всё" and "К получению" stand here disabled until the issue of goods takes them up.
class ClientsOrdersPage : public QWidget
{
    Q_OBJECT
public:
    // Prints a document (OrderD, InvoiceD) for the keys; the program hands in its report preview.
    using Print = std::function<void(QWidget *parent, const QString &report, const QVariantMap &keys)>;

    ClientsOrdersPage(ClientsContext &ctx, QAction *closeAction, QWidget *parent = nullptr);

    void setPrint(Print print) { m_print = std::move(print); }
    // The date the actions take as today; the system date unless a test sets one.
    void setToday(const QDate &today) { m_today = today; }
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    void reload();
    // "Выдать всё" (every reserved unit of the client on a new delivery note) and "К получению" (the
    // marking window for the current reserved line), with the issue pages' context.
    void wireHandOver(SalesRoadContext &ctx);
    // Reads the lines again after another workstation changed them, keeping the cursor on its line.
    void refresh();
    QAction *action(const QString &name) const;
    std::optional<OrderLine> currentLine() const;
    QTableView *grid() const { return m_grid; }
    OrderLinesModel *model() const { return m_model; }
    QLineEdit *searchBox() const { return m_search; }
    QPushButton *nextButton() const { return m_next; }

    void actionOrderAddExecute();
    void actionOrderDeleteExecute();
    void actionOrderZakazExecute();
    void actionOrderSchetExecute();

signals:
    void currentLineChanged();
    // After an action changed the client's units (the basket has changed too).
    void ordersChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAction *addAction(const QString &name, const QString &caption, const QString &hint);
    void updateActions();
    void print(const QString &report);
    void searchChanged();
    void searchNext();
    void select(int row);

    ClientsContext &m_ctx;
    Print m_print;
    QDate m_today;
    QToolBar *m_toolBar;
    QList<QAction *> m_actions;
    OrderLinesModel *m_model;
    QTableView *m_grid;
    void selectOrder(qint64 orderNr, const QDate &orderDate);
    QLineEdit *m_search;
    QPushButton *m_next;
};
