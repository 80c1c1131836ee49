#pragma once

#include "store/Money.h"

#include <QDateTime>
#include <QString>
#include <optional>

class Store;

// What the register was told of a cash cheque (one row of ekkacheque per cheque number).
struct FiscalCheque
{
    QString cheque;      // CHEQUE_NR as the units carry it: "0012"
    bool closed = false; // false: the lines were sent, but no closing was recorded
    QDateTime sent;
    QDateTime closedAt;
    QString user;
    int kind = 0;
    Money total;
    QString receipt; // the register's own number of the receipt, when its bridge tells it
    QString answer;  // the register's answer to the closing call, as the desk shows it
};

// The record that keeps a cash cheque from being fiscalised twice. A desk claims the cheque before the
// register hears of it and completes the row once the register has closed the receipt; a claim the
// register never closed is dropped again. A crash between the register's closing and our write leaves
// the claim behind: the next attempt then sees a cheque "sent, closing not recorded" and the cashier must
// look at the register's last receipt before sending it again.
//
// Cheque numbers come from a counter that never restarts, so the number alone names the cheque.
namespace FiscalCheques {

std::optional<FiscalCheque> find(Store &store, const QString &cheque);

// Writes the claim of `claim` (its cheque, sent time, user, register kind and total). A row already there
// is returned instead and nothing is written, unless it is an unclosed claim sent at `replaceSent`: the
// cashier has checked the register, and the claim becomes this one.
std::optional<FiscalCheque> claim(Store &store, const FiscalCheque &claim,
                                  const std::optional<QDateTime> &replaceSent = std::nullopt);

// Completes the claim sent at `sent`; false when that claim is gone (taken over or dropped meanwhile), in
// which case nothing changes.
bool close(Store &store, const QString &cheque, const QDateTime &sent, const QDateTime &closedAt,
           const QString &receipt, const QString &answer);

// Drops the claim sent at `sent` once the register is known to hold nothing closed of the cheque.
void release(Store &store, const QString &cheque, const QDateTime &sent);

// The time as the store keeps it (whole seconds), so that a claim can be named by it.
QDateTime storedTime(const QDateTime &time);
bool sameTime(const QDateTime &a, const QDateTime &b);

// "Чек № 0012 уже пробит на кассовом аппарате (чек ККМ № 17, 13.12.2026 10:15, Admin)"
QString closedRefusal(const FiscalCheque &record);
// A claim found unclosed: the cashier checks the register first.
QString sentRefusal(const FiscalCheque &record);
QString sentQuestion(const FiscalCheque &record);
// The claim this desk holds was taken over by another desk before the register closed the cheque.
QString takenRefusal(const FiscalCheque &record);
// "Чек № 0012": what the main window's status bar says after the register closed the cheque.
QString closedStatus(const QString &cheque);

} // namespace FiscalCheques
