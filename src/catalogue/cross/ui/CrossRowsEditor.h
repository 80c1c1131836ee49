#pragma once

#include "catalogue/cross/CrossRows.h"

#include <QAbstractTableModel>
#include <QWidget>

class Dialogs;
class QAction;
class QTableView;
class Store;

// The cross rows of one number in an editable grid with its navigator (first, last, insert, delete, edit,
// post, cancel). Edits are kept in the grid until posted; moving to another number cancels them.
class CrossRowsEditor : public QWidget
{
    Q_OBJECT
public:
    CrossRowsEditor(Store &store, Dialogs &dialogs, QWidget *parent = nullptr);
    void showNumber(const QString &crossNumber);
    const QString &number() const { return m_number; }
    // The login the edits are recorded under.
    void setUserName(const QString &name) { m_userName = name; }
    // The stored part number of the current row (empty for none or a row not yet posted).
    QString currentPartNumber() const;
    QTableView *view() const { return m_view; }
    QAction *actFirst, *actLast, *actInsert, *actDelete, *actEdit, *actPost, *actCancel;

signals:
    void changed();

private:
    class Model;
    void post();
    void cancel();
    void updateActions();
    Store &m_store;
    Dialogs &m_dialogs;
    QString m_number;
    QString m_userName;
    Model *m_model;
    QTableView *m_view;
};
