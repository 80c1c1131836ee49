#include "shell/ActingUser.h"

bool ActingUser::mayUseBasket() const
{
    return level == QLatin1String("A") || level == QLatin1String("D") || level == QLatin1String("M");
}

bool ActingUser::mayDeleteClient() const { return level == QLatin1String("A"); }

bool ActingUser::isDirector() const { return level == QLatin1String("D"); }

namespace SalesRights {

QString basketRefused()
{
    return QStringLiteral("Корзина заказа доступна только менеджеру, директору и администратору");
}

QString clientDeleteRefused() { return QStringLiteral("Удалять клиентов может только администратор"); }

} // namespace SalesRights
