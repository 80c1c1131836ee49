#pragma once

#include <QString>

// The logged-in user on whose behalf an operation runs: his login name (written into the rows he
// creates, and the owner of his basket) and his level letter, which the operations check themselves.
struct ActingUser
{
    QString name;
    QString level;

    // The basket belongs to managers, directors and administrators.
    bool mayUseBasket() const;
    // Only the administrator deletes clients.
    bool mayDeleteClient() const;
    // The director may give a client more than the discount cap, and the full supplier discount when
    // discounts are added for all groups at once.
    bool isDirector() const;
};

namespace SalesRights {
// The refusal texts of operations the user's level does not allow.
QString basketRefused();
QString clientDeleteRefused();
} // namespace SalesRights
