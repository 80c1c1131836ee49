/*
 * Lists the clients of a chosen type, sorted by number or by name, and shows the selected client
 * in an edit form below the list. Selecting a row publishes its id through the shared current
 * client, which the other pages follow. Listening back to that signal lets the list follow id
 * changes made elsewhere. m_loading suppresses rowChanged while the model is rebuilt, so the
 * current client is set only once, by selectClient. Editing copies the row into m_editing, and
 * postExecute saves the gathered fields and reloads around the saved id.
 */
#include "sales/ui/ClientsGeneralPage.h"

#include "shell/ui/PageActions.h"

#include "sales/CurrentClient.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A width of zero leaves the length unlimited.
QLineEdit *lineEdit(QWidget *parent, const char *name, int width)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        e->setMaxLength(width);
    return e;
}

} // namespace

ClientsGeneralPage::ClientsGeneralPage(ClientsContext &ctx, QAction *closeAction, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_toolBar(new QToolBar(this))
    , m_list(new QComboBox(this))
    , m_order(new QComboBox(this))
    , m_search(lineEdit(this, "editClientSearch", 0))
    , m_grid(new QTableView(this))
    , m_model(new QStandardItemModel(0, 4, this))
    , m_id(lineEdit(this, "editID", 0))
    , m_name(lineEdit(this, "editNAME", 100))
    , m_contacter(lineEdit(this, "editCONTACTER", 60))
    , m_type(new QComboBox(this))
    , m_kredit(lineEdit(this, "editKREDIT", 3))
    , m_phones(lineEdit(this, "editPHONES", 30))
    , m_fax(lineEdit(this, "editFAX", 20))
    , m_address(lineEdit(this, "editADDRESS", 60))
    , m_codNds(lineEdit(this, "editCOD_NDS", 12))
    , m_codSvid(lineEdit(this, "editCOD_SVID", 12))
    , m_manager(new QComboBox(this))
    , m_region(new QComboBox(this))
    , m_notes(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("pageGeneral"));
    m_toolBar->setObjectName(QStringLiteral("ToolBarClients"));
    connect(addAction(QStringLiteral("actionClientEdit"), QStringLiteral("Изменить"),
                      QStringLiteral("Редактировать данные клиента")),
            &QAction::triggered, this, &ClientsGeneralPage::editExecute);
    connect(addAction(QStringLiteral("actionClientInsert"), QStringLiteral("Добавить"),
                      QStringLiteral("Добавить нового клиента")),
            &QAction::triggered, this, &ClientsGeneralPage::insertExecute);
    QAction *del = addAction(QStringLiteral("actionClientDelete"), QStringLiteral("Удалить"),
                             QStringLiteral("Удалить клиента"));
    connect(del, &QAction::triggered, this, &ClientsGeneralPage::deleteExecute);
    connect(addAction(QStringLiteral("actionClientPost"), QStringLiteral("Сохранить"),
                      QStringLiteral("Сохранить внесённые изменения")),
            &QAction::triggered, this, &ClientsGeneralPage::postExecute);
    connect(addAction(QStringLiteral("actionClientCancel"), QStringLiteral("Отменить"),
                      QStringLiteral("Отменить внесённые изменения")),
            &QAction::triggered, this, &ClientsGeneralPage::cancelExecute);
    m_toolBar->addSeparator();
    m_toolBar->addAction(closeAction);

    m_list->setObjectName(QStringLiteral("cbClientList"));
    // Entry 0 means all clients, and the others filter by type. The type "Партнер" is left out of
    // this filter list but stays in the type combo.
    m_list->addItem(Clients::allClients());
    for (const QString &t : Clients::types())
        if (t != QStringLiteral("Партнер"))
            m_list->addItem(t);
    m_order->setObjectName(QStringLiteral("cbClientOrder"));
    m_order->addItems({QStringLiteral("по номеру"), QStringLiteral("по названию")});
    // The list is sorted by name at first.
    m_order->setCurrentIndex(1);
    m_type->setObjectName(QStringLiteral("cbTYPE"));
    m_type->addItems(Clients::types());
    m_manager->setObjectName(QStringLiteral("cbSM_FLN"));
    m_region->setObjectName(QStringLiteral("cbREGION"));
    m_notes->setObjectName(QStringLiteral("memoNOTES"));
    m_notes->setMaximumHeight(72);
    m_id->setReadOnly(true);
    // Allows 0 to 999, in line with the three-character limit.
    m_kredit->setValidator(new QIntValidator(0, 999, m_kredit));

    m_model->setHorizontalHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Клиент"), QStringLiteral("Тип"),
                                        QStringLiteral("Телефон")});
    m_grid->setObjectName(QStringLiteral("DBGridClients"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    new ColumnSizer(m_grid, {1, 3});
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ClientsGeneralPage::rowChanged);

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Список"), this), 0, 0);
    filters->addWidget(m_list, 1, 0);
    filters->addWidget(new QLabel(QStringLiteral("(сортировать по)"), this), 0, 1);
    filters->addWidget(m_order, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Поиск"), this), 0, 2);
    filters->addWidget(m_search, 1, 2);
    filters->setColumnStretch(2, 1);

    auto *form = new QGridLayout;
    auto put = [&](int row, int col, const char *label, QWidget *w, int span = 1) {
        auto *l = new QLabel(QString::fromUtf8(label), this);
        l->setBuddy(w);
        form->addWidget(l, row, col);
        form->addWidget(w, row, col + 1, 1, span);
        m_editors << w;
    };
    put(0, 0, "Номер", m_id);
    put(0, 2, "Клиент", m_name);
    put(1, 0, "Тип", m_type);
    put(1, 2, "Контактное лицо", m_contacter);
    put(2, 0, "Срок пл.", m_kredit);
    put(2, 2, "Телефон", m_phones);
    put(3, 0, "Факс", m_fax);
    put(3, 2, "Адрес", m_address);
    put(4, 0, "Код плательщика НДС", m_codNds);
    put(4, 2, "Код свидетельства НДС", m_codSvid);
    put(5, 0, "Менеджер", m_manager);
    put(5, 2, "Регион", m_region);
    put(6, 0, "Примечание", m_notes, 3);
    // The id stays read-only in every mode, because it is no longer in the widgets that setMode
    // unlocks.
    m_editors.removeAll(m_id);
    form->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(form);

    connect(m_list, &QComboBox::activated, this, [this] {
        reload();
        m_grid->setFocus();
    });
    connect(m_order, &QComboBox::activated, this, [this] {
        // The search is cleared because its text is matched against the old sort field.
        m_search->clear();
        reload();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Matches by number or by name, whichever order is selected. No match leaves the row where
        // it is.
        const int row = Clients::locate(
            m_clients, text, m_order->currentIndex() == 0 ? ClientOrder::ByNumber : ClientOrder::ByName);
        if (row >= 0)
            m_grid->setCurrentIndex(m_model->index(row, 0));
    });
    // A client change made elsewhere selects that client, but not during an edit, so unsaved
    // fields are not overwritten.
    connect(&m_ctx.client, &CurrentClient::changed, this, [this](qint64 id) {
        if (!isEditing())
            selectClient(id);
    });
    applyUser();
}

void ClientsGeneralPage::applyUser()
{
    // Without the right to delete, the Delete button is hidden, not just disabled.
    action(QStringLiteral("actionClientDelete"))->setVisible(m_ctx.user.mayDeleteClient());
    setMode(m_mode);
}

QAction *ClientsGeneralPage::addAction(const QString &name, const QString &caption, const QString &hint)
{
    return PageActions::add(this, m_toolBar, m_actions, name, caption, hint);
}

QAction *ClientsGeneralPage::action(const QString &name) const
{
    return PageActions::find(m_actions, name);
}

void ClientsGeneralPage::reload()
{
    // The current client is kept by id, so it stays selected even if sorting or filtering moves
    // its row.
    const qint64 keep = m_ctx.client.id();
    try {
        m_manager->clear();
        m_manager->addItem(QString(), QString());
        for (const auto &m : Clients::managers(m_ctx.store))
            m_manager->addItem(m.second.isEmpty() ? m.first : m.second, m.first);
        m_region->clear();
        m_region->addItem(QString());
        m_region->addItems(Clients::regions(m_ctx.store));
        // Index 0 of the type list means no filter, so an empty type is passed.
        m_clients = Clients::list(m_ctx.store, m_list->currentIndex() == 0 ? QString() : m_list->currentText(),
                                  m_order->currentIndex() == 0 ? ClientOrder::ByNumber : ClientOrder::ByName);
    } catch (const StoreError &e) {
        m_clients.clear();
        m_ctx.dialogs.error(this, e.message());
    }
    // m_loading keeps rowChanged from running once per removed or appended row.
    m_loading = true;
    m_model->removeRows(0, m_model->rowCount());
    for (const ClientRecord &c : m_clients) {
        QList<QStandardItem *> row{new QStandardItem(QString::number(c.id.value_or(0))), new QStandardItem(c.name),
                                   new QStandardItem(c.type), new QStandardItem(c.phones)};
        for (QStandardItem *i : row)
            i->setEditable(false);
        row.first()->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(row);
    }
    m_loading = false;
    selectClient(keep);
}

void ClientsGeneralPage::selectClient(qint64 id)
{
    int row = -1;
    // The last matching row wins. With no match, the first row is used. With an empty list,
    // nothing is selected and the form is cleared.
    for (int i = 0; i < m_clients.size(); ++i)
        if (m_clients[i].id == id)
            row = i;
    if (row < 0 && !m_clients.isEmpty())
        row = 0;
    // The selection runs with rowChanged suppressed and is followed by one explicit call. This
    // means the form refreshes even when the index did not change.
    m_loading = true;
    m_grid->setCurrentIndex(row >= 0 ? m_model->index(row, 0) : QModelIndex());
    m_loading = false;
    rowChanged();
}

void ClientsGeneralPage::rowChanged()
{
    if (m_loading)
        return;
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_clients.size()) {
        showRecord({});
        setMode(Mode::Browse);
        return;
    }
    const ClientRecord &c = m_clients[row];
    showRecord(c);
    // A record without an id publishes 0. Other pages reload from this signal.
    m_ctx.client.setId(c.id.value_or(0));
    emit currentClientNameChanged(c.name);
    // Re-applies the current mode, so the Edit and Delete buttons follow the new row.
    setMode(m_mode);
}

