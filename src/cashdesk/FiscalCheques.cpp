/*
 * Keeps one ekkacheque row per cheque number, holding whether the cheque was sent to a register
 * (state "P") or closed (state "C"), who sent it, when, and what the register answered. claim
 * inserts the row or takes it over, close marks it closed and release deletes it. Each of these
 * matches the row by cheque number, state and sent time cut to seconds, so a desk changes only its
 * own claim. find reads the row back, and the refusal texts describe it to the cashier.
 */
#include "cashdesk/FiscalCheques.h"

#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QStringList>

namespace {

const QString sentState = QStringLiteral("P");
const QString closedState = QStringLiteral("C");

// The register's answer is whatever its bridge says: cut to the column, as a copied value is.
QString fitted(const QString &column, const QString &value)
{
    const ColumnDef *c = Schema::require(QStringLiteral("ekkacheque")).column(column);
    return c && c->width > 0 ? value.left(c->width) : value;
}

// The date in the store's date form plus "HH:mm", without seconds.
QString whenText(const QDateTime &at)
{
    return StoreDates::format(at.date()) + QLatin1Char(' ') + at.time().toString(QStringLiteral("HH:mm"));
}

// "13.12.2026 10:15, Admin"
QString sentBy(const FiscalCheque &r)
{
    QString s = whenText(r.sent);
    if (!r.user.isEmpty())
        s += QStringLiteral(", ") + r.user;
    return s;
}

QString prefix(const FiscalCheque &r) { return QStringLiteral("Чек № %1 ").arg(r.cheque); }

} // namespace

