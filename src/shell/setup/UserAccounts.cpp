/*
 * Lists, saves and deletes rows of the salesman table under the usersAll right. A login with that
 * right sees and edits every row; any other login sees and edits only its own. The row named by
 * adminName() can be touched only by a login of that same name. Passwords are stored as hashes.
 * The old password must match unless the level holds passwordWithoutOld. buttons() applies the
 * same rules to the page's buttons. save() returns a result for password mistakes the user can
 * retype, and throws UserError for refusals.
 */
#include "shell/setup/UserAccounts.h"

#include "shell/UserLevel.h"
#include "store/IntegrityRules.h"
#include "store/Passwords.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"

namespace {

// "Admin" is kept by "Admin" alone: nobody else edits, adds next to or deletes while it is current.
bool adminProtected(const QString &rowName, const QString &loginName)
{
    // For example, row Admin with login Admin gives false; the same row with any other login gives
    // true.
    return rowName == UserAccounts::adminName() && loginName != UserAccounts::adminName();
}

// Keeps the stored hash apart from UserRecord, so list() never carries it.
struct StoredUser
{
    UserRecord record;
    QString passHash;
};

std::optional<StoredUser> load(Store &store, const QString &name)
{
    // Looks the row up by its exact NAME.
    SqlQuery q(store, QStringLiteral("SELECT NAME, FLN, PASS, LEVEL FROM salesman WHERE NAME = :n"));
    q.bind(QStringLiteral("n"), name).exec();
    if (!q.next())
        return std::nullopt;
    return StoredUser{{q.text(QStringLiteral("NAME")), q.text(QStringLiteral("FLN")), q.text(QStringLiteral("LEVEL"))},
                      q.text(QStringLiteral("PASS"))};
}

// A UserError carries the refusal text back to the page.
void refuse(const QString &text) { throw UserError(text); }

} // namespace

QString UserAccounts::oldPasswordWrongText()
{
    return QStringLiteral("Внимание! Ошибка при смене пароля.\rСтарый пароль указан не верно.\rПовторите ввод.");
}

QString UserAccounts::newPasswordsText()
{
    return QStringLiteral("Внимание! Ошибка при смене пароля.\rПоля Новый пароль (1) и Новый пароль (2)\r"
                          "или не заполнены или не совпадают.\rПовторите ввод.");
}

bool UserAccounts::seesAllUsers(const QString &loginLevel)
{
    return UserLevel::may(loginLevel, UserLevel::Right::usersAll);
}

QList<UserRecord> UserAccounts::list(Store &store, const QString &loginName, const QString &loginLevel)
{
    // Without usersAll, the query returns at most the login's own row.
    const bool all = seesAllUsers(loginLevel);
    SqlQuery q(store, all ? QStringLiteral("SELECT NAME, FLN, LEVEL FROM salesman ORDER BY NAME")
                          : QStringLiteral("SELECT NAME, FLN, LEVEL FROM salesman WHERE NAME = :n ORDER BY NAME"));
    if (!all)
        q.bind(QStringLiteral("n"), loginName);
    q.exec();
    QList<UserRecord> out;
    while (q.next())
        out << UserRecord{q.text(QStringLiteral("NAME")), q.text(QStringLiteral("FLN")), q.text(QStringLiteral("LEVEL"))};
    return out;
}

const QList<QPair<QString, QString>> &UserAccounts::levels()
{
    // Same letters and captions as UserLevel, in the same order.
    static const QList<QPair<QString, QString>> l = {{QStringLiteral("M"), QStringLiteral("Менеджер")},
                                                     {QStringLiteral("B"), QStringLiteral("Бухгалтер")},
                                                     {QStringLiteral("D"), QStringLiteral("Директор")},
                                                     {QStringLiteral("A"), QStringLiteral("Админ")}};
    return l;
}

UsersPageButtons UserAccounts::buttons(bool editing, const QString &currentRowName, const QString &loginName,
                                       const QString &loginLevel)
{
    UsersPageButtons b;
    if (editing) {
        // While a row is being edited, only Save and Cancel are enabled.
        b.save = b.cancel = true;
        return b;
    }
    // For example, a login without usersAll on its own row gets Edit but not Add or Delete. Any
    // other login on the Admin row gets none of them. An empty current row disables Edit and
    // Delete.
    const bool allowed = !adminProtected(currentRowName, loginName);
    b.edit = allowed && !currentRowName.isEmpty();
    b.add = allowed && seesAllUsers(loginLevel);
    b.remove = b.add && !currentRowName.isEmpty();
    return b;
}

