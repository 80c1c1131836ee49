/*
 * Searches parts by number and shows the results in four places: an editable combo box with the
 * search history, a list of replacement variants, a grid of own stock and a grid of supplier
 * prices. One constructor builds its own actions, context menu and layout and restores its view
 * options from Config; the other takes its actions and group boxes from a Host and stays hidden
 * itself. Enter in the search box runs runSearch, which queries PartSearch, records the search for
 * lost demand and fills the variant list; showVariant then loads both grids for one number. The
 * view actions store their option and hide or show price grid columns.
 */
#include "catalogue/ui/SearchPanel.h"

#include "shell/ui/ColumnSizer.h"

#include "catalogue/Groups.h"
#include "catalogue/LostDemand.h"
#include "catalogue/LostDemandRecorder.h"
#include "catalogue/OwnStockModel.h"
#include "catalogue/PriceTableModel.h"
#include "catalogue/ui/GroupChangeDialog.h"
#include "catalogue/ui/KeyboardLayout.h"
#include "shell/Config.h"
#include "shell/setup/Warehouses.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/KeptPlace.h"
#include "store/StoreError.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Config key per warehouse number, e.g. 3 gives "ShowWH3".
QString whKey(int n) { return QStringLiteral("ShowWH%1").arg(n); }

// The right to see purchase prices is asked by the action's own name.
bool seesPurchasePrice(const ActingUser &user) { return user.may(QStringLiteral("actionPriceFieldPrice")); }

// The object name lets a host look the action up; a hint becomes both status tip and tool tip.
QAction *makeAction(QObject *owner, const char *name, const QString &text, const QString &hint = {})
{
    auto *a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        a->setStatusTip(hint);
        a->setToolTip(hint);
    }
    return a;
}

} // namespace

SearchPanel::SearchPanel(Store &store, const ActingUser &user, Dialogs &dialogs, Config &config, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_user(user)
    , m_dialogs(dialogs)
    , m_config(&config)
    , m_balloon(ShowBalloon)
    , m_keyboard(KeyboardLayout::create())
{
    // Flags for warehouses WH0 to WH8, all hidden at first.
    m_whVisible = QList<bool>(9, false);
    buildActions();
    // The widgets come before the restored options, because each option's handler hides or shows
    // columns of the price grid.
    buildWidgets(nullptr);
    restoreViewOptions();
    m_history.load(*m_config);
    m_lookAlike = m_config->lookAlikeLetters();
    // The history fills the drop-down, but the box starts with no current item and empty text.
    m_searchBox->addItems(m_history.entries());
    m_searchBox->setCurrentIndex(-1);
    m_searchBox->setEditText(QString());
}

SearchPanel::SearchPanel(Store &store, Dialogs &dialogs, const Host &host, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_balloon(ShowBalloon)
    , m_keyboard(KeyboardLayout::create())
{
    // The host's actions are fetched before the widgets are built, so buildWidgets uses the host's
    // price menu instead of creating one.
    m_whVisible = QList<bool>(9, false);
    followActions(host);
    buildWidgets(&host);
    // The widgets live in the host's group boxes; this widget only owns them.
    setVisible(false);
}

SearchPanel::~SearchPanel() = default;

void SearchPanel::buildActions()
{
    m_editSearch = makeAction(this, "EditSearch", QStringLiteral("Поиск по номеру"), QStringLiteral("Поиск запчасти по номеру"));
    m_editSearch->setShortcut(Qt::Key_F7);
    // F7 focuses the search box and selects its text, so typing replaces the previous number.
    connect(m_editSearch, &QAction::triggered, this, [this] {
        m_searchBox->setFocus();
        m_searchBox->lineEdit()->selectAll();
    });
    addAction(m_editSearch);

    m_fieldPrice = makeAction(this, "actionPriceFieldPrice", QStringLiteral("Входная цена"));
    m_fieldPrice->setCheckable(true);
    connect(m_fieldPrice, &QAction::triggered, this, &SearchPanel::togglePriceColumn);
    m_fieldGroup = makeAction(this, "actionPriceFieldGroup", QStringLiteral("Код группы"));
    m_fieldGroup->setCheckable(true);
    connect(m_fieldGroup, &QAction::triggered, this, &SearchPanel::toggleGroupColumn);
    // Nine checkable actions named actionPriceFieldWH0 to actionPriceFieldWH8, each passing its
    // own index to toggleWarehouse.
    for (int n = 0; n < 9; ++n) {
        QAction *a = makeAction(this, QStringLiteral("actionPriceFieldWH%1").arg(n).toLatin1().constData(),
                                QStringLiteral("Склад WH%1").arg(n));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, n](bool checked) { toggleWarehouse(n, checked); });
        m_fieldWh << a;
    }
    m_filter = makeAction(this, "actionPriceFilter", QStringLiteral("Только в наличии"));
    m_filter->setCheckable(true);
    connect(m_filter, &QAction::triggered, this, &SearchPanel::toggleFilter);
    m_changeGroup = makeAction(this, "actionChangeGroup", QStringLiteral("Смена группы"),
                               QStringLiteral("Сменить код группы у выбранного товара"));
    connect(m_changeGroup, &QAction::triggered, this, &SearchPanel::changeGroup);

    // The price column option exists only with the purchase price right, and the group change only
    // for levels Groups::canChangeGroup allows.
    const bool price = seesPurchasePrice(m_user);
    m_fieldPrice->setVisible(price);
    m_fieldPrice->setEnabled(price);
    const bool admin = Groups::canChangeGroup(m_user.level);
    m_changeGroup->setVisible(admin);
    m_changeGroup->setEnabled(admin);
}

