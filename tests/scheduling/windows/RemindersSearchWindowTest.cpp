/*
 * Drives the reminder list, the new-reminder dialog, the patient search and the appointment list
 * through the shared scheduling fixture. Each test logs a doctor in and opens a window from the
 * card file or the main window. It then acts inside modal dialogs through lambdas handed to
 * WhenModal before the click that opens them. Results are read back from the database, from the
 * prompts recorder and from the notification words the fixture keeps. Doctor 1 sees only his own
 * patients and doctor 2 sees all of them, which decides what is listed and when the other-doctor
 * warning appears.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "SchedulingWindowFixture.h"
#include "patients/CardPage.h"
#include "patients/TFindForm.h"
#include "patients/TKartForm.h"
#include "patients/TPlanForm.h"
#include "scheduling/Reminders.h"
#include "scheduling/TNaprForm.h"
#include "scheduling/TNewNagadForm.h"
#include "scheduling/TnagadForm.h"

namespace orvex {
namespace {

using RemindersSearchTest = test::SchedulingWindowTest;

TEST_F(RemindersSearchTest, AReminderAMonthAheadFromTheCardFileIsListedAndMarkedDone) {
    LogInAs(1);
    windows.main->OpenCardById(5);
    ASSERT_TRUE(windows.kart->isVisible());
    const QDate today = QDate::currentDate();
    // The lambda is registered first and runs only inside the dialog that the card's reminder
    // button below opens.
    WhenModal([&] {
        TNewNagadForm* dialog = windows.newNagad.get();
        EXPECT_EQ(dialog->ui.patient->text(), "Мельник Оксана");
        EXPECT_EQ(dialog->ui.doctor->currentText(), "Шевченко Тарас");
        EXPECT_FALSE(dialog->ui.doctor->isEnabled());
        dialog->ui.preset->setCurrentIndex(1);
        Q_EMIT dialog->ui.preset->activated(1);  // "Через місяць"
        // The expected due day comes from PresetDueDay rather than a fixed date, since it moves
        // with today.
        EXPECT_EQ(dialog->ui.due->date(), *PresetDueDay(1, today));
        // Both kinds of quote in the text check that it reaches the txt column unchanged.
        dialog->ui.text->setText("Контроль пломби \"після\" 'місяця'");
        SaveScreen(dialog, QStringLiteral("new-reminder"));
        dialog->ui.add->click();
    });
    windows.kart->ui.card->ui.reminderButton->click();
    const Rows stored = ctx.db.Query("SELECT pid, txt, dat, done, uid FROM nagad");
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored.Value(0, "pid").toInt(), 5);
    EXPECT_EQ(stored.Value(0, "txt").toString(), "Контроль пломби \"після\" 'місяця'");
    // dat is stored as a number; DateOfNumber turns it back into a QDate for the comparison.
    EXPECT_EQ(DateOfNumber(stored.Value(0, "dat").toDouble()), *PresetDueDay(1, today));
    EXPECT_EQ(stored.Value(0, "uid").toInt(), 1);
    // Saving announces one "nagad" word to the other workstations.
    EXPECT_EQ(network->sent, QStringList{"nagad"});
    windows.kart->hide();

    // A reminder of no patient, and another doctor's, which this doctor does not see.
    ctx.db.Exec("INSERT INTO nagad(pid,txt,dat,done,uid) VALUES(0,\"Замовити матеріали\"," + SqlDate(today) +
                ",False,1)");
    ctx.db.Exec("INSERT INTO nagad(pid,txt,dat,done,uid) VALUES(2,\"Чуже\"," + SqlDate(today) + ",False,2)");
    ShowDay(today);
    EXPECT_TRUE(windows.main->ui.reminderButton->isVisible());
    network->sent.clear();
    WhenModal([&] {
        TnagadForm* list = windows.nagad.get();
        EXPECT_FALSE(list->ui.doctor->isEnabled());
        // Doctor 1 can see two of the three rows: the patient-less one due today and patient 5's
        // due a month on, while uid 2's row is never listed. Only the first is due on the day
        // view, hence 1.
        EXPECT_EQ(list->RowCount(), 1) << "day: only what is due";
        list->ui.period->setCurrentIndex(1);
        Q_EMIT list->ui.period->activated(1);
        // The wider period reaches the due day only when it shares the list day's month; otherwise
        // the calendar is moved to the due day, and either way both of doctor 1's reminders show.
        if (list->day().month() == PresetDueDay(1, today)->month()) {
            EXPECT_EQ(list->RowCount(), 2);
        } else {
            list->ui.calendar->setSelectedDate(*PresetDueDay(1, today));
            EXPECT_EQ(list->RowCount(), 2);
        }
        // Row 0 is patient 5's reminder, whose done mark appears in column 4; the done and undone
        // buttons swap visibility with the state of the selected row.
        list->ui.list->selectRow(0);
        EXPECT_EQ(list->ui.list->item(0, 1)->text(), "Мельник Оксана");
        EXPECT_TRUE(list->ui.done->isVisible());
        EXPECT_FALSE(list->ui.undone->isVisible());
        list->ui.done->click();
        EXPECT_EQ(list->ui.list->item(0, 4)->text(), "✔");
        EXPECT_TRUE(list->ui.undone->isVisible());
        EXPECT_FALSE(list->ui.done->isVisible());
        list->resize(1024, 600);
        SaveScreen(list, QStringLiteral("reminders"));
        // Unticking showDone hides the row just marked, leaving only the patient-less reminder.
        list->ui.showDone->setChecked(false);
        EXPECT_EQ(list->RowCount(), 1) << "done reminders hidden";
        // No patient: a double click does nothing.
        list->OpenPatient(0);
        EXPECT_TRUE(list->isVisible());
        // showDone is ticked again before the dialog is rejected.
        list->ui.showDone->setChecked(true);
        list->reject();
    });
    windows.main->ui.reminderButton->click();
    // The done flag is read back as 1 once the dialog has closed.
    EXPECT_EQ(ctx.db.Query("SELECT done FROM nagad WHERE pid=5").Value(0, 0).toInt(), 1);
    // sent was cleared before the list opened, so this single word comes from marking the reminder
    // done.
    EXPECT_EQ(network->sent, QStringList{"nagad"});
}

TEST_F(RemindersSearchTest, SearchInTheCardFileOpensTheCardAndWarnsAboutAnotherDoctorsPatient) {
    // Patient 2's notes and patient 6, whose name holds a literal "%", are set up before login so
    // that the search sees them.
    ctx.db.Exec("UPDATE pac SET notes=\"Алергія на лідокаїн\" WHERE pid=2");
    ctx.db.Exec("INSERT INTO pac(pid,pname,uid,arch) VALUES(6,\"Процент 100% Сергій\",1,0)");
    LogInAs(1);
    windows.main->show();
    // The dialog's state is gathered into seen inside the modal lambda and compared only after the
    // dialog has gone.
    QStringList seen;
    WhenModal([&] {
        TFindForm* find = windows.find.get();
        EXPECT_EQ(find->ui.action->text(), "Показати медичну картку");
        EXPECT_EQ(find->ui.doctor->currentText(), "Довільний");
        // "%" is a character, not "anything".
        find->ui.text->setText("%");
        // Return starts the search. One row means only patient 6 matched, whereas a "%" taken as a
        // wildcard would have matched every patient.
        QTest::keyClick(find->ui.text, Qt::Key_Return);
        seen << QString::number(find->ui.results->rowCount());
        // Upper-case text still finds patient 2's lower-case notes, and place 1 shows the matching
        // notes in column 3.
        find->ui.text->setText("ЛІДОКАЇН");
        find->ui.place->setCurrentIndex(1);
        find->ui.search->click();
        seen << find->windowTitle() << find->ui.results->item(0, 0)->text()
             << find->ui.results->item(0, 3)->text();
        // Patient 2 belongs to doctor 2, so doctor 1, who is limited to his own patients, gets the
        // warning checked after the modal returns.
        find->ui.action->click();
    });
    windows.main->action("Реєстратура/Пошук")->trigger();
    EXPECT_EQ(seen,
              QStringList({"1", "Пошук пацієнтів. знайдено [1]", "Петренко Ольга", "Алергія на лідокаїн"}));
    EXPECT_EQ(prompts.Texts(), QStringList{"Пацієнт належить до іншого лікаря !"});
    prompts.Clear();

    // Nothing found.
    WhenModal([&] {
        TFindForm* find = windows.find.get();
        find->ui.text->setText("Неіснуючий");
        find->ui.place->setCurrentIndex(0);
        find->ui.search->click();
        // With no hit the action stays disabled, and the not-found message goes to the prompts
        // recorder.
        EXPECT_FALSE(find->ui.action->isEnabled());
        find->reject();
    });
    windows.main->ui.searchButton->click();
    EXPECT_EQ(prompts.Texts(), QStringList{"Не знайдено жодного пацієнта, що відповідає критерію пошуку."});
    prompts.Clear();

    // A hit in a treatment plan opens the card and that plan beside it.
    ctx.db.Exec("INSERT INTO [plan](pid,dat,typ,ptext) VALUES(6,45000,\"Терапія\",\"Пломба на 36 після ендо\")");
    // The plan window must start hidden, so that its later visibility proves the search opened it.
    ASSERT_FALSE(windows.plan->isVisible());
    WhenModal([&] {
        TFindForm* find = windows.find.get();
        find->ui.text->setText("ендо");
        // Place 7 searches plan text; "ендо" matches the plan just inserted for patient 6.
        find->ui.place->setCurrentIndex(7);
        find->ui.search->click();
        find->ui.action->click();
    });
    windows.main->ui.searchButton->click();
    EXPECT_TRUE(windows.kart->isVisible());
    EXPECT_EQ(ctx.patient.pid(), 6);
    EXPECT_TRUE(windows.plan->isVisible());
    windows.plan->close();
}

// Another doctor's patient found by a doctor without the right to all patients: the warning, and
// the card file stays on the patient and group it showed.
TEST_F(RemindersSearchTest, AnotherDoctorsPatientFromTheSearchLeavesTheCardFileWhereItWas) {
    LogInAs(1);
    windows.main->OpenCardById(3);  // in the archive
    ASSERT_EQ(ctx.patient.pid(), 3);
    WhenModal([&] {
        TFindForm* find = windows.find.get();
        find->ui.place->setCurrentIndex(0);
        find->ui.text->setText("Петренко");
        find->ui.search->click();
        find->ui.action->click();
    });
    // SearchPatients in the card file opens the same search dialog that the lambda above fills in.
    windows.kart->SearchPatients();
    EXPECT_EQ(prompts.Texts(), QStringList{"Пацієнт належить до іншого лікаря !"});
    // After the warning, the card file keeps patient 3 and the archive group that holds him.
    EXPECT_EQ(ctx.patient.pid(), 3);
    EXPECT_EQ(windows.kart->ui.groupSelector->currentText(), "Архів");
}

// A reminder due today, added from the card file, lights the main window's button at once (and is
// announced to the others); Enter with no text is refused, however many blanks it holds.
TEST_F(RemindersSearchTest, AReminderDueTodayShowsAtOnceAndAnEmptyOneIsRefused) {
    LogInAs(1);
    ShowDay(QDate::currentDate());
    // The button must start hidden, so that its later visibility proves the new reminder lit it
    // without reloading the day.
    ASSERT_FALSE(windows.main->ui.reminderButton->isVisible());
    windows.main->OpenCardById(5);
    WhenModal([&] {
        TNewNagadForm* dialog = windows.newNagad.get();
        EXPECT_EQ(dialog->ui.due->date(), QDate::currentDate());
        // Two refused Returns, one on empty text and one on three blanks, give the two identical
        // messages counted below, and the dialog stays open after each.
        QTest::keyClick(dialog->ui.text, Qt::Key_Return);
        Type(dialog->ui.text, "   ");
        QTest::keyClick(dialog->ui.text, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        dialog->ui.text->clear();
        Type(dialog->ui.text, "Передзвонити");
        QTest::keyClick(dialog->ui.text, Qt::Key_Return);
    });
    windows.kart->ui.card->ui.reminderButton->click();
    EXPECT_EQ(prompts.Texts(), QStringList(2, "Текст нагадування не може бути пустим !"));
    // Only the third Return stores anything, so exactly one row exists.
    EXPECT_EQ(Count("SELECT * FROM nagad WHERE txt=\"Передзвонити\" AND pid=5"), 1);
    EXPECT_EQ(Count("SELECT * FROM nagad"), 1);
    EXPECT_EQ(network->sent, QStringList{"nagad"});
    EXPECT_TRUE(windows.main->ui.reminderButton->isVisible());
}

TEST_F(RemindersSearchTest, TheAppointmentListFollowsThePatientAndCancellingNotifies) {
    const QDate day(2026, 4, 2);
    // Patient 1 is booked with doctor 1 on 2 April at 9:05 and a week later at 10:00; the viewer
    // is doctor 2, who has rights to all patients.
    Appoint(1, 1, day, QTime(9, 5));
    Appoint(1, 1, day.addDays(7), QTime(10, 0));
    LogInAs(2);
    windows.main->OpenCardById(1);
    windows.kart->ui.appointmentsButton->click();
    TNaprForm* list = windows.napr.get();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->ui.patient->text(), "Іваненко Іван");
    EXPECT_EQ(list->ui.count->text(), "2");
    // The list is newest first, so row 0 is 9 April and row 1 is the 2 April booking at 9:05.
    EXPECT_EQ(list->ui.list->item(0, 1)->text(), "09.04.2026") << "newest booking first";
    EXPECT_EQ(list->ui.list->item(1, 2)->text(), "9:05:00");
    EXPECT_EQ(list->ui.doctor->text(), "Шевченко Тарас");
    SaveScreen(list, QStringLiteral("appointment-list"));

    // Row 1 is cancelled after a yes answer, which drops the count from 2 to 1 and names 2 April
    // in the question.
    list->ui.list->selectRow(1);
    prompts.AnswerYes();
    list->CancelCurrent();
    EXPECT_EQ(prompts.Texts(),
              QStringList{"Відмінити назначення пацієнта \"Іваненко Іван\" на 2 квітня 2026р. ?"});
    EXPECT_EQ(list->ui.count->text(), "1");
    EXPECT_EQ(network->sent, QStringList{"nznrefresh"}) << "the other workstations' grids follow";

    // Another patient in the card file: the list follows him.
    windows.main->OpenCardById(4);
    EXPECT_EQ(list->ui.patient->text(), "Бондар Ігор");
    EXPECT_EQ(list->ui.count->text(), "0");
    OpenContextMenu(list->ui.list->viewport(), QPoint(10, 10),
                    [](QMenu* menu) { EXPECT_FALSE(Item(menu, "Відмінити назначення")->isEnabled()); });
    list->close();
}

}  // namespace
}  // namespace orvex
