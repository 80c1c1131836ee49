#pragma once

#include <QObject>
#include <QSet>

class QTableView;

// Sizes a grid's columns to their content each time the grid is filled (its model is reset, or fit() is
// called), except the columns whose width the user has set by dragging: those keep his width for as long
// as the grid lives.
class ColumnSizer : public QObject
{
    Q_OBJECT
public:
    explicit ColumnSizer(QTableView *view);
    // Call after the grid's rows changed.
    void fit();
    bool isUserSized(int column) const { return m_userSized.contains(column); }

private:
    QTableView *m_view;
    QSet<int> m_userSized;
    bool m_fitting = false;
};