void SearchPanel::followActions(const Host &host)
{
    // The host's actions are found by the same object names buildActions gives; only the search
    // and group change handlers are attached to them here.
    m_editSearch = host.action(QStringLiteral("EditSearch"));
    m_fieldPrice = host.action(QStringLiteral("actionPriceFieldPrice"));
    m_fieldGroup = host.action(QStringLiteral("actionPriceFieldGroup"));
    for (int n = 0; n < 9; ++n)
        m_fieldWh << host.action(QStringLiteral("actionPriceFieldWH%1").arg(n));
    m_filter = host.action(QStringLiteral("actionPriceFilter"));
    m_changeGroup = host.action(QStringLiteral("actionChangeGroup"));
    m_basket = host.action(QStringLiteral("actionPreorderInsertPrice"));
    m_priceMenu = host.priceMenu;
    host.attach(QStringLiteral("EditSearch"), [this] {
        m_searchBox->setFocus();
        m_searchBox->lineEdit()->selectAll();
    });
    host.attach(QStringLiteral("actionChangeGroup"), [this] { changeGroup(); });
}

void SearchPanel::buildWidgets(const Host *host)
{
    // A guest's group boxes are its host's, each with its own (empty) layout.
    auto groupLayout = [](QGroupBox *box) {
        // A host box's existing vertical layout is reused; otherwise one is created on the box.
        if (auto *l = qobject_cast<QVBoxLayout *>(box->layout()))
            return l;
        return new QVBoxLayout(box);
    };
    m_searchGroup = host ? host->searchArea : new QGroupBox(QStringLiteral(" Поиск "), this);
    auto *numberLabel = new QLabel(QStringLiteral("Номер"), m_searchGroup);
    m_searchBox = new QComboBox(m_searchGroup);
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setEditable(true);
    m_searchBox->setInsertPolicy(QComboBox::NoInsert);
    m_searchBox->setMaxVisibleItems(20);
    numberLabel->setBuddy(m_searchBox);
    QLineEdit *edit = m_searchBox->lineEdit();
    // Typing is upper-cased in place, keeping the cursor where it was, so a letter inserted
    // mid-text does not throw the cursor to the end.
    connect(edit, &QLineEdit::textEdited, this, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
    });
    // The combo box is its line edit's focus proxy: keys and focus reach the combo box first and are handed
    // to the line edit without passing its filters, so the combo box is what we watch.
    m_searchBox->installEventFilter(this);
    m_found = new QLabel(m_searchGroup);
    m_found->setObjectName(QStringLiteral("foundLabel"));
    auto *variantsLabel = new QLabel(QStringLiteral("Варианты замен"), m_searchGroup);
    m_variants = new QListWidget(m_searchGroup);
    m_variants->setObjectName(QStringLiteral("variantList"));
    variantsLabel->setBuddy(m_variants);
    // The click shows the bare number stored under UserRole, not the displayed text with its mark.
    connect(m_variants, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { showVariant(item->data(Qt::UserRole).toString()); });
    QVBoxLayout *searchLayout = groupLayout(m_searchGroup);
    searchLayout->addWidget(numberLabel);
    searchLayout->addWidget(m_searchBox);
    searchLayout->addWidget(m_found);
    searchLayout->addWidget(variantsLabel);
    searchLayout->addWidget(m_variants, 1);

    m_ownGroup = host ? host->ownStockArea : new QGroupBox(QStringLiteral(" Цены и наличие - наш склад "), this);
    m_ownModel = new OwnStockModel(this);
    m_ownView = new QTableView(m_ownGroup);
    m_ownView->setObjectName(QStringLiteral("ownStockGrid"));
    m_ownView->setModel(m_ownModel);
    m_ownView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ownView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ownView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ownView->verticalHeader()->hide();
    new ColumnSizer(m_ownView, {OwnStockModel::Name, OwnStockModel::Client, OwnStockModel::Supplier});
    // Moving through the own stock grid moves the price grid to the matching supplier row.
    connect(m_ownView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    ownStockRowEntered(current.row());
            });
    groupLayout(m_ownGroup)->addWidget(m_ownView);

    m_priceGroup = host ? host->priceArea : new QGroupBox(QStringLiteral(" Цены и наличие - поставщики "), this);
    m_priceModel = new PriceTableModel(m_store, this);
    m_priceView = new QTableView(m_priceGroup);
    m_priceView->setObjectName(QStringLiteral("priceGrid"));
    m_priceView->setModel(m_priceModel);
    m_priceView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_priceView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_priceView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_priceView->verticalHeader()->hide();
    // Price rows are six pixels taller than the font's line height.
    m_priceView->verticalHeader()->setDefaultSectionSize(m_priceView->fontMetrics().height() + 6);
    // Enter in the price grid is caught by eventFilter and asks for the basket.
    m_priceView->installEventFilter(this);
    connect(m_priceView, &QTableView::doubleClicked, this, &SearchPanel::requestBasket);
    m_priceView->setContextMenuPolicy(Qt::CustomContextMenu);
    if (!m_priceMenu)
        m_priceMenu = new QMenu(this);
    // Only a panel with its own menu fills it; a host's menu holds the host's actions.
    const bool ownMenu = !host;
    auto rebuildMenu = [this, ownMenu] {
        if (!ownMenu)
            return; // the host's menu holds the host's actions

        m_priceMenu->clear();
        m_priceMenu->addAction(m_fieldGroup);
        m_priceMenu->addAction(m_fieldPrice);
        m_priceMenu->addSeparator();
        m_priceMenu->addActions(m_fieldWh);
        m_priceMenu->addSeparator();
        m_priceMenu->addAction(m_filter);
        if (m_basket) {
            m_priceMenu->addSeparator();
            m_priceMenu->addAction(m_basket);
        }
        m_priceMenu->addSeparator();
        m_priceMenu->addAction(m_changeGroup);
    };
    rebuildMenu();
    // The menu is rebuilt before each popup, so a basket action set later with setBasketAction
    // appears in it.
    connect(m_priceView, &QWidget::customContextMenuRequested, this, [this, rebuildMenu](const QPoint &pos) {
        rebuildMenu();
        m_priceMenu->popup(m_priceView->viewport()->mapToGlobal(pos));
    });
    groupLayout(m_priceGroup)->addWidget(m_priceView);

    // Warehouses and prices are loaded at once; on a store error the message is shown and the
    // panel still finishes building.
    try {
        m_priceModel->setWarehouses(Warehouses::layout(m_store));
        m_priceModel->reload();
    } catch (const StoreError &e) {
        showError(e.message());
    }
    // All warehouse columns, from FirstWarehouse up to SupName, start hidden together with price
    // and group; the restored options show those wanted.
    for (int i = 0; i < PriceTableModel::ColumnCount; ++i)
        if (i >= PriceTableModel::FirstWarehouse && i < PriceTableModel::SupName)
            m_priceView->setColumnHidden(i, true);
    m_priceView->setColumnHidden(PriceTableModel::Price, true);
    m_priceView->setColumnHidden(PriceTableModel::Group, true);
    new ColumnSizer(m_priceView, {PriceTableModel::Name, PriceTableModel::SupName});
    // A host lays out its own group boxes, so a guest panel stops here.
    if (host)
        return;

    // Own stock above prices on the right, the search group on the left, all resizable by
    // splitters.
    auto *grids = new QSplitter(Qt::Vertical, this);
    grids->addWidget(m_ownGroup);
    grids->addWidget(m_priceGroup);
    grids->setStretchFactor(1, 3);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_searchGroup);
    split->addWidget(grids);
    split->setStretchFactor(1, 4);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
}