void ClientsGeneralPage::showRecord(const ClientRecord &c)
{
    m_id->setText(c.id ? QString::number(*c.id) : QString());
    m_name->setText(c.name);
    m_contacter->setText(c.contacter);
    // A type not in the combo gives index -1, which shows no type.
    m_type->setCurrentIndex(m_type->findText(c.type));
    m_kredit->setText(c.kredit ? QString::number(*c.kredit) : QString());
    m_phones->setText(c.phones);
    m_fax->setText(c.fax);
    m_address->setText(c.address);
    m_codNds->setText(c.codNds);
    m_codSvid->setText(c.codSvid);
    // Managers are matched by code. A code missing from the loaded managers is added with the code
    // as its text, so it survives a save.
    int m = m_manager->findData(c.manager);
    if (m < 0 && !c.manager.isEmpty()) {
        m_manager->addItem(c.manager, c.manager);
        m = m_manager->count() - 1;
    }
    m_manager->setCurrentIndex(std::max(m, 0));
    int r = m_region->findText(c.region);
    if (r < 0 && !c.region.isEmpty()) {
        m_region->addItem(c.region);
        r = m_region->count() - 1;
    }
    m_region->setCurrentIndex(std::max(r, 0));
    m_notes->setPlainText(c.notes);
}

ClientRecord ClientsGeneralPage::gather() const
{
    ClientRecord c;
    // The id comes from the record being edited, never from the read-only id field.
    if (m_editing)
        c.id = m_editing->id;
    c.name = m_name->text();
    c.type = m_type->currentText();
    c.contacter = m_contacter->text();
    c.phones = m_phones->text();
    c.fax = m_fax->text();
    c.address = m_address->text();
    c.codNds = m_codNds->text();
    c.codSvid = m_codSvid->text();
    c.notes = m_notes->toPlainText();
    // An empty term leaves kredit unset. Otherwise the text is a number from 0 to 999, as the
    // validator allows.
    if (!m_kredit->text().isEmpty())
        c.kredit = m_kredit->text().toInt();
    // The manager's code is saved, not the name shown in the combo.
    c.manager = m_manager->currentData().toString();
    c.region = m_region->currentText();
    return c;
}

