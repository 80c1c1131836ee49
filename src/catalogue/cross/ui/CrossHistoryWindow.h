#pragma once

#include <QDialog>

class Dialogs;
class QTableWidget;
class Store;

// Where a cross link came from: every recorded change of one part number's row, oldest first, and the
// vetoes that keep it out of groups.
class CrossHistoryWindow : public QDialog
{
    Q_OBJECT
public:
    CrossHistoryWindow(Store &store, Dialogs &dialogs, const QString &partNumber, QWidget *parent = nullptr);
    QTableWidget *grid() const { return m_grid; }

private:
    QTableWidget *m_grid;
};
