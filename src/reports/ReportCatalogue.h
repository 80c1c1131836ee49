#pragma once

#include "reports/ReportDef.h"

#include <QList>
#include <QString>

// The catalogue of the text reports: every report action of the main window with its caption, hint,
// file, dialog and body, and the layout of the menu "Отчеты".
namespace ReportCatalogue {

const QList<ReportDef> &all();
const ReportDef *find(const QString &action); // nullptr for an unknown action

struct MenuItem
{
    enum class Kind { Action, Separator, SubmenuBegin, SubmenuEnd };
    Kind kind;
    QString text; // the action's objectName, or the submenu's title
};
// The menu "Отчеты" in its order, with its separators and the submenu "Обороты".
const QList<MenuItem> &menu();

} // namespace ReportCatalogue
