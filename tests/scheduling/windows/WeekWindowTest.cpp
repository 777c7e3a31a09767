/*
 * Exercises the week schedule window: how rows are labelled, how bookings share cells, the menus
 * each doctor gets on a cell, booking and moving through the panel, cancelling, modality, header
 * frames and printing. The fixture's helpers select a cell and build its menu afresh each time,
 * because each menu is built for the current selection and owned by a unique_ptr that deletes it
 * after use. A booking mode, entered from the card file or from a move, puts a "Назначити
 * пацієнта" item first on a cell's menu. BookFromMode follows that path through the booking panel,
 * and the checks then read the napr table, the grid and the sent notifications.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QImage>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "SchedulingWindowFixture.h"
#include "patients/TKartForm.h"
#include "reports/ReportEngine.h"
#include "scheduling/TWeekForm.h"
#include "support/RecordingPresenter.h"

namespace orvex {
namespace {

// Column 0 of this week holds this Monday and column n holds kMonday.addDays(n), so column 1 is
// Tuesday 10.03, as the header check shows.
const QDate kMonday(2026, 3, 9);

class WeekWindowTest : public test::SchedulingWindowTest {
protected:
    TWeekForm* OpenWeek(const QDate& day) {
        TWeekForm* week = windows.week.get();
        week->resize(1024, 700);
        // OpenForBooking runs only when the week is hidden, so a window already open keeps its
        // week; LeaveMode then runs on every call before the menus are read.
        if (!week->isVisible()) week->OpenForBooking(QString(), day);
        week->LeaveMode();
        return week;
    }
    // Chooses "Назначити пацієнта: …" on a cell and books at the minutes given.
    void BookFromMode(TWeekForm* week, const QString& label, int column, const QString& minute,
                      const QString& screen = {}) {
        // RowOf gives -1 for an unknown label, hence the guard before selecting.
        const int row = week->RowOf(label);
        ASSERT_GE(row, 0);
        week->SelectCell(row, column);
        std::unique_ptr<QMenu> menu(week->BuildCellMenu());
        ASSERT_FALSE(menu->actions().isEmpty());
        // The first item names a patient only while a booking mode is active; triggering it opens
        // the panel with that patient fixed.
        QAction* item = menu->actions().first();
        ASSERT_TRUE(item->text().startsWith("Назначити пацієнта: "));
        item->trigger();
        ASSERT_TRUE(week->IsPanelOpen());
        EXPECT_FALSE(week->ui.booking->ui.patient->isEnabled()) << "the remembered name, not another";
        week->ui.booking->ui.minute->setText(minute);
        if (!screen.isEmpty()) SaveScreen(week, screen);
        // Return in the minute field submits. The panel closes whether the booking is stored or
        // refused, as the occupied-chairs case shows.
        QTest::keyClick(week->ui.booking->ui.minute, Qt::Key_Return);
        EXPECT_FALSE(week->IsPanelOpen());
    }
    // Triggers an item of a cell's menu.
    static void ChooseOnCell(TWeekForm* week, int row, int column, const QString& item) {
        week->SelectCell(row, column);
        std::unique_ptr<QMenu> menu(week->BuildCellMenu());
        QAction* action = Item(menu.get(), item);
        // The assertion fails when the menu has no item with that text, and it names the text.
        ASSERT_TRUE(action) << item.toStdString();
        action->trigger();
    }
    // The week from the main window's menu, modal; `act` runs inside it.
    void OpenModalWeek(const QDate& day, std::function<void(TWeekForm*)> act) {
        windows.main->resize(1024, 768);
        windows.main->show();
        windows.main->ui.calendar->setSelectedDate(day);
        // The lambda is registered before the menu action that opens the week modally, and it runs
        // inside that modal loop.
        WhenModal([this, act] { act(windows.week.get()); });
        windows.main->action("Реєстратура/Тижневий графік")->trigger();
    }
    QStringList MenuTexts(TWeekForm* week, int row, int column) {
        week->SelectCell(row, column);
        std::unique_ptr<QMenu> menu(week->BuildCellMenu());
        QStringList texts;
        // Separators are skipped, and an item with a submenu gets "/" and its item count, for
        // example "Картка пацієнта/3" for three bookings in one cell.
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text() + (a->menu() ? "/" + QString::number(a->menu()->actions().size()) : "");
        return texts;
    }
};

TEST_F(WeekWindowTest, OverlappingBookingsShareACellWithABadgeAndSubMenus) {
    // Tuesday 9:30 gets three bookings from two doctors, and Thursday gets 9:00 and 9:45.
    Appoint(1, 1, kMonday.addDays(1), QTime(9, 30));
    Appoint(2, 2, kMonday.addDays(1), QTime(9, 30));
    Appoint(4, 2, kMonday.addDays(1), QTime(9, 30));
    Appoint(5, 1, kMonday.addDays(3), QTime(9, 0));
    Appoint(5, 1, kMonday.addDays(3), QTime(9, 45));
    Appoint(4, 2, kMonday.addDays(4), QTime(23, 15));  // past the last hour row, still shown
    LogInAs(2);
    TWeekForm* week = OpenWeek(kMonday.addDays(2));
    QStringList labels;
    for (const WeekGridRow& row : week->rows()) labels << row.label;
    // Every hour has an "XX" row, and each booked minute gets its own row ahead of it: 9:00, 9:30
    // and 9:45 all come before "09:XX".
    EXPECT_EQ(labels.mid(0, 6), QStringList({"07:XX", "08:XX", "09:00", "09:30", "09:45", "09:XX"}));
    EXPECT_EQ(labels.last(), "23:15");
    const int nineThirty = week->RowOf("09:30");
    // All three Tuesday 9:30 bookings fall in one cell, whose badge counts 3.
    EXPECT_EQ(LabelCount(week->CellEntries(nineThirty, 1)), 3);
    EXPECT_EQ(week->ui.grid->horizontalHeaderItem(1)->text(), "Вівторок\n10.03.26");

    // For all doctors: each operation asks which of the three.
    EXPECT_EQ(MenuTexts(week, nineThirty, 1),
              QStringList({"Картка пацієнта/3", "Переназначити пацієнта/3", "Відмінити назначення/3",
                           "Відмінити усі назначення пацієнта/3", "Показувати зверху усіх вікон"}));
    // MenuTexts left the 9:30 cell selected, so the info box lists its three bookings.
    EXPECT_TRUE(week->ui.info->isVisible());
    EXPECT_EQ(week->ui.infoWhen->text(), "Дата / час: 10.03.2026 09:30");
    EXPECT_EQ(week->ui.infoList->rowCount(), 3);
    // Friday 9:00 is empty; Thursday's 9:00 booking sits in column 3.
    week->SelectCell(week->RowOf("09:00"), 4);
    EXPECT_FALSE(week->ui.info->isVisible()) << "an empty cell hides the box";
    week->SelectCell(nineThirty, 1);
    SaveScreen(week, QStringLiteral("week-overlapping"));
    week->close();

    // A doctor of his own patients: his entry there, nothing on other doctors' cells.
    LogInAs(1);
    week = OpenWeek(kMonday);
    EXPECT_FALSE(week->ui.doctor->isVisible());
    // At Tuesday 9:30 only patient 1 is his, so the items carry no submenus.
    EXPECT_EQ(MenuTexts(week, week->RowOf("09:30"), 1),
              QStringList({"Картка пацієнта", "Переназначити пацієнта", "Відмінити назначення",
                           "Відмінити усі назначення пацієнта", "Показувати зверху усіх вікон"}));
    EXPECT_EQ(MenuTexts(week, week->RowOf("23:15"), 4), QStringList{"Операція з пацієнтом недоступна !"});
    EXPECT_EQ(week->ui.grid->item(week->RowOf("09:30"), 1)->text(), "Іваненко Іван")
        << "his own entry is drawn";
    SaveScreen(week, QStringLiteral("week-own-patients"));
    week->close();
}

TEST_F(WeekWindowTest, MovingKeepsTheOldAppointmentUntilTheNewOneIsStored) {
    // nid is kept to show that the original row survives a refused move and is deleted after a
    // successful one.
    const qint64 nid = Appoint(1, 1, kMonday.addDays(1), QTime(10, 0));
    Appoint(2, 2, kMonday.addDays(2), QTime(14, 0));
    Appoint(4, 2, kMonday.addDays(2), QTime(14, 0));
    LogInAs(2);
    DayGridPanel* panel = ShowDay(kMonday.addDays(1));
    // "Переназначити" in the day grid hands the booking to the week schedule.
    panel->ui.grid->setCurrentCell(RowOfPatient(panel, "Іваненко Іван"), 0);
    // MoveSelected on patient 1's row opens the week in move mode, carrying that nid.
    panel->MoveSelected();
    TWeekForm* week = windows.week.get();
    ASSERT_TRUE(week->isVisible());
    EXPECT_TRUE(week->ui.hintPanel->isVisible());
    EXPECT_EQ(week->ModeNid(), nid);

    // Both chairs are taken at 14:00 on Wednesday: refused, nothing lost, still moving.
    BookFromMode(week, "14:00", 2, "00");
    EXPECT_EQ(prompts.Texts().size(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM napr WHERE nid=%1").arg(nid)), 1);
    EXPECT_TRUE(week->IsModeActive());
    prompts.Clear();

    // sent is cleared so that the refresh word found below comes from this move.
    network->sent.clear();
    // Minute 30 on the 15:XX row books Wednesday 15:30; the old row is then deleted, leaving one
    // row for patient 1.
    BookFromMode(week, "15:XX", 2, "30", QStringLiteral("week-move-panel"));
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM napr WHERE nid=%1").arg(nid)), 0);
    const Rows moved = ctx.db.Query("SELECT ond, ont FROM napr WHERE npid=1");
    ASSERT_EQ(moved.Count(), 1);
    EXPECT_EQ(DateOfNumber(moved.Value(0, 0).toDouble()), kMonday.addDays(2));
    EXPECT_EQ(TimeOfNumber(moved.Value(0, 1).toDouble()), QTime(15, 30));
    EXPECT_FALSE(week->IsModeActive());
    EXPECT_FALSE(week->ui.hintPanel->isVisible());
    EXPECT_TRUE(network->sent.contains("nznrefresh"));
    // The fixture dispatches "nznrefresh", which reloads Tuesday's day grid, so patient 1 has left
    // it.
    EXPECT_EQ(RowOfPatient(panel, "Іваненко Іван"), -1) << "the day grid reloaded";
    EXPECT_GE(week->RowOf("15:30"), 0);
    week->close();
}

TEST_F(WeekWindowTest, BookingAFreeCellAndCancellingOneOrAll) {
    const QDate thursday = kMonday.addDays(3);
    // This booking is outside the shown week, yet it is counted below and is removed by "all".
    Appoint(1, 1, kMonday.addDays(-7), QTime(8, 0));  // another week
    LogInAs(2);
    TWeekForm* week = OpenWeek(kMonday);
    week->SelectCell(week->RowOf("11:XX"), 3);
    // Return on Wednesday's 11:XX cell opens the panel at hour 11, minute 00.
    QTest::keyClick(week->ui.grid, Qt::Key_Return);
    ASSERT_TRUE(week->IsPanelOpen());
    EXPECT_EQ(week->ui.booking->ui.hourLabel->text(), "11:");
    EXPECT_EQ(week->ui.booking->ui.minute->text(), "00");
    week->ui.booking->ui.patient->hidePopup();
    week->ui.booking->ui.minute->clear();
    // "x" is refused, and "5" would make 75, so only "7" remains.
    QTest::keyClicks(week->ui.booking->ui.minute, "7x5");
    EXPECT_EQ(week->ui.booking->ui.minute->text(), "7") << "digits only, below 60";
    week->ui.booking->ui.minute->setText("20");
    week->ui.booking->ui.patient->setEditText("Іваненко Іван");
    SaveScreen(week, QStringLiteral("week-booking-panel"));
    week->close();
    EXPECT_TRUE(week->isVisible()) << "not closed while the drop-down is out";
    week->ui.booking->ui.accept->click();
    // The new 11:20 booking plus last week's make 2.
    EXPECT_EQ(Count("SELECT * FROM napr WHERE npid=1"), 2);
    const int row = week->RowOf("11:20");
    ASSERT_GE(row, 0);
    EXPECT_EQ(week->ui.grid->item(row, 3)->text(), "Іваненко Іван");
    Q_UNUSED(thursday);

    // One appointment, then all of them, in every week.
    Appoint(1, 1, kMonday.addDays(4), QTime(12, 0));
    // Reload picks up the Friday 12:00 booking inserted outside the window, raising the count to
    // 3.
    week->Reload();
    week->SelectCell(week->RowOf("12:00"), 4);
    std::unique_ptr<QMenu> menu(week->BuildCellMenu());
    prompts.AnswerYes();
    test::WindowTest::Choose(menu.get(), "Відмінити назначення");
    // Cancelling Friday's booking leaves 2, Wednesday's and last week's.
    EXPECT_EQ(Count("SELECT * FROM napr WHERE npid=1"), 2);
    week->SelectCell(week->RowOf("11:20"), 3);
    menu.reset(week->BuildCellMenu());
    prompts.AnswerYes();
    test::WindowTest::Choose(menu.get(), "Відмінити усі назначення пацієнта");
    // The all-bookings item removes the rest, last week's included.
    EXPECT_EQ(Count("SELECT * FROM napr WHERE npid=1"), 0);
    EXPECT_EQ(prompts.Texts(), QStringList({"Відмінити назначення пацієнта \"Іваненко Іван\" ?",
                                            "Відмінити УСІ назначення пацієнта \"Іваненко Іван\" ?"}));
    // The 11:20 row disappears too, since a minute row exists only while booked.
    EXPECT_EQ(week->RowOf("11:20"), -1);
    week->close();
    EXPECT_FALSE(week->isVisible());
}

// "Назначити" opens the week of the day chosen in the main window.
TEST_F(WeekWindowTest, TheCardFileAppointsInTheWeekOfTheMainWindowsDay) {
    LogInAs(2);
    // kMonday plus 9 is Wednesday 18 March, so the week shown starts on 16 March and column 2 is
    // that Wednesday.
    const QDate wednesday = kMonday.addDays(9);
    windows.main->ui.calendar->setSelectedDate(wednesday);
    windows.main->OpenCardById(4);
    windows.kart->ui.appointButton->click();
    TWeekForm* week = windows.week.get();
    ASSERT_TRUE(week->isVisible());
    EXPECT_EQ(week->ui.calendar->selectedDate(), wednesday);
    EXPECT_EQ(week->DayOfColumn(0), kMonday.addDays(7));
    week->resize(1024, 700);
    BookFromMode(week, "13:XX", 2, "00");
    const Rows booked = ctx.db.Query("SELECT ond FROM napr WHERE npid=4");
    ASSERT_EQ(booked.Count(), 1);
    EXPECT_EQ(DateOfNumber(booked.Value(0, 0).toDouble()), wednesday);
}

// Putting the modal week on top keeps a move being made, and the week modal.
TEST_F(WeekWindowTest, OnTopKeepsTheModeAndTheModality) {
    Appoint(1, 1, kMonday, QTime(9, 30));
    LogInAs(2);
    bool modalAgain = false;
    OpenModalWeek(kMonday, [&](TWeekForm* week) {
        // This starts a move of patient 1's booking before the window is put on top.
        ChooseOnCell(week, week->RowOf("09:30"), 0, "Переназначити пацієнта");
        ASSERT_TRUE(week->IsModeActive());
        ChooseOnCell(week, week->RowOf("09:30"), 0, "Показувати зверху усіх вікон");
        EXPECT_TRUE(week->StaysOnTop());
        EXPECT_TRUE(week->IsModeActive());
        // The nested lambda runs at the next modal entry and records whether the week is again the
        // active modal widget with its move intact. It then closes the week so that OpenModalWeek
        // can return.
        WhenModal([&modalAgain, week] {
            modalAgain = QApplication::activeModalWidget() == week && week->IsModeActive();
            week->close();
        });
    });
    EXPECT_TRUE(modalAgain);
    EXPECT_FALSE(windows.week->isVisible());
}

// "Картка пацієнта" in the modal week: the week steps aside (stays open, no longer modal) and the
// card file can be worked in.
TEST_F(WeekWindowTest, ACardFromTheModalWeekIsUsable) {
    Appoint(4, 2, kMonday, QTime(9, 30));
    LogInAs(2);
    bool stillModal = false;
    QTimer guard;  // the week would otherwise hold the test in its modal loop
    guard.setSingleShot(true);
    // The timeout sets the flag and closes the week only if the week is still the active modal
    // widget.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != windows.week.get()) return;
        stillModal = true;
        windows.week->close();
    });
    OpenModalWeek(kMonday, [&](TWeekForm* week) {
        ChooseOnCell(week, week->RowOf("09:30"), 0, "Картка пацієнта");
        // A 0 ms start lets the timer fire once the events after the card item have been
        // processed.
        guard.start(0);
    });
    // The flag stays false because the week stopped being modal, yet it stays visible beside
    // patient 4's card.
    EXPECT_FALSE(stillModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(windows.week->isVisible());
    EXPECT_TRUE(windows.kart->isVisible());
    EXPECT_EQ(ctx.patient.pid(), 4);
}

// The chosen day and hour wear red frames.
TEST_F(WeekWindowTest, TheChosenDayAndHourAreFramedInRed) {
    Appoint(4, 2, kMonday.addDays(2), QTime(10, 15));
    LogInAs(2);
    TWeekForm* week = OpenWeek(kMonday);
    week->SelectCell(week->RowOf("10:15"), 2);
    // Processing events lets the headers repaint the selection before they are grabbed.
    QApplication::processEvents();
    // The lambda grabs a header and samples the pixel where the section starts: at mid height for
    // day columns and mid width for hour rows. Red there is the frame.
    const auto framed = [](QHeaderView* header, int section) {
        const QImage image = header->grab().toImage();
        const int start = header->sectionViewportPosition(section);
        const QPoint inside = header->orientation() == Qt::Horizontal
                                  ? QPoint(header->viewport()->x() + start, image.height() / 2)
                                  : QPoint(image.width() / 2, header->viewport()->y() + start);
        return image.pixelColor(inside) == QColor(Qt::red);
    };
    EXPECT_TRUE(framed(week->ui.grid->horizontalHeader(), 2));
    // The neighbouring Thursday column must stay unframed.
    EXPECT_FALSE(framed(week->ui.grid->horizontalHeader(), 3));
    EXPECT_TRUE(framed(week->ui.grid->verticalHeader(), week->RowOf("10:15")));
    EXPECT_FALSE(framed(week->ui.grid->verticalHeader(), week->RowOf("10:XX")));
    SaveScreen(week, QStringLiteral("week-chosen-cell"));
    SaveScreen(week->ui.grid->horizontalHeader(), QStringLiteral("week-days-header"));
}

// The prints hold the rows on screen, not a booking made since they were read.
TEST_F(WeekWindowTest, TheWeekAndTheDayListPrintWhatIsShown) {
    test::RecordingPresenter recorder;
    // The recorder collects each report that is shown, and it is removed before the checks.
    InstallReportPresenter(&recorder);
    Appoint(1, 2, kMonday.addDays(1), QTime(9, 0));
    LogInAs(2);
    TWeekForm* week = OpenWeek(kMonday);
    ShowDay(kMonday.addDays(1));
    // This booking is made after both views read their rows and is never announced, so neither
    // print shows patient 4.
    Appoint(4, 2, kMonday.addDays(1), QTime(11, 0));  // on another workstation, not yet announced
    // The day print comes first and the week print second, matching the order checked in
    // recorder.shown.
    windows.main->ui.printButton->click();
    week->ui.print->click();
    InstallReportPresenter(nullptr);
    ASSERT_EQ(recorder.shown.size(), 2);
    EXPECT_EQ(recorder.shown[0].name, "DayPrint");
    EXPECT_EQ(recorder.shown[1].name, "Week");
    for (const RenderedReport& printed : recorder.shown) {
        EXPECT_TRUE(printed.html.contains("Іваненко Іван")) << printed.name.toStdString();
        EXPECT_FALSE(printed.html.contains("Бондар Ігор")) << printed.name.toStdString();
    }
}

TEST_F(WeekWindowTest, TheCardFileBooksItsPatientThroughTheWeek) {
    LogInAs(2);
    windows.main->OpenCardById(4);
    ASSERT_TRUE(windows.kart->isVisible());
    windows.kart->ui.appointButton->click();
    TWeekForm* week = windows.week.get();
    ASSERT_TRUE(week->isVisible());
    EXPECT_TRUE(week->IsModeActive());
    // ModeNid 0 marks a new booking rather than a move of an existing one.
    EXPECT_EQ(week->ModeNid(), 0);
    week->resize(1024, 700);
    // Minute 05 on Monday's 13:XX row stores one booking for patient 4, with ndid 2.
    BookFromMode(week, "13:XX", 0, "05");
    EXPECT_EQ(Count("SELECT * FROM napr WHERE npid=4 AND ndid=2"), 1);
    EXPECT_FALSE(week->IsModeActive());

    // Leaving the window with Esc ends a booking too.
    windows.kart->ui.appointButton->click();
    EXPECT_TRUE(week->IsModeActive());
    // Esc hides the week and also ends the booking mode that the second appoint click started.
    QTest::keyClick(week, Qt::Key_Escape);
    EXPECT_FALSE(week->isVisible());
    EXPECT_FALSE(week->IsModeActive());
}

}  // namespace
}  // namespace orvex
