/*
 * Rights are checked by passing the user's level and a named gate to UserLevel::may; the texts
 * below are the refusals for a missing basket or client-delete right.
 */
#include "shell/ActingUser.h"

#include "shell/UserLevel.h"

bool ActingUser::may(const QString &gate) const { return UserLevel::may(level, gate); }

bool ActingUser::mayUseBasket() const { return may(UserLevel::Right::basket); }

bool ActingUser::mayDeleteClient() const { return may(UserLevel::Right::clientDelete); }

namespace SalesRights {

QString basketRefused()
{
    return QStringLiteral("Корзина заказа доступна только менеджеру, директору и администратору");
}

QString clientDeleteRefused() { return QStringLiteral("Удалять клиентов может только администратор"); }

} // namespace SalesRights
