/*
 * Builds a page's tool bar actions, each kept in the caller's list, and later finds them in that
 * list by objectName.
 */
#include "sales/ui/PageActions.h"

#include <QAction>
#include <QToolBar>

namespace PageActions {

QAction *add(QObject *owner, QToolBar *toolBar, QList<QAction *> &actions, const QString &name,
             const QString &caption, const QString &hint)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(name);
    a->setStatusTip(hint);
    a->setToolTip(hint);
    toolBar->addAction(a);
    actions << a;
    return a;
}

QAction *find(const QList<QAction *> &actions, const QString &name)
{
    // Linear scan: the first action with the name wins, and an unknown name gives null.
    for (QAction *a : actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

} // namespace PageActions
