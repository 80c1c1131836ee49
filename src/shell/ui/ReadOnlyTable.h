#pragma once

#include <QList>
#include <QStringList>

class QTableWidget;
class QWidget;

// A small read-only list of whole rows (one selectable at a time) with the given column titles, and the
// filler of one of its rows. For short lists a window fills itself; big tables use paging models.
// Names and free text in `texts` share the list's width; numbers in `numbers` are right-aligned.
QTableWidget *readOnlyTable(QWidget *parent, const QString &objectName, const QStringList &titles,
                            const QList<int> &texts = {}, const QList<int> &numbers = {});
void fillTableRow(QTableWidget *table, int row, const QStringList &cells);