void ClientsGeneralPage::setMode(Mode mode)
{
    m_mode = mode;
    const bool editing = mode != Mode::Browse;
    const bool hasRow = m_grid->currentIndex().isValid();
    for (QWidget *w : m_editors) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(!editing);
        else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
            t->setReadOnly(!editing);
        else
            w->setEnabled(editing);
    }
    // The list, filters and search are locked while editing, so the selected client cannot change
    // under an unsaved form.
    m_grid->setEnabled(!editing);
    m_list->setEnabled(!editing);
    m_order->setEnabled(!editing);
    m_search->setEnabled(!editing);
    action(QStringLiteral("actionClientEdit"))->setEnabled(!editing && hasRow);
    action(QStringLiteral("actionClientInsert"))->setEnabled(!editing);
    action(QStringLiteral("actionClientDelete"))->setEnabled(!editing && hasRow && m_ctx.user.mayDeleteClient());
    action(QStringLiteral("actionClientPost"))->setEnabled(editing);
    action(QStringLiteral("actionClientCancel"))->setEnabled(editing);
}

void ClientsGeneralPage::editExecute()
{
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_clients.size())
        return;
    // The editor works on the row as listed. It is not re-read from the store first.
    m_editing = m_clients[row];
    setMode(Mode::Edit);
    m_name->setFocus();
}

