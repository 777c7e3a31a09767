/*
 * Checks the login list, logins with their password checks and digest upgrades, the wait after
 * wrong tries, the administrator prompt, changing one's own password, user name uniqueness and the
 * room order, all against a database in a test folder. Most tests share the fixture's two users
 * and the list built from them. One suite repeats the digest upgrade on each engine in
 * test::kEngines. Each login goes through LogIn with a list position, the typed password and the
 * administrator's name, and fills a CurrentUser. The prompts recorder keeps every message shown
 * and gives the scripted answers.
 */
#include <gtest/gtest.h>

#include "core/LoginList.h"
#include "core/Settings.h"
#include "core/db/Audit.h"
#include "core/db/Database.h"
#include "core/db/RowSet.h"
#include "support/Faults.h"
#include "support/DatabaseFolder.h"
#include "support/Engines.h"
#include "users/Accounts.h"
#include "users/Digest.h"

namespace orvex {
namespace {

// The administrator's display name, passed to both Rebuild and LogIn; it heads the list at
// position 0 with user number -1.
const QString kAdmin = QStringLiteral("Адміністратор");

// Each test gets a fresh folder database with two users, a login list built from them and an empty
// CurrentUser.
class AccountsTest : public test::DatabaseFolderTest {
protected:
    void SetUp() override {
        // The base SetUp runs first, so that db is ready before the rows go in.
        DatabaseFolderTest::SetUp();
        // uid 1 has a password, uid 2 none; the list orders them by name.
        db.Exec("INSERT INTO users(uname,upass,allreg,ctrlviz,rep,medit,vedit,pvis) VALUES(\"Петренко\",\"" +
                PasswordDigest(QStringLiteral("зуб")) + "\",True,False,True,False,True,False)");
        // Іваненко's rights are the exact opposite of Петренко's, so a login that takes the wrong
        // row's rights shows up in the rights checks.
        db.Exec("INSERT INTO users(uname,upass,allreg,ctrlviz,rep,medit,vedit,pvis) VALUES(\"Іваненко\",\"" +
                PasswordDigest(QString()) + "\",False,True,False,True,False,True)");
        // The list is built from the rows as they are now; deleting a row later leaves its name in
        // the list, which the vanished-user test relies on.
        list.Rebuild(db, kAdmin);
    }

