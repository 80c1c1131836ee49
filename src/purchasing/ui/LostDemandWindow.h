/*
 * Declares the lost-demand dialog: date range and kind widgets, a grid of lines and a grid of
 * offers with a count box, and three actions (refresh, to-minimum, purge). Their Execute methods
 * are public, so callers can run them directly as well as through the actions that action() finds
 * by name. The store and dialogs are held by reference and must outlive the window. The acting
 * user and today's date are set from outside.
 */
#pragma once

#include "catalogue/LostDemand.h"
#include "catalogue/PartSearch.h"
#include "shell/ActingUser.h"

#include <QDate>
#include <QDialog>
#include <QList>

class Dialogs;
class QAction;
class QComboBox;
class QDateEdit;
class QSpinBox;
class QTableWidget;
class Store;

// "Неудовлетворенный спрос": the numbers customers asked for in a period and did not buy, most asked
// first; a line's part can go into the minimum-stock list of a supplier that sells it.
class LostDemandWindow : public QDialog
{
    Q_OBJECT
public:
    LostDemandWindow(Store &store, Dialogs &dialogs, QWidget *parent = nullptr);

    // Copies the user into m_user, so later changes to the caller's object do not reach the
    // window.
    void setUser(const ActingUser &user) { m_user = user; }
    void setToday(const QDate &today);

    // Looks the action up in m_actions by object name.
    QAction *action(const QString &name) const;
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QComboBox *kindBox() const { return m_kind; }
    QTableWidget *grid() const { return m_grid; }
    QTableWidget *offers() const { return m_offers; }
    QSpinBox *countEdit() const { return m_count; }
    const QList<LostDemand::Line> &lines() const { return m_lines; }

    void actionLostDemandRefreshExecute();
    void actionLostDemandToMinimumExecute();
    void actionLostDemandPurgeExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAction *addAction(const char *name, const QString &caption, const QString &hint);
    void lineChanged();
    void updateActions();

    Store &m_store;
    Dialogs &m_dialogs;
    ActingUser m_user;
    QDate m_today;
    QList<LostDemand::Line> m_lines;
    QList<PriceRow> m_offerRows;
    QDateEdit *m_from = nullptr, *m_to = nullptr;
    QComboBox *m_kind = nullptr;
    QTableWidget *m_grid = nullptr, *m_offers = nullptr;
    QSpinBox *m_count = nullptr;
    QList<QAction *> m_actions;
};
