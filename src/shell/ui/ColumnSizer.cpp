#include "shell/ui/ColumnSizer.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>

ColumnSizer::ColumnSizer(QTableView *view)
    : QObject(view)
    , m_view(view)
{
    QHeaderView *header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (!m_fitting)
            m_userSized.insert(column);
    });
    // A table widget's own model is reset while the widget is being destroyed; its owner calls fit()
    // after filling it instead.
    if (view->model() && !qobject_cast<QTableWidget *>(view))
        connect(view->model(), &QAbstractItemModel::modelReset, this, &ColumnSizer::fit);
}

void ColumnSizer::fit()
{
    if (!m_view->model())
        return;
    m_fitting = true;
    QHeaderView *header = m_view->horizontalHeader();
    for (int c = 0; c < m_view->model()->columnCount(); ++c)
        if (!m_userSized.contains(c) && !header->isSectionHidden(c))
            m_view->resizeColumnToContents(c);
    m_fitting = false;
}
