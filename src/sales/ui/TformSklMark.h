#pragma once

#include "sales/StockMarking.h"
#include "sales/ui/SalesRoadContext.h"

#include <QDialog>

class QAction;
class QTableWidget;

// The stock marking window: the units of one line of the client window, to be moved one by one
// ("Добавить", the window stays open) or all at once ("Добавить всё", the window closes) into the
// hand-over basket or the payment basket, as the mode says.
class TformSklMark : public QDialog
{
    Q_OBJECT
public:
    TformSklMark(SalesRoadContext &ctx, const StockMarking::Selection &selection, QWidget *parent = nullptr);

    void reload();
    QAction *addAction() const { return m_add; }
    QAction *addAllAction() const { return m_addAll; }
    QTableWidget *grid() const { return m_grid; }
    const QList<StockMarking::Unit> &units() const { return m_units; }

    // Shows the window modally for the selection.
    static void run(QWidget *parent, SalesRoadContext &ctx, const StockMarking::Selection &selection);

private:
    bool move(const QList<qint64> &recnos);
    void addExecute();
    void addAllExecute();

    SalesRoadContext &m_ctx;
    StockMarking::Selection m_selection;
    QList<StockMarking::Unit> m_units;
    QAction *m_add;
    QAction *m_addAll;
    QTableWidget *m_grid;
};
