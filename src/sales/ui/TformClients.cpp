/*
 * Builds the client window from four working pages over a shared context, then adds one tab per
 * remaining title that only says the page is not available until setPage() swaps in a real widget.
 * The context carries the store, dialogs, current client, user, reports directory and hooks; any
 * empty pick or open hook is filled with a default that lists groups or car makes in a pick
 * dialog. Showing the window always returns to the first page and reloads it. Switching to the
 * discounts or cars tab reloads that tab, and every show or switch recomputes the caption from the
 * current client's name.
 */
#include "sales/ui/TformClients.h"

#include "sales/Cars.h"
#include "sales/ClientDiscounts.h"
#include "sales/Clients.h"
#include "sales/CurrentClient.h"
#include "sales/ui/ClientsCarsPage.h"
#include "sales/ui/ClientsDiscountsPage.h"
#include "sales/ui/ClientsGeneralPage.h"
#include "sales/ui/ClientsOrdersPage.h"
#include "sales/ui/PickListDialog.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A dynamic property set only on tabs made by placeholder(); isPlaceholder() reads it, so a widget
// put in by setPage() counts as a real page.
const char *placeholderProperty = "detalixPlaceholder";

// Each hook left empty gets a default, and hooks the caller set are kept. The default lambdas hold
// references to store and dialogs, so both must outlive the window's context.
ClientsWindowHooks withDefaults(ClientsWindowHooks hooks, Store &store, Dialogs &dialogs)
{
    if (!hooks.pickGroup)
        hooks.pickGroup = [&store, &dialogs](QWidget *parent) -> std::optional<PickedGroup> {
            try {
                const QList<GroupChoice> groups = ClientDiscounts::groups(store);
                // Rows are built in the order of groups, so the index the pick dialog returns
                // addresses groups directly; the supplier column falls back to the supplier code
                // when there is no supplier name.
                QList<QStringList> rows;
                for (const GroupChoice &g : groups)
                    rows << QStringList{g.code, g.name, g.supplierName.isEmpty() ? g.supplier : g.supplierName};
                const int i = PickListDialog::pick(parent, QStringLiteral("Группы товаров"),
                                                   {QStringLiteral("Код"), QStringLiteral("Наименование"),
                                                    QStringLiteral("Поставщик")},
                                                   rows);
                // A negative index means nothing was picked.
                if (i < 0)
                    return std::nullopt;
                return PickedGroup{groups[i].code, groups[i].supplier, groups[i].name};
            } catch (const StoreError &e) {
                dialogs.error(parent, e.message());
                return std::nullopt;
            }
        };
    if (!hooks.pickCarMake)
        hooks.pickCarMake = [&store, &dialogs](QWidget *parent) -> std::optional<QString> {
            try {
                const QStringList makes = Cars::makes(store);
                QList<QStringList> rows;
                for (const QString &m : makes)
                    rows << QStringList{m};
                const int i = PickListDialog::pick(parent, QStringLiteral("Автомобили"),
                                                   {QStringLiteral("Марка автомобиля")}, rows);
                if (i < 0)
                    return std::nullopt;
                return makes[i];
            } catch (const StoreError &e) {
                dialogs.error(parent, e.message());
                return std::nullopt;
            }
        };
    if (!hooks.openFile)
        hooks.openFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return hooks;
}

} // namespace

TformClients::TformClients(Store &store, Dialogs &dialogs, CurrentClient &client, const ActingUser &user,
                           const QString &reportsDir, ClientsWindowHooks hooks, QWidget *parent)
    : QDialog(parent)
    , m_ctx{store, dialogs, client, user, reportsDir, withDefaults(std::move(hooks), store, dialogs)}
    , m_tabs(new QTabWidget(this))
    , m_close(new QAction(QStringLiteral("Закрыть"), this))
    , m_search(new QAction(QStringLiteral("Поиск"), this))
{
    setObjectName(QStringLiteral("TformClients"));
    setWindowTitle(QStringLiteral("Клиенты"));
    m_close->setObjectName(QStringLiteral("actionClose"));
    m_close->setStatusTip(QStringLiteral("Закрыть окно"));
    m_close->setToolTip(QStringLiteral("Закрыть окно"));
    connect(m_close, &QAction::triggered, this, &QDialog::close);
    m_search->setObjectName(QStringLiteral("actionSearch"));
    m_search->setShortcut(QKeySequence(Qt::Key_F7));
    m_search->setShortcutContext(Qt::WindowShortcut);
    m_search->setStatusTip(QStringLiteral("Поиск"));
    connect(m_search, &QAction::triggered, this, &TformClients::searchExecute);
    addAction(m_search);

    m_general = new ClientsGeneralPage(m_ctx, m_close, this);
    m_discounts = new ClientsDiscountsPage(m_ctx, m_close, this);
    m_cars = new ClientsCarsPage(m_ctx, m_close, this);
    m_orders = new ClientsOrdersPage(m_ctx, m_close, this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->setTabPosition(QTabWidget::South);
    // Tabs are added in the order of pageTitles(), which setPage() and isPlaceholder() depend on:
    // they find a tab by the index of its title in that list.
    const QStringList &titles = pageTitles();
    m_tabs->addTab(m_general, titles[0]);
    m_tabs->addTab(m_discounts, titles[1]);
    m_tabs->addTab(m_cars, titles[2]);
    m_tabs->addTab(m_orders, titles[3]);
    for (int i = 4; i < titles.size(); ++i)
        m_tabs->addTab(placeholder(titles[i]), titles[i]);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TformClients::pageChanged);
    // Renaming the client on the general page updates the caption at once.
    connect(m_general, &ClientsGeneralPage::currentClientNameChanged, this, &TformClients::updateCaption);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // Wide enough for every page tab at once on a 1366-pixel screen.
    resize(1120, 660);
}

