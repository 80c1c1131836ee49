/*
 * Builds a non-editable QTableWidget that selects one whole row, and fills its rows. The number
 * columns given at creation are stored as a dynamic property on the table, and fillTableRow reads
 * them back to right-align the cells it fills in those columns.
 */
#include "shell/ui/ReadOnlyTable.h"

#include "shell/ui/ColumnSizer.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {
// The table's number columns, for its filler.
const char numbersProperty[] = "numberColumns";
} // namespace

QTableWidget *readOnlyTable(QWidget *parent, const QString &objectName, const QStringList &titles,
                            const QList<int> &texts, const QList<int> &numbers)
{
    // The table starts with no rows; the caller adds them and fills each one with fillTableRow.
    auto *t = new QTableWidget(0, int(titles.size()), parent);
    t->setObjectName(objectName);
    t->setHorizontalHeaderLabels(titles);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->setProperty(numbersProperty, QVariant::fromValue(numbers));
    new ColumnSizer(t, texts);
    return t;
}

void fillTableRow(QTableWidget *table, int row, const QStringList &cells)
{
    // A table not made by readOnlyTable has no such property, so the list is empty and nothing is
    // right-aligned.
    const QList<int> numbers = table->property(numbersProperty).value<QList<int>>();
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        // Example: numbers {2} and cells {"A", "B", "5"} right-align only "5".
        if (numbers.contains(c))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, c, item);
    }
}