    LoginList list;
    CurrentUser user;
};

// Positions and user numbers differ: position 1 is Іваненко, uid 2, and position 2 is Петренко,
// uid 1. UserNameOf takes a user number, not a position, so an unknown number such as 7 gives an
// empty name, while positions out of range give kNotInList.
TEST_F(AccountsTest, LoginListPutsTheAdministratorFirstThenUsersByName) {
    EXPECT_EQ(list.Names(), QStringList({kAdmin, "Іваненко", "Петренко"}));
    EXPECT_EQ(list.UserNumberAt(0), -1);
    EXPECT_EQ(list.UserNumberAt(1), 2);
    EXPECT_EQ(list.UserNumberAt(3), LoginList::kNotInList);
    EXPECT_EQ(list.UserNumberAt(-1), LoginList::kNotInList);
    EXPECT_EQ(list.UserNameOf(1), "Петренко");
    EXPECT_EQ(list.UserNameOf(-1), kAdmin);
    EXPECT_EQ(list.UserNameOf(7), QString());
}

// A settings file that cannot be written (a full disk): the login goes on, the failure said once.
TEST_F(AccountsTest, LoginDoesNotWaitForRememberingTheChoice) {
    // Read before the logins, so that the file can be compared byte for byte once the guard is
    // gone.
    const QByteArray settings = test::ReadFile(Path("config/sdata.opt"));
    {
        // While this guard lives, file writes are limited, standing in for a full disk; it ends at
        // the closing brace, before the checks.
        const test::FileSizeLimit full(1);
        // Position 1 is Іваненко, whose password is empty.
        EXPECT_TRUE(LogIn(db, list, 1, QString(), kAdmin, user));
        EXPECT_EQ(user.name, "Іваненко");
        EXPECT_FALSE(LogIn(db, list, 2, QStringLiteral("wrong"), kAdmin, user));
        EXPECT_TRUE(LogIn(db, list, 2, QStringLiteral("зуб"), kAdmin, user));
        EXPECT_EQ(user.name, "Петренко");
    }
    // Three logins each try to remember the chosen position, yet only one error is shown.
    const QStringList errors = prompts.Texts(ScriptedPrompter::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(u"sdata.opt")) << errors[0].toStdString();
    // A write that cannot finish must leave the old settings untouched.
    EXPECT_EQ(test::ReadFile(Path("config/sdata.opt")), settings) << "the file is whole";
}

TEST_F(AccountsTest, LogInChecksThePasswordAndTakesTheRights) {
    struct Case {
        int position;
        const char* password;
        bool accepted;
        // The expected user number after the call; -2 in the failing cases is the number of the
        // reset CurrentUser, because a failed login leaves it untouched.
        int number;
    };
    const Case cases[] = {
        {0, "", true, -1},  // the shipped administrator has no password
        {0, "x", false, -2}, {2, "зуб", true, 1}, {2, "ЗУБ", false, -2},  // passwords are case-sensitive
        {1, "", true, 2},
    };
    for (const Case& c : cases) {
        // Reset before each case, so that a failed login can be told from one that kept an earlier
        // user.
        user = {};
        EXPECT_EQ(LogIn(db, list, c.position, QString::fromUtf8(c.password), kAdmin, user), c.accepted)
            << c.position << " " << c.password;
        EXPECT_EQ(user.number, c.number) << "a failed login leaves the user as it was";
        // The position is saved as LOGINDEX on every attempt, failed ones included.
        EXPECT_EQ(ReadSettingInt(QStringLiteral("LOGINDEX")), c.position);
    }

    // Петренко's rights come from his row: allreg, rep and vedit are set and the other three are
    // clear.
    ASSERT_TRUE(LogIn(db, list, 2, QStringLiteral("зуб"), kAdmin, user));
    EXPECT_EQ(user.name, "Петренко");
    EXPECT_TRUE(user.rights.allreg && user.rights.rep && user.rights.vedit);
    EXPECT_FALSE(user.rights.ctrlviz || user.rights.medit || user.rights.pvis);

    // The administrator gets every right, although no users row stands behind him.
    ASSERT_TRUE(LogIn(db, list, 0, QString(), kAdmin, user));
    EXPECT_EQ(user.name, kAdmin);
    EXPECT_TRUE(user.IsAdministrator());
    EXPECT_TRUE(user.rights.allreg && user.rights.ctrlviz && user.rights.rep && user.rights.medit &&
                user.rights.vedit && user.rights.pvis);
}

// The first check covers a user who is still in the list but no longer in the table; the second
// covers an administrator whose stored digest is empty.
TEST_F(AccountsTest, VanishedUserAndEmptyAdministratorDigestCannotLogIn) {
    db.Exec(QStringLiteral("DELETE FROM users WHERE uid=2"));
    EXPECT_FALSE(LogIn(db, list, 1, QString(), kAdmin, user));  // the list still shows the user
    // An empty stored digest matches no password, not even an empty one.
    WriteSetting(QStringLiteral("ADM"), QString());
    EXPECT_FALSE(LogIn(db, list, 0, QString(), kAdmin, user));
}

// A right password given against an old MD5 digest replaces it with a salted one at once; the old
// digest no longer opens anything, and the strong one is never written back as MD5.
TEST_F(AccountsTest, SuccessfulLoginReplacesAnOldDigest) {
    // Reads the stored digest for a uid.
    auto upass = [this](int uid) {
        return db.Query("SELECT upass FROM users WHERE uid=" + QString::number(uid)).Value(0, 0).toString();
    };
    const QString old = upass(1);
    // The fixture stored the old MD5 form made by PasswordDigest.
    ASSERT_TRUE(IsWeakDigest(old));
    // Position 2 is Петренко, uid 1.
    EXPECT_FALSE(LogIn(db, list, 2, QStringLiteral("щелепа"), kAdmin, user));
    EXPECT_EQ(upass(1), old) << "a wrong password changes nothing";

    ASSERT_TRUE(LogIn(db, list, 2, QStringLiteral("зуб"), kAdmin, user));
    const QString strong = upass(1);
    // The newest audit row for the users table names the user who logged in, not the
    // administrator.
    EXPECT_EQ(db.Query(QStringLiteral("SELECT auname FROM audit WHERE atable=\"users\" ORDER BY aid DESC"))
                  .Value(0, 0)
                  .toString(),
              "Петренко")
        << "the upgrade is written under the user who logged in";
    EXPECT_TRUE(strong.startsWith(QStringLiteral("$argon2id$"))) << strong.toStdString();
    // The old digest text, typed as a password, does not open the new digest.
    EXPECT_FALSE(PasswordMatches(old, strong)) << "the old digest is not a password";
    ASSERT_TRUE(LogIn(db, list, 2, QStringLiteral("зуб"), kAdmin, user));
    // A second right login leaves the strong digest as it is, salt included.
    EXPECT_EQ(upass(1), strong) << "a strong digest is kept as it is";

    // The administrator's digest in the settings, through the login and through the prompt.
    ASSERT_TRUE(LogIn(db, list, 0, QString(), kAdmin, user));
    // The administrator's digest in the settings is upgraded by an empty-password login in the
    // same way.
    EXPECT_FALSE(IsWeakDigest(ReadSetting(QStringLiteral("ADM"))));
    // The upgraded administrator digest still accepts the empty password.
    EXPECT_TRUE(LogIn(db, list, 0, QString(), kAdmin, user));
    // An old-form digest is put back, so that the prompt path can be shown to upgrade it too.
    WriteSetting(QStringLiteral("ADM"), PasswordDigest(QStringLiteral("секрет")));
    prompts.AnswerText(QStringLiteral("секрет"));
    ASSERT_TRUE(AdminPasswordPrompt());
    EXPECT_TRUE(PasswordMatches(QStringLiteral("секрет"), ReadSetting(QStringLiteral("ADM"))));
    EXPECT_FALSE(IsWeakDigest(ReadSetting(QStringLiteral("ADM"))));
}

// The same login on either engine: an old digest is replaced by an Argon2id one at the first right
// password, which then opens the account; the trail says the password changed and holds no digest.
class AccountsEnginesTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<Engine> {
protected:
    // Unlike AccountsTest, this fixture builds no list, so the test builds it after its insert.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Opens db on the parameter's engine, with server holding that engine's database.
        ORVEX_OPEN_ON(server, GetParam(), db, Path("data/data.base"));
    }
    test::EngineDatabase server;
    Database db;
    LoginList list;
    CurrentUser user;
};

TEST_P(AccountsEnginesTest, LoginReplacesAnOldDigestAndTheStrongOneOpensTheAccount) {
    db.Exec("INSERT INTO users(uname,upass,allreg,ctrlviz,rep,medit,vedit,pvis) VALUES(\"Петренко\",\"" +
            PasswordDigest(QStringLiteral("зуб")) + "\",True,False,True,False,True,False)");
    list.Rebuild(db, kAdmin);
    // The position is found by name; it must be above 0, since position 0 is the administrator's.
    const int position = int(list.Names().indexOf(QStringLiteral("Петренко")));
    ASSERT_GT(position, 0);
    auto upass = [this] {
        return db.Query("SELECT upass FROM users WHERE uname=\"Петренко\"").Value(0, 0).toString();
    };

    ASSERT_TRUE(LogIn(db, list, position, QStringLiteral("зуб"), kAdmin, user));
    const QString strong = upass();
    EXPECT_TRUE(strong.startsWith(QStringLiteral("$argon2id$"))) << strong.toStdString();
    // The strong digest is case-sensitive too.
    EXPECT_FALSE(LogIn(db, list, position, QStringLiteral("ЗУБ"), kAdmin, user));
    ASSERT_TRUE(LogIn(db, list, position, QStringLiteral("зуб"), kAdmin, user));
    EXPECT_EQ(user.name, "Петренко");
    EXPECT_EQ(upass(), strong);

    // Only audit rows for the users table.
    AuditFilter filter;
    filter.table = QStringLiteral("users");
    const QList<AuditEntry> rows = AuditEntries(db, filter);
    ASSERT_FALSE(rows.isEmpty());
    // rows[0] is the newest entry, the upgrade, and it carries exactly one field: upass, shown as
    // changed instead of holding a value.
    EXPECT_EQ(rows[0].userName, "Петренко");
    ASSERT_EQ(rows[0].fields.size(), 1);
    EXPECT_EQ(rows[0].fields[0].name, "upass");
    EXPECT_EQ(rows[0].fields[0].after, "змінено");
    // Reads the stored achanges text with QueryNative, so that no digest text can be hidden in the
    // raw trail.
    const QString stored = db.QueryNative(QStringLiteral("SELECT achanges FROM audit ORDER BY aid DESC")).Value(0, 0).toString();
    EXPECT_FALSE(stored.contains(u"argon2")) << stored.toStdString();
    // The trail must still check out after the upgrade wrote to it.
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountsEnginesTest, ::testing::ValuesIn(test::kEngines),
                         [](const ::testing::TestParamInfo<Engine>& tested) {
                             // Names the instances File for SQLite and Server for the other
                             // engine.
                             return tested.param == Engine::SQLite ? std::string("File") : std::string("Server");
                         });

// Times are in milliseconds. Five failures at 1000 block the name until 31000; at 30500, 500 ms
// are left, which round up to 1 second.
TEST(LoginAttemptsTest, FiveWrongPasswordsInARowWaitThirtySeconds) {
    LoginAttempts attempts;
    const QString name = QStringLiteral("Петренко");
    for (int i = 0; i < 4; ++i) attempts.Failed(name, 1000);
    EXPECT_EQ(attempts.SecondsToWait(name, 1000), 0) << "four wrong tries cost nothing";
    attempts.Failed(name, 1000);
    EXPECT_EQ(attempts.SecondsToWait(name, 1000), 30);
    EXPECT_EQ(attempts.SecondsToWait(name, 30500), 1) << "rounded up";
    EXPECT_EQ(attempts.SecondsToWait(QStringLiteral("Іваненко"), 1000), 0) << "only that name waits";
    EXPECT_EQ(attempts.SecondsToWait(name, 31000), 0);
    // The wait ending does not clear the count, so a sixth failure blocks the name for another 30
    // seconds.
    attempts.Failed(name, 31000);
    EXPECT_EQ(attempts.SecondsToWait(name, 31000), 30) << "still in a row: waits again";
    // A success clears the count for that name.
    attempts.Succeeded(name);
    EXPECT_EQ(attempts.SecondsToWait(name, 31000), 0);
    for (int i = 0; i < 4; ++i) attempts.Failed(name, 40000);
    EXPECT_EQ(attempts.SecondsToWait(name, 40000), 0) << "a right password starts the count again";
    EXPECT_EQ(LoginWaitText(30), "Забагато невдалих спроб входу. Зачекайте 30 с і спробуйте знову.");
}

// Each call asks once; a wrong answer and a cancel both refuse. Each prompt is recorded as its
// title and text joined by a bar, three times the same.
TEST_F(AccountsTest, AdministratorPasswordPrompt) {
    WriteSetting(QStringLiteral("ADM"), PasswordDigest(QStringLiteral("секрет")));
    prompts.AnswerText(QStringLiteral("секрет"));
    EXPECT_TRUE(AdminPasswordPrompt());
    prompts.AnswerText(QStringLiteral("інше"));
    EXPECT_FALSE(AdminPasswordPrompt());
    prompts.AnswerCancel();
    EXPECT_FALSE(AdminPasswordPrompt());
    EXPECT_EQ(prompts.Texts(), QStringList(3, QStringLiteral("Захист|Введіть пароль адміністратора")));
}

TEST_F(AccountsTest, OwnPasswordChange) {
    bool askedOld = true;
    // Builds a dialog callback that records whether the old password was asked and returns an
    // accepted entry holding the given old and new passwords.
    auto dialog = [&askedOld](const char* old, const char* fresh) {
        return [&askedOld, old, fresh](bool askOld) {
            askedOld = askOld;
            return PasswordEntry{true, QString::fromUtf8(old), QString::fromUtf8(fresh)};
        };
    };

    // The administrator without a password: no old password asked, no message.
    CurrentUser admin{kAdmin, CurrentUser::kAdministrator, Rights::All()};
    // The administrator's stored digest is still that of the empty password here, so the old
    // password is not asked.
    ChangeOwnPassword(db, admin, dialog("", "новий"));
    EXPECT_FALSE(askedOld);
    EXPECT_TRUE(PasswordMatches(QStringLiteral("новий"), ReadSetting(QStringLiteral("ADM"))));
    EXPECT_FALSE(IsWeakDigest(ReadSetting(QStringLiteral("ADM"))));
    EXPECT_TRUE(prompts.shown().isEmpty());

    // A user with a password: asked, checked, written, confirmed.
    CurrentUser doctor{QStringLiteral("Петренко"), 1, {}};
    // A wrong old password gives one error and no other message.
    ChangeOwnPassword(db, doctor, dialog("невірний", "x"));
    EXPECT_TRUE(askedOld);
    EXPECT_EQ(prompts.Texts(), QStringList({"Невірний пароль!"}));
    // The right old password stores a salted Argon2id digest and confirms the change.
    ChangeOwnPassword(db, doctor, dialog("зуб", "щелепа"));
    EXPECT_EQ(prompts.Texts().last(), "Пароль змінено.");
    const QString stored =
        db.Query(QStringLiteral("SELECT upass FROM users WHERE uid=1")).Value(0, 0).toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << stored.toStdString();
    EXPECT_TRUE(PasswordMatches(QStringLiteral("щелепа"), stored));

    // Nothing to compare with: refused before the dialog.
    prompts.Clear();
    // With an empty stored digest there is nothing to check the old password against, so the
    // dialog never opens.
    WriteSetting(QStringLiteral("ADM"), QString());
    bool shown = false;
    ChangeOwnPassword(db, admin, [&shown](bool) {
        shown = true;
        return PasswordEntry{};
    });
    EXPECT_FALSE(shown);
    EXPECT_EQ(prompts.Texts(), QStringList({"Пошкоджений пароль користувача !"}));
}

// The check ignores letter case for Cyrillic names too; a name that only begins like an existing
// one is free.
TEST_F(AccountsTest, UserNamesAreUniqueWhateverTheLetterCase) {
    EXPECT_FALSE(UserNameFree(db, QStringLiteral("ПЕТРЕНКО")));
    EXPECT_FALSE(UserNameFree(db, QStringLiteral("іваненко")));
    EXPECT_TRUE(UserNameFree(db, QStringLiteral("Петренко О.")));
}

// The third argument is the uid being renamed, so his own name in other letters is free while
// another user's name stays taken.
TEST_F(AccountsTest, AUserBeingRenamedMayKeepHisOwnNameInOtherLetters) {
    const int petrenko =
        db.Query(QStringLiteral("SELECT uid FROM users WHERE uname=\"Петренко\"")).Value(0, 0).toInt();
    EXPECT_TRUE(UserNameFree(db, QStringLiteral("ПЕТРЕНКО"), petrenko));
    EXPECT_FALSE(UserNameFree(db, QStringLiteral("іваненко"), petrenko));
}

TEST_F(AccountsTest, UserWithPatientsIsKept) {
    // The patient belongs to uid 2, Іваненко.
    db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid,arch) VALUES(1,\"Коваль Ірина\",2,0)"));
    EXPECT_TRUE(UserHasPatients(db, 2));
    EXPECT_FALSE(UserHasPatients(db, 1));
}

