#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class Store;

struct UserRecord
{
    QString name;  // login name
    QString fln;   // surname and initials
    QString level; // "M", "B", "D" or "A"
};

// The three password edits of the users page.
struct PasswordEdits
{
    QString oldPassword;
    QString new1;
    QString new2;
    bool allEmpty() const { return oldPassword.isEmpty() && new1.isEmpty() && new2.isEmpty(); }
};

struct UsersPageButtons
{
    bool edit = false, add = false, remove = false, save = false, cancel = false;
};

// The rules of the users page of the settings dialog: who sees and edits which users, the protection of
// "Admin", the old-password rule and the two new-password fields. Passwords are stored as hashes only.
class UserAccounts
{
public:
    static constexpr int PasswordMaxLength = 10;
    static QString adminName() { return QStringLiteral("Admin"); }

    static QString oldPasswordWrongText();
    static QString newPasswordsText();

    // Directors and administrators list and edit all users; the others see only their own row.
    static bool seesAllUsers(const QString &loginLevel);
    // The users the page lists (by name): all of them, or only the logged-in one.
    static QList<UserRecord> list(Store &store, const QString &loginName, const QString &loginLevel);
    // Level letters with their captions, in the order the page offers them.
    static const QList<QPair<QString, QString>> &levels();
    static UsersPageButtons buttons(bool editing, const QString &currentRowName, const QString &loginName,
                                    const QString &loginLevel);

    enum class SaveResult {
        Saved,
        OldPasswordWrong,    // clear the old-password edit, the row stays in editing
        NewPasswordsDiffer,  // clear both new-password edits, the row stays in editing
    };

    // Saves an edited row (originalName set) or a new one (originalName empty). With all three password
    // edits empty the row is saved as edited and its password kept; a new row then fails on the required
    // password like any other missing value. Refusals of rights throw UserError, engine errors StoreError.
    static SaveResult save(Store &store, const QString &loginName, const QString &loginLevel,
                           const std::optional<QString> &originalName, const UserRecord &row,
                           const PasswordEdits &passwords);

    // Deletes the user after the confirmation; false when the answer was No.
    static bool remove(Store &store, const QString &loginName, const QString &loginLevel, const QString &name,
                       const std::function<bool(const QString &)> &confirm);
};