namespace FiscalCheques {

// Returns nothing when there is no row; the cheque counts as closed only when its state is "C".
std::optional<FiscalCheque> find(Store &store, const QString &cheque)
{
    SqlQuery q(store,
               QStringLiteral("SELECT CHEQUE_NR, STATE, SENT, CLOSED, USERNAME, EKKA, SUMMA, RECEIPT, ANSWER "
                              "FROM ekkacheque WHERE CHEQUE_NR = :sChequeNr"));
    q.bind(QStringLiteral("sChequeNr"), cheque).exec();
    if (!q.next())
        return std::nullopt;
    FiscalCheque r;
    r.cheque = q.text(QStringLiteral("CHEQUE_NR"));
    r.closed = q.text(QStringLiteral("STATE")) == closedState;
    r.sent = q.timestamp(QStringLiteral("SENT"));
    r.closedAt = q.timestamp(QStringLiteral("CLOSED"));
    r.user = q.text(QStringLiteral("USERNAME"));
    r.kind = int(q.integer(QStringLiteral("EKKA")));
    r.total = q.money(QStringLiteral("SUMMA"));
    r.receipt = q.text(QStringLiteral("RECEIPT"));
    r.answer = q.text(QStringLiteral("ANSWER"));
    return r;
}

// Returning nothing means the row is now this desk's claim, and a returned record is the one in
// the way. A takeover happens only for an unclosed row whose sent time equals `replaceSent`. The
// UPDATE repeats those conditions, so a row changed in the meantime is read back instead of being
// overwritten.
std::optional<FiscalCheque> claim(Store &store, const FiscalCheque &c,
                                  const std::optional<QDateTime> &replaceSent)
{
    Transaction tx(store);
    // The key decides between two desks claiming at once: the second insert does nothing and reads the
    // first one's row. A row dropped between the two statements is claimed on the next round.
    std::optional<FiscalCheque> existing;
    // The second round covers a row that was deleted between the failed insert and the read.
    for (int round = 0; round < 2 && !existing; ++round) {
        SqlQuery insert(store,
                        QStringLiteral(
                            "INSERT INTO ekkacheque (CHEQUE_NR, STATE, SENT, USERNAME, EKKA, SUMMA) "
                            "VALUES (:sChequeNr, :sState, :tSent, :sUser, :iKind, :mTotal) "
                            "ON CONFLICT (CHEQUE_NR) DO NOTHING"));
        insert.bind(QStringLiteral("sChequeNr"), c.cheque)
            .bind(QStringLiteral("sState"), sentState)
            .bind(QStringLiteral("tSent"), storedTime(c.sent))
            .bind(QStringLiteral("sUser"), fitted(QStringLiteral("USERNAME"), c.user))
            .bind(QStringLiteral("iKind"), c.kind)
            .bind(QStringLiteral("mTotal"), c.total)
            .exec();
        if (insert.rowsAffected() == 1) {
            tx.commit();
            return std::nullopt;
        }
        existing = find(store, c.cheque);
    }
    // Both inserts did nothing and both reads found no row.
    if (!existing)
        throw StoreError(
            QStringLiteral("Чек № %1: запись об отправке на кассовый аппарат не удалось сохранить")
                .arg(c.cheque));
    if (existing->closed || !replaceSent || !sameTime(existing->sent, *replaceSent))
        return existing;
    SqlQuery take(store,
                  QStringLiteral("UPDATE ekkacheque SET SENT = :tSent, USERNAME = :sUser, EKKA = :iKind, "
                                 "SUMMA = :mTotal WHERE CHEQUE_NR = :sChequeNr AND STATE = :sState "
                                 "AND SENT = :tOld"));
    take.bind(QStringLiteral("tSent"), storedTime(c.sent))
        .bind(QStringLiteral("sUser"), fitted(QStringLiteral("USERNAME"), c.user))
        .bind(QStringLiteral("iKind"), c.kind)
        .bind(QStringLiteral("mTotal"), c.total)
        .bind(QStringLiteral("sChequeNr"), c.cheque)
        .bind(QStringLiteral("sState"), sentState)
        .bind(QStringLiteral("tOld"), storedTime(*replaceSent))
        .exec();
    if (take.rowsAffected() != 1)
        return find(store, c.cheque);
    tx.commit();
    return std::nullopt;
}

// Returns false when no unclosed row with this sent time exists; the transaction is committed only
// when exactly one row changed.
bool close(Store &store, const QString &cheque, const QDateTime &sent, const QDateTime &closedAt,
           const QString &receipt, const QString &answer)
{
    Transaction tx(store);
    SqlQuery q(store,
               QStringLiteral(
                   "UPDATE ekkacheque SET STATE = :sClosed, CLOSED = :tClosed, RECEIPT = :sReceipt, "
                   "ANSWER = :sAnswer WHERE CHEQUE_NR = :sChequeNr AND STATE = :sSent "
                   "AND SENT = :tSent"));
    q.bind(QStringLiteral("sClosed"), closedState)
        .bind(QStringLiteral("tClosed"), storedTime(closedAt))
        .bind(QStringLiteral("sReceipt"), fitted(QStringLiteral("RECEIPT"), receipt))
        .bind(QStringLiteral("sAnswer"), fitted(QStringLiteral("ANSWER"), answer))
        .bind(QStringLiteral("sChequeNr"), cheque)
        .bind(QStringLiteral("sSent"), sentState)
        .bind(QStringLiteral("tSent"), storedTime(sent))
        .exec();
    if (q.rowsAffected() != 1)
        return false;
    tx.commit();
    return true;
}

// Deletes only an unclosed row with the same sent time; finding no such row is not an error.
void release(Store &store, const QString &cheque, const QDateTime &sent)
{
    SqlQuery q(store,
               QStringLiteral("DELETE FROM ekkacheque WHERE CHEQUE_NR = :sChequeNr AND STATE = :sSent "
                              "AND SENT = :tSent"));
    q.bind(QStringLiteral("sChequeNr"), cheque)
        .bind(QStringLiteral("sSent"), sentState)
        .bind(QStringLiteral("tSent"), storedTime(sent))
        .exec();
}

// Drops the milliseconds, so 10:15:42.318 becomes 10:15:42. The value bound when writing then
// equals the one compared later.
QDateTime storedTime(const QDateTime &time)
{
    QDateTime t = time;
    t.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    return t;
}

// Compares to the second as text; an invalid time never matches.
bool sameTime(const QDateTime &a, const QDateTime &b)
{
    const QString form = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return a.isValid() && b.isValid() && a.toString(form) == b.toString(form);
}

// Names the receipt if there is one, otherwise the register's answer. It then gives the closing
// time, or the sent time when no closing time was stored, and the user if there is one.
QString closedRefusal(const FiscalCheque &r)
{
    QStringList what;
    if (!r.receipt.isEmpty())
        what << QStringLiteral("чек ККМ № ") + r.receipt;
    else if (!r.answer.isEmpty())
        what << QStringLiteral("ответ ЭККА: ") + r.answer;
    what << whenText(r.closedAt.isValid() ? r.closedAt : r.sent);
    if (!r.user.isEmpty())
        what << r.user;
    return prefix(r)
        + QStringLiteral("уже пробит на кассовом аппарате (%1)").arg(what.join(QStringLiteral(", ")));
}

QString sentRefusal(const FiscalCheque &r)
{
    return prefix(r)
        + QStringLiteral("уже отправлялся на кассовый аппарат (%1), но закрытие чека не записано.\r"
                         "Проверьте последний чек на кассовом аппарате.")
              .arg(sentBy(r));
}

// The refusal followed by the question, so a Yes means the cashier has checked that the register
// does not hold the cheque.
QString sentQuestion(const FiscalCheque &r)
{
    return sentRefusal(r)
        + QStringLiteral("\r\rЕсли чека № %1 на кассовом аппарате нет, пробить его сейчас?").arg(r.cheque);
}

// A closed row gets the closed refusal; an unclosed one names the desk's sender and asks for the
// cheque to be cancelled on this register.
QString takenRefusal(const FiscalCheque &r)
{
    if (r.closed)
        return closedRefusal(r);
    return prefix(r)
        + QStringLiteral("отправлен на кассовый аппарат с другого рабочего места (%1). Отмените чек на этом "
                         "кассовом аппарате.")
              .arg(sentBy(r));
}

QString closedStatus(const QString &cheque) { return QStringLiteral("Чек № ") + cheque; }

} // namespace FiscalCheques
