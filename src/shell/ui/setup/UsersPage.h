#pragma once

#include "shell/setup/UserAccounts.h"

#include <QList>
#include <QWidget>

class Dialogs;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class Store;

// The page "Пользователи": the users grid, the panel with name, full name and level, the three password
// edits and the buttons, with the rules of UserAccounts.
class UsersPage : public QWidget
{
    Q_OBJECT
public:
    UsersPage(Store &store, const QString &loginName, const QString &loginLevel, Dialogs &dialogs,
              QWidget *parent = nullptr);

    void reload();
    // Makes the logged-in user's row current again (when the dialog hides).
    void selectLoginUser();
    bool editing() const { return m_editing; }

    QTableView *grid() const { return m_grid; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *flnEdit() const { return m_fln; }
    QLineEdit *oldPasswordEdit() const { return m_old; }
    QLineEdit *newPassword1Edit() const { return m_new1; }
    QLineEdit *newPassword2Edit() const { return m_new2; }
    QPushButton *editButton() const { return m_editBtn; }
    QPushButton *addButton() const { return m_addBtn; }
    QPushButton *deleteButton() const { return m_deleteBtn; }
    QPushButton *saveButton() const { return m_saveBtn; }
    QPushButton *cancelButton() const { return m_cancelBtn; }
    // Checks the level button of the row being edited (not the acting user's level).
    void showLevel(const QString &level);

    void beginEdit(bool isNew);
    void save();
    void cancel();
    void removeCurrent();

private:
    void showCurrent();
    void updateButtons();
    void setPasswordEdits(bool enabled);
    QString currentName() const;
    QString chosenLevel() const;

    Store &m_store;
    QString m_loginName, m_loginLevel;
    Dialogs &m_dialogs;
    QList<UserRecord> m_users;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QGroupBox *m_panel = nullptr;
    QLineEdit *m_name = nullptr, *m_fln = nullptr, *m_old = nullptr, *m_new1 = nullptr, *m_new2 = nullptr;
    QButtonGroup *m_levels = nullptr;
    QPushButton *m_editBtn = nullptr, *m_addBtn = nullptr, *m_deleteBtn = nullptr, *m_saveBtn = nullptr,
                *m_cancelBtn = nullptr;
    bool m_editing = false;
    bool m_new = false;
    QString m_editedName;
};