TEST_F(AccountsTest, NewUserCanLogInWithoutAPasswordAndSeesOnlyTheFinances) {
    RowSet rows(db);
    rows.SetSql(UsersByNameSql());
    // Names the table and key column that Post writes to.
    rows.SetUpdateTable(QStringLiteral("users"), QStringLiteral("uid"));
    rows.Open();
    rows.Append();
    for (const auto& [column, value] : NewUserValues(QStringLiteral("Коваль Ірина")))
        rows.SetValue(column, value);
    rows.Post();
    // Reloads, so that the new row takes its place in the name order.
    rows.Requery();
    QStringList names;
    for (int r = 0; r < rows.Count(); ++r)
        names << rows.ValueAt(r, rows.ColumnIndex(QStringLiteral("uname"))).toString();
    EXPECT_EQ(names, QStringList({"Іваненко", "Коваль Ірина", "Петренко"}));

    list.Rebuild(db, kAdmin);
    // After the rebuild the list reads administrator, Іваненко, Коваль Ірина, Петренко, so
    // position 2 is the new user; her password is empty.
    ASSERT_TRUE(LogIn(db, list, 2, QString(), kAdmin, user));
    EXPECT_EQ(user.name, "Коваль Ірина");
    EXPECT_FALSE(user.rights.allreg || user.rights.ctrlviz || user.rights.rep || user.rights.medit ||
                 user.rights.vedit);
    EXPECT_TRUE(user.rights.pvis);
    // An empty room id stands for every room.
    EXPECT_EQ(db.Query("SELECT rid FROM users WHERE uid=" + QString::number(user.number)).Value(0, 0),
              QVariant())
        << "no room: every room";
}

// Rooms 1 and 2 come with the database. Г sorts before Ґ, case is ignored, and numbers compare as
// text, so "№ 10" falls between "№ 1" and "№ 2".
TEST_F(AccountsTest, RoomsComeInUkrainianOrderWhateverTheLetterCase) {
    db.Exec(QStringLiteral("INSERT INTO rooms(rid,rname) VALUES(3,\"кабінет № 10\")"));
    db.Exec(QStringLiteral("INSERT INTO rooms(rid,rname) VALUES(4,\"Ґанок\")"));
    db.Exec(QStringLiteral("INSERT INTO rooms(rid,rname) VALUES(5,\"Гігієніст\")"));
    QStringList names;
    QList<int> ids;
    for (const Room& room : RoomsByName(db)) {
        names << room.name;
        ids << room.rid;
    }
    EXPECT_EQ(names, QStringList({"Гігієніст", "Ґанок", "Кабінет № 1", "кабінет № 10", "Кабінет № 2"}));
    EXPECT_EQ(ids, QList<int>({5, 4, 1, 3, 2}));
}

}  // namespace
}  // namespace orvex
