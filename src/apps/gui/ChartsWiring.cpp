/*
 * Creates the charts window, owned by the main window, and hands it to setWindow under
 * actionReportsCharts as a modeless window, with loadLists as its callback.
 */
#include "apps/gui/ChartsWiring.h"

#include "reports/chart/ChartsWindow.h"
#include "shell/Session.h"
#include "shell/ui/TformMain.h"

ChartsWindow *installCharts(TformMain &main)
{
    auto *charts = new ChartsWindow(*main.session().store, main.dialogs(), &main);
    main.setWindow(QStringLiteral("actionReportsCharts"), charts, TformMain::OpenMode::Modeless, true,
                   [charts] { charts->loadLists(); });
    return charts;
}
