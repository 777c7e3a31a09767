#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "SchedulingWindowFixture.h"
#include "patients/TKartForm.h"
#include "scheduling/TWeekForm.h"

namespace orvex {
namespace {

const QDate kMonday(2026, 3, 9);

class WeekWindowTest : public test::SchedulingWindowTest {
protected:
    TWeekForm* OpenWeek(const QDate& day) {
        TWeekForm* week = windows.week.get();
        week->resize(1024, 700);
        if (!week->isVisible()) week->OpenForBooking(QString(), day);
        week->LeaveMode();
        return week;
    }
    // Chooses "Назначити пацієнта: …" on a cell and books at the minutes given.
    void BookFromMode(TWeekForm* week, const QString& label, int column, const QString& minute) {
        const int row = week->RowOf(label);
        ASSERT_GE(row, 0);
        week->SelectCell(row, column);
        std::unique_ptr<QMenu> menu(week->BuildCellMenu());
        ASSERT_FALSE(menu->actions().isEmpty());
        QAction* item = menu->actions().first();
        ASSERT_TRUE(item->text().startsWith("Назначити пацієнта: "));
        item->trigger();
        ASSERT_TRUE(week->IsPanelOpen());
        EXPECT_FALSE(week->ui.patient->isEnabled()) << "the remembered name, not another";
        week->ui.minute->setText(minute);
        QTest::keyClick(week->ui.minute, Qt::Key_Return);
        EXPECT_FALSE(week->IsPanelOpen());
    }
    QStringList MenuTexts(TWeekForm* week, int row, int column) {
        week->SelectCell(row, column);
        std::unique_ptr<QMenu> menu(week->BuildCellMenu());
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text() + (a->menu() ? "/" + QString::number(a->menu()->actions().size()) : "");
        return texts;
    }
};

TEST_F(WeekWindowTest, OverlappingBookingsShareACellWithABadgeAndSubMenus) {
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
    EXPECT_EQ(labels.mid(0, 6), QStringList({"07:XX", "08:XX", "09:00", "09:30", "09:45", "09:XX"}));
    EXPECT_EQ(labels.last(), "23:15");
    const int nineThirty = week->RowOf("09:30");
    EXPECT_EQ(LabelCount(week->CellEntries(nineThirty, 1)), 3);
    EXPECT_EQ(week->ui.grid->horizontalHeaderItem(1)->text(), "Вівторок\n10.03.26");

    // For all doctors: each operation asks which of the three.
    EXPECT_EQ(MenuTexts(week, nineThirty, 1),
              QStringList({"Картка пацієнта/3", "Переназначити пацієнта/3", "Відмінити назначення/3",
                           "Відмінити усі назначення пацієнта/3", "Показувати зверху усіх вікон"}));
    EXPECT_TRUE(week->ui.info->isVisible());
    EXPECT_EQ(week->ui.infoWhen->text(), "Дата / час: 10.03.2026 09:30");
    EXPECT_EQ(week->ui.infoList->rowCount(), 3);
    week->SelectCell(week->RowOf("09:00"), 4);
    EXPECT_FALSE(week->ui.info->isVisible()) << "an empty cell hides the box";
    week->SelectCell(nineThirty, 1);
    SaveScreen(week, QStringLiteral("week-overlapping"));
    week->close();

    // A doctor of his own patients: his entry there, nothing on other doctors' cells.
    LogInAs(1);
    week = OpenWeek(kMonday);
    EXPECT_FALSE(week->ui.doctor->isVisible());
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
    const qint64 nid = Appoint(1, 1, kMonday.addDays(1), QTime(10, 0));
    Appoint(2, 2, kMonday.addDays(2), QTime(14, 0));
    Appoint(4, 2, kMonday.addDays(2), QTime(14, 0));
    LogInAs(2);
    DayGridPanel* panel = ShowDay(kMonday.addDays(1));
    // "Переназначити" in the day grid hands the booking to the week schedule.
    panel->ui.grid->setCurrentCell(RowOfPatient(panel, "Іваненко Іван"), 0);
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

    network->sent.clear();
    BookFromMode(week, "15:XX", 2, "30");
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM napr WHERE nid=%1").arg(nid)), 0);
    const Rows moved = ctx.db.Query("SELECT ond, ont FROM napr WHERE npid=1");
    ASSERT_EQ(moved.Count(), 1);
    EXPECT_EQ(DateOfNumber(moved.Value(0, 0).toDouble()), kMonday.addDays(2));
    EXPECT_EQ(TimeOfNumber(moved.Value(0, 1).toDouble()), QTime(15, 30));
    EXPECT_FALSE(week->IsModeActive());
    EXPECT_FALSE(week->ui.hintPanel->isVisible());
    EXPECT_TRUE(network->sent.contains("nznrefresh"));
    EXPECT_EQ(RowOfPatient(panel, "Іваненко Іван"), -1) << "the day grid reloaded";
    EXPECT_GE(week->RowOf("15:30"), 0);
    week->close();
}

TEST_F(WeekWindowTest, BookingAFreeCellAndCancellingOneOrAll) {
    const QDate thursday = kMonday.addDays(3);
    Appoint(1, 1, kMonday.addDays(-7), QTime(8, 0));  // another week
    LogInAs(2);
    TWeekForm* week = OpenWeek(kMonday);
    week->SelectCell(week->RowOf("11:XX"), 3);
    QTest::keyClick(week->ui.grid, Qt::Key_Return);
    ASSERT_TRUE(week->IsPanelOpen());
    EXPECT_EQ(week->ui.hourLabel->text(), "11:");
    EXPECT_EQ(week->ui.minute->text(), "00");
    week->ui.patient->hidePopup();
    week->ui.minute->clear();
    QTest::keyClicks(week->ui.minute, "7x5");
    EXPECT_EQ(week->ui.minute->text(), "7") << "digits only, below 60";
    week->ui.minute->setText("20");
    week->ui.patient->setEditText("Іваненко Іван");
    week->close();
    EXPECT_TRUE(week->isVisible()) << "not closed while the drop-down is out";
    week->ui.accept->click();
    EXPECT_EQ(Count("SELECT * FROM napr WHERE npid=1"), 2);
    const int row = week->RowOf("11:20");
    ASSERT_GE(row, 0);
    EXPECT_EQ(week->ui.grid->item(row, 3)->text(), "Іваненко Іван");
    Q_UNUSED(thursday);

    // One appointment, then all of them, in every week.
    Appoint(1, 1, kMonday.addDays(4), QTime(12, 0));
    week->Reload();
    week->SelectCell(week->RowOf("12:00"), 4);
    std::unique_ptr<QMenu> menu(week->BuildCellMenu());
    prompts.AnswerYes();
    test::WindowTest::Choose(menu.get(), "Відмінити назначення");
    EXPECT_EQ(Count("SELECT * FROM napr WHERE npid=1"), 2);
    week->SelectCell(week->RowOf("11:20"), 3);
    menu.reset(week->BuildCellMenu());
    prompts.AnswerYes();
    test::WindowTest::Choose(menu.get(), "Відмінити усі назначення пацієнта");
    EXPECT_EQ(Count("SELECT * FROM napr WHERE npid=1"), 0);
    EXPECT_EQ(prompts.Texts(), QStringList({"Відмінити назначення пацієнта \"Іваненко Іван\" ?",
                                            "Відмінити УСІ назначення пацієнта \"Іваненко Іван\" ?"}));
    EXPECT_EQ(week->RowOf("11:20"), -1);
    week->close();
    EXPECT_FALSE(week->isVisible());
}

TEST_F(WeekWindowTest, TheCardFileBooksItsPatientThroughTheWeek) {
    LogInAs(2);
    windows.main->OpenCardById(4);
    ASSERT_TRUE(windows.kart->isVisible());
    windows.kart->ui.appointButton->click();
    TWeekForm* week = windows.week.get();
    ASSERT_TRUE(week->isVisible());
    EXPECT_TRUE(week->IsModeActive());
    EXPECT_EQ(week->ModeNid(), 0);
    week->resize(1024, 700);
    BookFromMode(week, "13:XX", 0, "05");
    EXPECT_EQ(Count("SELECT * FROM napr WHERE npid=4 AND ndid=2"), 1);
    EXPECT_FALSE(week->IsModeActive());

    // Leaving the window with Esc ends a booking too.
    windows.kart->ui.appointButton->click();
    EXPECT_TRUE(week->IsModeActive());
    QTest::keyClick(week, Qt::Key_Escape);
    EXPECT_FALSE(week->isVisible());
    EXPECT_FALSE(week->IsModeActive());
}

}  // namespace
}  // namespace orvex
