#pragma once

#include <QDialog>
#include <QStringList>

class QTableWidget;

// A plain modal pick list: a read-only table of rows, OK picks the current row. The client window's
// stand-in for the group directory and the car makes page when no other window is handed in.
class PickListDialog : public QDialog
{
    Q_OBJECT
public:
    PickListDialog(const QString &title, const QStringList &headers, const QList<QStringList> &rows,
                   QWidget *parent = nullptr);
    int chosenRow() const;
    QTableWidget *table() const { return m_table; }

    // The chosen row's index, or -1 on Cancel or an empty list.
    static int pick(QWidget *parent, const QString &title, const QStringList &headers,
                    const QList<QStringList> &rows);

private:
    QTableWidget *m_table;
};
