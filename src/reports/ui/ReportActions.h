#pragma once

#include <QString>
#include <functional>

class QAction;
class QMenu;
class ReportRunner;

// Connects the main window's report actions (found by objectName) to the report framework.
namespace ReportActions {

using ActionLookup = std::function<QAction *(const QString &objectName)>;

// Gives every built report action its run and enables it; the actions of reports not built yet are
// disabled. Actions the lookup does not find are skipped. Returns the number of actions wired to a run.
int wire(const ActionLookup &lookup, ReportRunner &runner);

// Fills a menu with the report actions in the order of the menu "Отчеты": its separators and the submenu
// "Обороты". Actions the lookup does not find are left out.
void fillMenu(QMenu *menu, const ActionLookup &lookup);

} // namespace ReportActions
