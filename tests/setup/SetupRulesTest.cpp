/*
 * Checks the rules behind the setup screens without any window: which user-page buttons are
 * enabled for a given row and login, how UserAccounts::save and remove handle password edits and
 * rights, and how Firms copies company details between the active settings row and the owners
 * directory. The fixture writes salesman rows with hashed passwords straight into the store and
 * reads them back to test a typed password. Checks inside each test depend on their order, because
 * later saves prove passwords set by earlier ones. The parameterised tests run once for each
 * engine registered at the end.
 */
#include "support/TestStore.h"

#include "shell/setup/Firms.h"
#include "shell/setup/UserAccounts.h"
#include "store/Counters.h"
#include "store/Passwords.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"

// The helpers go to the salesman table directly, so each test starts from known rows with no
// rights checks, and each check reads the stored hash rather than what UserAccounts reports.
class SetupRulesTest : public EngineTest
{
protected:
    // FLN is the login plus a fixed suffix, and PASS holds Passwords::hash of the plain text, the
    // same form that save writes.
    void addUser(const QString &name, const QString &level, const QString &password)
    {
        RowWriter::insert(store(), QStringLiteral("salesman"),
                          {{QStringLiteral("NAME"), name}, {QStringLiteral("FLN"), name + QStringLiteral(" И.И.")},
                           {QStringLiteral("PASS"), Passwords::hash(password)}, {QStringLiteral("LEVEL"), level}});
    }
    // Returns false when no row has that NAME, so a misspelt login looks the same as a wrong
    // password.
    bool passwordIs(const QString &name, const QString &password)
    {
        SqlQuery q(store(), QStringLiteral("SELECT PASS FROM salesman WHERE NAME = :n"));
        q.bind(QStringLiteral("n"), name).exec();
        return q.next() && Passwords::verify(q.text(QStringLiteral("PASS")), password);
    }
    // Uses the same full name as addUser, so a save through this record changes only the level and
    // the password.
    UserRecord record(const QString &name, const QString &level)
    {
        return {name, name + QStringLiteral(" И.И."), level};
    }
};

TEST(UsersPageButtons, AdminRowIsKeptByAdminAlone)
{
    // Columns are: editing flag, selected row, logged-in login and level, then the expected edit,
    // add, remove and save states. For example, the Admin row selected by a director gives all
    // four false, and the same row selected by Admin gives edit, add and remove true.
    const struct { bool editing; const char *row, *login, *level; bool edit, add, remove, save; } cases[] = {
        {true, "ivanov", "director", "D", false, false, false, true},
        {false, "ivanov", "director", "D", true, true, true, false},
        {false, "Admin", "director", "D", false, false, false, false},
        {false, "Admin", "Admin", "A", true, true, true, false},
        {false, "ivanov", "ivanov", "M", true, false, false, false},
        {false, "Admin", "ivanov", "M", false, false, false, false},
        {false, "buh", "buh", "B", true, false, false, false},
    };
    for (const auto &c : cases) {
        const UsersPageButtons b = UserAccounts::buttons(c.editing, QString::fromLatin1(c.row),
                                                         QString::fromLatin1(c.login), QString::fromLatin1(c.level));
        EXPECT_EQ(b.edit, c.edit) << c.row << " by " << c.login;
        EXPECT_EQ(b.add, c.add) << c.row << " by " << c.login;
        EXPECT_EQ(b.remove, c.remove) << c.row << " by " << c.login;
        EXPECT_EQ(b.save, c.save) << c.row << " by " << c.login;
        // Cancel is checked against the save column because the two go together: both are on only
        // while a row is being edited.
        EXPECT_EQ(b.cancel, c.save) << c.row << " by " << c.login;
    }
    // Level D sees every user and level B does not, which decides how many rows the users grid
    // lists.
    EXPECT_TRUE(UserAccounts::seesAllUsers(QStringLiteral("D")));
    EXPECT_FALSE(UserAccounts::seesAllUsers(QStringLiteral("B")));
}

