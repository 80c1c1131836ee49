#pragma once

#include "shell/Login.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class Dialogs;
class Store;

// "Идентификация": choose a user, type the password. Three wrong tries end the program, as does
// Cancel or Esc; the dialog's result tells which.
class LoginWindow : public QDialog
{
    Q_OBJECT
public:
    enum Outcome { Cancelled = QDialog::Rejected, LoggedIn = QDialog::Accepted, TooManyFailures = 2 };
    static constexpr int maxFailures = 3;

    LoginWindow(Store &store, Dialogs &dialogs, const QString &appUser, QWidget *parent = nullptr);

    const std::optional<Login::User> &user() const { return m_user; }
    int failures() const { return m_failures; }

    QComboBox *userBox() const { return m_users; }
    QLineEdit *passwordBox() const { return m_password; }
    QPushButton *okButton() const { return m_ok; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tryLogin();

    Store &m_store;
    Dialogs &m_dialogs;
    QComboBox *m_users;
    QLineEdit *m_password;
    QPushButton *m_ok;
    int m_failures = 0;
    bool m_typingName = false; // a key typed into the closed user list, not a choice from its list
    std::optional<Login::User> m_user;
};
