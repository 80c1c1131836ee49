/*
 * Builds the two dialog shapes the reports use and the fixed client type list.
 */
#include "reporting/ReportDef.h"

QDate DialogSetup::startDate(const QDate &today) const
{
    // With FirstOfMonth, a today on the 17th gives the 1st of the same month and year. With Today,
    // the date is returned unchanged.
    return start == Start::FirstOfMonth ? QDate(today.year(), today.month(), 1) : today;
}

DialogSetup DialogSetup::supplierOnly()
{
    DialogSetup s;
    s.start = Start::Today;
    s.datesEnabled = false;
    s.clientTypeEnabled = false;
    s.allSuppliersChecked = true;
    // Unlike `monthToDate`, both dates stay disabled while "Все поставщики" is checked and
    // enabled.
    s.allSuppliersEnabled = true;
    s.gridEnabled = false;
    return s;
}

DialogSetup DialogSetup::monthToDate(bool clientType, bool supplierCheckEnabled)
{
    DialogSetup s;
    s.start = Start::FirstOfMonth;
    s.datesEnabled = true;
    s.clientTypeEnabled = clientType;
    s.allSuppliersChecked = true;
    s.allSuppliersEnabled = supplierCheckEnabled;
    s.gridEnabled = false;
    return s;
}

const QStringList &clientTypeChoices()
{
    // A function-local static is built once, so every call returns the same list.
    static const QStringList types = {QStringLiteral("Все клиенты"), QStringLiteral("Частное лицо"),
                                      QStringLiteral("СТО"),         QStringLiteral("Магазин"),
                                      QStringLiteral("Корпоративный"), QStringLiteral("Партнер")};
    return types;
}
