/*
 * Records a grid's current line, selected lines and scroll value by key before a reload and puts
 * them back afterwards. The constructor reads keys through `KeyOf` while the old rows are still in
 * the model. `restore` maps keys back to rows through `RowOf`, and its `KeyOf` overload builds
 * that mapping by scanning every row.
 */
#include "shell/ui/KeptPlace.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>

KeptPlace::KeptPlace(const QAbstractItemView &view, const KeyOf &keyOf)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return;
    const QModelIndex current = view.currentIndex();
    // With no valid current index `m_currentRow` stays -1, which makes `restore` do nothing at
    // all.
    if (current.isValid()) {
        m_currentRow = current.row();
        m_currentColumn = current.column();
        m_current = keyOf(current.row());
    }
    if (const QItemSelectionModel *selection = view.selectionModel())
        for (const QModelIndex &i : selection->selectedRows())
            m_selected << keyOf(i.row());
    m_scroll = view.verticalScrollBar()->value();
}

void KeptPlace::restore(QAbstractItemView &view, const RowOf &rowOf) const
{
    QAbstractItemModel *model = view.model();
    if (!model || m_currentRow < 0)
        return;
    const int rows = model->rowCount();
    int row = rowOf(m_current);
    // A vanished current line falls back to its old row number, clamped to the last row: row 7 in
    // a five-row model becomes row 4.
    if (row < 0 && rows > 0)
        row = std::min(m_currentRow, rows - 1);
    if (row < 0)
        return;
    const int column = std::min(m_currentColumn, std::max(model->columnCount() - 1, 0));
    const QModelIndex current = model->index(row, column);
    view.verticalScrollBar()->setValue(m_scroll);
    QItemSelectionModel *selection = view.selectionModel();
    if (!selection) {
        view.setCurrentIndex(current);
        return;
    }
    // `NoUpdate` moves only the cursor; the selection is rebuilt below and replaced in one
    // `ClearAndSelect` call.
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    QItemSelection kept;
    for (const QString &key : m_selected) {
        // A selected current line that is gone hands its selection to the line in its place.
        const int r = key == m_current ? row : rowOf(key);
        if (r >= 0)
            kept.select(model->index(r, 0), model->index(r, model->columnCount() - 1));
    }
    selection->select(kept, QItemSelectionModel::ClearAndSelect);
    view.scrollTo(current);
}

void KeptPlace::restore(QAbstractItemView &view, const KeyOf &keyOf) const
{
    const QAbstractItemModel *model = view.model();
    restore(view, [&](const QString &key) {
        const int rows = model ? model->rowCount() : 0;
        for (int r = 0; r < rows; ++r)
            if (keyOf(r) == key)
                return r;
        return -1;
    });
}
