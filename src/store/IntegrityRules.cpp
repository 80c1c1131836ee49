/*
 * Builds the delete confirmation texts and checks a client discount against the cap derived from
 * the group discount and DISCOUNTLIMIT. It runs the follow-up updates that carry client and
 * invoice edits onto stock units, and computes calculated document columns. The store-facing
 * functions read groups and settings through SqlQuery and write under a Transaction that commits
 * after every update has run. Question texts break lines with "\r".
 */
#include "store/IntegrityRules.h"

#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/Transaction.h"
#include "store/UnitState.h"

#include <algorithm>

namespace {

QString twoDigitYear(const QDate &d)
{
    // Takes the last two characters of the formatted date, so it relies on that format ending in
    // the year: 11.06.2003 gives "03". An invalid date gives an empty string.
    return d.isValid() ? StoreDates::format(d).right(2) : QString();
}

} // namespace

namespace DeleteQuestions {

std::optional<QString> client(qint64 id, const QString &name)
{
    if (id == 0)
        return std::nullopt;
    return QStringLiteral("Вы действительно хотите удалить клиента\r№%1  %2 ?").arg(id).arg(name);
}

QString group(const QString &code, const QString &name)
{
    return QStringLiteral("Вы действительно хотите удалить группу\r%1  %2 ?").arg(code, name);
}

QString discount(const QString &groupName)
{
    return QStringLiteral("Вы действительно хотите удалить скидку\r%1 ?").arg(groupName);
}

QString car(qint64 client, const QString &car)
{
    return QStringLiteral("Вы действительно хотите удалить автомобиль клиента №%1\r%2 ?").arg(client).arg(car);
}

QString user(const QString &name, const QString &level)
{
    return QStringLiteral("Вы действительно хотите удалить пользователя\r%1 [%2] ?").arg(name, level);
}

QString incomingInvoice(const QString &type, const QString &number, const QDate &date)
{
    return QStringLiteral("Вы действительно хотите удалить накладную\r№ %1-%2 от %3 ?")
        .arg(type, number, StoreDates::format(date));
}

QString returnNote(const QString &type, const QString &number, const QDate &date)
{
    // Return notes use the same wording as incoming invoices.
    return incomingInvoice(type, number, date);
}

QString supplierPayment(const QString &type, const QDate &date, const QString &number)
{
    // Type "ПР", a date in 2003 and number "0002" give "оплату ПР03-0002".
    return QStringLiteral("Вы действительно хотите удалить оплату %1%2-%3 ?").arg(type, twoDigitYear(date), number);
}

QString expense(const QString &type, const QDate &date, const QString &number)
{
    return QStringLiteral("Вы действительно хотите удалить расход %1%2-%3 ?").arg(type, twoDigitYear(date), number);
}

QString minimumStockLine(const QString &partNumber, const QString &partName)
{
    return QStringLiteral("Вы действительно хотите удалить строку\r%1 --> %2 ?").arg(partNumber, partName);
}

} // namespace DeleteQuestions

// Group discount 15 with limit 5 gives 10. A limit above the group discount gives 0, never a
// negative cap.
int DiscountCap::cap(int groupDiscount, int discountLimit) { return std::max(groupDiscount - discountLimit, 0); }

DiscountCheck DiscountCap::check(int groupDiscount, int discountLimit, int discount, bool mayExceedCap)
{
    const int m = cap(groupDiscount, discountLimit);
    // With mayExceedCap any value passes, negative ones included; otherwise 0..cap inclusive, so
    // with cap 10 a discount of 10 passes and 11 is refused.
    if ((discount >= 0 && discount <= m) || mayExceedCap)
        return {true, {}};
    return {false, QStringLiteral("Для этой группы скидка должна быть от 0% до %1% !").arg(m)};
}

DiscountCheck DiscountCap::check(Store &store, const QString &groupCode, const QString &supplier, int discount,
                                 bool mayExceedCap)
{
    SqlQuery g(store, QStringLiteral("SELECT DISCOUNT FROM groups WHERE CODE = :code AND SUPPLIER = :supplier"));
    g.bind(QStringLiteral("code"), groupCode).bind(QStringLiteral("supplier"), supplier).exec();
    // A missing group or settings row reads as 0; with a limit of 0 or more an unknown group's cap
    // is 0, so only 0 passes without mayExceedCap.
    const int groupDiscount = g.next() ? int(g.integer(QStringLiteral("DISCOUNT"))) : 0;
    SqlQuery s(store, QStringLiteral("SELECT DISCOUNTLIMIT FROM settings"));
    s.exec();
    const int limit = s.next() ? int(s.integer(QStringLiteral("DISCOUNTLIMIT"))) : 0;
    return check(groupDiscount, limit, discount, mayExceedCap);
}