UserAccounts::SaveResult UserAccounts::save(Store &store, const QString &loginName, const QString &loginLevel,
                                            const std::optional<QString> &originalName, const UserRecord &row,
                                            const PasswordEdits &pw)
{
    const bool all = seesAllUsers(loginLevel);
    std::optional<StoredUser> stored;
    // An original name means an existing row is being edited; no original name means a new row is
    // being added.
    if (originalName) {
        stored = load(store, *originalName);
        if (!stored)
            refuse(QStringLiteral("Пользователь %1 не найден").arg(*originalName));
        if (adminProtected(stored->record.name, loginName))
            refuse(QStringLiteral("Пользователя Admin может изменять только Admin"));
        // The others may change only their own password; name, full name and level stay as they are.
        if (!all && (stored->record.name != loginName || row.name != stored->record.name
                     || row.fln != stored->record.fln || row.level != stored->record.level))
            refuse(QStringLiteral("Вы можете изменить только свой пароль"));
    } else if (!all) {
        // Adding needs usersAll; the check happens before any password is looked at.
        refuse(QStringLiteral("Добавлять пользователей может только директор или администратор"));
    }
    // Blocks adding a row named Admin, or renaming another row to it, unless the login is Admin;
    // edits to the existing Admin row were already checked above.
    if (row.name == adminName() && loginName != adminName() && (!stored || stored->record.name != adminName()))
        refuse(QStringLiteral("Пользователя Admin может изменять только Admin"));

    std::optional<QString> newHash;
    // When every password field is empty, the stored hash is left alone; a new row then gets an
    // empty PASS.
    if (!pw.allEmpty()) {
        // A new row has no old password to prove; the administrator needs none.
        if (stored && !UserLevel::may(loginLevel, UserLevel::Right::passwordWithoutOld)
            && (pw.oldPassword.isEmpty() || !Passwords::verify(stored->passHash, pw.oldPassword)))
            return SaveResult::OldPasswordWrong;
        // Checked after the old password, so OldPasswordWrong wins when both are wrong.
        if (pw.new1.isEmpty() || pw.new1 != pw.new2)
            return SaveResult::NewPasswordsDiffer;
        // The length is counted in QString code units.
        if (pw.new1.size() > PasswordMaxLength)
            refuse(QStringLiteral("Пароль не может быть длиннее %1 символов").arg(PasswordMaxLength));
        newHash = Passwords::hash(pw.new1);
    }

    // A new row is inserted with all four columns at once.
    if (!stored) {
        RowWriter::insert(store, QStringLiteral("salesman"),
                          {{QStringLiteral("NAME"), row.name}, {QStringLiteral("FLN"), row.fln},
                           {QStringLiteral("PASS"), newHash.value_or(QString())}, {QStringLiteral("LEVEL"), row.level}});
        return SaveResult::Saved;
    }
    // Renaming works because the WHERE clause uses the stored name and SET writes the new one.
    QString sql = QStringLiteral("UPDATE salesman SET NAME = :n, FLN = :f, LEVEL = :l");
    if (newHash)
        sql += QStringLiteral(", PASS = :p");
    sql += QStringLiteral(" WHERE NAME = :old");
    SqlQuery q(store, sql);
    q.bind(QStringLiteral("n"), row.name).bind(QStringLiteral("f"), row.fln).bind(QStringLiteral("l"), row.level)
        .bind(QStringLiteral("old"), stored->record.name);
    if (newHash)
        q.bind(QStringLiteral("p"), *newHash);
    q.exec();
    return SaveResult::Saved;
}

bool UserAccounts::remove(Store &store, const QString &loginName, const QString &loginLevel, const QString &name,
                          const std::function<bool(const QString &)> &confirm)
{
    if (!seesAllUsers(loginLevel))
        refuse(QStringLiteral("Удалять пользователей может только директор или администратор"));
    // The right is checked before the lookup; a name that is not found gives false, not an error.
    const std::optional<StoredUser> stored = load(store, name);
    if (!stored)
        return false;
    if (adminProtected(name, loginName))
        refuse(QStringLiteral("Пользователя Admin может удалить только Admin"));
    // An empty confirm skips the question; a declined question leaves the row and returns false.
    if (confirm && !confirm(DeleteQuestions::user(stored->record.name, stored->record.level)))
        return false;
    SqlQuery q(store, QStringLiteral("DELETE FROM salesman WHERE NAME = :n"));
    q.bind(QStringLiteral("n"), name).exec();
    return true;
}
