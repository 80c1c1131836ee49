/*
 * Wires barcodes into the main window. installBarcodes puts a ScanBurstFilter on the main window,
 * and its scanned signal goes to counterScan. counterScan looks the code up, records unknown codes
 * as lost demand, runs the part search and, when allowed, adds one to the preorder basket. A
 * second filter on the invoice window hands scans to TformBuh::receiveScanned. Two actions
 * appended to the price grid's context menu open BarcodesDialog for the current row or preview its
 * label. Both go through one printLabel lambda, which builds the label from the store. Panels are
 * held by QPointer, so a handler does nothing once its panel is gone.
 */
#include "apps/gui/BarcodesWiring.h"

#include "catalogue/LostDemand.h"
#include "catalogue/LostDemandRecorder.h"
#include "catalogue/barcodes/Barcodes.h"
#include "catalogue/ui/BarcodesDialog.h"
#include "catalogue/ui/SearchPanel.h"
#include "documents/labels/BarcodeLabels.h"
#include "purchasing/ui/TformBuh.h"
#include "sales/PreorderBasket.h"
#include "sales/ui/BasketPanel.h"
#include "shell/Regional.h"
#include "shell/Session.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ScanBurstFilter.h"
#include "shell/ui/TformMain.h"
#include "shell/ui/WindowManners.h"
#include "store/StoreError.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>

namespace {

// How long status bar messages stay, in milliseconds: 8000 is 8 seconds.
constexpr int StatusMs = 8000;

int scanGap(const Config &config)
{
    // Falls back to the filter's default when the setting is absent. Text that is not a number
    // converts to 0.
    return config.value(QStringLiteral("ScanKeyGapMs"), ScanBurstFilter::DefaultGapMs).toInt();
}

void previewLabels(QWidget *parent, Dialogs &dialogs, const QList<LabelItem> &items,
                   const LabelLayout &layout)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Этикетки"));
    // paintRequested fires whenever the preview needs its pages drawn. A render error becomes a
    // warning instead of leaving the slot. The by-reference capture holds because exec() runs
    // modally while items and layout are still in scope.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *p) {
        try {
            BarcodeLabels::render(*p, items, layout);
        } catch (const StoreError &e) {
            dialogs.warning(parent, e.message());
        }
    });
    preview.exec();
}

LabelItem labelItem(const PartLabel &l)
{
    // The fields in label order: part number, name, retail price formatted as currency, then the
    // code itself.
    return {l.partNumber, l.partName, Regional::formatCurrency(l.retail), l.code};
}

// What the counter does with a scan: the part as a typed search finds it, one more of it in the basket.
void counterScan(TformMain &main, SearchPanel &search, BasketPanel *basket, const QString &code)
{
    Session &session = main.session();
    Store &store = *session.store;
    const ActingUser user = session.user();
    ScanResult r;
    // A lookup failure is shown as a warning, and the scan is then dropped.
    try {
        r = Barcodes::scan(store, code);
    } catch (const StoreError &e) {
        main.dialogs().warning(&main, e.message());
        return;
    }
    // Unknown code: an empty SearchResult carrying the search text derived from the code gives
    // lost demand the same record a typed search with no hits would. It goes through the panel's
    // recorder when one is set, otherwise straight into the store.
    if (!r.known()) {
        main.statusBar()->showMessage(Barcodes::notFoundText(r.code), StatusMs);
        SearchResult none;
        none.searchText = PartSearch::searchText(r.code);
        const LostDemand::Search searched = LostDemand::searchOf(user.name, r.code, none);
        if (search.recorder())
            search.recorder()->record(searched);
        else
            LostDemand::record(store, searched);
        return;
    }
    // The search runs even when the part is not in the price list, so the grid still shows what
    // the code names.
    search.runSearch(r.partNumber);
    if (!r.priceRow) {
        main.statusBar()->showMessage(
            QStringLiteral("Код %1: товара %2 нет в прайсе").arg(r.code, r.partNumber), StatusMs);
        return;
    }
    // The basket panel is optional, and it is also null once it has been deleted. Either way the
    // scan only reports the part.
    if (!user.mayUseBasket() || !basket) {
        main.statusBar()->showMessage(QStringLiteral("Код %1: %2").arg(r.code, r.partNumber), StatusMs);
        return;
    }
    const PriceRow &p = *r.priceRow;
    const BasketKey key{p.partNumber, p.groupCode, p.supplier};
    try {
        const std::optional<int> had = PreorderBasket::count(store, user, key);
        // Example: with 3 already in the basket the count becomes 4, capped at
        // PreorderBasket::MaxCount. With no line yet, add creates one with count 1.
        const int now = had ? std::min(*had + 1, PreorderBasket::MaxCount) : 1;
        if (had)
            PreorderBasket::setCount(store, user, key, now);
        else
            PreorderBasket::add(store, user,
                                {p.supplier, p.partNumber, p.groupCode, p.supName, p.partName, p.roznica}, 1);
        // Makes the panel show the new count and totals.
        basket->recompute();
        main.statusBar()->showMessage(
            QStringLiteral("Код %1: %2 в корзине, %3 шт.").arg(r.code, p.partNumber).arg(now), StatusMs);
    } catch (const StoreError &e) {
        main.dialogs().warning(&main, e.message());
    }
}

} // namespace

