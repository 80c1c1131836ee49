/*
 * Shows the acting user's preorder basket for the current client and edits it through six actions
 * shared by the panel's tool bar and context menu. Every edit goes through run, which turns
 * refusals and store errors into dialogs, and is followed by recompute, which re-reads the whole
 * basket view, rebuilds the grid and keeps the edited line current via the one-shot m_focusKey.
 * m_view and m_open are the state the actions read: currentKey gives a line only while the last
 * read succeeded and the grid row lies within m_view.lines. setUser must run before the basket is
 * used, because every action checks the user's basket right.
 */
#include "sales/ui/BasketPanel.h"

#include "sales/Clients.h"
#include "sales/CurrentClient.h"
#include "sales/ui/TSpinDlg.h"
#include "shell/Regional.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString category = QStringLiteral("Корзина предварительного заказа");

enum Column { ColPart, ColGroup, ColName, ColRetail, ColDiscount, ColPrice, ColCount, ColSum, ColumnCount };

// Items are read-only; numeric cells are right-aligned.
QStandardItem *cell(const QString &text, bool number = false)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

BasketPanel::BasketPanel(Store &store, Dialogs &dialogs, CurrentClient &client, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_client(client)
    , m_ask(&TSpinDlg::ask)
    , m_toolBar(new QToolBar(QStringLiteral("Корзина"), this))
    , m_menu(new QMenu(this))
    , m_search(new QLineEdit(this))
    , m_clientName(new QLineEdit(this))
    , m_date(new QDateEdit(this))
    , m_total(new QLineEdit(this))
    , m_grid(new QTableView(this))
    , m_model(new QStandardItemModel(0, ColumnCount, this))
{
    setObjectName(QStringLiteral("panelPreorder"));
    m_toolBar->setObjectName(QStringLiteral("ToolBarMainPreorder"));

    QAction *insert = makeAction(QStringLiteral("actionPreorderInsertPrice"), QStringLiteral("В корзину"),
                                 QStringLiteral("Добавить текущее наименование в корзину заказов"));
    QAction *edit = makeAction(QStringLiteral("actionPreorderEdit"), QStringLiteral("Кол-во"),
                               QStringLiteral("Редактировать текущую строку предварительного заказа"));
    QAction *discount = makeAction(QStringLiteral("actionPreorderEditDiscount"), QStringLiteral("Скидка"),
                                   QStringLiteral("Редактировать скидку для текущего товара в корзине"));
    QAction *remove = makeAction(QStringLiteral("actionPreorderDelete"), QStringLiteral("Удалить"),
                                 QStringLiteral("Удалить текущую строку предварительного заказа"));
    QAction *clear = makeAction(QStringLiteral("actionPreorderClear"), QStringLiteral("Очистить"),
                                QStringLiteral("Удалить всё из корзины заказа"));
    QAction *refresh = makeAction(QStringLiteral("actionPreorderRefresh"), QStringLiteral("Пересчет"),
                                  QStringLiteral("Пересчитать цены на товар в корзине заказа"));
    connect(insert, &QAction::triggered, this, &BasketPanel::actionPreorderInsertPriceExecute);
    connect(edit, &QAction::triggered, this, &BasketPanel::actionPreorderEditExecute);
    connect(discount, &QAction::triggered, this, &BasketPanel::actionPreorderEditDiscountExecute);
    connect(remove, &QAction::triggered, this, &BasketPanel::actionPreorderDeleteExecute);
    connect(clear, &QAction::triggered, this, &BasketPanel::actionPreorderClearExecute);
    connect(refresh, &QAction::triggered, this, &BasketPanel::recompute);
    // The tool bar and the menu hold the same QAction objects, so enabling or hiding one action
    // changes both places.
    m_toolBar->addActions(m_actions);
    m_menu->addActions(m_actions);

    m_search->setObjectName(QStringLiteral("editPriceClSearch"));
    m_clientName->setObjectName(QStringLiteral("DBGrid1"));
    m_clientName->setReadOnly(true);
    m_clientName->setFocusPolicy(Qt::NoFocus);
    m_date->setObjectName(QStringLiteral("datetimepickerPrice"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(Regional::dateFormat());
    m_date->setDate(QDate::currentDate());
    m_total->setObjectName(QStringLiteral("editPreorderSumWNds"));
    m_total->setReadOnly(true);
    m_total->setAlignment(Qt::AlignRight);
    auto *warning = new QLabel(QStringLiteral("ВНИМАНИЕ! Информация является ориентировочной. "
                                              "Окончательные суммы только после оформления заказа!"),
                               this);
    warning->setObjectName(QStringLiteral("Label8"));
    warning->setWordWrap(true);

    m_model->setHorizontalHeaderLabels({QStringLiteral("Код товара"), QStringLiteral("Код группы"),
                                        QStringLiteral("Наименование товара"), QStringLiteral("Розница"),
                                        QStringLiteral("Скидка"), QStringLiteral("Цена"), QStringLiteral("Кол-во"),
                                        QStringLiteral("Сумма")});
    m_grid->setObjectName(QStringLiteral("DBGridPreorder"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    new ColumnSizer(m_grid, {ColName});
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda reads m_menu when the menu is requested, so a menu set later with setContextMenu
    // is the one shown.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });
    // A double click edits the count only while the edit action is enabled, that is, while a
    // current line exists.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [edit] {
        if (edit->isEnabled())
            edit->trigger();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &BasketPanel::updateActions);

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Клиент"), this), 0, 0);
    head->addWidget(m_search, 1, 0);
    head->addWidget(m_clientName, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Дата"), this), 0, 2);
    head->addWidget(m_date, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("Всего с НДС"), this), 0, 3);
    head->addWidget(m_total, 1, 3);
    head->addWidget(warning, 2, 0, 1, 4);
    head->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addLayout(head);
    layout->addWidget(m_grid, 1);

    // Clearing the box leaves the client unchanged; a client found by prefix becomes current, a
    // found client without an id becomes id 0, and the name field is updated through
    // CurrentClient::changed.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            return;
        run([&] {
            if (const auto c = Clients::findByNamePrefix(m_store, text))
                m_client.setId(c->id.value_or(0));
        });
    });
    connect(&m_client, &CurrentClient::changed, this, &BasketPanel::showClientName);
    // The total shows a formatted zero until the first recompute.
    m_total->setText(Regional::formatCurrency(Money()));
    updateActions();
}

QAction *BasketPanel::makeAction(const QString &name, const QString &caption, const QString &hint)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setStatusTip(hint);
    a->setToolTip(hint);
    // Each action carries the same category property, which groups the basket actions together.
    a->setProperty("category", category);
    m_actions << a;
    m_byName.insert(name, a);
    return a;
}

// An unknown name gives a null pointer, since the hash has no entry for it.
QAction *BasketPanel::action(const QString &name) const { return m_byName.value(name); }

void BasketPanel::setContextMenu(QMenu *menu)
{
    // A null menu is ignored, so the grid always has a menu to pop up.
    if (menu)
        m_menu = menu;
}

void BasketPanel::setGroupColumnVisible(bool visible) { m_grid->setColumnHidden(ColGroup, !visible); }

void BasketPanel::bindAction(QAction *outer)
{
    QAction *own = action(outer->objectName());
    // Binding the panel's own action to itself would make its triggered signal trigger it again,
    // so that case is skipped, as is an outer action whose name has no basket action.
    if (!own || own == outer)
        return;
    connect(outer, &QAction::triggered, own, [own] {
        if (own->isEnabled())
            own->trigger();
    });
    // The outer action is enabled only while the basket action is both enabled and visible;
    // QAction::changed fires for either, and the line below sets the starting state.
    connect(own, &QAction::changed, outer, [own, outer] { outer->setEnabled(own->isEnabled() && own->isVisible()); });
    outer->setEnabled(own->isEnabled() && own->isVisible());
}

void BasketPanel::setUser(const ActingUser &user)
{
    m_user = user;
    m_date->setDate(QDate::currentDate());
    const bool allowed = user.mayUseBasket();
    setVisible(allowed);
    for (QAction *a : m_actions)
        a->setVisible(allowed);
    // The view is dropped and m_open cleared before the rows go, so currentKey cannot point into
    // the previous user's lines.
    m_view = {};
    m_open = false;
    m_model->removeRows(0, m_model->rowCount());
    showClientName();
    if (allowed)
        recompute();
    updateActions();
}

void BasketPanel::setCurrentPriceLine(const std::optional<PriceLine> &line)
{
    m_priceLine = line;
    updateActions();
}

std::optional<BasketKey> BasketPanel::currentKey() const
{
    const int row = m_grid->currentIndex().row();
    // m_open stays false after a failed read, and the range check keeps a grid row from indexing
    // past m_view.lines.
    if (!m_open || row < 0 || row >= m_view.lines.size())
        return std::nullopt;
    return m_view.lines[row].key();
}

void BasketPanel::updateActions()
{
    const bool allowed = m_user.mayUseBasket();
    action(QStringLiteral("actionPreorderInsertPrice"))->setEnabled(allowed && m_priceLine.has_value());
    // The five line actions need a line to act on; an empty basket leaves them all disabled.
    const bool line = allowed && currentKey().has_value();
    for (const char *name : {"actionPreorderEdit", "actionPreorderEditDiscount", "actionPreorderDelete",
                             "actionPreorderClear", "actionPreorderRefresh"})
        action(QString::fromLatin1(name))->setEnabled(line);
}

void BasketPanel::showClientName()
{
    QString name;
    // A store failure leaves the name blank instead of interrupting the panel.
    try {
        if (const auto c = Clients::find(m_store, m_client.id()))
            name = c->name;
    } catch (const StoreError &) {
        // The name is informative only; the next basket action reports a broken store.
    }
    m_clientName->setText(name);
}

void BasketPanel::run(const std::function<void()> &step)
{
    try {
        // Only UserError and StoreError are caught; any other exception leaves the calling action.
        step();
    } catch (const UserError &e) {
        m_dialogs.warning(this, e.message());
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
    }
}

void BasketPanel::recompute()
{
    if (!m_user.mayUseBasket())
        return;
    // A key set by the last edit wins over the grid's current row and is cleared at once, so it
    // applies to this one refresh only.
    std::optional<BasketKey> keep = m_focusKey ? m_focusKey : currentKey();
    m_focusKey.reset();
    try {
        m_view = PreorderBasket::view(m_store, m_user, m_client.id());
        m_open = true;
    } catch (const StoreError &e) {
        m_view = {};
        m_open = false;
        m_dialogs.error(this, e.message());
    }
    m_model->removeRows(0, m_model->rowCount());
    for (const BasketLine &l : m_view.lines) {
        m_model->appendRow({cell(l.partNumber), cell(l.groupCode), cell(l.partName),
                            cell(Regional::formatCurrency(l.retail), true),
                            cell(l.discount ? Regional::formatCount(*l.discount) : QString(), true),
                            cell(Regional::formatCurrency(l.price), true), cell(Regional::formatCount(l.count), true),
                            cell(Regional::formatCurrency(l.sum), true)});
    }
    m_total->setText(Regional::formatCurrency(m_view.total));
    // When the kept key is not found (indexOf below zero), the first row becomes current; with no
    // lines, no row is selected.
    int row = keep ? m_view.indexOf(*keep) : -1;
    if (row < 0 && !m_view.lines.isEmpty())
        row = 0;
    if (row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, 0));
    updateActions();
    // The signal is sent after a failed read as well, with the emptied view.
    emit basketChanged();
}

