#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Store;

// Who may log in, and the password check. Passwords are compared with their stored Argon2id hash.
class Login
{
public:
    struct User
    {
        QString name;
        QString fullName;
        QString level; // the LEVEL letter as stored; may be blank
    };

    // Every user name, in NAME order.
    static QStringList userNames(Store &store);
    // The user when the name exists and the password matches its hash, else nothing.
    static std::optional<User> check(Store &store, const QString &name, const QString &password);
    static std::optional<User> find(Store &store, const QString &name);
};
