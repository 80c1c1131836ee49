#pragma once

#include "sales/ClientDiscounts.h"
#include "sales/ui/ClientsContext.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QToolBar;

// Page "Скидки": the current client's discounts per group. A row is edited in place: while it is
// edited or inserted its discount cell holds a number box, and only "Сохранить" and "Отменить" work.
class ClientsDiscountsPage : public QWidget
{
    Q_OBJECT
public:
    ClientsDiscountsPage(ClientsContext &ctx, QAction *closeAction, QWidget *parent = nullptr);

    void reload();
    bool isEditing() const { return m_editRow >= 0; }
    QAction *action(const QString &name) const;
    QLineEdit *searchBox() const { return m_search; }
    QTableView *grid() const { return m_grid; }
    QSpinBox *discountEditor() const { return m_editor; } // the open editor, or nullptr
    const QList<DiscountRow> &rows() const { return m_rows; }

private:
    QAction *addAction(const QString &name, const QString &caption, const QString &hint);
    void fill();
    void beginEdit(int row, bool inserting);
    void endEdit();
    void updateActions();
    void addExecute();
    void addAllExecute();
    void editExecute();
    void deleteExecute();
    void postExecute();
    void cancelExecute();
    void printExecute();
    void exportExecute();
    void showWait(const QString &text);
    void hideWait();

    ClientsContext &m_ctx;
    QList<DiscountRow> m_rows;
    int m_editRow = -1;
    bool m_inserting = false;
    QToolBar *m_toolBar;
    QList<QAction *> m_actions;
    QLineEdit *m_search;
    QTableView *m_grid;
    QStandardItemModel *m_model;
    QSpinBox *m_editor = nullptr;
};
