/*
 * Tests the login window and what a login sets up: the main window's title and clock, the note
 * asking for a doctor, refusal and a wait after wrong passwords, the list position kept in
 * LOGINDEX, a doctor added in the users window, and doctor names looked up through the login list.
 * Each test calls CreateAll itself and adds users through the fixture, with an optional password
 * as the third argument. The fixture's prompter records prompts, so the tests compare their texts
 * by kind.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "core/Fmt.h"
#include "core/Lang.h"
#include "core/Settings.h"
#include "app/TMainForm.h"
#include "core/db/Database.h"
#include "support/WindowTest.h"
#include "users/Digest.h"
#include "users/TLoginForm.h"
#include "users/TPassForm.h"
#include "users/TUserCfgForm.h"

namespace orvex {
namespace {

// The note's exact wording is compared as the application shows it.
const QString kNoDoctorYet = QStringLiteral(
    "Увага. Для того, щоб можна було записувати пацієнтів, необхідно, щоб у прогамі був зареєстрований "
    "хочаб один користувач-лікар. Для цього скористайтесь меню \"Налаштування\"->\"Користувачі та "
    "паролі\".");

class LoginTest : public test::WindowTest {};

TEST_F(LoginTest, AdministratorLogsInAndIsToldToRegisterADoctorFirst) {
    CreateAll();
    // Position 0 is the administrator, who comes first in the list.
    WriteSettingInt(QStringLiteral("LOGINDEX"), 0);
    ASSERT_EQ(Lang(QStringLiteral("Admin")), "Адміністратор");

    ASSERT_TRUE(LogIn(QStringLiteral("Адміністратор")));
    EXPECT_EQ(windows.main->windowTitle(), "Orvex  [Адміністратор]");
    EXPECT_TRUE(ctx.user.IsAdministrator());
    EXPECT_TRUE(windows.main->Timer1->isActive()) << "the clock starts with the login";
    // With no user registered, this note is the only prompt the administrator's login shows.
    EXPECT_EQ(prompts.Texts(), QStringList{kNoDoctorYet});
    EXPECT_TRUE(windows.login->ui.password->text().isEmpty());

    // With a doctor registered the note is not shown again.
    windows.main->hide();
    AddUser(QStringLiteral("Петренко"), {});
    prompts.Clear();
    ASSERT_TRUE(LogIn(QStringLiteral("Адміністратор")));
    // AddUser with empty rights registers a doctor, so the note stays away.
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

TEST_F(LoginTest, WrongPasswordIsRefusedAndClearedAndTheUserStaysAsItWas) {
    CreateAll();
    AddUser(QStringLiteral("Петренко"), {}, QStringLiteral("зуб"));
    // The administrator's password is kept in the ADM setting as a digest, so here both users have
    // a password to miss.
    WriteSetting(QStringLiteral("ADM"), PasswordDigest(QStringLiteral("secret")));

    for (const char* name : {"Адміністратор", "Петренко"}) {
        EXPECT_FALSE(LogIn(QString::fromUtf8(name), QStringLiteral("wrong"))) << name;
        EXPECT_TRUE(windows.login->isVisible());
        EXPECT_TRUE(windows.login->ui.password->text().isEmpty());
        EXPECT_EQ(ctx.user.number, CurrentUser::kNobody) << "a failed login changes nobody";
    }
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning),
              QStringList({Lang(QStringLiteral("Msg.WrongPass")), Lang(QStringLiteral("Msg.WrongPass"))}));
    // Петренко, at position 1, was tried last, so 1 is stored even though that login failed.
    EXPECT_EQ(ReadSettingInt(QStringLiteral("LOGINDEX")), 1) << "the attempt still remembers the choice";

    ASSERT_TRUE(LogIn(QStringLiteral("Петренко"), QStringLiteral("зуб")));
    EXPECT_EQ(windows.main->windowTitle(), "Orvex  [Петренко]");
}

TEST_F(LoginTest, FiveWrongPasswordsMakeThatUserWait) {
    CreateAll();
    AddUser(QStringLiteral("Петренко"), {}, QStringLiteral("зуб"));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(LogIn(QStringLiteral("Петренко"), QStringLiteral("wrong")));
    prompts.Clear();
    // After five failures even the right password is refused, with a single warning that begins
    // with the wait message, and nobody is logged in.
    EXPECT_FALSE(LogIn(QStringLiteral("Петренко"), QStringLiteral("зуб"))) << "even the right one waits";
    ASSERT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning).size(), 1);
    EXPECT_TRUE(prompts.Texts(ScriptedPrompter::Kind::Warning)[0].startsWith(
        QStringLiteral("Забагато невдалих спроб входу. Зачекайте ")));
    EXPECT_EQ(ctx.user.number, CurrentUser::kNobody);
    // The wait is per user, so the administrator still gets in.
    ASSERT_TRUE(LogIn(QStringLiteral("Адміністратор"))) << "another user is not held up";
}

TEST_F(LoginTest, RemembersTheChosenPositionAndFallsBackToTheAdministrator) {
    CreateAll();
    AddUser(QStringLiteral("Петренко"), {});
    AddUser(QStringLiteral("Іваненко"), {});
    // With the administrator and two users the valid positions are 0 to 2; 3, 99, -1, an empty
    // value and plain text all fall back to 0, the administrator.
    const struct {
        const char* loginIndex;
        int selected;
    } cases[] = {{"2", 2}, {"1", 1}, {"3", 0}, {"99", 0}, {"-1", 0}, {"", 0}, {"abc", 0}};
    for (const auto& c : cases) {
        WriteSetting(QStringLiteral("LOGINDEX"), QString::fromUtf8(c.loginIndex));
        windows.login->show();
        EXPECT_EQ(windows.login->ui.users->currentIndex(), c.selected) << c.loginIndex;
        windows.login->hide();
    }
    // Іваненко sits at 1 although added after Петренко.
    EXPECT_EQ(windows.login->ui.users->itemText(1), "Іваненко") << "users follow the administrator by name";
}

TEST_F(LoginTest, DoctorAddedInTheUsersWindowLogsInWithoutPasswordAndGetsTheMenusOfTheRights) {
    CreateAll();
    ASSERT_TRUE(LogIn(QStringLiteral("Адміністратор")));
    prompts.Clear();

    TUserCfgForm* users = windows.userCfg.get();
    users->show();
    // The answered text becomes the new user's name when AddUser asks for one.
    prompts.AnswerText(QStringLiteral("Сидоренко"));
    users->AddUser();
    users->rep->setChecked(true);
    users->accept();  // closing saves the new row and rebuilds the login list

    windows.main->hide();
    ASSERT_TRUE(LogIn(QStringLiteral("Сидоренко")));
    EXPECT_EQ(ctx.user.name, "Сидоренко");
    EXPECT_GT(ctx.user.number, 0);
    // Only rep was ticked; pvis comes on for a new user by default, and the other rights stay off.
    EXPECT_TRUE(ctx.user.rights.rep && ctx.user.rights.pvis);
    EXPECT_FALSE(ctx.user.rights.allreg || ctx.user.rights.ctrlviz || ctx.user.rights.medit);
    TMainForm* main = windows.main.get();
    EXPECT_EQ(main->windowTitle(), "Orvex  [Сидоренко]");
    // The menus follow those rights: the two settings items are closed to him, and the report item
    // is open.
    EXPECT_FALSE(main->action(QStringLiteral("Налаштування/Користувачі та паролі"))->isEnabled());
    EXPECT_FALSE(main->action(QStringLiteral("Налаштування/Базові налаштування"))->isEnabled());
    EXPECT_TRUE(main->action(QStringLiteral("Звіт/Звітність МОЗ"))->isEnabled());

    // Own password: no old one is asked while none is set.
    bool askedOld = true;
    // The steps are registered before the menu item is triggered, which shows the password dialog.
    WhenModal([&] {
        TPassForm* pass = windows.pass.get();
        askedOld = pass->ui.oldPassword->isEnabled();
        pass->ui.newPassword->setText(QStringLiteral("абв"));
        pass->ui.confirmPassword->setText(QStringLiteral("абв"));
        pass->Confirm();
    });
    main->action(QStringLiteral("Налаштування/Змінити пароль"))->trigger();
    EXPECT_FALSE(askedOld);
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Info), QStringList{"Пароль змінено."});
    // The stored upass is a digest, so it is checked with PasswordMatches rather than compared as
    // text.
    EXPECT_TRUE(
        PasswordMatches(QStringLiteral("абв"),
                        ctx.db.Query("SELECT upass FROM users WHERE uid=" + QString::number(ctx.user.number))
                            .Value(0, 0)
                            .toString()));
}

TEST_F(LoginTest, DoctorNamesComeFromTheLoginListUntilTheWindowsAreGone) {
    CreateAll();
    // The label is the user number, then ".1:", then the patient's name; for Петренко's number the
    // hint names both patient and doctor.
    const QString label = QString::number(AddUser(QStringLiteral("Петренко"), {})) + ".1:Коваль";
    windows.login->Rebuild();
    EXPECT_EQ(LabelListHint(label), "Пацієнт: Коваль\n\rЛікар: Петренко");
    DestroyWindows(ctx);
    // Once the windows are destroyed, the doctor's name is no longer found and the hint leaves it
    // empty.
    EXPECT_EQ(LabelListHint(label), "Пацієнт: Коваль\n\rЛікар: ");
}

}  // namespace
}  // namespace orvex
