#pragma once

#include <QString>

// The logged-in user on whose behalf an operation runs: his login name (written into the rows he
// creates, and the owner of his basket) and his level letter, which the operations check themselves
// through the gates of UserLevel.
struct ActingUser
{
    QString name;
    QString level;

    // What the gates grant his level: an action's objectName or a right of UserLevel::Right.
    bool may(const QString &gate) const;

    // The basket belongs to managers, directors and administrators.
    bool mayUseBasket() const;
    // Only the administrator deletes clients.
    bool mayDeleteClient() const;
};

namespace SalesRights {
// The refusal texts of operations the user's level does not allow.
QString basketRefused();
QString clientDeleteRefused();
} // namespace SalesRights
