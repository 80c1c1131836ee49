#pragma once

#include <QList>
#include <QString>
#include <functional>

class QAbstractItemView;

// The place of the user in a grid — the current line, the selected lines and the scroll position —
// remembered by the lines' keys before the grid's model is read again and put back afterwards. Rows move
// when other workstations add or remove lines, so the row number alone would land on another line.
class KeptPlace
{
public:
    // The key of a row of the view's model.
    using KeyOf = std::function<QString(int row)>;
    // The row that holds a key now, or -1 (a model that fetches lazily may fetch further to find it).
    using RowOf = std::function<int(const QString &key)>;

    KeptPlace(const QAbstractItemView &view, const KeyOf &keyOf);

    // After the model was reloaded. A current line that is gone leaves the cursor on the line now in its
    // place; selected lines that are gone are dropped.
    void restore(QAbstractItemView &view, const RowOf &rowOf) const;
    // Finds the keys among the rows the model holds.
    void restore(QAbstractItemView &view, const KeyOf &keyOf) const;

    const QString &currentKey() const { return m_current; }

private:
    QString m_current;
    int m_currentRow = -1;
    int m_currentColumn = 0;
    QList<QString> m_selected;
    int m_scroll = 0;
};