QList<QAction *> SearchPanel::viewActions() const
{
    // The options a host can put in its menus: purchase price, group code, nine warehouses and the
    // stock filter.
    QList<QAction *> out = {m_fieldPrice, m_fieldGroup};
    out += m_fieldWh;
    out << m_filter;
    return out;
}

void SearchPanel::setBasketAction(QAction *action) { m_basket = action; }

void SearchPanel::setKeyboardLayout(std::unique_ptr<KeyboardLayout> layout)
{
    // A null layout falls back to the do-nothing switcher, so m_keyboard is never null when
    // eventFilter calls it.
    m_keyboard = layout ? std::move(layout) : std::make_unique<KeyboardLayout>();
}

void SearchPanel::restoreViewOptions()
{
    // Each option is restored by setting the opposite check mark and executing the action once, so the
    // action's own effect (column, filter, stored key) is applied.
    auto restore = [](QAction *a, bool stored) {
        a->setChecked(!stored);
        a->trigger();
    };
    if (seesPurchasePrice(m_user)) {
        restore(m_fieldPrice, m_config->value(QStringLiteral("ShowPrice"), false).toBool());
    } else {
        // Without the right the price column stays hidden and ShowPrice is overwritten with false.
        m_fieldPrice->setChecked(false);
        togglePriceColumn(false);
    }
    restore(m_filter, m_config->value(QStringLiteral("Exists"), false).toBool());
    restore(m_fieldGroup, m_config->value(QStringLiteral("ShowGroup"), false).toBool());
    for (int n = 0; n < 9; ++n)
        restore(m_fieldWh[n], m_config->value(whKey(n), false).toBool());
}

