#pragma once

#include <QList>
#include <QString>

class QAction;
class QObject;
class QToolBar;
class QWidget;

// The named actions of a window or page: created with caption and hint (status and tool tip), found by
// their objectName (tests and the window probe ask for them by name). They go on the tool bar, or without
// one onto the owner itself, so that their shortcuts work while it has the focus.
namespace PageActions {
QAction *add(QObject *owner, QToolBar *toolBar, QList<QAction *> &actions, const QString &name,
             const QString &caption, const QString &hint);
QAction *add(QWidget *owner, QList<QAction *> &actions, const QString &name, const QString &caption,
             const QString &hint);
QAction *find(const QList<QAction *> &actions, const QString &name);
} // namespace PageActions
