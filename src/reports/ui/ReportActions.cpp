#include "reports/ui/ReportActions.h"

#include "reporting/ui/ReportRunner.h"
#include "reports/ReportCatalogue.h"

#include <QAction>
#include <QMenu>

namespace ReportActions {

int wire(const ActionLookup &lookup, ReportRunner &runner)
{
    int wired = 0;
    for (const ReportDef &def : ReportCatalogue::all()) {
        QAction *action = lookup(def.action);
        if (!action)
            continue;
        if (action->text().isEmpty())
            action->setText(def.menuText);
        // The main window gives its actions their texts; an action that came without them gets the
        // catalogue's.
        if (action->statusTip().isEmpty()) {
            action->setStatusTip(def.hint);
            action->setToolTip(def.hint);
        }
        action->setEnabled(def.isBuilt());
        if (!def.isBuilt())
            continue;
        // The catalogue lives for the whole program, so the entry may be captured by reference.
        QObject::connect(action, &QAction::triggered, action, [&runner, &def] { runner.run(def); });
        ++wired;
    }
    return wired;
}

void fillMenu(QMenu *menu, const ActionLookup &lookup)
{
    QMenu *target = menu;
    for (const ReportCatalogue::MenuItem &item : ReportCatalogue::menu()) {
        switch (item.kind) {
        case ReportCatalogue::MenuItem::Kind::Action:
            if (QAction *a = lookup(item.text))
                target->addAction(a);
            break;
        case ReportCatalogue::MenuItem::Kind::Separator:
            target->addSeparator();
            break;
        case ReportCatalogue::MenuItem::Kind::SubmenuBegin:
            target = menu->addMenu(item.text);
            break;
        case ReportCatalogue::MenuItem::Kind::SubmenuEnd:
            target = menu;
            break;
        }
    }
}

} // namespace ReportActions