void SearchPanel::togglePriceColumn(bool checked)
{
    // Even a checked option keeps the price hidden without the right.
    const bool show = checked && seesPurchasePrice(m_user);
    m_config->setValue(QStringLiteral("ShowPrice"), show);
    setColumnVisible(QStringLiteral("PRICE"), show);
}

void SearchPanel::toggleGroupColumn(bool checked)
{
    m_config->setValue(QStringLiteral("ShowGroup"), checked);
    setColumnVisible(QStringLiteral("GROUPCODE"), checked);
}

// Columns are chosen by name; "WH" plus one digit, e.g. "WH4", sets the flag of warehouse 4, and
// any other name is ignored.
void SearchPanel::setColumnVisible(const QString &column, bool visible)
{
    if (column == QLatin1String("PRICE")) {
        m_priceView->setColumnHidden(PriceTableModel::Price, !visible);
    } else if (column == QLatin1String("GROUPCODE")) {
        m_priceView->setColumnHidden(PriceTableModel::Group, !visible);
        emit groupColumnToggled(visible);
    } else if (column.startsWith(QLatin1String("WH")) && column.size() == 3 && column.at(2).isDigit()) {
        m_whVisible[column.at(2).digitValue()] = visible;
        applyWarehouseVisibility();
    }
}

void SearchPanel::toggleWarehouse(int n, bool checked)
{
    QAction *a = m_fieldWh[n];
    std::optional<WarehouseColumn> wh;
    try {
        // A store error leaves wh empty, so the option is turned off as for a missing warehouse.
        wh = Warehouses::find(m_store, n);
    } catch (const StoreError &e) {
        showError(e.message());
    }
    if (!wh) {
        // No warehouse of that name: the option cannot be switched on.
        a->setChecked(false);
        return;
    }
    // The caption comes from the warehouse found, and only then is the option stored and applied.
    a->setText(wh->actionCaption());
    m_config->setValue(whKey(n), checked);
    setColumnVisible(QStringLiteral("WH%1").arg(n), checked);
}

void SearchPanel::applyWarehouseVisibility()
{
    // Slot i of the model's warehouse layout is column FirstWarehouse + i, shown only if its
    // warehouse number's flag is set; value() gives false for a number outside 0 to 8.
    const QList<WarehouseColumn> &layout = m_priceModel->warehouses();
    for (int slot = 0; slot < layout.size(); ++slot)
        m_priceView->setColumnHidden(PriceTableModel::FirstWarehouse + slot, !m_whVisible.value(layout[slot].number));
}

