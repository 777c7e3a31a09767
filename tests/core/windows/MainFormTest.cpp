/*
 * Exercises the main window through a WindowTest fixture whose network is replaced by a
 * test::CountingNetwork. The tests cover several areas: menu enabling per login rights, the
 * template editors' rights check, day-grid column widths, the context's shell pointer, net-debug
 * panels, refresh intervals read from workstation settings, the clock, notification dispatch to
 * refresh timers, reminder blinking and the close prompt. Most tests build the windows with
 * CreateAll, then set ctx.user and re-show the window through ShowAs so that the show-time logic
 * runs again for that user. Message boxes go through the fixture's prompts object, which records
 * their texts and returns scripted answers.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QTimer>

#include "core/Fmt.h"
#include "core/Paths.h"
#include "core/RefreshTimer.h"
#include "core/Settings.h"
#include "app/TMainForm.h"
#include "network/NetStatusPanel.h"
#include "core/db/Database.h"
#include "support/WindowTest.h"

namespace orvex {
namespace {

// The administrator login with every right, used as the baseline user wherever a test needs
// nothing withheld.
const CurrentUser kAdministrator{QStringLiteral("Адміністратор"), CurrentUser::kAdministrator, Rights::All()};

// Menu items whose windows the program does not have yet.
const char* const kNotYetThere[] = {
    "Налаштування/Rep",
};

// Adds to WindowTest a network whose counters (starts, clients, answers) the tests set and read.
class MainFormTest : public test::WindowTest {
protected:
    // The base SetUp runs first so that ctx exists before its network is replaced.
    void SetUp() override {
        WindowTest::SetUp();
        auto fake = std::make_unique<test::CountingNetwork>();
        // The raw pointer is taken before the move, because afterwards fake is empty; ctx owns the
        // object and the pointer stays valid while ctx lives.
        network = fake.get();
        ctx.network = std::move(fake);
    }

    // Hiding first matters: show() on a widget that is already visible sends no new show event, so
    // the window would not recheck rights or reminders for the new user.
    void ShowAs(const CurrentUser& user) {
        ctx.user = user;
        windows.main->hide();
        windows.main->show();
    }
    // A missing menu path is reported as a test failure and counted as disabled, rather than
    // dereferencing null.
    bool Enabled(const char* path) {
        QAction* a = windows.main->action(QString::fromUtf8(path));
        EXPECT_NE(a, nullptr) << path;
        return a && a->isEnabled();
    }
    // Writes one reminder row: the date is today shifted by daysFromToday (for example -5 gives
    // five days ago), done is written as the literal True or False, and uid is the owning user's
    // number.
    void AddReminder(int daysFromToday, bool done, int uid) {
        ctx.db.Exec("INSERT INTO nagad(txt,dat,done,uid) VALUES(\"Контроль\"," +
                    SqlDate(QDate::currentDate().addDays(daysFromToday)) + u',' +
                    (done ? QStringLiteral("True") : QStringLiteral("False")) + u',' + QString::number(uid) +
                    u')');
    }

    test::CountingNetwork* network = nullptr;
};

TEST_F(MainFormTest, MenuItemsFollowTheRightsOfEachLogin) {
    CreateAll();
    // Builds rights with only these three flags set; every other right keeps its default.
    auto rights = [](bool ctrlviz, bool rep, bool pvis) {
        Rights r;
        r.ctrlviz = ctrlviz;
        r.rep = rep;
        r.pvis = pvis;
        return r;
    };
    // Per login, these cases show which of three items are enabled. Only the administrator gets
    // the users item, ctrlviz alone opens the base settings, rep alone opens the health-ministry
    // report, and pvis opens none of the three.
    const struct {
        const char* who;
        CurrentUser user;
        bool users, base, health;
    } cases[] = {
        {"administrator", kAdministrator, true, true, true},
        {"no rights", {QStringLiteral("Петренко"), 3, {}}, false, false, false},
        {"ctrlviz", {QStringLiteral("Петренко"), 3, rights(true, false, false)}, false, true, false},
        {"rep", {QStringLiteral("Петренко"), 3, rights(false, true, false)}, false, false, true},
        {"pvis", {QStringLiteral("Петренко"), 3, rights(false, false, true)}, false, false, false},
        {"every right", {QStringLiteral("Петренко"), 3, Rights::All()}, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        ShowAs(c.user);
        EXPECT_EQ(Enabled("Налаштування/Користувачі та паролі"), c.users);
        EXPECT_EQ(Enabled("Налаштування/Базові налаштування"), c.base);
        EXPECT_EQ(Enabled("Звіт/Звітність МОЗ"), c.health);
        // The network item stays disabled for every login, including the administrator.
        EXPECT_FALSE(Enabled("Налаштування/Мережа"));
        EXPECT_TRUE(Enabled("Налаштування/Змінити пароль"));
        EXPECT_TRUE(Enabled("Довідка/Про програму..."));
        EXPECT_TRUE(Enabled("Довідник/Фірми"));
        EXPECT_TRUE(Enabled("Довідник/Колеги"));
        // Items whose windows the program does not have yet stay disabled even for the administrator.
        for (const char* absent : kNotYetThere) EXPECT_FALSE(Enabled(absent)) << absent;
    }
    // After the loop the last case's login is shown, so the title carries that user's name after
    // two spaces.
    EXPECT_EQ(windows.main->windowTitle(), "Orvex  [Петренко]");
}

TEST_F(MainFormTest, TemplateEditorsOpenOnlyWithTheRightToChangeMenus) {
    CreateAll();
    const char* const items[] = {"Налаштування/Налаштування меню/Скарги",
                                 "Налаштування/Налаштування меню/Об`єктивно",
                                 "Налаштування/Налаштування меню/Діагнози",
                                 "Налаштування/Налаштування меню/Лікування"};
    // Every right except medit, so only the menu-editing check can refuse.
    Rights noMenus = Rights::All();
    noMenus.medit = false;
    ShowAs({QStringLiteral("Петренко"), 3, noMenus});
    for (const char* item : items) {
        SCOPED_TRACE(item);
        // Cleared per item so that the count below reflects this trigger alone.
        prompts.Clear();
        windows.main->action(QString::fromUtf8(item))->trigger();
        ASSERT_EQ(prompts.Texts().size(), 1);
        EXPECT_TRUE(prompts.Texts().first().startsWith(
            "Це меню дозволено редагувати лише користувачу, якому надано право змінювати меню !\n\r"));
    }

    ShowAs(kAdministrator);
    for (const char* item : items) {
        SCOPED_TRACE(item);
        prompts.Clear();
        QString opened;
        // The callback takes whatever modal widget is active, records its title and closes it, so
        // trigger() can return and the loop can continue.
        WhenModal([&] {
            QWidget* editor = QApplication::activeModalWidget();
            opened = editor->windowTitle();
            editor->close();
        });
        windows.main->action(QString::fromUtf8(item))->trigger();
        EXPECT_FALSE(opened.isEmpty());
        // With the right granted, no refusal message is shown.
        EXPECT_TRUE(prompts.Texts().isEmpty());
    }
}

TEST_F(MainFormTest, DayGridGivesTheTimeColumnOneSeventhFromTheFirstShowing) {
    CreateAll();
    ShowAs(kAdministrator);
    // The window's first size is checked as well as two resized ones, so the split already holds
    // from the first showing.
    for (const QSize size : {windows.main->size(), QSize(800, 600), QSize(1280, 960)}) {
        windows.main->resize(size);
        const int width = windows.main->ui.dayGrid->viewport()->width();
        // Guards against a grid that has not been laid out yet, where a zero width would make both
        // checks pass trivially.
        EXPECT_GT(width, 300);
        // The time column gets the integer seventh and column 0 gets the rest: a 700-pixel
        // viewport gives 100 and 600, and a 701-pixel one gives 100 and 601.
        EXPECT_EQ(windows.main->ui.dayGrid->columnWidth(1), width / 7) << size.width();
        EXPECT_EQ(windows.main->ui.dayGrid->columnWidth(0), width - width / 7) << size.width();
    }
}

// The other windows reach the main window only through the context's shell, which lives as long as it.
TEST_F(MainFormTest, IsTheContextsShellWhileItExists) {
    // No shell exists before the windows are created.
    EXPECT_EQ(ctx.shell, nullptr);
    CreateAll();
    ASSERT_EQ(ctx.shell, static_cast<Shell*>(windows.main.get()));
    EXPECT_FALSE(ctx.shell->IsShown());
    ShowAs(kAdministrator);
    EXPECT_TRUE(ctx.shell->IsShown());
    // A day other than today, so ChosenDay cannot match simply by defaulting to the current date.
    const QDate day = QDate::currentDate().addDays(3);
    windows.main->ui.calendar->setSelectedDate(day);
    EXPECT_EQ(ctx.shell->ChosenDay(), day);
    windows.main->hide();
    // Destroying the windows must clear the pointer again, or the other windows would hold a
    // dangling shell.
    DestroyWindows(ctx);
    EXPECT_EQ(ctx.shell, nullptr);
}

TEST_F(MainFormTest, NetDebugShowsTheProtocolPanels) {
    // Each pass creates and destroys its own windows, so the debug flag is read afresh at
    // construction.
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        ctx.netDebug = debug;
        CreateAll();
        ShowAs(kAdministrator);
        TMainForm* main = windows.main.get();
        // The Rep item stays disabled (see kNotYetThere) but becomes visible in debug mode.
        EXPECT_EQ(main->action(QStringLiteral("Налаштування/Rep"))->isVisible(), debug);
        EXPECT_EQ(main->ui.netStatus->ui.lockTestPanel->isVisible(), debug);
        EXPECT_EQ(main->ui.netStatus->ui.protocolSent->isVisible(), debug);
        EXPECT_EQ(main->ui.netStatus->ui.protocolReceived->isVisible(), debug);
        EXPECT_EQ(main->ui.netStatus->ui.networkStatus->isVisible(), debug);
        // Keeps a screenshot of each layout under its own name.
        SaveScreen(main, debug ? QStringLiteral("main-netdebug") : QStringLiteral("main-plain"));
        DestroyWindows(ctx);
    }
}

TEST_F(MainFormTest, RefreshIntervalAndNetworkStartComeFromTheWorkstationSettings) {
    // A real file, so the path itself exists and only its form decides whether it is usable.
    test::WriteFile(Path("share/data.base"), "x");
    // Refresh timers fall back to 4000 unless the network is on and RTIME is nonzero. The network
    // starts only with an absolute NETBASE that names an existing file, so the relative path keeps
    // its interval but starts nothing.
    const struct {
        const char* settings;
        int interval;
        int starts;
    } cases[] = {
        {"NETWORK=0##RTIME=1500##", 4000, 0},
        {"NETWORK=1##RTIME=0##NETBASE=##", 4000, 0},
        {"NETWORK=1##RTIME=1500##NETBASE=share/data.base##", 1500, 0},  // not a usable path
        {"NETWORK=1##RTIME=2500##NETBASE=@##", 2500, 1},
    };
    OpenDatabase();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // The @ marker becomes the file's full path from Path.
        WriteSettingsGroup(WorkstationSettingsPath(),
                           QString::fromUtf8(c.settings).replace(u'@', Path("share/data.base")));
        // Reset per case because each construction below may start the network.
        network->starts = 0;
        // Built on the stack per case, so the constructor reads the settings just written.
        TMainForm main(ctx);
        for (RefreshTimer* t : {main.NznRTimer, main.CRDRTimer, main.VidvRTimer, main.NagadTimer})
            EXPECT_EQ(t->Interval(), c.interval);
        EXPECT_EQ(network->starts, c.starts);
    }
}

TEST_F(MainFormTest, ClockReloadsTheDayGridOnlyWhenTheHourChanges) {
    CreateAll();
    TMainForm* main = windows.main.get();
    // The grid reloads on the first tick and whenever the hour differs from the previous tick's
    // hour. Minute and second changes only update the label, and moving back from 10 to 9 also
    // counts.
    const struct {
        QTime now;
        const char* shown;
        int reloads;
    } cases[] = {
        {QTime(9, 59, 58), "09:59:58", 1},  // the first tick
        {QTime(9, 59, 59), "09:59:59", 0},  // minutes and seconds only move the clock
        {QTime(10, 0, 0), "10:00:00", 1},  {QTime(10, 1, 0), "10:01:00", 0},
        {QTime(10, 1, 0), "10:01:00", 0},  {QTime(9, 0, 0), "09:00:00", 1},  // any other hour, backwards too
    };
    int dayGridReloads = 0;
    QObject::connect(main, &TMainForm::dayGridReloaded, [&] { ++dayGridReloads; });
    for (const auto& c : cases) {
        // Compared as a difference so the earlier cases' reloads do not count.
        const int before = dayGridReloads;
        main->ClockTick(c.now);
        EXPECT_EQ(main->ui.clock->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(dayGridReloads - before, c.reloads) << c.shown;
    }
}

TEST_F(MainFormTest, NotificationsDriveTheirRefreshTimers) {
    CreateAll();
    TMainForm* main = windows.main.get();
    // Set directly without showing, since dispatch does not depend on the window being visible.
    ctx.user = kAdministrator;
    RefreshTimer* const timers[] = {main->NznRTimer, main->CRDRTimer, main->VidvRTimer, main->NagadTimer};
    // Each of the four refresh words starts only its own timer. Only nznrefresh reloads the grid
    // at once and on both ticks, while cardrefresh reloads it on one of its two ticks. menurefresh
    // only re-emits menuRefresh, and any other word starts nothing.
    const struct {
        const char* word;
        RefreshTimer* started;  // null: none
        int reloadsAtOnce;
        int reloadsOverTwoTicks;
    } cases[] = {
        {"nznrefresh", main->NznRTimer, 1, 2},
        {"cardrefresh", main->CRDRTimer, 0, 1},  // the second tick runs one appointment refresh
        {"vidvrefresh", main->VidvRTimer, 0, 0},
        {"nagad", main->NagadTimer, 0, 0},
        {"menurefresh", nullptr, 0, 0},
        {"040209050705no", nullptr, 0, 0},
    };
    int dayGridReloads = 0;
    QObject::connect(main, &TMainForm::dayGridReloaded, [&] { ++dayGridReloads; });
    // What the other windows are told, per notification signal.
    QMap<QString, int> emitted;
    Notifications* n = &ctx.notifications;
    QObject::connect(n, &Notifications::cardRefresh, [&] { ++emitted["cardRefresh"]; });
    QObject::connect(n, &Notifications::visitRefresh, [&] { ++emitted["visitRefresh"]; });
    QObject::connect(n, &Notifications::menuRefresh, [&] { ++emitted["menuRefresh"]; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Cleared per case so the signal counts below belong to this word alone.
        emitted.clear();
        int reloads = dayGridReloads;
        main->DispatchNotification(QString::fromLatin1(c.word));
        EXPECT_EQ(dayGridReloads - reloads, c.reloadsAtOnce);
        EXPECT_EQ(emitted.value("menuRefresh"), QString::fromLatin1(c.word) == u"menurefresh" ? 1 : 0);
        // Exactly the named timer runs, and for the words that start none, all four stay idle.
        for (RefreshTimer* t : timers) EXPECT_EQ(t->IsActive(), t == c.started);
        if (!c.started) continue;

        reloads = dayGridReloads;
        // A started timer survives its first tick and stops after the second, with its tick count
        // reset to 0.
        c.started->Tick();
        EXPECT_TRUE(c.started->IsActive());
        c.started->Tick();
        EXPECT_FALSE(c.started->IsActive()) << "stops itself after its second tick";
        EXPECT_EQ(c.started->Ticks(), 0);
        EXPECT_EQ(dayGridReloads - reloads, c.reloadsOverTwoTicks);
        // Each tick tells the windows that show patients or visits to refresh.
        EXPECT_EQ(emitted.value("cardRefresh"), c.started == main->CRDRTimer ? 2 : 0);
        EXPECT_EQ(emitted.value("visitRefresh"), c.started == main->VidvRTimer ? 2 : 0);
    }
    // Of all the words, only this one reaches the network's answers.
    EXPECT_EQ(network->answers, QStringList{"040209050705no"}) << "a lock answer goes to the protocol";
}

TEST_F(MainFormTest, ReminderButtonShowsDueRemindersAndStopsBlinkingVisible) {
    CreateAll();
    TMainForm* main = windows.main.get();
    const CurrentUser doctor{QStringLiteral("Петренко"), 3, {}};
    // A reminder is shown when it is due today or overdue and not done. It must belong to the
    // logged-in user, except for the administrator, who sees everyone's.
    const struct {
        int days;
        bool done;
        int uid;
        const CurrentUser* user;
        bool shown;
    } cases[] = {
        {0, false, 3, &doctor, true},         {-5, false, 3, &doctor, true},  // overdue
        {1, false, 3, &doctor, false},                                        // not due yet
        {-1, true, 3, &doctor, false},                                        // done
        {0, false, 9, &doctor, false},                                        // another doctor's
        {0, false, 9, &kAdministrator, true},  // everybody's for the administrator
    };
    for (const auto& c : cases) {
        // Emptied per case so that exactly one reminder is in the table.
        ctx.db.Exec(QStringLiteral("DELETE FROM nagad"));
        AddReminder(c.days, c.done, c.uid);
        // Re-showing reruns the reminder check for this user.
        ShowAs(*c.user);
        EXPECT_EQ(main->ui.reminderButton->isVisible(), c.shown) << c.days << " " << c.uid;
        EXPECT_EQ(main->Timer2->isActive(), c.shown) << "blinks when shown";
        // Stopped here so the next case starts with the blink timer idle.
        main->Timer2->stop();
    }

    // A reminder arriving from elsewhere while the window is open.
    ctx.db.Exec(QStringLiteral("DELETE FROM nagad"));
    ShowAs(doctor);
    EXPECT_FALSE(main->ui.reminderButton->isVisible());
    AddReminder(0, false, 3);
    // The nagad notification rechecks reminders without re-showing the window.
    main->DispatchNotification(QStringLiteral("nagad"));
    EXPECT_TRUE(main->ui.reminderButton->isVisible());
    ASSERT_TRUE(main->Timer2->isActive());
    QList<bool> seen;
    // Six blink ticks toggle visibility starting from hidden. After the sixth the timer stops with
    // the button left visible.
    for (int tick = 0; tick < 6; ++tick) {
        main->BlinkTick();
        seen.append(main->ui.reminderButton->isVisible());
    }
    EXPECT_EQ(seen, QList<bool>({false, true, false, true, false, true}));
    EXPECT_FALSE(main->Timer2->isActive());
    EXPECT_TRUE(main->ui.reminderButton->isVisible());
}

TEST_F(MainFormTest, ClosingAsksOnlyAServerWithConnectedClients) {
    const QString question =
        QStringLiteral("Є активні мережеві під`єднання! Ви дійсно бажаєте закрити програму ?");
    // The question is asked only when both NETWORK and SERVER are 1 and at least one client is
    // connected; answering no keeps the window open.
    const struct {
        const char* settings;
        int clients;
        int answer;  // 0 none expected, 1 yes, 2 no
        bool closed;
    } cases[] = {
        {"NETWORK=0##SERVER=0##", 0, 0, true},  {"NETWORK=0##SERVER=1##", 2, 0, true},
        {"NETWORK=1##SERVER=0##", 2, 0, true},  {"NETWORK=1##SERVER=1##", 0, 0, true},
        {"NETWORK=1##SERVER=1##", 1, 2, false}, {"NETWORK=1##SERVER=1##", 1, 1, true},
    };
    CreateAll();
    TMainForm* main = windows.main.get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings + std::to_string(c.clients));
        WriteSettingsGroup(WorkstationSettingsPath(), QString::fromLatin1(c.settings));
        network->clients = c.clients;
        prompts.Clear();
        // Scripted answers are set before closing, because the question is modal.
        if (c.answer == 1) prompts.AnswerYes();
        if (c.answer == 2) prompts.AnswerNo();
        // Re-shows the window, which a previous case may have closed.
        ShowAs(kAdministrator);
        main->close();
        EXPECT_EQ(prompts.Texts(), c.answer ? QStringList{question} : QStringList());
        EXPECT_EQ(main->isVisible(), !c.closed);
    }
}

}  // namespace
}  // namespace orvex
