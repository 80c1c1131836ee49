/*
 * Shows the users read through UserAccounts in a read-only grid and lets the acting user edit, add
 * or delete them under the rules UserAccounts decides. reload() refills the grid from the store
 * and puts the current row back. The grid's current row fills the name, full-name and level panel
 * through showCurrent(). beginEdit() sets m_editing, which keeps grid moves from overwriting the
 * panel and locks the grid. save() and cancel() clear the password edits and call reload(), which
 * ends the edit. Every state change goes through updateButtons(), which asks UserAccounts::buttons
 * which buttons may be pressed.
 */
#include "shell/ui/setup/UsersPage.h"

#include "shell/UserLevel.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QLineEdit *passwordEdit(QWidget *parent)
{
    // Each password edit hides what is typed and stops at the length UserAccounts allows.
    auto *e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(UserAccounts::PasswordMaxLength);
    return e;
}
} // namespace

UsersPage::UsersPage(Store &store, const QString &loginName, const QString &loginLevel, Dialogs &dialogs,
                     QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loginName(loginName)
    , m_loginLevel(loginLevel)
    , m_dialogs(dialogs)
{
    // Three columns: login name, full name, and the level shown as letter and name.
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({Schema::label(QStringLiteral("salesman"), QStringLiteral("NAME")),
                                        Schema::label(QStringLiteral("salesman"), QStringLiteral("FLN")),
                                        Schema::label(QStringLiteral("salesman"), QStringLiteral("LEVEL"))});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("usersGrid"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    new ColumnSizer(m_grid, {1});
    // While an edit is open the panel holds typed values, so a current-row change only refreshes
    // the buttons and leaves the fields alone.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_editing)
            showCurrent();
        updateButtons();
    });

    m_panel = new QGroupBox(this);
    m_name = new QLineEdit(m_panel);
    m_name->setMaxLength(10);
    m_fln = new QLineEdit(m_panel);
    m_fln->setMaxLength(38);
    auto *levelBox = new QGroupBox(QStringLiteral(" Должность "), m_panel);
    auto *levelGrid = new QGridLayout(levelBox);
    m_levels = new QButtonGroup(this);
    const auto &levels = UserAccounts::levels();
    // The button id is the index into UserAccounts::levels(); showLevel() and chosenLevel() depend
    // on that mapping. The layout puts buttons in two rows and fills column by column: i = 3 goes
    // to row 1, column 1.
    for (int i = 0; i < levels.size(); ++i) {
        auto *rb = new QRadioButton(levels[i].second, levelBox);
        rb->setObjectName(QStringLiteral("level") + levels[i].first);
        m_levels->addButton(rb, i);
        levelGrid->addWidget(rb, i % 2, i / 2);
    }
    auto *panelForm = new QFormLayout;
    panelForm->addRow(QStringLiteral("Пользователь"), m_name);
    panelForm->addRow(QStringLiteral("Фамилия И.О."), m_fln);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->addLayout(panelForm);
    panelLayout->addWidget(levelBox);

    m_old = passwordEdit(this);
    m_new1 = passwordEdit(this);
    m_new2 = passwordEdit(this);
    auto *pwForm = new QFormLayout;
    pwForm->addRow(QStringLiteral("Старый пароль "), m_old);
    pwForm->addRow(QStringLiteral("Новый пароль (1)"), m_new1);
    pwForm->addRow(QStringLiteral("Новый пароль (2)"), m_new2);

    m_editBtn = new QPushButton(QStringLiteral("&Изменить"), this);
    m_addBtn = new QPushButton(QStringLiteral("&Добавить"), this);
    m_deleteBtn = new QPushButton(QStringLiteral("&Удалить"), this);
    m_saveBtn = new QPushButton(QStringLiteral("&Сохранить"), this);
    m_cancelBtn = new QPushButton(QStringLiteral("&Отменить"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_editBtn, m_addBtn, m_deleteBtn, m_saveBtn, m_cancelBtn}) {
        // Turning auto-default off keeps these buttons from becoming the dialog's default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    connect(m_editBtn, &QPushButton::clicked, this, [this] { beginEdit(false); });
    connect(m_addBtn, &QPushButton::clicked, this, [this] { beginEdit(true); });
    connect(m_deleteBtn, &QPushButton::clicked, this, &UsersPage::removeCurrent);
    connect(m_saveBtn, &QPushButton::clicked, this, &UsersPage::save);
    connect(m_cancelBtn, &QPushButton::clicked, this, &UsersPage::cancel);

    auto *lower = new QHBoxLayout;
    lower->addWidget(m_panel, 1);
    lower->addLayout(pwForm, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(lower);
    layout->addLayout(buttons);

    // The password edits stay disabled and empty until beginEdit().
    setPasswordEdits(false);
    reload();
}

namespace {

// The letter the store keeps, with the name of the level beside it: "D — Директор".
QString levelText(const QString &letter)
{
    for (const auto &[l, name] : UserAccounts::levels())
        if (l == letter)
            return QStringLiteral("%1 — %2").arg(letter, name);
    // A letter that matches no known level is shown by itself.
    return letter;
}

} // namespace

void UsersPage::reload()
{
    // While editing, the row to reselect is the edited one. save() sets m_editedName to the saved
    // name first, so a renamed user stays current.
    const QString keep = m_editing ? m_editedName : currentName();
    // Cleared before the refill, so the currentRowChanged handler calls showCurrent() and the
    // buttons show the state with no edit open.
    m_editing = false;
    try {
        m_users = UserAccounts::list(m_store, m_loginName, m_loginLevel);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        // If the read fails, the grid ends up empty instead of showing stale rows.
        m_users.clear();
    }
    m_model->removeRows(0, m_model->rowCount());
    // If the kept name is gone, for example after a delete, row 0 becomes current.
    int current = 0;
    for (int i = 0; i < m_users.size(); ++i) {
        const UserRecord &u = m_users[i];
        m_model->appendRow(
            {new QStandardItem(u.name), new QStandardItem(u.fln), new QStandardItem(levelText(u.level))});
        if (u.name == keep)
            current = i;
    }
    if (!m_users.isEmpty())
        m_grid->setCurrentIndex(m_model->index(current, 0));
    // With no rows there is no current index, so this clears the panel.
    showCurrent();
    updateButtons();
}

void UsersPage::selectLoginUser()
{
    // If the login name is not in the list, the current row does not change.
    for (int i = 0; i < m_users.size(); ++i)
        if (m_users[i].name == m_loginName)
            m_grid->setCurrentIndex(m_model->index(i, 0));
}

QString UsersPage::currentName() const
{
    const int r = m_grid->currentIndex().row();
    // Returns empty when there is no current row.
    return r >= 0 && r < m_users.size() ? m_users[r].name : QString();
}

void UsersPage::showLevel(const QString &level)
{
    const auto &levels = UserAccounts::levels();
    for (int i = 0; i < levels.size(); ++i)
        if (levels[i].first == level) {
            m_levels->button(i)->setChecked(true);
            return;
        }
    // An exclusive group does not let its checked button be unchecked. Exclusivity is turned off
    // briefly so that an unknown or empty level shows with no button checked.
    m_levels->setExclusive(false);
    for (QAbstractButton *b : m_levels->buttons())
        b->setChecked(false);
    m_levels->setExclusive(true);
}

QString UsersPage::chosenLevel() const
{
    const int id = m_levels->checkedId();
    // Returns -1 when no button is checked, which gives an empty level.
    return id >= 0 ? UserAccounts::levels().at(id).first : QString();
}

void UsersPage::showCurrent()
{
    const int r = m_grid->currentIndex().row();
    // With no valid current row, an empty record clears the panel.
    const UserRecord u = r >= 0 && r < m_users.size() ? m_users[r] : UserRecord{};
    m_name->setText(u.name);
    m_fln->setText(u.fln);
    showLevel(u.level);
}

void UsersPage::setPasswordEdits(bool enabled)
{
    for (QLineEdit *e : {m_old, m_new1, m_new2}) {
        // Clearing on both enable and disable means no password text is left after a save, a
        // cancel or a new edit.
        e->clear();
        e->setEnabled(enabled);
    }
}

void UsersPage::updateButtons()
{
    const UsersPageButtons b = UserAccounts::buttons(m_editing, currentName(), m_loginName, m_loginLevel);
    m_editBtn->setEnabled(b.edit);
    m_addBtn->setEnabled(b.add);
    m_deleteBtn->setEnabled(b.remove);
    m_saveBtn->setEnabled(b.save);
    m_cancelBtn->setEnabled(b.cancel);
    // Directors and administrators edit the panel; the others change only their password.
    const bool panel = m_editing && UserAccounts::seesAllUsers(m_loginLevel);
    m_panel->setEnabled(panel);
    // The grid is locked while editing so the row being edited cannot change under the panel.
    m_grid->setEnabled(!m_editing);
}

void UsersPage::beginEdit(bool isNew)
{
    // Checks permission against the state with no edit open, because this slot is public and can
    // be called while a button is disabled.
    const UsersPageButtons b = UserAccounts::buttons(false, currentName(), m_loginName, m_loginLevel);
    if ((isNew && !b.add) || (!isNew && !b.edit))
        return;
    m_editing = true;
    m_new = isNew;
    m_editedName = isNew ? QString() : currentName();
    if (isNew) {
        m_name->clear();
        m_fln->clear();
        // A new user starts at the Manager level.
        showLevel(UserLevel::Manager);
    }
    setPasswordEdits(true);
    updateButtons();
    if (isNew)
        m_name->setFocus();
    else
        (m_panel->isEnabled() ? static_cast<QWidget *>(m_name) : m_old)->setFocus();
}

void UsersPage::save()
{
    if (!m_editing)
        return;
    // The name and full name are trimmed before they are stored.
    const UserRecord row{m_name->text().trimmed(), m_fln->text().trimmed(), chosenLevel()};
    const PasswordEdits pw{m_old->text(), m_new1->text(), m_new2->text()};
    UserAccounts::SaveResult result;
    try {
        // No original name means an insert. Otherwise the name the edit began with identifies the
        // row, which allows a rename.
        result = UserAccounts::save(m_store, m_loginName, m_loginLevel,
                                    m_new ? std::nullopt : std::optional<QString>(m_editedName), row, pw);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        // On any failure the edit stays open, so the typed values can be corrected and saved
        // again.
        return;
    }
    switch (result) {
    case UserAccounts::SaveResult::OldPasswordWrong:
        m_dialogs.error(this, UserAccounts::oldPasswordWrongText());
        // Only the field that was wrong is cleared; the new passwords stay.
        m_old->clear();
        return;
    case UserAccounts::SaveResult::NewPasswordsDiffer:
        m_dialogs.error(this, UserAccounts::newPasswordsText());
        m_new1->clear();
        m_new2->clear();
        return;
    case UserAccounts::SaveResult::Saved:
        break;
    }
    m_editedName = row.name;
    setPasswordEdits(false);
    reload();
}

void UsersPage::cancel()
{
    // Cleared before reload(), so the row kept is the grid's current one. The grid was locked
    // during the edit, so this is the row the edit started from, and its stored values come back.
    m_editing = false;
    setPasswordEdits(false);
    reload();
}

void UsersPage::removeCurrent()
{
    const QString name = currentName();
    if (name.isEmpty() || m_editing)
        return;
    try {
        // Any confirmation is asked through the callback. When remove returns false, nothing is
        // reloaded.
        if (!UserAccounts::remove(m_store, m_loginName, m_loginLevel, name,
                                  [this](const QString &q) { return m_dialogs.question(this, q); }))
            return;
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        return;
    }
    reload();
}