TEST_P(SetupRulesTest, PasswordChangeRules)
{
    addUser(QStringLiteral("director"), QStringLiteral("D"), QStringLiteral("dir1"));
    addUser(QStringLiteral("ivanov"), QStringLiteral("M"), QStringLiteral("iv1"));
    using R = UserAccounts::SaveResult;
    // A named target means an existing row is updated. The last argument holds the old password,
    // the new one and its repeat.
    const std::optional<QString> ivanov = QStringLiteral("ivanov");

    // The administrator sets a password without the old one.
    EXPECT_EQ(UserAccounts::save(store(), QStringLiteral("Admin"), QStringLiteral("A"), ivanov,
                                 record(QStringLiteral("ivanov"), QStringLiteral("M")), {{}, QStringLiteral("a2"), QStringLiteral("a2")}),
              R::Saved);
    EXPECT_TRUE(passwordIs(QStringLiteral("ivanov"), QStringLiteral("a2")));

    // A director must type the old one; an empty or wrong old password changes nothing.
    for (const QString &old : {QString(), QStringLiteral("wrong")})
        EXPECT_EQ(UserAccounts::save(store(), QStringLiteral("director"), QStringLiteral("D"), ivanov,
                                     record(QStringLiteral("ivanov"), QStringLiteral("M")), {old, QStringLiteral("d3"), QStringLiteral("d3")}),
                  R::OldPasswordWrong);
    // Both refused attempts left the stored password at a2, so OldPasswordWrong is returned before
    // anything is written.
    EXPECT_TRUE(passwordIs(QStringLiteral("ivanov"), QStringLiteral("a2")));
    // The old password is right here, so the mismatch between d3 and d4 is what gets reported. The
    // old-password check therefore runs first.
    EXPECT_EQ(UserAccounts::save(store(), QStringLiteral("director"), QStringLiteral("D"), ivanov,
                                 record(QStringLiteral("ivanov"), QStringLiteral("M")), {QStringLiteral("a2"), QStringLiteral("d3"), QStringLiteral("d4")}),
              R::NewPasswordsDiffer);
    // Once an old password is typed, an empty new pair is refused as differing rather than read as
    // keeping the password.
    EXPECT_EQ(UserAccounts::save(store(), QStringLiteral("director"), QStringLiteral("D"), ivanov,
                                 record(QStringLiteral("ivanov"), QStringLiteral("M")), {QStringLiteral("a2"), {}, {}}),
              R::NewPasswordsDiffer);
    EXPECT_EQ(UserAccounts::save(store(), QStringLiteral("director"), QStringLiteral("D"), ivanov,
                                 record(QStringLiteral("ivanov"), QStringLiteral("B")), {QStringLiteral("a2"), QStringLiteral("d3"), QStringLiteral("d3")}),
              R::Saved);
    EXPECT_TRUE(passwordIs(QStringLiteral("ivanov"), QStringLiteral("d3")));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT LEVEL FROM salesman WHERE NAME = 'ivanov'")), QStringLiteral("B"));
    // The stored PASS starts with the argon2 marker, so the typed text is never kept as it is.
    EXPECT_TRUE(scalar(store(), QStringLiteral("SELECT PASS FROM salesman WHERE NAME = 'ivanov'")).startsWith(QStringLiteral("$argon2")));

    // All three edits empty: the row is saved and its password kept.
    EXPECT_EQ(UserAccounts::save(store(), QStringLiteral("director"), QStringLiteral("D"), ivanov,
                                 {QStringLiteral("ivanov"), QStringLiteral("Иванов"), QStringLiteral("M")}, {}),
              R::Saved);
    // Empty edits skip the old-password check and the password write, so d3 stays.
    EXPECT_TRUE(passwordIs(QStringLiteral("ivanov"), QStringLiteral("d3")));

    // The ten-character limit holds for the typed password.
    EXPECT_THROW(UserAccounts::save(store(), QStringLiteral("Admin"), QStringLiteral("A"), ivanov,
                                    record(QStringLiteral("ivanov"), QStringLiteral("M")),
                                    {{}, QStringLiteral("12345678901"), QStringLiteral("12345678901")}),
                 UserError);
}