TformClients::~TformClients() = default;

const QStringList &TformClients::pageTitles()
{
    static const QStringList t{QStringLiteral("Общее"),          QStringLiteral("Скидки"),
                               QStringLiteral("Автомобили"),     QStringLiteral("Заказы"),
                               QStringLiteral("К получению"),    QStringLiteral("Получено"),
                               QStringLiteral("К оплате"),       QStringLiteral("Оплочено (Б/Н)"),
                               QStringLiteral("Оплочено (Нал)"), QStringLiteral("Возвраты")};
    return t;
}

void TformClients::setUser(const ActingUser &user)
{
    m_ctx.user = user;
    // The context holds the user for the pages that share it; only the general page is asked to
    // reapply it here.
    m_general->applyUser();
}

QWidget *TformClients::placeholder(const QString &title)
{
    auto *page = new QWidget(this);
    page->setProperty(placeholderProperty, true);
    auto *bar = new QToolBar(page);
    bar->addAction(m_close);
    auto *text = new QLabel(QStringLiteral("Страница «%1» пока не доступна: она появится в одной из следующих "
                                           "версий программы.")
                                .arg(title),
                            page);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(bar);
    layout->addWidget(text, 1);
    return page;
}

void TformClients::setPage(const QString &title, QWidget *page)
{
    // An unknown title is ignored. The index comes from the fixed title list, not from the tabs'
    // current texts.
    const int i = int(pageTitles().indexOf(title));
    if (i < 0)
        return;
    QWidget *old = m_tabs->widget(i);
    // QTabWidget::removeTab does not delete the widget, so the old page is deleted later here,
    // unless the same widget is being put back in.
    m_tabs->removeTab(i);
    m_tabs->insertTab(i, page, title);
    if (old && old != page)
        old->deleteLater();
}

bool TformClients::isPlaceholder(const QString &title) const
{
    const int i = int(pageTitles().indexOf(title));
    return i >= 0 && m_tabs->widget(i)->property(placeholderProperty).toBool();
}

void TformClients::showEvent(QShowEvent *event)
{
    // Always opens on its first page, with the tables read afresh.
    m_tabs->setCurrentIndex(0);
    m_general->reload();
    QDialog::showEvent(event);
    updateCaption();
}

void TformClients::pageChanged(int index)
{
    // Only the discounts and cars pages are read again on switching to them; the general page is
    // read on show, and the other tabs are not reloaded here.
    if (m_tabs->widget(index) == m_discounts)
        m_discounts->reload();
    else if (m_tabs->widget(index) == m_cars)
        m_cars->reload();
    updateCaption();
}

void TformClients::updateCaption()
{
    QString name;
    try {
        // With no current client, or a client the store does not find, the caption ends in an
        // empty name: "Клиенты - ".
        if (const auto c = Clients::find(m_ctx.store, m_ctx.client.id()))
            name = c->name;
    } catch (const StoreError &) {
        // The caption only shows the name; the pages report a broken store.
    }
    setWindowTitle(QStringLiteral("Клиенты - ") + name);
}

void TformClients::searchExecute()
{
    QWidget *page = m_tabs->currentWidget();
    // The general and discounts pages expose their search box. On any other page the code looks
    // for a child line edit named "editSearch", and F7 does nothing when there is none.
    if (page == m_general)
        m_general->searchBox()->setFocus();
    else if (page == m_discounts)
        m_discounts->searchBox()->setFocus();
    else if (auto *box = page->findChild<QLineEdit *>(QStringLiteral("editSearch")))
        box->setFocus();
}
