#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The user levels and what each may do. The gates are one table of data: a name (an action, a tool bar,
// a panel or a right that is not an action) with the level letters it is granted to. A name that is not
// in the table is granted to every level; a blank or unknown letter gets only those.
namespace UserLevel {

inline const QString Manager = QStringLiteral("M");
inline const QString Accountant = QStringLiteral("B");
inline const QString Director = QStringLiteral("D");
inline const QString Admin = QStringLiteral("A");

// The letters in the order the users page offers them, and their captions.
QStringList letters();
QString caption(const QString &letter); // "Менеджер", "Бухгалтер", "Директор", "Админ"; empty for others

struct Gate
{
    QString name;
    QString levels; // the letters the name is granted to
};
const std::vector<Gate> &gates();

bool may(const QString &level, const QString &name);

// Tool bars and panels of the main window that the gates name.
inline const QString toolBarPreorder = QStringLiteral("toolBarPreorder");
inline const QString panelPreorder = QStringLiteral("panelPreorder");

// Rights that are not actions; the subsystems that own them ask may(level, name).
namespace Right {
inline const QString basket = QStringLiteral("basket");                     // the preorder basket
inline const QString groupsEdit = QStringLiteral("groupsEdit");             // editing the group directory
inline const QString usersAll = QStringLiteral("usersAll");                 // users page lists and edits all
inline const QString usersAddDelete = QStringLiteral("usersAddDelete");     // adding and deleting users
inline const QString setupPageGeneral = QStringLiteral("setupPageGeneral"); // settings page "Общие"
inline const QString setupPageFirms = QStringLiteral("setupPageFirms");     // settings page "Фирмы"
inline const QString setupPageParams = QStringLiteral("setupPageParams"); // settings page "Параметры"
inline const QString clientDelete = QStringLiteral("clientDelete");       // deleting a client
inline const QString networkWarning = QStringLiteral("networkWarning");   // warned at start on a network
inline const QString passwordWithoutOld = QStringLiteral("passwordWithoutOld"); // new password without old
inline const QString discountAboveCap = QStringLiteral("discountAboveCap"); // client discount above the cap
inline const QString fullSupplierDiscount = QStringLiteral("fullSupplierDiscount"); // all groups at once
inline const QString paymentDelete = QStringLiteral("paymentDelete"); // deleting a recorded payment
inline const QString crossVeto = QStringLiteral("crossVeto"); // ruling a cross link out, lifting the ruling
inline const QString crossSupersede = QStringLiteral("crossSupersede"); // entering a replaced-by link
inline const QString pricePolicy = QStringLiteral("pricePolicy"); // markup rules and applying them
inline const QString orderSuggestions = QStringLiteral("orderSuggestions"); // what to reorder, and sending it
} // namespace Right

} // namespace UserLevel