// Each refused call must throw before any write, and the password and row checks that follow prove
// nothing changed.
TEST_P(SetupRulesTest, RightsOnTheUsersPage)
{
    addUser(QStringLiteral("director"), QStringLiteral("D"), QStringLiteral("dir1"));
    addUser(QStringLiteral("ivanov"), QStringLiteral("M"), QStringLiteral("iv1"));
    // Holds a matching new pair, so the refusal below can only come from the target being Admin.
    const PasswordEdits pw{QStringLiteral("admin"), QStringLiteral("x"), QStringLiteral("x")};
    // Nobody but Admin edits or deletes Admin, even a director knowing the password.
    EXPECT_THROW(UserAccounts::save(store(), QStringLiteral("director"), QStringLiteral("D"), QStringLiteral("Admin"),
                                    {QStringLiteral("Admin"), QStringLiteral("Адм"), QStringLiteral("A")}, pw),
                 UserError);
    // The confirm callback would answer yes, yet the call still throws. The rights check therefore
    // comes before asking.
    EXPECT_THROW(UserAccounts::remove(store(), QStringLiteral("director"), QStringLiteral("D"), QStringLiteral("Admin"),
                                      [](const QString &) { return true; }),
                 UserError);
    EXPECT_TRUE(passwordIs(QStringLiteral("Admin"), TestStore::adminPassword()));

    // A manager changes his own password only, and may not touch his level.
    EXPECT_THROW(UserAccounts::save(store(), QStringLiteral("ivanov"), QStringLiteral("M"), QStringLiteral("ivanov"),
                                    record(QStringLiteral("ivanov"), QStringLiteral("A")),
                                    {QStringLiteral("iv1"), QStringLiteral("n"), QStringLiteral("n")}),
                 UserError);
    // The manager knows the director's real password, but any target other than himself is
    // refused.
    EXPECT_THROW(UserAccounts::save(store(), QStringLiteral("ivanov"), QStringLiteral("M"), QStringLiteral("director"),
                                    record(QStringLiteral("director"), QStringLiteral("D")),
                                    {QStringLiteral("dir1"), QStringLiteral("n"), QStringLiteral("n")}),
                 UserError);
    EXPECT_EQ(UserAccounts::save(store(), QStringLiteral("ivanov"), QStringLiteral("M"), QStringLiteral("ivanov"),
                                 record(QStringLiteral("ivanov"), QStringLiteral("M")),
                                 {QStringLiteral("iv1"), QStringLiteral("n"), QStringLiteral("n")}),
              UserAccounts::SaveResult::Saved);
    EXPECT_TRUE(passwordIs(QStringLiteral("ivanov"), QStringLiteral("n")));
    // std::nullopt means a new row; a manager may not add users.
    EXPECT_THROW(UserAccounts::save(store(), QStringLiteral("ivanov"), QStringLiteral("M"), std::nullopt,
                                    record(QStringLiteral("new"), QStringLiteral("M")), {{}, QStringLiteral("n"), QStringLiteral("n")}),
                 UserError);

    // A new user without a password is not saved: the password is required.
    EXPECT_THROW(UserAccounts::save(store(), QStringLiteral("director"), QStringLiteral("D"), std::nullopt,
                                    record(QStringLiteral("petrenko"), QStringLiteral("M")), {}),
                 StoreError);
    EXPECT_EQ(count(store(), QStringLiteral("salesman"), QStringLiteral("NAME = 'petrenko'")), 0);
    // With one, a director adds him (a new row has no old password to prove).
    EXPECT_EQ(UserAccounts::save(store(), QStringLiteral("director"), QStringLiteral("D"), std::nullopt,
                                 record(QStringLiteral("petrenko"), QStringLiteral("M")), {{}, QStringLiteral("p1"), QStringLiteral("p1")}),
              UserAccounts::SaveResult::Saved);
    EXPECT_TRUE(passwordIs(QStringLiteral("petrenko"), QStringLiteral("p1")));

    // Captures the question that remove passes to the callback. It holds the login and the level
    // in brackets after a carriage return.
    QString asked;
    EXPECT_TRUE(UserAccounts::remove(store(), QStringLiteral("director"), QStringLiteral("D"), QStringLiteral("petrenko"),
                                     [&](const QString &q) { asked = q; return true; }));
    EXPECT_EQ(asked, QStringLiteral("Вы действительно хотите удалить пользователя\rpetrenko [M] ?"));
    // An empty callback is passed because the rights check throws before any question would be
    // asked.
    EXPECT_THROW(UserAccounts::remove(store(), QStringLiteral("ivanov"), QStringLiteral("M"), QStringLiteral("director"), {}),
                 UserError);
}