void installBarcodes(TformMain &main, SearchPanel &search, BasketPanel *basket, TformBuh *invoices)
{
    Session &session = main.session();
    // Parented to the main window, so the filter lives as long as it does.
    auto *counter = new ScanBurstFilter(&main, scanGap(session.config));
    counter->openToScans(search.searchBox());
    // Guarded pointers let the scan handler skip a deleted search panel. A deleted basket panel
    // arrives as null in counterScan.
    QPointer<SearchPanel> panel(&search);
    QPointer<BasketPanel> basketPanel(basket);
    QObject::connect(counter, &ScanBurstFilter::scanned, &main,
                     [&main, panel, basketPanel](const QString &code) {
                         if (panel)
                             counterScan(main, *panel, basketPanel, code);
                     });

    if (invoices) {
        // Parented to the invoice window, so receiving scans live and die with it.
        auto *receiving = new ScanBurstFilter(invoices, scanGap(session.config));
        QObject::connect(receiving, &ScanBurstFilter::scanned, invoices, &TformBuh::receiveScanned);
    }

    // The price grid's menu: the codes of the row, and its label.
    QMenu *menu = main.priceContextMenu();
    // Without a price context menu no actions are added, though scanning stays installed.
    if (!menu)
        return;
    auto *codes = new QAction(QStringLiteral("Штрихкоды..."), &main);
    codes->setObjectName(QStringLiteral("actionBarcodes"));
    codes->setStatusTip(QStringLiteral("Штрихкоды товара: добавить, отсканировать, создать свой"));
    auto *label = new QAction(QStringLiteral("Этикетка"), &main);
    label->setObjectName(QStringLiteral("actionBarcodeLabel"));
    label->setStatusTip(QStringLiteral("Напечатать этикетку товара с ценой и штрихкодом"));
    menu->addSeparator();
    menu->addAction(codes);
    menu->addAction(label);

    // Captures main and session by reference. The actions using it are children of main, so they
    // go with it.
    auto printLabel = [&main, &session](const PartKey &part) {
        try {
            const QList<LabelItem> items{labelItem(Barcodes::labelFor(*session.store, part))};
            previewLabels(WindowManners::ownerWindow(&main), main.dialogs(), items,
                          LabelLayout::fromConfig(session.config));
        } catch (const StoreError &e) {
            main.dialogs().warning(&main, e.message());
        }
    };
    QObject::connect(codes, &QAction::triggered, &main, [&main, &session, panel, printLabel] {
        // No current price row, or no panel, means the action does nothing.
        const std::optional<PriceRow> row = panel ? panel->currentPriceRow() : std::nullopt;
        if (!row)
            return;
        BarcodesDialog dialog(*session.store, main.dialogs(), session.user(),
                              {row->partNumber, row->groupCode, row->supplier}, row->partName,
                              WindowManners::ownerWindow(&main));
        // Lets the dialog print the label of the same part through the shared preview path.
        dialog.setLabelPrinter(printLabel);
        dialog.exec();
    });
    QObject::connect(label, &QAction::triggered, &main, [panel, printLabel] {
        if (const std::optional<PriceRow> row = panel ? panel->currentPriceRow() : std::nullopt)
            printLabel({row->partNumber, row->groupCode, row->supplier});
    });
}