void BasketPanel::insertPrice(const PriceLine &line)
{
    if (!m_user.mayUseBasket())
        return;
    // A basket line is identified by part number, group code and supplier together, so the same
    // part from another supplier is a separate line.
    const BasketKey key{line.partNumber, line.groupCode, line.supplier};
    run([&] {
        // For a line already in the basket no count is asked: the existing line is made current
        // and the user is told instead.
        if (PreorderBasket::contains(m_store, m_user, key)) {
            m_focusKey = key;
            recompute();
            m_dialogs.information(this, PreorderBasket::alreadyThereText());
            return;
        }
        // The count starts at 1 and is limited to PreorderBasket::MinCount through MaxCount.
        const int count = m_ask(this, QStringLiteral("Колличество"), 1, PreorderBasket::MinCount,
                                PreorderBasket::MaxCount);
        PreorderBasket::add(m_store, m_user, line, count);
        m_focusKey = key;
        recompute();
    });
    // Focus is requested after a refusal or error as well.
    emit partSearchFocusRequested();
}

void BasketPanel::actionPreorderInsertPriceExecute()
{
    if (m_priceLine)
        insertPrice(*m_priceLine);
}

void BasketPanel::actionPreorderEditExecute()
{
    const auto key = currentKey();
    if (!key)
        return;
    run([&] {
        const auto current = PreorderBasket::count(m_store, m_user, *key);
        // The line can vanish between the grid's last read and this click; that case is refused
        // instead of asking for a count.
        if (!current)
            throw UserError(QStringLiteral("Строки %1 нет в корзине").arg(key->partNumber));
        const int count = m_ask(this, QStringLiteral("Колличество"), *current, PreorderBasket::MinCount,
                                PreorderBasket::MaxCount);
        // An unchanged count writes nothing.
        if (count != *current)
            PreorderBasket::setCount(m_store, m_user, *key, count);
    });
    m_focusKey = key;
    recompute();
}

