#pragma once

#include "store/Money.h"

#include <QDate>
#include <QString>

class Store;
struct ActingUser;

// Rules the accounting books share (returns to suppliers, supplier payments, business expenses): who may
// keep them, which dates and amounts a document may carry, how its displayed number reads.
namespace BookRules {

// Refuses with a UserError unless the user's level is granted the window's action (e.g. "actionVozvrat").
void requireRight(const ActingUser &user, const QString &action);
QString rightRefused(const QString &action);

// Document dates: a real date the store can hold (02.01.1900 to 31.12.9999; 01.01.1900 means "no date").
void checkDate(const QDate &date);
// Document amounts: not negative and within the money range (below 100 000 000 000).
void checkAmount(const Money &amount, const QString &what);
Money maxAmount();

// Type + last two digits of the year + "-" + number: "ВР26-0001".
QString displayed(const QString &type, const QDate &date, const QString &number);

// A displayed number split into its parts: type, two-digit year and number ("ОР26-0003" -> "ОР", 26,
// "0003"). A bare number has no type and no year. Throws UserError for anything else.
struct DisplayedNumber
{
    QString type;
    int year = -1;   // two digits, -1 when not given
    QString number;  // as stored, at least four digits
};
DisplayedNumber parseDisplayed(const QString &text);

// A supplier code that exists; returns its name. Throws UserError otherwise.
QString requireSupplier(Store &store, const QString &code);

} // namespace BookRules
