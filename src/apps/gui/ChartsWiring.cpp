#include "apps/gui/ChartsWiring.h"

#include "reports/chart/TformCharts.h"
#include "shell/Session.h"
#include "shell/ui/TformMain.h"

TformCharts *installCharts(TformMain &main)
{
    auto *charts = new TformCharts(*main.session().store, main.dialogs(), &main);
    main.setWindow(QStringLiteral("actionReportsCharts"), charts, TformMain::OpenMode::Modeless, true,
                   [charts] { charts->loadLists(); });
    return charts;
}
