/*
 * Tests the idle lock in three parts: the IdleClock timing rule on its own, the lock that covers
 * the main window and the card file while the login window asks who comes back, and the
 * idle-minutes setting. The fixture registers a doctor who owns patient 1. The main test edits
 * that patient's name without saving, locks, and logs back in first as the same doctor and then as
 * the administrator.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/IdleLock.h"
#include "core/IdleClock.h"
#include "core/Settings.h"
#include "app/TMainForm.h"
#include "core/db/Database.h"
#include "patients/CardPage.h"
#include "patients/TKartForm.h"
#include "support/WindowTest.h"
#include "users/TLoginForm.h"

namespace orvex {
namespace {

TEST(IdleClockTest, DueAfterTheMinutesWithoutInputAndNeverAtZero) {
    IdleClock clock;
    // Times are in milliseconds; Touch marks the last input at 1000.
    clock.Touch(1000);
    EXPECT_FALSE(clock.Due(1000 + 9 * 60000, 10));
    // Exactly ten minutes after the input the lock is due; nine minutes is not yet enough.
    EXPECT_TRUE(clock.Due(1000 + 10 * 60000, 10));
    EXPECT_FALSE(clock.Due(1000 + 600 * 60000, 0)) << "0 is never";
    clock.Touch(1000 + 10 * 60000);
    EXPECT_FALSE(clock.Due(1000 + 10 * 60000, 10)) << "input starts the wait again";
}

class IdleLockTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateAll();
        Rights doctor;
        doctor.allreg = doctor.vedit = doctor.pvis = true;
        AddUser(QStringLiteral("Петренко"), doctor);
        ctx.db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid,arch) VALUES(1,\"Бондар Ірина\",1,0)"));
    }
    // The sheets covering the open windows.
    static int Covers(QWidget* window) {
        // Only visible labels count, so a sheet that has been hidden again adds nothing.
        int n = 0;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == u"Програму заблоковано" && label->isVisible()) ++n;
        return n;
    }
    // Locks, and logs in at the locked login window as `name`, checking what it hides meanwhile.
    void LockAndLogIn(IdleLock& lock, const QString& name) {
        // The steps are registered before LockNow, which brings up the login window; name is
        // captured by value for use inside it.
        WhenModal([&, name] {
            EXPECT_TRUE(lock.IsLocked());
            EXPECT_EQ(Covers(windows.main.get()), 1);
            EXPECT_EQ(Covers(windows.kart.get()), 1) << "the card file's data is hidden";
            EXPECT_EQ(windows.kart->ui.card->ui.name->text(), "Бондарчук Ірина") << "the edit is kept";
            SaveScreen(windows.kart.get(), QStringLiteral("idle-lock-card-file"));
            TLoginForm* login = windows.login.get();
            login->ui.users->setCurrentIndex(login->ui.users->findText(name));
            // The password is cleared because none of these users was given one.
            login->ui.password->clear();
            login->Enter();
        });
        lock.LockNow();
    }
};

TEST_F(IdleLockTest, HidesTheRecordsKeepsTheEditAndHandsItBackOrAsksOnAnotherUser) {
    ASSERT_TRUE(LogIn(QStringLiteral("Петренко")));
    windows.kart->show();
    ASSERT_TRUE(windows.kart->LocatePatient(QString(), QStringLiteral("pid"), 1));
    windows.kart->ui.card->ui.name->selectAll();
    test::WindowTest::Type(windows.kart->ui.card->ui.name, QStringLiteral("Бондарчук Ірина"));
    IdleLock lock(ctx);

    LockAndLogIn(lock, QStringLiteral("Петренко"));
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_EQ(Covers(windows.main.get()) + Covers(windows.kart.get()), 0);
    EXPECT_TRUE(windows.kart->isVisible());
    EXPECT_EQ(windows.kart->ui.card->ui.name->text(), "Бондарчук Ірина");
    // With the same user back, the database still holds the old name; the edit lives only in the
    // open card.
    EXPECT_EQ(ctx.db.Query(QStringLiteral("SELECT pname FROM pac WHERE pid=1")).Value(0, 0).toString(),
              "Бондар Ірина")
        << "nothing saved by the lock";

    // Another user: the card file goes through its own closing, which saves what it holds.
    LockAndLogIn(lock, QStringLiteral("Адміністратор"));
    EXPECT_FALSE(lock.IsLocked());
    // For the administrator the card file is closed, and its pending name reaches the database.
    EXPECT_FALSE(windows.kart->isVisible());
    EXPECT_EQ(ctx.user.name, "Адміністратор");
    EXPECT_EQ(windows.main->windowTitle(), "Orvex  [Адміністратор]");
    EXPECT_EQ(ctx.db.Query(QStringLiteral("SELECT pname FROM pac WHERE pid=1")).Value(0, 0).toString(),
              "Бондарчук Ірина");
}

TEST_F(IdleLockTest, SettingReadsTenWhenMissingOrDamaged) {
    EXPECT_EQ(IdleLockMinutes(), 10);
    SetIdleLockMinutes(0);
    EXPECT_EQ(IdleLockMinutes(), 0);
    // A value that is not a number reads as the default of 10, as a missing one does; a stored 0
    // reads back as 0.
    WriteSetting(QStringLiteral("IDLELOCK"), QStringLiteral("x"));
    EXPECT_EQ(IdleLockMinutes(), 10);
}

}  // namespace
}  // namespace orvex
