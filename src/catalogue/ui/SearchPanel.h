#pragma once

#include "catalogue/PartSearch.h"
#include "catalogue/SearchHistory.h"
#include "catalogue/ui/Balloon.h"
#include "shell/ActingUser.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class Config;
class Dialogs;
class KeyboardLayout;
class LostDemandRecorder;
class OwnStockModel;
class PriceTableModel;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QTableView;
class Store;

// The search area of the main window: the group " Поиск " (search box with history, found label, variant
// list), the own-stock grid and the suppliers' price grid, with the view actions that belong to them.
// Standing alone it owns those actions and keeps their state in the configuration. Inside the main window
// it is a guest: its widgets go into the main window's group boxes, and the main window's actions of the
// same names, their gates and their configuration keys stay the main window's (see Host).
class SearchPanel : public QWidget
{
    Q_OBJECT
public:
    using BalloonFunction = std::function<void(const QString &, BalloonKind, QWidget *)>;

    // Where a guest panel lives: three group boxes, each with an empty vertical layout, the owner's
    // actions by objectName, and the price grid's context menu.
    struct Host
    {
        QGroupBox *searchArea = nullptr;
        QGroupBox *ownStockArea = nullptr;
        QGroupBox *priceArea = nullptr;
        std::function<QAction *(const QString &name)> action;
        // Gives the host's action of that name the panel's handler.
        std::function<void(const QString &name, std::function<void()> handler)> attach;
        QMenu *priceMenu = nullptr;
    };

    SearchPanel(Store &store, const ActingUser &user, Dialogs &dialogs, Config &config, QWidget *parent = nullptr);
    // A guest panel: EditSearch and actionChangeGroup of the host run the panel's handlers; the host
    // reports its view options through setColumnVisible() and setInStockOnly(), hands the search history
    // over with setHistory() and keeps what historyChanged() announces. The panel itself stays hidden.
    SearchPanel(Store &store, Dialogs &dialogs, const Host &host, QWidget *parent = nullptr);
    ~SearchPanel() override;

    QGroupBox *searchGroup() const { return m_searchGroup; }
    QGroupBox *ownStockGroup() const { return m_ownGroup; }
    QGroupBox *priceGroup() const { return m_priceGroup; }
    QComboBox *searchBox() const { return m_searchBox; }
    QLabel *foundLabel() const { return m_found; }
    QListWidget *variantList() const { return m_variants; }
    QTableView *ownStockView() const { return m_ownView; }
    QTableView *priceView() const { return m_priceView; }
    PriceTableModel *priceModel() const { return m_priceModel; }
    OwnStockModel *ownStockModel() const { return m_ownModel; }
    const SearchHistory &history() const { return m_history; }

    // Actions: EditSearch (F7), the view options and the group change.
    QAction *editSearchAction() const { return m_editSearch; }
    QAction *priceFieldGroupAction() const { return m_fieldGroup; }
    QAction *priceFieldPriceAction() const { return m_fieldPrice; }
    QAction *priceFieldWarehouseAction(int n) const { return m_fieldWh.value(n); }
    QAction *priceFilterAction() const { return m_filter; }
    QAction *changeGroupAction() const { return m_changeGroup; }
    QList<QAction *> viewActions() const;

    // The basket's "В корзину" action: Enter or a double click on the price grid triggers it when enabled,
    // and it joins the price grid's context menu.
    void setBasketAction(QAction *action);
    // Replaces the balloon (tests answer it without a modal window).
    void setBalloonFunction(BalloonFunction f) { m_balloon = std::move(f); }
    void setKeyboardLayout(std::unique_ptr<KeyboardLayout> layout);

    // The price row under the cursor of the price grid, if any.
    std::optional<PriceRow> currentPriceRow() const;

    // Runs a search as Enter in the search box does.
    void runSearch(const QString &typed);
    void showVariant(const QString &crossNumber);
    // Writes the search history into the configuration (standing alone; a guest's history is its host's).
    void saveHistory();
    // The history as its owner loaded it, newest first.
    void setHistory(const QStringList &entries);
    // The user after login: his level decides the basket and group change rights, his name goes into the
    // record of lost demand with every search.
    void setUser(const ActingUser &user) { m_user = user; }
    const ActingUser &user() const { return m_user; }
    // Searches are recorded through the recorder, off this thread; without one, in place.
    void setRecorder(LostDemandRecorder *recorder) { m_recorder = recorder; }
    LostDemandRecorder *recorder() const { return m_recorder; }
    // A number that finds nothing is tried again with look-alike letters of the other alphabet.
    void setLookAlikeLetters(bool on) { m_lookAlike = on; }
    bool lookAlikeLetters() const { return m_lookAlike; }
    // Warehouse captions and columns after the warehouses changed (settings dialog).
    void refreshWarehouses();
    // Reads the own stock and the price grid again after another workstation changed them, keeping the
    // user's line and selection in both.
    void refreshGrids();

public slots:
    // Shows or hides a price grid column by its `price` name: "PRICE", "GROUPCODE", "WH0" ... "WH8".
    void setColumnVisible(const QString &column, bool visible);
    void setInStockOnly(bool on);

signals:
    // The search history changed (newest first).
    void historyChanged(const QStringList &entries);
    void basketRequested(const PriceRow &row);
    // The in-stock filter: status panel text "Наличие" or "Все".
    void priceFilterChanged(bool inStockOnly, const QString &statusText);
    // The group column option, which the basket grid follows too.
    void groupColumnToggled(bool visible);
    // A variant is shown: the cross-reference panel lists the part numbers of this cross-reference number.
    void variantShown(const QString &crossNumber);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildActions();
    void followActions(const Host &host);
    void buildWidgets(const Host *host);
    void restoreViewOptions();
    void togglePriceColumn(bool checked);
    void toggleGroupColumn(bool checked);
    void toggleWarehouse(int n, bool checked);
    void toggleFilter(bool checked);
    void applyWarehouseVisibility();
    void requestBasket();
    void changeGroup();
    void ownStockRowEntered(int row);
    void showError(const QString &text);

    Store &m_store;
    ActingUser m_user;
    bool m_lookAlike = true;
    LostDemandRecorder *m_recorder = nullptr;
    Dialogs &m_dialogs;
    Config *m_config = nullptr; // none for a guest: the host keeps the configuration
    SearchHistory m_history;
    BalloonFunction m_balloon;
    std::unique_ptr<KeyboardLayout> m_keyboard;

    QGroupBox *m_searchGroup = nullptr, *m_ownGroup = nullptr, *m_priceGroup = nullptr;
    QComboBox *m_searchBox = nullptr;
    QLabel *m_found = nullptr;
    QListWidget *m_variants = nullptr;
    QTableView *m_ownView = nullptr, *m_priceView = nullptr;
    PriceTableModel *m_priceModel = nullptr;
    OwnStockModel *m_ownModel = nullptr;
    QMenu *m_priceMenu = nullptr;

    QAction *m_editSearch = nullptr, *m_fieldGroup = nullptr, *m_fieldPrice = nullptr, *m_filter = nullptr;
    QAction *m_changeGroup = nullptr, *m_basket = nullptr;
    QList<QAction *> m_fieldWh;
    QList<bool> m_whVisible;
};
