/*
 * Drives the card file window through its own widgets, menus and dialogs and checks the pac, vidv
 * and related rows it leaves behind. Each test starts from the fixture's two users and logged-in
 * session, adds patient rows, shows the window, then types, clicks or calls window methods. Modal
 * dialogs are answered by callbacks queued with WhenModal, and prompts go to a scripted prompter
 * unless WithMessageBox swaps in real message boxes. The recording network shows the locks taken
 * and released and the refresh messages sent, and the statement counter shows what runs without
 * queries. A few tests cover plain helpers such as reading a typed date.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "CardFileFixture.h"
#include "core/Fmt.h"
#include "widgets/MessageBoxPrompter.h"
#include "app/TMainForm.h"
#include "core/db/DateNumber.h"
#include "core/db/RowSet.h"
#include "patients/CardPage.h"
#include "patients/TAddUser.h"
#include "patients/TKartForm.h"
#include "patients/VisitPage.h"
#include "scheduling/TWeekForm.h"
#include "scheduling/WorkstationDesk.h"
#include "support/FakeShell.h"
#include "users/TDocSelForm.h"

namespace orvex {
namespace {

using test::CardFileTest;

class KartFormTest : public CardFileTest {
protected:
    TKartForm& kart() { return *windows.kart; }
    RowSet& list() { return kart().patients(); }
    // Returns an empty string when there is no such pid, since Scalar then gives a null value.
    QString Name(int pid) {
        return Scalar("SELECT pname FROM pac WHERE pid=" + QString::number(pid)).toString();
    }

    // "Новий": types the name into the new-patient dialog and, for the administrator, picks the
    // doctor at the given position of the doctor choice.
    void Register(const QString& name, int doctorIndex = 0) {
        // The outer callback answers the new-patient dialog. The inner one is queued before
        // accept, so it is already waiting when the doctor choice opens as a second modal dialog.
        WhenModal([name, doctorIndex] {
            auto* add = qobject_cast<TAddUser*>(QApplication::activeModalWidget());
            ASSERT_TRUE(add);
            Type(add->ui.nameField, name);
            WhenModal([doctorIndex] {
                auto* doctors = qobject_cast<TDocSelForm*>(QApplication::activeModalWidget());
                ASSERT_TRUE(doctors);
                doctors->ui.doctors->setCurrentIndex(doctorIndex);
                doctors->Select();
            });
            add->accept();
        });
        // NewPatient runs the dialogs modally and returns only after both callbacks have closed
        // them.
        kart().NewPatient();
    }

    // Runs `action` with the program's own message boxes in place of the scripted answers; `answer`
    // gets the box that comes up and closes it.
    void WithMessageBox(const std::function<void()>& action,
                        const std::function<void(QMessageBox*)>& answer) {
        MessageBoxPrompter boxes;
        // The real prompter takes the scripted one's place, so an actual QMessageBox comes up.
        InstallPrompter(&boxes);
        bool shown = false;
        const QPointer<QTimer> watch = WhenModal([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            shown = box != nullptr;
            if (box) answer(box);
        });
        action();
        // When no box came up, the queued timer is still pending; deleting it keeps it from firing
        // on a later modal window. The QPointer is null once the timer is gone, so the delete then
        // does nothing.
        if (!shown) delete watch.data();
        // The scripted prompter is put back before the expectation, so a missing box does not
        // leave real boxes for later steps.
        InstallPrompter(&prompts);
        EXPECT_TRUE(shown) << "no message box";
    }

    // Returns null when the widget at that line is not a QLineEdit.
    QLineEdit* CardField(int line) { return qobject_cast<QLineEdit*>(kart().ui.card->ui.cardFields[line]); }
    void MakeReadOnly(bool readOnly) {
        ctx.db.ExecNative(readOnly ? QStringLiteral("PRAGMA query_only=1")
                                   : QStringLiteral("PRAGMA query_only=0"));
    }
};

// The exact error text expected whenever a save fails on the read-only database.
const QString kReadOnly = QStringLiteral(
    "База даних доступна лише для читання (файл або його папка захищені від запису), тому зміни не "
    "збережено.");

TEST_F(KartFormTest, RegisteredPatientsAreNumberedFromTheCounterAndShownInTheirGroup) {
    // The counter in opt supplies patient numbers. The first registration takes 830, the second
    // 831, and the counter is left at 832.
    ctx.db.Exec(QStringLiteral("UPDATE opt SET cn=830"));
    kart().show();
    Register(QStringLiteral("петренко іван"), 1);  // typed in lower case: capitalised per word
    Register(QStringLiteral("Андрієнко Ганна"), 0);

    EXPECT_EQ(Name(830), "Петренко Іван");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT uid FROM pac WHERE pid=830")).toInt(), 1);  // "Шевченко Тарас"
    EXPECT_EQ(Scalar(QStringLiteral("SELECT uid FROM pac WHERE pid=831")).toInt(), 2);  // "Коваленко Олена"
    EXPECT_EQ(Scalar(QStringLiteral("SELECT cn FROM opt")).toInt(), 832);
    // Both new patients are in the group shown, so the list title counts 2.
    EXPECT_EQ(kart().ui.listTitle->text(), "Пацієнти [2]");
    EXPECT_EQ(list().Text(QStringLiteral("pname")), "Андрієнко Ганна");  // the new patient is current
    // One refresh message is sent per registration.
    EXPECT_EQ(network->sent, QStringList({"cardrefresh", "cardrefresh"}));

    // A name that differs only in letter case is refused.
    prompts.Clear();
    // No doctor choice is queued here, so the refusal must come before that dialog would open.
    WhenModal([] {
        auto* add = qobject_cast<TAddUser*>(QApplication::activeModalWidget());
        add->ui.nameField->setText(QStringLiteral("АНДРІЄНКО ГАННА"));
        add->accept();
    });
    kart().NewPatient();
    EXPECT_EQ(prompts.Texts(),
              QStringList({"Пацієнт з подібним ім`ям уже існує !", "Пацієнт НЕ був доданий !"}));
    // A refused registration uses no number; the counter stays at 832.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT cn FROM opt")).toInt(), 832);
}

// The card file reaches the main window only through the context's shell.
TEST_F(KartFormTest, AsksTheShellForAChangeOfUserAndTheDayToBookOn) {
    // The fake shell attaches to the context. Its day is where the week window should open, and it
    // counts requests to change user.
    test::FakeShell shell(ctx);
    shell.day = QDate(2031, 5, 14);
    AddPatientRow(1, QStringLiteral("Бондар Олег"), 1);
    kart().show();
    ASSERT_TRUE(list().Locate(QStringLiteral("pid"), 1));

    // The user panel asks the shell, not the main window, for a change of user.
    kart().ui.userPanel->click();
    EXPECT_EQ(shell.userSwitches, 1);

    kart().ui.appointButton->click();
    ASSERT_TRUE(windows.week->isVisible());
    EXPECT_EQ(windows.week->ui.calendar->selectedDate(), shell.day);
    // The week window is hidden again so it does not stay open after the test.
    windows.week->hide();
}

// A patient registered from another window (a booking of a new name) joins the group the card file
// shows, and only while it is open.
TEST_F(KartFormTest, TheGroupShownIsTheContextsWhileTheCardFileIsOpen) {
    // Group 5 is added and the selector rebuilt, so its gid is what the card file reports for it.
    ctx.db.Exec(QStringLiteral("INSERT INTO groups(gid,gname) VALUES(5,\"Діти\")"));
    kart().BuildGroups();
    // Each case names a group, whether the card file is shown, and the group the context should
    // report. That is 0 for "Загальна" and "Усі", 1 for "Архів", the gid for an added group, and 0
    // for any group while the card file is hidden.
    const struct {
        const char* group;
        bool open;
        int arch;
    } cases[] = {
        {"Загальна", true, 0}, {"Архів", true, 1}, {"Діти", true, 5}, {"Діти", false, 0}, {"Усі", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + (c.open ? " open" : " closed"));
        kart().setVisible(c.open);
        QComboBox* groups = kart().ui.groupSelector;
        groups->setCurrentIndex(groups->findText(QString::fromUtf8(c.group)));
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // signal is emitted by hand to run the card file's handler.
        Q_EMIT groups->activated(groups->currentIndex());
        EXPECT_EQ(ctx.cardFileGroup, c.arch);
        // The workstation desk's group for new patients follows the same value.
        EXPECT_EQ(DeskFor(ctx).newPatientGroup, c.arch);
    }
    // Closed and opened again on a group: the window's showing decides.
    QComboBox* groups = kart().ui.groupSelector;
    // Only the current index changes here, with no activated signal, and the group still becomes
    // 1.
    groups->setCurrentIndex(groups->findText(QStringLiteral("Архів")));
    EXPECT_EQ(ctx.cardFileGroup, 1);
    kart().hide();
    // Hiding the card file resets the context's group to 0; showing it again restores the group
    // its selector holds.
    EXPECT_EQ(ctx.cardFileGroup, 0);
    kart().show();
    EXPECT_EQ(ctx.cardFileGroup, 1);
}

TEST_F(KartFormTest, GroupsAndQuickSearchWorkWithoutTheDatabase) {
    // Patients 1, 3 and 4 are in group 0 and patient 2 in group 1. The session the fixture logs in
    // sees both doctors' patients, as the count of 3 shows.
    AddPatientRow(1, QStringLiteral("Іваненко Петро"), 1, 0);
    AddPatientRow(2, QStringLiteral("Ґонта Максим"), 1, 1);
    AddPatientRow(3, QStringLiteral("Євтушенко Ольга"), 2, 0);
    AddPatientRow(4, QStringLiteral("Бойко Марія"), 2, 0);
    kart().show();
    ASSERT_EQ(kart().ui.groupSelector->currentText(), "Загальна");
    EXPECT_EQ(kart().ui.listTitle->text(), "Пацієнти [3]");

    // The count is read after the list has loaded, so only statements run by filtering and
    // searching could change it.
    const int before = StatementsRun();
    // The selector is moved only so its text matches. ApplyGroupFilter does the filtering, by the
    // selector's index: 0 is "Усі" and 2 is "Архів".
    kart().ui.groupSelector->setCurrentIndex(0);  // "Усі"
    kart().ApplyGroupFilter(0);
    EXPECT_EQ(kart().ui.listTitle->text(), "Пацієнти [4]");
    kart().ApplyGroupFilter(2);  // "Архів"
    EXPECT_EQ(kart().ui.listTitle->text(), "Пацієнти [1]");
    kart().ApplyGroupFilter(0);
    // "єв" matches only Євтушенко, so the search moves the current row to pid 3.
    Type(kart().ui.quickSearch, QStringLiteral("єв"));
    EXPECT_EQ(list().Int(QStringLiteral("pid")), 3);
    EXPECT_EQ(StatementsRun(), before) << "the group filter and quick search must not query";

    // Names sort in Ukrainian alphabetical order: Б, Ґ, Є, І.
    QStringList order;
    // Plain code-point order would not give this result. Є (U+0404) and І (U+0406) sort before Б
    // (U+0411), and Ґ (U+0490) after it.
    for (int i = 0; i < list().Count(); ++i)
        order << list().ValueAt(i, list().ColumnIndex(QStringLiteral("pname"))).toString();
    EXPECT_EQ(order, QStringList({"Бойко Марія", "Ґонта Максим", "Євтушенко Ольга", "Іваненко Петро"}));
}

TEST_F(KartFormTest, DoctorWithoutAllregSeesOnlyOwnPatients) {
    AddPatientRow(1, QStringLiteral("Іваненко Петро"), 1);
    AddPatientRow(2, QStringLiteral("Бойко Марія"), 2);
    // uid 1 was created without allreg, so even with group 0 applied only its own patient is
    // listed.
    LogInAs(1);
    kart().show();
    kart().ApplyGroupFilter(0);
    ASSERT_EQ(list().Count(), 1);
    EXPECT_EQ(list().Int(QStringLiteral("pid")), 1);
}

TEST_F(KartFormTest, CardEditTakesTheLockAndSavingWritesTheRow) {
    AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    kart().show();
    ASSERT_TRUE(kart().HasPatient());
    EXPECT_FALSE(kart().ui.saveButton->isEnabled());

    // Typing into the first card field starts an edit. The edit first takes the patient's lock on
    // the network, then enables saving.
    Type(kart().ui.card->ui.cardFields[0], QStringLiteral("Біль"));
    EXPECT_EQ(network->taken, QStringList({"p5"}));
    EXPECT_TRUE(kart().ui.saveButton->isEnabled());
    // activated is emitted by hand, since setCurrentIndex alone does not emit it. Its handler
    // changes the residence caption to match the sex chosen.
    kart().ui.card->ui.sex->setCurrentIndex(1);
    Q_EMIT kart().ui.card->ui.sex->activated(1);
    EXPECT_EQ(kart().ui.card->ui.residenceLabel->text(), "Мешканка:");

    kart().SaveChanges();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT skargy FROM pac WHERE pid=5")).toString(), "Біль");
    // The sex chosen at index 1 is stored as 2.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT sex FROM pac WHERE pid=5")).toInt(), 2);
    // Saving releases the lock it took, announces the change with one refresh, and disables the
    // save button until the next edit.
    EXPECT_EQ(network->released, QStringList({"p5"}));
    EXPECT_EQ(network->sent, QStringList({"cardrefresh"}));
    EXPECT_FALSE(kart().ui.saveButton->isEnabled());

    // Locked on another workstation: typing does not start an edit and the field shows the row.
    network->lockedElsewhere.insert(QStringLiteral("p5"));
    // With the lock held elsewhere no edit starts: the list stays in browse state and the field
    // goes back to the stored "Біль".
    Type(kart().ui.card->ui.cardFields[0], QStringLiteral("!"));
    EXPECT_EQ(list().state(), RowSet::State::Browse);
    EXPECT_EQ(qobject_cast<QLineEdit*>(kart().ui.card->ui.cardFields[0])->text(), "Біль");
}

TEST_F(KartFormTest, NameIsCapitalisedWhileTyped) {
    // The name is empty so that typing starts from nothing.
    AddPatientRow(5, QString(), 1);
    kart().show();
    kart().ui.card->ui.name->setFocus();
    // Each word's first letter is raised as it is typed.
    Type(kart().ui.card->ui.name, QStringLiteral("ярема ґанна"));
    EXPECT_EQ(kart().ui.card->ui.name->text(), "Ярема ґанна") << "ґ is outside the upper-casing table";
    kart().ui.card->ui.name->clear();
    Type(kart().ui.card->ui.name, QStringLiteral("їжак олег"));
    EXPECT_EQ(kart().ui.card->ui.name->text(), "Їжак Олег");
    // Cancelling drops the edit, so nothing typed is stored.
    kart().CancelChanges();
}

TEST_F(KartFormTest, AgeAndPhotoStates) {
    AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    // The update has no WHERE. It runs before patient 6 is added, so only patient 5 gets a birth
    // date 366 days back (age 1) and a photo file that does not load.
    ctx.db.Exec("UPDATE pac SET birth=" + SqlDate(QDate::currentDate().addDays(-366)) +
                ", photo=\"lost.jpg\"");
    AddPatientRow(6, QStringLiteral("Гнатюк Іван"), 1);
    kart().show();
    list().Locate(QStringLiteral("pid"), 5);
    EXPECT_EQ(kart().ui.card->ui.age->text(), "1");
    // The photo loads after the card is shown: first the loading text, then the failure once
    // loading ends. QTRY_COMPARE keeps processing events until the text arrives or it times out.
    EXPECT_EQ(kart().ui.card->ui.photo->text(), "Завантаження...");
    QTRY_COMPARE(kart().ui.card->ui.photo->text(), QStringLiteral("Фото пошкоджене !"));
    list().Locate(QStringLiteral("pid"), 6);
    // Patient 6 has no birth date or photo, so the age is empty and the panel says there is none.
    EXPECT_EQ(kart().ui.card->ui.age->text(), QString());
    EXPECT_EQ(kart().ui.card->ui.photo->text(), "Фото відсутнє");

    // Photos hidden: the panel offers them, and a click on it shows them.
    kart().ui.card->ui.showPhotos->setChecked(false);
    list().Locate(QStringLiteral("pid"), 5);
    // With photos hidden, the panel offers to show them instead of loading.
    QTRY_COMPARE(kart().ui.card->ui.photo->text(), QStringLiteral("Показати фото"));
    // A click on the panel turns the setting back on, and the load runs again, ending in the same
    // failure.
    QTest::mouseClick(kart().ui.card->ui.photo, Qt::LeftButton);
    EXPECT_TRUE(kart().ui.card->ui.showPhotos->isChecked());
    QTRY_COMPARE(kart().ui.card->ui.photo->text(), QStringLiteral("Фото пошкоджене !"));
}

TEST_F(KartFormTest, QuickPhrasesReplaceExceptPastDiseasesWhichAppend) {
    AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    kart().show();
    // Phrases for field 0 replace its text, so the second one wins. Phrases for field 2 are
    // appended after a comma and a space.
    kart().ui.card->ApplyQuickPhrase(0, QStringLiteral("Біль при накушуванні"));
    kart().ui.card->ApplyQuickPhrase(0, QStringLiteral("Кровоточивість ясен"));
    kart().ui.card->ApplyQuickPhrase(2, QStringLiteral("Гіпертонія"));
    kart().ui.card->ApplyQuickPhrase(2, QStringLiteral("Цукровий діабет"));
    kart().SaveChanges();
    // With a single patient these queries need no WHERE.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT skargy FROM pac")).toString(), "Кровоточивість ясен");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT zahvorlast FROM pac")).toString(), "Гіпертонія, Цукровий діабет");
}

TEST_F(KartFormTest, TransferAndDeletion) {
    AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    AddPatientRow(6, QStringLiteral("Гнатюк Іван"), 1);
    // The referral, visit, report item and payment all belong to patient 5. The zvit row relies on
    // the visit added just before it getting vid 1.
    ctx.db.Exec(QStringLiteral(
        "INSERT INTO napr(npid,nuid,ndid,ond,ont) VALUES(5,1,1,#4/2/2007#,#12/30/1899 9:0:0#)"));
    ctx.db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,perv) VALUES(5,#4/2/2007#,True)"));
    ctx.db.Exec(QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(1,9,1)"));
    ctx.db.Exec(QStringLiteral("INSERT INTO payments(pid,pcnt,znyzhka,pdat) VALUES(5,100,0,#4/2/2007#)"));
    kart().show();
    list().Locate(QStringLiteral("pid"), 5);

    // The next question is answered yes, so the referrals move with the patient.
    prompts.AnswerYes();
    kart().TransferCurrentPatient(QStringLiteral("Коваленко Олена"));
    EXPECT_EQ(prompts.Texts(),
              QStringList({"Переназначити усі направлення пацієнта на лікаря Коваленко Олена ?"}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT uid FROM pac WHERE pid=5")).toInt(), 2);
    // Коваленко Олена is uid 2, so both the patient and the referral's ndid move to her, while
    // patient 6 stays with uid 1.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ndid FROM napr")).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT uid FROM pac WHERE pid=6")).toInt(), 1);

    prompts.Clear();
    list().Locate(QStringLiteral("pid"), 5);
    prompts.AnswerYes();
    kart().DeleteCurrentPatient();
    EXPECT_EQ(prompts.Texts(),
              QStringList({"Ви дійсно бажаєте видалити усі дані про пацієнта \"Бойко Марія\" ?"}));
    // Deleting the patient removes its report items, visits, payments and referrals, leaving only
    // patient 6's pac row.
    for (const char* table : {"zvit", "vidv", "payments", "napr"})
        EXPECT_EQ(Scalar("SELECT count(*) FROM " + QString::fromLatin1(table)).toInt(), 0) << table;
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM pac")).toInt(), 1);
    // Between them, the transfer and the deletion send exactly these two messages.
    EXPECT_EQ(network->sent, QStringList({"cardrefresh", "nznrefresh"}));
}

// Saving fails (a database that became read-only): whichever way the user leaves the edit, the
// window stays where it was with the edit on screen, and nothing is lost once saving works again.
TEST_F(KartFormTest, AFailedSaveKeepsTheWindowAndTheEditWhereverTheUserGoes) {
    AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    AddPatientRow(6, QStringLiteral("Гнатюк Іван"), 1);
    ctx.db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,perv) VALUES(5,#4/2/2007#,True)"));
    kart().show();
    VisitPage& visits = *kart().ui.visits;
    QPushButton* close = nullptr;
    for (QPushButton* b : kart().findChildren<QPushButton*>())
        if (b->text() == "Закрити") close = b;
    ASSERT_TRUE(close);
    // Moving down in the patient list is one way of leaving an edit; it has to save before the row
    // changes.
    const auto down = [this] {
        kart().ui.PacList->setFocus();
        QTest::keyClick(kart().ui.PacList, Qt::Key_Down);
    };

    // Each way of leaving an edit gives whether the edit is a visit's, the page expected after the
    // refused save, and the action taken. Each must leave the window open on patient 5 with one
    // read-only error and the edit kept. Closing the main window in particular must be refused.
    const struct {
        const char* way;
        bool visit;  // the edit is a visit's (typed on the history page), else the card's
        int page;    // the page the window stays on
        std::function<void()> leave;
    } ways[] = {
        {"the Закрити button", false, 0, [&] { QTest::mouseClick(close, Qt::LeftButton); }},
        {"the menu's Закрити", false, 0,
         [&] { MenuItem(&kart(), QStringLiteral("Картка/Закрити"))->trigger(); }},
        {"the program's end", false, 0, [&] { EXPECT_FALSE(windows.main->close()); }},
        {"the next patient", false, 0, down},
        {"the Закрити button", true, 1, [&] { QTest::mouseClick(close, Qt::LeftButton); }},
        {"the next patient", true, 1, down},
        {"a new visit", true, 1, [&] { MenuItem(&kart(), QStringLiteral("Відвідування/Нове"))->trigger(); }},
        {"the history page, from the card page", true, 0,
         [&] {
             // From the history page the card page is chosen, then the history page again; the
             // table expects the window to end on the card page.
             kart().ui.pages->setCurrentIndex(0);
             kart().ui.pages->setCurrentIndex(1);
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(std::string(w.way) + (w.visit ? " with a visit in edit" : " with a card in edit"));
        // Each round starts on patient 5 and types "Біль" into the card's first field or the
        // visit's likuv field before the database becomes read-only.
        list().Locate(QStringLiteral("pid"), 5);
        kart().ui.pages->setCurrentIndex(w.visit ? 1 : 0);
        QWidget* field = w.visit ? static_cast<QWidget*>(visits.ui.likuv) : CardField(0);
        Type(field, QStringLiteral("Біль"));
        MakeReadOnly(true);
        prompts.Clear();
        w.leave();
        EXPECT_TRUE(kart().isVisible());
        // Exactly one error is shown, the read-only text, whichever way is taken.
        EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Error), QStringList{kReadOnly});
        EXPECT_EQ(list().Int(QStringLiteral("pid")), 5);
        EXPECT_EQ(kart().ui.pages->currentIndex(), w.page);
        RowSet& edited = w.visit ? visits.visits() : list();
        EXPECT_TRUE(edited.IsEditing());
        EXPECT_EQ(edited.Text(w.visit ? QStringLiteral("likuv") : QStringLiteral("skargy")), "Біль");
        // Still one visit: "a new visit" adds none while the open edit cannot be saved.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM vidv")).toInt(), 1);

        MakeReadOnly(false);
        // Once writes are allowed the same edit saves, showing nothing was lost.
        kart().SaveChanges();
        EXPECT_EQ(Scalar(w.visit ? QStringLiteral("SELECT likuv FROM vidv")
                                 : QStringLiteral("SELECT skargy FROM pac WHERE pid=5"))
                      .toString(),
                  "Біль");
        // The columns are emptied and both the visits and the list reloaded, so the next round
        // starts from the same rows.
        ctx.db.Exec(QStringLiteral("UPDATE vidv SET likuv=Null"));
        ctx.db.Exec(QStringLiteral("UPDATE pac SET skargy=Null"));
        kart().ui.visits->LoadVisits();
        kart().ReloadPatientList();
    }
}

// What the administrator alone may do, nobody else does, whatever starts it.
TEST_F(KartFormTest, OnlyTheAdministratorTransfersAllPatientsAndChangesTheRegistrationDate) {
    AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    AddPatientRow(6, QStringLiteral("Гнатюк Іван"), 1);
    LogInAs(2);  // works for all doctors
    kart().show();
    bool offered = true;
    // The context menu is opened and its transfer-all item read. `offered` starts true so that a
    // callback that never runs cannot pass the check.
    OpenContextMenu(kart().ui.PacList->viewport(), QPoint(10, 10), [&](QMenu* menu) {
        offered = Item(menu, QStringLiteral("Передати УСІХ пацієнтів лікарю"))->isEnabled();
    });
    EXPECT_FALSE(offered);
    // Called directly, bypassing the menu, the transfer still changes nothing: both patients keep
    // uid 1.
    kart().TransferAllPatients(QStringLiteral("Коваленко Олена"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM pac WHERE uid=1")).toInt(), 2);

    DateField* regdat = kart().ui.card->ui.regdat;
    EXPECT_FALSE(regdat->isEnabled());
    regdat->setDate(QDate(2010, 1, 1));  // not by the user's hand, and still refused
    kart().SaveChanges();
    // The stored registration date stays at the fixture's 2007-04-02, and the save still ends the
    // edit.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT regdat FROM pac WHERE pid=5")).toDouble(),
              DateNumber(QDate(2007, 4, 2)));
    EXPECT_FALSE(list().IsEditing());
}

TEST_F(KartFormTest, ACardWithoutANameIsNotSaved) {
    AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    AddPatientRow(6, QStringLiteral("Гнатюк Іван"), 1);
    kart().show();
    list().Locate(QStringLiteral("pid"), 5);
    QLineEdit* name = kart().ui.card->ui.name;
    // Both an empty name and a name of spaces only are refused.
    for (const char* emptied : {"", "   "}) {
        SCOPED_TRACE(std::string("name \"") + emptied + "\"");
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        Type(name, QString::fromUtf8(emptied));
        // The save is refused with one warning; the edit stays open and the field keeps what was
        // typed.
        QTest::mouseClick(kart().ui.saveButton, Qt::LeftButton);
        EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning),
                  QStringList{"Ім`я пацієнта не може бути пустим !"});
        EXPECT_TRUE(list().IsEditing());
        EXPECT_EQ(name->text(), QString::fromUtf8(emptied));
        // Nor is it saved by moving on: the list stays on the card.
        kart().ui.PacList->setFocus();
        QTest::keyClick(kart().ui.PacList, Qt::Key_Down);
        EXPECT_EQ(list().Int(QStringLiteral("pid")), 5);
        EXPECT_EQ(Name(5), "Бойко Марія");
        prompts.Clear();
        // Cancelling ends the refused edit before the next case and restores the stored name, as
        // the last check shows.
        kart().CancelChanges();
    }
    EXPECT_EQ(name->text(), "Бойко Марія");
}

// Every bound field takes no more than its column holds, typed or pasted.
TEST_F(KartFormTest, FieldsTakeNoMoreThanTheirColumnsHold) {
    AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    kart().show();
    // Each field is listed with its column and the length that column is declared with.
    const struct {
        QLineEdit* field;
        const char* column;
        int declared;
    } fields[] = {
        {kart().ui.card->ui.name, "pname", 100},  // VARCHAR(100)
        {CardField(7), "rentgen", 255},           // VARCHAR(255)
        {CardField(8), "vita", 50},               // VARCHAR(50)
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.column);
        f.field->setFocus();
        f.field->selectAll();
        // 10000 characters are pasted over the selection, then two more are typed. The field must
        // hold exactly the declared length, so the paste is cut to it and typing at the limit adds
        // nothing.
        QApplication::clipboard()->setText(QString(10000, u'ж'));
        QTest::keyClick(f.field, Qt::Key_V, Qt::ControlModifier);
        Type(f.field, QStringLiteral("ще"));
        EXPECT_EQ(f.field->text().size(), f.declared);
    }
    // The stored lengths match the fields, so nothing is cut or padded on the way to the database.
    kart().SaveChanges();
    for (const auto& f : fields)
        EXPECT_EQ(Scalar("SELECT length(" + QString::fromLatin1(f.column) + ") FROM pac").toInt(), f.declared)
            << f.column;
}

// The card's and the visit's date fields: empty, they show nothing and their calendars open on
// today's month without storing anything; a day chosen is stored, and Delete empties them again.
TEST_F(KartFormTest, DateFieldsCanBeEmptiedAndTheirCalendarsOpenOnToday) {
    AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    // regdat is emptied and a visit added without vdate, so all three date fields start empty.
    ctx.db.Exec(QStringLiteral("UPDATE pac SET regdat=Null"));
    ctx.db.Exec(QStringLiteral("INSERT INTO vidv(pid,perv) VALUES(5,True)"));
    kart().show();
    const QDate today = QDate::currentDate();
    // Each field is listed with the page it is on and the query that reads its stored value.
    const struct {
        const char* name;
        int page;
        DateField* field;
        const char* stored;
    } fields[] = {
        {"birth", 0, kart().ui.card->ui.birth, "SELECT birth FROM pac"},
        {"regdat", 0, kart().ui.card->ui.regdat, "SELECT regdat FROM pac"},
        {"vdate", 1, kart().ui.visits->ui.visitDate, "SELECT vdate FROM vidv"},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        kart().ui.pages->setCurrentIndex(f.page);
        DateField* field = f.field;
        const QString stored = QString::fromLatin1(f.stored);
        EXPECT_TRUE(field->text().trimmed().isEmpty()) << field->text().toStdString();

        const auto openCalendar = [field] {
            // The click lands 6 pixels from the right edge and halfway down, which opens the
            // field's calendar.
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 6, field->height() / 2));
            return field->calendarWidget();
        };
        QCalendarWidget* calendar = openCalendar();
        ASSERT_TRUE(calendar->isVisible());
        EXPECT_EQ(calendar->yearShown(), today.year());
        EXPECT_EQ(calendar->monthShown(), today.month());
        SaveScreen(calendar->window(), QStringLiteral("calendar-empty-") + QString::fromLatin1(f.name));
        calendar->window()->close();  // looked, chose nothing
        EXPECT_TRUE(field->text().trimmed().isEmpty());
        // Looking at the calendar starts no edit, neither in the card list nor in the visits.
        EXPECT_FALSE(list().IsEditing());
        EXPECT_FALSE(kart().ui.visits->visits().IsEditing());

        calendar = openCalendar();
        // Return on the day table takes the marked day, today, and closes the popup.
        QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);  // today, marked
        EXPECT_FALSE(calendar->isVisible());
        kart().SaveChanges();
        // The stored value is the day number DateNumber gives for today.
        EXPECT_EQ(Scalar(stored).toDouble(), DateNumber(today));

        field->setFocus();
        // Delete empties the field, and saving then stores NULL.
        QTest::keyClick(field, Qt::Key_Delete);
        EXPECT_TRUE(field->text().trimmed().isEmpty());
        kart().SaveChanges();
        EXPECT_TRUE(Scalar(stored).isNull());
    }
    // With no birth date the age is blank, and a visit with no date gets a tab captioned "?".
    EXPECT_EQ(kart().ui.card->ui.age->text(), QString());
    EXPECT_EQ(kart().ui.visits->ui.visitTabs->tabText(0), "?");
}

// A date typed with the keyboard is taken whole, into an empty field as over a filled one, or
// refused with a message and the old date kept; never a part of it.
TEST_F(KartFormTest, TypedDatesAreTakenWholeOrRefused) {
    AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    ctx.db.Exec(QStringLiteral("UPDATE pac SET regdat=Null"));
    ctx.db.Exec("INSERT INTO vidv(pid,vdate,perv) VALUES(5," + SqlDate(QDate(2026, 11, 12)) + ",True)");
    kart().show();
    // The window is made active so that focus moves inside it deliver focus-out events, which end
    // the typing in the Leave cases.
    QApplication::setActiveWindow(&kart());
    DateField* birth = kart().ui.card->ui.birth;
    DateField* regdat = kart().ui.card->ui.regdat;
    DateField* vdate = kart().ui.visits->ui.visitDate;
    enum class End { Enter, Leave };
    // Each case gives the field, the text typed, whether Enter or a change of focus ends the
    // typing, the date the column holds afterwards as dd.MM.yyyy, and whether a refusal message is
    // expected.
    const struct {
        const char* name;
        int page;
        DateField* field;
        const char* typed;
        End end;
        const char* stored;  // what the column holds afterwards: "" is NULL
        bool refused;
    } cases[] = {
        {"birth", 0, birth, "15.03.1980", End::Enter, "15.03.1980", false},  // into an empty field
        {"birth", 0, birth, "31.02.1981", End::Enter, "15.03.1980", true},   // no such day: kept
        {"birth", 0, birth, "7.11.1985", End::Leave, "07.11.1985", false},
        {"birth", 0, birth, "15.03.80", End::Leave, "07.11.1985", true},     // a year of two digits
        {"regdat", 0, regdat, "02041985", End::Leave, "02.04.1985", false},
        {"regdat", 0, regdat, "1.13.2007", End::Enter, "02.04.1985", true},
        {"vdate", 1, vdate, "01.11.2026", End::Enter, "01.11.2026", false},  // over a filled date: the day too
        {"vdate", 1, vdate, "5/11/2026", End::Leave, "05.11.2026", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.typed);
        kart().ui.pages->setCurrentIndex(c.page);
        prompts.Clear();
        c.field->setFocus();
        // Selecting all makes the typing replace the whole date shown, day included.
        c.field->selectAll();
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        // Slashes show as dots while the date is being typed.
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.typed).replace(u'/', u'.')) << "shown as typed";
        if (c.end == End::Enter) {
            QTest::keyClick(c.field, Qt::Key_Return);
        } else {
            // Leaving moves focus to the name field. On the history page that field is hidden, so
            // focus goes on to the visit's likuv field. processEvents then delivers the focus
            // change.
            kart().ui.card->ui.name->setFocus();
            if (c.page == 1) kart().ui.visits->ui.likuv->setFocus();
            QApplication::processEvents();
        }
        // Either ending finishes the typing.
        EXPECT_FALSE(c.field->IsTyping());
        if (c.refused) {
            EXPECT_EQ(prompts.Texts(), QStringList{DateField::RefusalText(QString::fromLatin1(c.typed))});
        } else {
            EXPECT_EQ(prompts.Texts(), QStringList());
        }
        // After a refusal the field shows the date it kept, not the text typed. An accepted date
        // is reformatted with a two-digit day and month, so "7.11.1985" shows as "07.11.1985".
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.stored)) << "the field shows what is kept";
        kart().SaveChanges();
        // The case's name is also the column's name; page 1 means the vidv table.
        const QVariant stored = Scalar("SELECT " + QString::fromLatin1(c.name) + QString::fromLatin1(c.page ? " FROM vidv" : " FROM pac"));
        EXPECT_EQ(stored.toDouble(), DateNumber(QDate::fromString(QString::fromLatin1(c.stored), "dd.MM.yyyy")));
    }
    // The visit tab's caption follows the last accepted visit date, 5 November 2026.
    EXPECT_EQ(kart().ui.visits->ui.visitTabs->tabText(0), "5 листопада");

    // Typing taken back with Esc leaves the date as it was; Delete still empties the field.
    kart().ui.pages->setCurrentIndex(0);
    birth->setFocus();
    // "01.01" is typed, and Esc takes it back.
    QTest::keyClicks(birth, QStringLiteral("01.01"));
    QTest::keyClick(birth, Qt::Key_Escape);
    EXPECT_EQ(birth->text(), "07.11.1985");
    QTest::keyClick(birth, Qt::Key_Delete);
    EXPECT_TRUE(birth->IsEmpty());
}

TEST(DateFieldTest, ReadsWholeDatesOnly) {
    // The accepted forms are a day, a month and a four-digit year separated by dots, slashes or
    // dashes, with or without leading zeros; eight digits with no separator; and surrounding
    // spaces. The refused forms are days that do not exist (29 February 2023, the 32nd), two-digit
    // years, missing or extra parts, empty input, and digit runs of any length but eight.
    const struct {
        const char* typed;
        QDate read;  // invalid: refused
    } cases[] = {{"15.03.1980", {1980, 3, 15}}, {"5.3.1980", {1980, 3, 5}},  {"05/03/1980", {1980, 3, 5}},
                 {"5-3-1980", {1980, 3, 5}},    {"15031980", {1980, 3, 15}}, {" 29.02.2024 ", {2024, 2, 29}},
                 {"29.02.2023", {}},            {"15.03.80", {}},            {"1503198015031980", {}},
                 {"15.03", {}},                 {"15.03.1980.1", {}},        {"", {}},
                 {"..1980", {}},                {"32.01.2000", {}},          {"1503980", {}}};
    for (const auto& c : cases) {
        const std::optional<QDate> read = DateField::ReadTypedDate(QString::fromLatin1(c.typed));
        // A refusal is an empty optional, compared as an invalid QDate so that it matches the `{}`
        // cases.
        EXPECT_EQ(read.value_or(QDate()), c.read) << c.typed;
    }
}

TEST_F(KartFormTest, CalendarsAndStandardTextsAreUkrainian) {
    AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    kart().show();
    QCalendarWidget* calendar = kart().ui.card->ui.birth->calendarWidget();
    calendar->setCurrentPage(2007, 4);
    // Qt names the calendar's month button "qt_calendar_monthbutton". Its text shows the month's
    // name in the calendar's locale, April here.
    const auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_TRUE(month);
    EXPECT_EQ(month->text(), "квітень");
    const QAbstractItemModel* days = calendar->findChild<QTableView*>()->model();
    QStringList dayNames;
    // Row 0 of the calendar's model holds the weekday headers. Empty cells are skipped so that
    // only day names are compared.
    for (int column = 0; column < days->columnCount(); ++column) {
        const QString name = days->index(0, column).data().toString();
        if (!name.isEmpty()) dayNames << name;
    }
    EXPECT_EQ(dayNames, QStringList({"пн", "вт", "ср", "чт", "пт", "сб", "нд"})) << "weeks begin on Monday";

    // An engine error: a short Ukrainian explanation, the engine's own words under the details.
    Type(CardField(0), QStringLiteral("Біль"));
    MakeReadOnly(true);
    QString text, details, detailsButton;
    // Clicking save on the read-only database brings up a real message box. The callback reads its
    // text, its details and the text of the button with the action role.
    WithMessageBox([&] { QTest::mouseClick(kart().ui.saveButton, Qt::LeftButton); },
                   [&](QMessageBox* box) {
                       text = box->text();
                       details = box->detailedText();
                       for (QAbstractButton* b : box->buttons())
                           if (box->buttonRole(b) == QMessageBox::ActionRole) detailsButton = b->text();
                       SaveScreen(box, QStringLiteral("error-read-only"));
                       box->accept();
                   });
    EXPECT_EQ(text, kReadOnly);
    // The details hold SQLite's own message for a write on a read-only connection.
    EXPECT_TRUE(details.startsWith("attempt to write a readonly database")) << details.toStdString();
    EXPECT_EQ(detailsButton, "Показати деталі...");
    MakeReadOnly(false);
    // Cancelling drops the edit that could not be saved.
    kart().CancelChanges();
}

TEST_F(KartFormTest, SmallThings) {
    // An empty card file shows no registration date.
    kart().show();
    // With no patients nothing is current, and the registration date field stays blank.
    EXPECT_FALSE(kart().HasPatient());
    EXPECT_TRUE(kart().ui.card->ui.regdat->text().trimmed().isEmpty())
        << kart().ui.card->ui.regdat->text().toStdString();
    // The window is closed so the patients added next are loaded when it is shown again.
    kart().close();

    AddPatientRow(5, QStringLiteral("Бойко-Ковальчук Марія-Олена Степанівна"), 1);
    AddPatientRow(6, QStringLiteral("Гнатюк Іван"), 1);
    // The update has no WHERE, so both patients get a birth date 51 years and 20 days back, which
    // makes the age 51.
    ctx.db.Exec("UPDATE pac SET birth=" + SqlDate(QDate::currentDate().addYears(-51).addDays(-20)));
    kart().show();
    list().Locate(QStringLiteral("pid"), 5);

    // "Вік: 51", with its blank.
    QLabel* caption = nullptr;
    for (QLabel* label : kart().ui.card->findChildren<QLabel*>())
        if (label->text() == "Вік:") caption = label;
    ASSERT_TRUE(caption);
    QLabel* age = kart().ui.card->ui.age;
    EXPECT_EQ(age->text(), "51");
    const int captionEnd = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text());
    // The age must start at least one space's width after the end of the caption's text.
    EXPECT_GE(age->x() - captionEnd, caption->fontMetrics().horizontalAdvance(u' '));

    // The list shows whole names, can be widened, and keeps its width the next time.
    const QString longest = QStringLiteral("Бойко-Ковальчук Марія-Олена Степанівна");
    QTableView* patients = kart().ui.PacList;  // each card file's own
    // The list's visible width must hold the longest name with 8 pixels to spare.
    EXPECT_GE(patients->viewport()->width(), patients->fontMetrics().horizontalAdvance(longest) + 8);
    // The first splitter pane is widened by 40 pixels taken from the second.
    const int wider = kart().ui.split->sizes()[0] + 40;
    kart().ui.split->setSizes({wider, kart().ui.split->sizes()[1] - 40});
    EXPECT_EQ(kart().ui.split->sizes()[0], wider);
    kart().close();
    // The window is destroyed and built anew on the same context, and the widened size must come
    // back.
    windows.kart.reset();
    windows.kart = std::make_unique<TKartForm>(ctx);
    kart().show();
    EXPECT_EQ(kart().ui.split->sizes()[0], wider);
    // The old list view went with the old window, so the pointer is taken again from the new one.
    patients = kart().ui.PacList;

    // Deleting a patient asks with the warning icon; the transfer's question keeps its "?" on the
    // line of its last word.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WithMessageBox([&] { MenuItem(&kart(), QStringLiteral("Картка/Видалити картку"))->trigger(); },
                   [&](QMessageBox* box) {
                       icon = box->icon();
                       // Answering No keeps both patients.
                       box->button(QMessageBox::No)->click();
                   });
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM pac")).toInt(), 2);

    list().Locate(QStringLiteral("pid"), 6);
    QString question;
    QFont font;
    WithMessageBox(
        [&] {
            // The menu opens on the second row, patient 6 since names are sorted, and chooses the
            // transfer to uid 2.
            OpenContextMenu(patients->viewport(),
                            patients->visualRect(patients->model()->index(1, 0)).center(), [](QMenu* menu) {
                                Choose(menu, QStringLiteral("Передати пацієнта лікарю/Коваленко Олена"));
                            });
        },
        [&](QMessageBox* box) {
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            question = label->text();
            font = label->font();
            SaveScreen(box, QStringLiteral("transfer-question"));
            box->button(QMessageBox::No)->click();
        });
    // Line breaks and extra spaces in the label are flattened before comparing.
    EXPECT_EQ(question.simplified(), "Переназначити усі направлення пацієнта на лікаря Коваленко Олена ?");
    // However narrow the box, the "?" is never left alone on a line.
    for (int width = 40; width < 600; width += 5) {
        QTextLayout layout(question, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            EXPECT_NE(question.mid(line.textStart(), line.textLength()).trimmed(), "?") << width;
        }
        layout.endLayout();
    }
    // Answering No to the referral question still leaves patient 6 transferred to uid 2; the
    // question concerns only the referrals.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT uid FROM pac WHERE pid=6")).toInt(), 2);
    SaveScreen(&kart(), QStringLiteral("kart-long-name"));
}

// The card page shows the chosen patient's stored record, not the neighbour's.
TEST_F(KartFormTest, CardPageShowsTheChosenPatientsRecord) {
    AddPatientRow(5, QStringLiteral("Бойко Марія Степанівна"), 1);
    // The update has no WHERE, but it runs before patient 6 is added, so only patient 5 gets these
    // details.
    ctx.db.Exec(
        "UPDATE pac SET birth=" + SqlDate(QDate(1984, 3, 12)) +
        ", sex=2, adres=\"м. Львів, вул. Зелена, 12, кв. 4\", tel=\"067 123 45 67\", skargy=\"Біль при "
        "накушуванні\", prykus=\"Ортогнатичний\", vita=\"A2\"");
    AddPatientRow(6, QStringLiteral("Гнатюк Іван Петрович"), 1);
    kart().resize(1024, 768);
    kart().show();
    list().Locate(QStringLiteral("pid"), 5);
    SaveScreen(&kart(), QStringLiteral("kart-card"));

    const CardPage& card = *kart().ui.card;
    EXPECT_EQ(card.ui.name->text(), "Бойко Марія Степанівна");
    EXPECT_EQ(card.ui.number->text(), "5");
    EXPECT_EQ(card.ui.doctor->text(), "Шевченко Тарас");
    EXPECT_EQ(card.ui.birth->Value(), QDate(1984, 3, 12));
    // A stored sex of 2 shows as "Ж".
    EXPECT_EQ(card.ui.sex->currentText(), "Ж");
    QStringList shown;
    // The free-text values are looked for among all line edits on the card page, whichever field
    // holds each one.
    for (const QLineEdit* field : card.findChildren<QLineEdit*>()) shown << field->text();
    for (const char* text : {"м. Львів, вул. Зелена, 12, кв. 4", "067 123 45 67", "Біль при накушуванні",
                             "Ортогнатичний", "A2"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
}

}  // namespace
}  // namespace orvex
