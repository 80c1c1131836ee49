#include "shell/ActingUser.h"

bool SalesUser::mayUseBasket() const
{
    return level == QLatin1String("A") || level == QLatin1String("D") || level == QLatin1String("M");
}

bool SalesUser::mayDeleteClient() const { return level == QLatin1String("A"); }

bool SalesUser::isDirector() const { return level == QLatin1String("D"); }

namespace SalesRights {

QString basketRefused()
{
    return QStringLiteral("Корзина заказа доступна только менеджеру, директору и администратору");
}

QString clientDeleteRefused() { return QStringLiteral("Удалять клиентов может только администратор"); }

} // namespace SalesRights
