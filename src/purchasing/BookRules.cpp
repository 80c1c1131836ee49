/*
 * Holds the shared checks for purchasing documents, each failed check throwing UserError with a
 * message for the user. The number helpers turn a document's type, date and counter into its shown
 * number and back.
 */
#include "purchasing/BookRules.h"

#include "reporting/SupplierList.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/Counters.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QRegularExpression>

namespace BookRules {

// Lists in lower case every level that UserLevel::may allows for the action, so the refusal says
// who could do it.
QString rightRefused(const QString &action)
{
    QStringList who;
    for (const QString &l : UserLevel::letters())
        if (UserLevel::may(l, action))
            who << UserLevel::caption(l).toLower();
    return QStringLiteral("Действие доступно только уровням: %1").arg(who.join(QStringLiteral(", ")));
}

void requireRight(const ActingUser &user, const QString &action)
{
    if (!UserLevel::may(user.level, action))
        throw UserError(rightRefused(action));
}

void checkDate(const QDate &date)
{
    if (!date.isValid())
        throw UserError(QStringLiteral("Не задана дата документа"));
    // Dates up to and including StoreDates::cleared() are refused, as are dates after 31.12.9999.
    if (date <= StoreDates::cleared() || date > QDate(9999, 12, 31))
        throw UserError(QStringLiteral("Дата %1 вне допустимого диапазона (02.01.1900 - 31.12.9999)")
                            .arg(date.toString(Qt::ISODate)));
}

Money maxAmount() { return Money::fromInt(100000000000LL); }

// Zero is accepted; maxAmount itself is already too large.
void checkAmount(const Money &amount, const QString &what)
{
    if (amount < Money())
        throw UserError(QStringLiteral("%1 не может быть отрицательной").arg(what));
    if (amount >= maxAmount())
        throw UserError(QStringLiteral("%1 слишком велика (наибольшая 99 999 999 999,99)").arg(what));
}

QString displayed(const QString &type, const QDate &date, const QString &number)
{
    // The type is followed by the last two characters of StoreDates::format(date), a dash and the
    // number.
    return type + StoreDates::format(date).right(2) + QLatin1Char('-') + number;
}

DisplayedNumber parseDisplayed(const QString &text)
{
    // The full form is two uppercase letters, two digits, a dash and up to ten digits; the digits
    // are read as a number and rendered again by Counters::format.
    static const QRegularExpression full(QStringLiteral("^(\\p{Lu}{2})(\\d{2})-(\\d{1,10})$"));
    static const QRegularExpression bare(QStringLiteral("^\\d{1,10}$"));
    const QString t = text.trimmed();
    DisplayedNumber d;
    if (const QRegularExpressionMatch m = full.match(t); m.hasMatch()) {
        d.type = m.captured(1);
        d.year = m.captured(2).toInt();
        d.number = Counters::format(m.captured(3).toLongLong());
        return d;
    }
    // Bare digits give only the number; type stays empty and year keeps its default.
    if (bare.match(t).hasMatch()) {
        d.number = Counters::format(t.toLongLong());
        return d;
    }
    throw UserError(QStringLiteral("Неверный номер документа \"%1\" (ожидается, например, ВР26-0001)").arg(text));
}

QString requireSupplier(Store &store, const QString &code)
{
    const std::optional<SupplierEntry> s = SupplierList::find(store, code);
    if (!s)
        throw UserError(QStringLiteral("Поставщик не найден: %1").arg(code));
    return s->name;
}

} // namespace BookRules