void BasketPanel::actionPreorderEditDiscountExecute()
{
    const auto key = currentKey();
    if (!key)
        return;
    run([&] {
        const BasketDiscountEdit e = PreorderBasket::discountEdit(m_store, m_user, m_client.id(), *key);
        const int discount = m_ask(this, QStringLiteral("Скидка"), e.current, 0, e.maximum);
        // An unchanged value is skipped, except an unchanged 0 on a line that has a discount row:
        // current 5 entered as 5 returns here, while current 0 entered as 0 with hasRow still
        // reaches setDiscount.
        if (discount == e.current && (discount != 0 || !e.hasRow))
            return;
        PreorderBasket::setDiscount(m_store, m_user, m_client.id(), *key, discount,
                                    [this](const QString &q) { return m_dialogs.question(this, q); });
    });
    // The line is refocused and the basket re-read even when the edit was refused or failed.
    m_focusKey = key;
    recompute();
}

void BasketPanel::actionPreorderDeleteExecute()
{
    const auto key = currentKey();
    if (!key)
        return;
    run([&] { PreorderBasket::remove(m_store, m_user, *key); });
    // With no focus key, recompute tries to keep the deleted key and, not finding it, falls back
    // to the first row.
    recompute();
}

void BasketPanel::actionPreorderClearExecute()
{
    run([&] { PreorderBasket::clear(m_store, m_user); });
    // The view is re-read after clearing as well, even when clearing failed.
    recompute();
}