void SearchPanel::refreshWarehouses()
{
    try {
        // After a change of the warehouse setup: new columns, fresh captions, and flags cleared
        // for warehouses that no longer exist.
        m_priceModel->setWarehouses(Warehouses::layout(m_store));
        for (int n = 0; n < 9; ++n) {
            const std::optional<WarehouseColumn> wh = Warehouses::find(m_store, n);
            m_fieldWh[n]->setText(wh ? wh->actionCaption() : QStringLiteral("Склад WH%1").arg(n));
            if (!wh) {
                m_fieldWh[n]->setChecked(false);
                m_whVisible[n] = false;
            }
        }
    } catch (const StoreError &e) {
        showError(e.message());
    }
    // Visibility is applied again even after a store error.
    applyWarehouseVisibility();
}

void SearchPanel::toggleFilter(bool checked)
{
    m_config->setValue(QStringLiteral("Exists"), checked);
    setInStockOnly(checked);
}

void SearchPanel::setInStockOnly(bool on)
{
    try {
        m_priceModel->setInStockOnly(on);
    } catch (const StoreError &e) {
        showError(e.message());
    }
    // Listeners are told even when the reload failed.
    emit priceFilterChanged(on, on ? QStringLiteral("Наличие") : QStringLiteral("Все"));
}

void SearchPanel::runSearch(const QString &typed)
{
    // Empty text starts nothing: no history entry, no lost-demand record.
    if (typed.isEmpty())
        return;
    // The normalised text is stored and searched, while the box goes on showing what was typed.
    const QString text = PartSearch::searchText(typed);
    // When the history changed, the new entry goes on top of the drop-down, the list is cut to
    // SearchHistory::Capacity and other panels are told.
    if (m_history.add(text)) {
        m_searchBox->insertItem(0, text);
        while (m_searchBox->count() > SearchHistory::Capacity)
            m_searchBox->removeItem(m_searchBox->count() - 1);
        m_searchBox->setEditText(typed);
        emit historyChanged(m_history.entries());
    }
    SearchResult r;
    try {
        r = PartSearch::find(m_store, text, m_lookAlike);
    } catch (const StoreError &e) {
        showError(e.message());
        return;
    }
    // Each search that reaches the store is recorded for lost demand, through the recorder when
    // one is set, otherwise straight into the store.
    const LostDemand::Search searched = LostDemand::searchOf(m_user.name, typed, r);
    if (m_recorder)
        m_recorder->record(searched);
    else
        LostDemand::record(m_store, searched);
    // When nothing is found only the label changes; the variant list and grids keep the previous
    // result.
    if (!r.found()) {
        m_found->setText(r.foundLabel());
        return;
    }
    m_variants->clear();
    for (const QString &v : r.variants) {
        // A successor of a replaced number says so; the item keeps the bare number for showing it.
        const QString mark = r.markOf(v);
        auto *item = new QListWidgetItem(mark.isEmpty() ? v : v + QStringLiteral("  ") + mark, m_variants);
        item->setData(Qt::UserRole, v);
    }
    // The balloon points at the variant list.
    if (!r.balloonText().isEmpty())
        m_balloon(r.balloonText(), BalloonKind::Information, m_variants);
    // The first variant is selected and shown at once.
    m_variants->setCurrentRow(0);
    showVariant(r.variants.first());
    m_found->setText(r.foundLabel());
}

void SearchPanel::showVariant(const QString &crossNumber)
{
    // A price error still lets the own stock load, and vice versa; the own stock is emptied on its
    // own error.
    try {
        m_priceModel->setVariant(crossNumber);
    } catch (const StoreError &e) {
        showError(e.message());
    }
    if (m_priceModel->rowCount() > 0)
        m_priceView->setCurrentIndex(m_priceModel->index(0, PriceTableModel::PartNumber));
    try {
        m_ownModel->setLines(PartSearch::ownStock(m_store, crossNumber));
    } catch (const StoreError &e) {
        m_ownModel->setLines({});
        showError(e.message());
    }
    emit variantShown(crossNumber);
    // The focus moves to the price grid, so the next Enter asks for the basket.
    m_priceView->setFocus();
}

