#pragma once

#include "purchasing/MinimumStock.h"
#include "shell/ActingUser.h"

#include <QDate>
#include <QDialog>
#include <optional>

class Dialogs;
class QAction;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class Store;

// "Минимум склада": per supplier, the parts the shop keeps in stock with their minimum quantities, and
// "В заказ", which orders from the supplier what is missing.
class TformMinSklad : public QDialog
{
    Q_OBJECT
public:
    TformMinSklad(Store &store, Dialogs &dialogs, QWidget *parent = nullptr);

    void setUser(const ActingUser &user) { m_user = user; }
    void setToday(const QDate &today) { m_today = today; }

    QAction *action(const QString &name) const;
    QTreeWidget *suppliers() const { return m_suppliers; }
    QTableWidget *grid() const { return m_grid; }
    QLineEdit *partEdit() const { return m_part; }
    QSpinBox *countEdit() const { return m_count; }
    QTableWidget *picks() const { return m_picks; }
    bool isEditing() const { return m_mode != Mode::Browse; }
    QString supplier() const;
    // Chooses the supplier by code, as a click in the list does.
    void selectSupplier(const QString &code);
    // The part lookup that Enter in "Товар" runs.
    void lookUpPart();

    void actionMinSkladAddExecute();
    void actionMinSkladEditExecute();
    void actionMinSkladDeleteExecute();
    void actionMinSkladPostExecute();
    void actionMinSkladCancelExecute();
    void actionMinSkladOrderExecute();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Mode { Browse, Add, Edit };
    QAction *addAction(const QString &name, const QString &caption, const QString &hint = {});
    void fillSuppliers();
    void reload();
    void setMode(Mode mode);
    std::optional<MinStockRow> currentRow() const;
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    Store &m_store;
    Dialogs &m_dialogs;
    ActingUser m_user;
    QDate m_today;
    Mode m_mode = Mode::Browse;
    QList<MinStockRow> m_rows;
    QList<MinStockPick> m_pickRows;
    QList<QAction *> m_actions;
    QToolBar *m_toolBar;
    QTreeWidget *m_suppliers;
    QTableWidget *m_grid;
    QLineEdit *m_part;
    QSpinBox *m_count;
    QTableWidget *m_picks;
};
