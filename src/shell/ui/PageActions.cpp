/*
 * Creates named actions and places each on a tool bar or on the owning widget, records it in the
 * caller's list, and later finds it again in that list by objectName.
 */
#include "shell/ui/PageActions.h"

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
    // With no tool bar and an owner that is not a widget, the action is only recorded in the list
    // and placed nowhere.
    if (toolBar)
        toolBar->addAction(a);
    else if (auto *widget = qobject_cast<QWidget *>(owner))
        widget->addAction(a);
    actions << a;
    return a;
}

QAction *add(QWidget *owner, QList<QAction *> &actions, const QString &name, const QString &caption,
             const QString &hint)
{
    return add(owner, nullptr, actions, name, caption, hint);
}

QAction *find(const QList<QAction *> &actions, const QString &name)
{
    // A linear scan that returns the first match, so with a duplicate name the earlier action
    // wins; an unknown name gives null.
    for (QAction *a : actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

} // namespace PageActions
