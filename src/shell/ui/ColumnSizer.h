#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class Config;
class QAbstractItemModel;
class QAbstractItemView;
class QHeaderView;
class QTableView;
class QTimer;
class QTreeView;

// The column policy of every grid of the program:
// - names and free text (the stretch columns) share the width the other columns leave, so no room stays
//   unused on the right; when the grid is too narrow the widest of them give way first, never below their
//   title;
// - numbers, dates and codes fit their content and their title (a header measures its titles in bold),
//   so neither is clipped;
// - a line keeps to one row: a long name is cut with "…", never wrapped;
// - a width the user drags stays his, also in later sessions: it is kept in the configuration under the
//   grid's objectName and the column's title (a title, unlike a position, still names the column when a
//   window shows or hides columns, or the SQL console runs another query).
// Columns are fitted again whenever the grid's rows change; the sizer is a child of the grid.
class ColumnSizer : public QObject
{
    Q_OBJECT
public:
    // Attach after the view has its model. `stretch` lists the columns of names and free text.
    explicit ColumnSizer(QTableView *view, const QList<int> &stretch = {});
    explicit ColumnSizer(QTreeView *view, const QList<int> &stretch = {});

    void setStretchColumns(const QList<int> &columns);
    // A column that is at least this wide whatever its content (a name shown in a set number of letters).
    void setMinimumWidth(int column, int pixels);
    // Fits the columns now; otherwise they are fitted once the event loop runs after the rows changed.
    void fit();
    bool isUserSized(int column) const;

    // Where the widths users set are kept for the next session; without it (nullptr) they are kept only
    // while the grid lives. The configuration must outlive the grids, or be unset first.
    static void keepWidthsIn(Config *config);
    // The configuration key of a grid's kept widths.
    static QString configKey(const QString &gridName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ColumnSizer(QAbstractItemView *view, QHeaderView *header, const QList<int> &stretch);
    void watchModel();
    void scheduleFit();
    void layOut();
    void sectionResized(int column, int oldSize, int newSize);
    void forget(int column);
    QString title(int column) const;
    void loadKept();
    void saveKept() const;

    QAbstractItemView *m_view;
    QHeaderView *m_header;
    QList<int> m_stretch;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    QTimer *m_pending;
    QHash<int, int> m_minimum;
    // Content widths of the stretch columns, measured by the last fit.
    QHash<int, int> m_natural;
    // The user's widths by column title.
    QHash<QString, int> m_kept;
    bool m_loaded = false;
    bool m_sizing = false;
};