void SearchPanel::refreshGrids()
{
    // Rows are identified by their fields joined with tabs: own stock lines by supplier, number,
    // group, state and client, price rows by supplier, number and group.
    const auto ownKey = [this](int row) {
        const OwnStockLine &l = m_ownModel->lines().at(row);
        return QStringList{l.supplier, l.partNumber, l.groupCode, l.state, l.clientName}.join(u'\t');
    };
    const auto priceKey = [this](int row) {
        const PriceRow &r = m_priceModel->rowAt(row);
        return QStringList{r.supplier, r.partNumber, r.groupCode}.join(u'\t');
    };
    // Both places are captured before either model is reloaded.
    const KeptPlace own(*m_ownView, ownKey);
    const KeptPlace price(*m_priceView, priceKey);
    try {
        // The own stock goes first: putting its cursor back moves the price grid's, which then returns
        // to where the user had it.
        if (!m_priceModel->variant().isEmpty()) {
            m_ownModel->setLines(PartSearch::ownStock(m_store, m_priceModel->variant()));
            own.restore(*m_ownView, ownKey);
        }
        m_priceModel->reload();
        // The key is split back into supplier, number and group; a key without three parts finds
        // no row.
        price.restore(*m_priceView, [this](const QString &key) {
            const QStringList k = key.split(u'\t');
            return k.size() == 3 ? m_priceModel->findRow(k[0], k[1], k[2]) : -1;
        });
    } catch (const StoreError &e) {
        showError(e.message());
    }
}

void SearchPanel::ownStockRowEntered(int row)
{
    // The price grid cursor moves only when the supplier row is found.
    const OwnStockLine &l = m_ownModel->lines().at(row);
    try {
        const int r = m_priceModel->findRow(l.supplier, l.partNumber, l.groupCode);
        if (r >= 0)
            m_priceView->setCurrentIndex(m_priceModel->index(r, PriceTableModel::PartNumber));
    } catch (const StoreError &e) {
        showError(e.message());
    }
}

std::optional<PriceRow> SearchPanel::currentPriceRow() const
{
    const QModelIndex i = m_priceView->currentIndex();
    // Only rows the model has loaded count as a current price row.
    if (!i.isValid() || i.row() >= m_priceModel->loadedRows())
        return std::nullopt;
    return m_priceModel->rowAt(i.row());
}

void SearchPanel::requestBasket()
{
    // The basket needs the user's right and, when a basket action is set, that it be enabled.
    if (!m_user.mayUseBasket() || (m_basket && !m_basket->isEnabled()))
        return;
    if (const std::optional<PriceRow> row = currentPriceRow())
        emit basketRequested(*row);
}

void SearchPanel::changeGroup()
{
    // Checked again here, since the host's action can trigger this too.
    if (!Groups::canChangeGroup(m_user.level))
        return;
    const std::optional<PriceRow> row = currentPriceRow();
    if (!row)
        return;
    GroupChangeDialog dlg(m_store, m_user.level, m_dialogs, *row, this);
    // A failing prepare() has already shown its error; cancelling leaves everything unchanged.
    if (!dlg.prepare() || dlg.exec() != QDialog::Accepted)
        return;
    try {
        // After the change both grids are reloaded and the row is reselected under its new group.
        m_priceModel->reload();
        m_ownModel->setLines(PartSearch::ownStock(m_store, m_priceModel->variant()));
        const int r = m_priceModel->findRow(row->supplier, row->partNumber, dlg.newGroup());
        if (r >= 0)
            m_priceView->setCurrentIndex(m_priceModel->index(r, PriceTableModel::PartNumber));
    } catch (const StoreError &e) {
        showError(e.message());
    }
}

void SearchPanel::saveHistory()
{
    // Only a panel built with a Config saves its history.
    if (m_config)
        m_history.save(*m_config);
}

void SearchPanel::setHistory(const QStringList &entries)
{
    // The entries are added from last to first, so the first one, added last, ends on top; the
    // text being typed is kept in the box.
    m_history = SearchHistory();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        m_history.add(*it);
    const QString typed = m_searchBox->currentText();
    m_searchBox->clear();
    m_searchBox->addItems(m_history.entries());
    m_searchBox->setCurrentIndex(-1);
    m_searchBox->setEditText(typed);
}


void SearchPanel::showError(const QString &text) { m_dialogs.error(this, text); }

bool SearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Enter acts on its press: a release left over from confirming a dialog must not start anything here.
    const auto isEnterPress = [event] {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        return !key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    };
    // Focus entering the search box switches to US English and leaving it switches back; Enter
    // runs the search only while the drop-down list is closed, so Enter in the open list still
    // picks an item.
    if (watched == m_searchBox) {
        if (event->type() == QEvent::FocusIn)
            m_keyboard->activateUsEnglish();
        else if (event->type() == QEvent::FocusOut)
            m_keyboard->restore();
        else if (isEnterPress() && !m_searchBox->view()->isVisible()) {
            runSearch(m_searchBox->currentText());
            return true;
        }
    } else if (watched == m_priceView && isEnterPress()) {
        requestBasket();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