void ClientsGeneralPage::insertExecute()
{
    m_editing = ClientRecord{};
    // The grid row stays selected underneath. Cancelling restores it through rowChanged.
    showRecord(*m_editing);
    setMode(Mode::Insert);
    m_name->setFocus();
}

void ClientsGeneralPage::deleteExecute()
{
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_clients.size())
        return;
    try {
        const qint64 id = m_clients[row].id.value_or(0);
        // Clients::remove asks for confirmation through the callback and returns whether it
        // deleted. The list is reloaded only in that case.
        if (Clients::remove(m_ctx.store, m_ctx.user, id,
                            [this](const QString &q) { return m_ctx.dialogs.question(this, q); }))
            reload();
    } catch (const UserError &e) {
        m_ctx.dialogs.warning(this, e.message());
    } catch (const StoreError &e) {
        m_ctx.dialogs.error(this, e.message());
    }
}

void ClientsGeneralPage::postExecute()
{
    if (!isEditing())
        return;
    const ClientRecord c = gather();
    // A zero or negative id marks a service row. Such a row is never saved.
    if (c.id && *c.id <= 0) {
        // A service row: the edit is thrown away before the warning.
        cancelExecute();
        m_ctx.dialogs.warning(this, Clients::serviceRowWarning());
        return;
    }
    try {
        const qint64 id = Clients::save(m_ctx.store, m_ctx.user, c);
        // Browse mode is set before the id is published and the list reloads. This way the change
        // signal is not ignored as an open edit, and rowChanged re-applies Browse. Example: a new
        // client saved as id 57 is selected after the reload.
        m_editing.reset();
        m_mode = Mode::Browse;
        m_ctx.client.setId(id);
        reload();
    } catch (const UserError &e) {
        m_ctx.dialogs.warning(this, e.message());
    } catch (const StoreError &e) {
        m_ctx.dialogs.error(this, e.message());
    }
}

void ClientsGeneralPage::cancelExecute()
{
    m_editing.reset();
    setMode(Mode::Browse);
    // Re-shows the stored record of the current row over the edited fields.
    rowChanged();
}
