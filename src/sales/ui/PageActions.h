#pragma once

#include <QList>
#include <QString>

class QAction;
class QObject;
class QToolBar;

// The tool bar actions of the client window's pages: created with caption and hint (status and tool tip),
// found by their objectName.
namespace PageActions {
QAction *add(QObject *owner, QToolBar *toolBar, QList<QAction *> &actions, const QString &name,
             const QString &caption, const QString &hint);
QAction *find(const QList<QAction *> &actions, const QString &name);
} // namespace PageActions