int FollowUps::clientTypeChanged(Store &store, qint64 clientId, const QString &oldType, const QString &newType)
{
    using UnitState::State;
    const QString partner = UnitState::partnerKind();
    // Types are compared trimmed, so trailing spaces alone never count as a change.
    if (oldType.trimmed() == newType.trimmed())
        return 0;
    State from, to;
    // Only a move into or out of the partner kind swaps unit states; the two branches are mirror
    // images.
    if (newType.trimmed() == partner) {
        from = State::Issued;
        to = State::IssuedPartner;
    } else if (oldType.trimmed() == partner) {
        from = State::IssuedPartner;
        to = State::Issued;
    } else {
        return 0;
    }
    Transaction tx(store);
    SqlQuery q(store, QStringLiteral("UPDATE skltovar SET STATE = :to WHERE CLIENT_NR = :client AND STATE = :from"));
    q.bind(QStringLiteral("to"), UnitState::letter(to))
        .bind(QStringLiteral("client"), clientId)
        .bind(QStringLiteral("from"), UnitState::letter(from))
        .exec();
    // The count of units whose state changed, taken before the commit.
    const int n = q.rowsAffected();
    tx.commit();
    return n;
}

bool FollowUps::incomingInvoiceChanged(Store &store, const QString &type, const QString &number,
                                       const QDate &oldDate,
                                       const QString &oldSupplierNumber, const QDate &newDate,
                                       const QString &newSupplierNumber)
{
    // Either a new date or a new supplier number alone is enough to rewrite both tables.
    if (oldDate == newDate && oldSupplierNumber == newSupplierNumber)
        return false;
    Transaction tx(store);
    // Units are found by number, type and the old date; the old date must still be stored on them,
    // or they are not touched.
    SqlQuery units(store, QStringLiteral("UPDATE skltovar SET PRIH_NAKL_SUPP = :supp, PRIH_NAKL_DATA = :newDate "
                                         "WHERE PRIH_NAKL_NUM = :num AND PRIH_NAKL_TYPE = :type "
                                         "AND PRIH_NAKL_DATA = :oldDate"));
    units.bind(QStringLiteral("supp"), newSupplierNumber)
        .bind(QStringLiteral("newDate"), newDate)
        .bind(QStringLiteral("num"), number)
        .bind(QStringLiteral("type"), type)
        .bind(QStringLiteral("oldDate"), oldDate)
        .exec();
    // Lines carry only the date; the supplier number is written on the units alone.
    SqlQuery lines(store, QStringLiteral("UPDATE prihtovar SET PRIH_NAKL_DATA = :newDate WHERE PRIH_NAKL_NUM = :num "
                                         "AND PRIH_NAKL_TYPE = :type AND PRIH_NAKL_DATA = :oldDate"));
    lines.bind(QStringLiteral("newDate"), newDate)
        .bind(QStringLiteral("num"), number)
        .bind(QStringLiteral("type"), type)
        .bind(QStringLiteral("oldDate"), oldDate)
        .exec();
    tx.commit();
    return true;
}

namespace Calculated {

QString documentNumber(const QString &type, const QDate &date, const QString &number)
{
    // Any blank operand, an invalid date included, gives an empty string instead of a partial
    // number.
    if (type.isEmpty() || !date.isValid() || number.isEmpty())
        return {};
    return type + twoDigitYear(date) + QLatin1Char('-') + number;
}

QDate paymentDue(const QDate &invoiceDate, std::optional<int> deferralDays)
{
    // Zero deferral gives the invoice date itself; a missing deferral gives an invalid date.
    if (!invoiceDate.isValid() || !deferralDays)
        return {};
    return invoiceDate.addDays(*deferralDays);
}

std::optional<Money> incomingTotal(std::optional<Money> withoutVat, std::optional<Money> transport,
                                   std::optional<Money> vat)
{
    // All three operands are needed; a missing transport gives no total rather than a partial sum.
    if (!withoutVat || !transport || !vat)
        return std::nullopt;
    return *withoutVat + *transport + *vat;
}

std::optional<Money> returnTotal(std::optional<Money> withoutVat, std::optional<Money> vat)
{
    if (!withoutVat || !vat)
        return std::nullopt;
    return *withoutVat + *vat;
}

} // namespace Calculated
