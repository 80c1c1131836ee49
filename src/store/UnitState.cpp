/*
 * Maps stock unit states to and from the one-letter codes kept in skltovar, to screen texts, and
 * to fixed state sets that build SQL IN lists. placeholders() writes the named parameters and
 * bind() fills them with letters; both calls must use the same prefix. Each set and column list is
 * a function-local static, built on its first call and returned by reference.
 */
#include "store/UnitState.h"

#include "store/SqlQuery.h"
#include "store/StoreError.h"

namespace UnitState {

// The enum's underlying char becomes a one-character string, e.g. State::OnStock gives "S".
QString letter(State s) { return QString(QChar(char16_t(static_cast<char>(s)))); }

const QList<State> &all()
{
    // Same order as the enum declaration; fromLetter searches in this order.
    static const QList<State> states = {State::ToOrder, State::Ordered, State::OnStock, State::Reserved,
                                        State::HandOverBasket, State::IssuedPartner, State::Issued,
                                        State::PaymentBasket, State::PaidBank, State::PaidCash, State::Refund,
                                        State::ReturnedToSupplier};
    return states;
}

State fromLetter(const QString &text)
{
    // Input is trimmed and upper-cased first, so " s" gives OnStock; an empty or unknown letter
    // throws.
    for (State s : all())
        if (letter(s) == text.trimmed().toUpper())
            return s;
    throw StoreError(QStringLiteral("Неизвестное состояние товара \"%1\"").arg(text));
}

QString partnerKind() { return QStringLiteral("Партнер"); }

State issuedStateFor(const QString &clientKind)
{
    // The comparison is exact after trimming, so letter case matters.
    return clientKind.trimmed() == partnerKind() ? State::IssuedPartner : State::Issued;
}

QString stockText(State s)
{
    // Only the three own-stock states of the search grid have a text.
    switch (s) {
    case State::OnStock: return QStringLiteral("на складе");
    case State::Reserved: return QStringLiteral("на клиенте");
    case State::IssuedPartner: return QStringLiteral("у партнера");
    default: return {};
    }
}

QString pageName(State s)
{
    // OnStock and ReturnedToSupplier appear on no client page and give an empty name.
    switch (s) {
    case State::ToOrder:
    case State::Ordered:
    case State::Reserved: return QStringLiteral("Заказы");
    case State::HandOverBasket: return QStringLiteral("К получению");
    case State::IssuedPartner:
    case State::Issued: return QStringLiteral("Получено");
    case State::PaymentBasket: return QStringLiteral("К оплате");
    case State::PaidBank: return QStringLiteral("Оплочено (Б/Н)");
    case State::PaidCash: return QStringLiteral("Оплочено (Нал)");
    case State::Refund: return QStringLiteral("Возвраты");
    default: return {};
    }
}

QStringList StateSet::letters() const
{
    QStringList out;
    for (State s : m_states)
        out << letter(s);
    return out;
}

// For three states and prefix "st" this gives ":st0, :st1, :st2", numbered in the set's order.
QString StateSet::placeholders(const QString &prefix) const
{
    QStringList out;
    for (int i = 0; i < m_states.size(); ++i)
        out << QStringLiteral(":%1%2").arg(prefix).arg(i);
    return out.join(QStringLiteral(", "));
}

void StateSet::bind(SqlQuery &query, const QString &prefix) const
{
    // Binds "st0" to the first state's letter and so on; this matches placeholders() only when the
    // prefix is the same.
    for (int i = 0; i < m_states.size(); ++i)
        query.bind(QStringLiteral("%1%2").arg(prefix).arg(i), letter(m_states[i]));
}

// Each generated function owns one static StateSet, initialised on its first call and shared by
// all callers.
#define DX_SET(fn, ...)                                                                                      \
    const StateSet &fn()                                                                                     \
    {                                                                                                        \
        static const StateSet s{__VA_ARGS__};                                                                \
        return s;                                                                                            \
    }

DX_SET(ownStockInSearch, State::OnStock, State::Reserved, State::IssuedPartner)
DX_SET(stockOnHand, State::OnStock, State::Reserved, State::HandOverBasket)
DX_SET(unpaidByClients, State::OnStock, State::Reserved, State::HandOverBasket, State::Issued,
       State::IssuedPartner, State::PaymentBasket)
DX_SET(issuedUnpaid, State::Issued, State::IssuedPartner)
DX_SET(reserved, State::Reserved, State::HandOverBasket)
DX_SET(awaitingDelivery, State::Ordered)
DX_SET(sold, State::PaidBank, State::PaidCash, State::Refund)
DX_SET(availableForExport, State::OnStock, State::IssuedPartner)
DX_SET(minimumStockOwn, State::OnStock, State::IssuedPartner, State::Reserved)
DX_SET(minimumStockPending, State::Ordered, State::ToOrder)
DX_SET(sentToSuppliers, State::ToOrder)
DX_SET(orderPage, State::Reserved, State::Ordered, State::ToOrder)
DX_SET(paidByClients, State::PaidBank, State::PaidCash)
DX_SET(freeStock, State::OnStock)
#undef DX_SET

const QStringList &clearOnOrderLineRelease()
{
    // Column names of skltovar; the header says how each kind of column is cleared.
    static const QStringList c = {QStringLiteral("D_POSTAVKI_ORIENTIR"), QStringLiteral("ORDER_DATA"),
                                  QStringLiteral("ORDER_NR"),            QStringLiteral("CLIENT_DISCOUNT"),
                                  QStringLiteral("CLIENT_NR"),           QStringLiteral("PRICE_WO_NDS_CL"),
                                  QStringLiteral("PRICE_WO_NDS_ROZN"),   QStringLiteral("MANAGER")};
    return c;
}

const QStringList &clearOnPaymentBasketTakeOut()
{
    static const QStringList c = {QStringLiteral("D_OPLATY_CL")};
    return c;
}

const QStringList &clearOnPaymentCancel()
{
    static const QStringList c = {QStringLiteral("D_OPLATY_CL"), QStringLiteral("CHEQUE_NR")};
    return c;
}

const QStringList &clearOnIssuedTakeBack()
{
    static const QStringList c = {QStringLiteral("CHEQUE_NR"),       QStringLiteral("RASH_NAKL_NUM"),
                                  QStringLiteral("D_POLUCHENIA_CL"), QStringLiteral("D_OPLATY_CL"),
                                  QStringLiteral("D_OPLATY_CL_ORIENTIR"), QStringLiteral("D_POSTAVKI_ORIENTIR"),
                                  QStringLiteral("CLIENT_DISCOUNT"), QStringLiteral("CLIENT_NR"),
                                  QStringLiteral("PRICE_WO_NDS_CL"), QStringLiteral("PRICE_WO_NDS_ROZN")};
    return c;
}

const QStringList &clearOnReturnNoteTakeOff()
{
    // Only the return note columns are listed; the unit's other data stays as it is.
    static const QStringList c = {QStringLiteral("VOZV_NAKL_TYPE"), QStringLiteral("VOZV_NAKL_NUM"),
                                  QStringLiteral("VOZV_NAKL_DATA")};
    return c;
}

} // namespace UnitState