// Counters and firm details written into settings must survive copying to owners and back, keyed
// by the firm's short name.
TEST_P(SetupRulesTest, FirmCopies)
{
    Firms::saveSettings(store(), QStringLiteral("A"),
                        {{QStringLiteral("NAMESHORT"), QStringLiteral("ТОВ Альфа")}, {QStringLiteral("BANK"), QStringLiteral("Банк 1")},
                         {QStringLiteral("NDS"), 20}, {QStringLiteral("TRANSPRASH_W_NDS"), QVariant::fromValue(Money::parse(QStringLiteral("60.00")))}});
    Counters::next(store(), Counter::RashNakl);
    Counters::next(store(), Counter::RashNakl);

    // Twice into the directory: one firm row, updated.
    EXPECT_TRUE(Firms::commonToOwners(store(), QStringLiteral("D")));
    Firms::saveSettings(store(), QStringLiteral("D"), {{QStringLiteral("BANK"), QStringLiteral("Банк 2")}});
    EXPECT_FALSE(Firms::commonToOwners(store(), QStringLiteral("D")));
    EXPECT_EQ(count(store(), QStringLiteral("owners")), 1);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT BANK FROM owners")), QStringLiteral("Банк 2"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT RASH_NAKL FROM owners")), QStringLiteral("2"));
    // The money parsed from 60.00 is expected back as the text 600000.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT TRANSPRASH_W_NDS FROM owners")), QStringLiteral("600000"));

    // A renamed firm is a new one.
    Firms::saveSettings(store(), QStringLiteral("B"), {{QStringLiteral("NAMESHORT"), QStringLiteral("ФОП Бета")}});
    // After the short name changes, the copy no longer matches the first row and adds a second
    // one.
    EXPECT_TRUE(Firms::commonToOwners(store(), QStringLiteral("A")));
    EXPECT_EQ(count(store(), QStringLiteral("owners")), 2);

    // Making the first firm active again copies its details and leaves the counters running.
    FirmValues alpha;
    // Rebuilds the first firm as FirmValues keyed by upper-case column names, the form that
    // ownersToCommon takes.
    SqlQuery q(store(), QStringLiteral("SELECT * FROM owners WHERE NAMESHORT = :n"));
    q.bind(QStringLiteral("n"), QStringLiteral("ТОВ Альфа")).exec();
    ASSERT_TRUE(q.next());
    for (int i = 0; i < q.columnCount(); ++i)
        alpha.insert(q.columnName(i).toUpper(), q.value(i));
    alpha[QStringLiteral("RASH_NAKL")] = 0;
    Firms::ownersToCommon(store(), QStringLiteral("A"), alpha);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT NAMESHORT FROM settings")), QStringLiteral("ТОВ Альфа"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT BANK FROM settings")), QStringLiteral("Банк 2"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT TRANSPRASH_W_NDS FROM settings")), QStringLiteral("600000"));
    EXPECT_EQ(Counters::next(store(), Counter::RashNakl), 3);

    EXPECT_THROW(Firms::commonToOwners(store(), QStringLiteral("M")), UserError);
    // RASH_NAKL cannot be set through saveSettings; the store refuses it.
    EXPECT_THROW(Firms::saveSettings(store(), QStringLiteral("A"), {{QStringLiteral("RASH_NAKL"), 0}}), StoreError);
    try {
        // A 40-character short name is refused, and the message must name the NAMESHORT column.
        // FAIL() catches the case where nothing is thrown.
        Firms::saveSettings(store(), QStringLiteral("A"), {{QStringLiteral("NAMESHORT"), QString(40, QLatin1Char('x'))}});
        FAIL();
    } catch (const StoreError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NAMESHORT"))) << e.message().toStdString();
    }
    FirmValues tooLong = alpha;
    // A 70-character BANK makes ownersToCommon fail, and its message begins with the general text
    // from failedText.
    tooLong[QStringLiteral("BANK")] = QString(70, QLatin1Char('b'));
    try {
        Firms::ownersToCommon(store(), QStringLiteral("A"), tooLong);
        FAIL();
    } catch (const StoreError &e) {
        EXPECT_TRUE(e.message().startsWith(Firms::failedText({}))) << e.message().toStdString();
    }
}

// Registers SetupRulesTest once per store engine.
INSTANTIATE_ENGINES(SetupRulesTest);
