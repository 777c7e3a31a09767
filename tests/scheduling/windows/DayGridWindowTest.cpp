#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QMenu>
#include <QPushButton>

#include "SchedulingWindowFixture.h"
#include "patients/TFindForm.h"
#include "core/db/RowSet.h"
#include "patients/TKartForm.h"

namespace orvex {
namespace {

const QDate kDay(2026, 3, 10);  // a Tuesday
const QString kNoPlaces = QStringLiteral(
    "Не вистачає робочих місць! В настройках вказано, що кількість робочих місць(установок) = 2.");
const QString kDoctorBusy = QStringLiteral("На даний час уже назначені пацієнти !");

class DayGridWindowTest : public test::SchedulingWindowTest {
protected:
    // Types a booking into the free hour as a receptionist does: the hour row, the name, the
    // minutes, Enter.
    void Book(DayGridPanel* panel, const QString& hourRow, const QString& name, const QString& minute) {
        const int row = RowOfTime(panel, hourRow);
        ASSERT_GE(row, 0) << hourRow.toStdString();
        panel->ui.grid->setCurrentCell(row, 0);
        QTest::keyClick(panel->ui.grid, Qt::Key_Return);
        ASSERT_TRUE(panel->IsBooking());
        EXPECT_FALSE(windows.main->ui.calendar->isEnabled());
        EXPECT_EQ(panel->ui.booking->ui.hour->text(), hourRow.left(2));
        panel->ui.booking->ui.patient->hidePopup();
        Type(panel->ui.booking->ui.patient->lineEdit(), name);
        panel->ui.booking->ui.minute->setText(minute);
        QTest::keyClick(panel->ui.booking->ui.patient->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(panel->IsBooking());
        EXPECT_TRUE(windows.main->ui.calendar->isEnabled());
    }
    // Where a key goes as the keyboard sends it: into the open pop-up list, else the focused widget.
    static QWidget* Keyboard() {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget();
    }
    static void Keys(const QString& text) {
        for (const QChar ch : text) Type(Keyboard(), QString(ch));
    }
    static void Press(Qt::Key key) { QTest::keyClick(Keyboard(), key); }

    QString TimeOf(const QString& name) {
        const Rows rows = ctx.db.Query(
            "SELECT napr.ont FROM napr, pac WHERE napr.npid=pac.pid AND pac.pname=" + SqlText(name));
        return rows.Count() == 1 ? TimeText(TimeOfNumber(rows.Value(0, 0).toDouble())) : QString();
    }
};

TEST_F(DayGridWindowTest, AReceptionistBooksFivePatientsAndIsRefusedWhereTheRulesSaySo) {
    LogInAs(1);
    DayGridPanel* panel = ShowDay(kDay);
    ASSERT_EQ(panel->ui.grid->rowCount(), 16);
    EXPECT_EQ(panel->ui.title->text(), "Пацієнти, назначені на 10 березня 2026р. :");

    Book(panel, "09:XX", "Іваненко Іван", "30");
    Book(panel, "10:XX", "Петренко Ольга", "00");
    Book(panel, "10:XX", "Мельник Оксана", "00");  // the second chair at 10:00
    Book(panel, "11:XX", "Бондар Ігор", "15");
    // A new patient: nobody's name begins so; he becomes this doctor's.
    Book(panel, "12:XX", "Ткаченко Петро", "45");
    EXPECT_EQ(Count("SELECT * FROM napr"), 5);
    EXPECT_EQ(Count("SELECT * FROM pac WHERE pname=\"Ткаченко Петро\" AND uid=1 AND pid=100"), 1);
    EXPECT_EQ(TimeOf("Іваненко Іван"), "09:30");
    EXPECT_EQ(TimeOf("Мельник Оксана"), "10:00");
    EXPECT_EQ(TimeOf("Ткаченко Петро"), "12:45");
    EXPECT_EQ(network->sent.count("nznrefresh"), 5);
    EXPECT_EQ(network->sent.count("cardrefresh"), 1);
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join('\n').toStdString();

    // Both chairs are taken at 10:00; at 11:15 Ольга's doctor has a patient already.
    Book(panel, "10:XX", "Бондар Ігор", "00");
    Book(panel, "11:XX", "Петренко Ольга", "15");
    EXPECT_EQ(prompts.Texts(), QStringList({kNoPlaces, kDoctorBusy}));
    EXPECT_EQ(Count("SELECT * FROM napr"), 5);
    prompts.Clear();

    // The rows: the bookings among the hours, the two at 10:00 one block after the 09:XX row.
    QStringList times;
    for (int r = 0; r < panel->ui.grid->rowCount(); ++r)
        times << panel->ui.grid->item(r, 1)->data(Qt::UserRole + 1).toString();
    EXPECT_EQ(times.mid(0, 9),
              QStringList({"07:XX", "08:XX", "09:30", "09:XX", "10:00", "10:00", "10:XX", "11:15", "11:XX"}));
    const int tenOClock = RowOfTime(panel, "10:00");
    EXPECT_EQ(panel->ui.grid->rowSpan(tenOClock, 1), 2) << "one block, the time shown once";
    EXPECT_TRUE(panel->ui.grid->item(tenOClock + 1, 1)->text().isEmpty());
    // Own patients stand out; the hint names the doctor.
    const QTableWidgetItem* own = panel->ui.grid->item(RowOfPatient(panel, "Іваненко Іван"), 0);
    const QTableWidgetItem* other = panel->ui.grid->item(RowOfPatient(panel, "Петренко Ольга"), 0);
    EXPECT_NE(own->foreground().color(), other->foreground().color());
    EXPECT_EQ(other->toolTip(), "Пацієнт: Петренко Ольга\n\rЛікар: Коваленко Олена");
    SaveScreen(windows.main.get(), QStringLiteral("main-busy-day"));
}

TEST_F(DayGridWindowTest, TheBookingPanelKeepsItsFieldsToTheirRulesAndOffersNoArchivedPatient) {
    LogInAs(2);
    DayGridPanel* panel = ShowDay(kDay);
    panel->OpenBookingPanel(RowOfTime(panel, "08:XX"));
    ASSERT_TRUE(panel->IsBooking());
    panel->ui.booking->ui.patient->hidePopup();
    QStringList offered;
    for (int i = 0; i < panel->ui.booking->ui.patient->count(); ++i) offered << panel->ui.booking->ui.patient->itemText(i);
    EXPECT_EQ(offered, QStringList({"Бондар Ігор", "Іваненко Іван", "Мельник Оксана", "Петренко Ольга"}));
    EXPECT_FALSE(panel->ui.booking->ui.accept->isEnabled());

    const struct {
        QLineEdit* field;
        const char* typed;
        const char* kept;
    } cases[] = {{panel->ui.booking->ui.hour, "24", "2"},
                 {panel->ui.booking->ui.hour, "1/", "1"},
                 {panel->ui.booking->ui.minute, "75", "7"},
                 {panel->ui.booking->ui.minute, "a5", "5"}};
    for (const auto& c : cases) {
        c.field->clear();
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.kept)) << c.typed;
    }
    SaveScreen(windows.main.get(), QStringLiteral("main-booking-panel"));

    // An empty hour books at one o'clock, with the minutes typed.
    panel->ui.booking->ui.hour->clear();
    panel->ui.booking->ui.minute->setText("20");
    panel->ui.booking->ui.patient->setEditText("Петренко Ольга");
    EXPECT_TRUE(panel->ui.booking->ui.accept->isEnabled());
    panel->ui.booking->ui.accept->click();
    EXPECT_EQ(TimeOf("Петренко Ольга"), "01:20");

    // Esc closes the panel without a booking; a refresh while it is open leaves the grid alone.
    panel->OpenBookingPanel(RowOfTime(panel, "15:XX"));
    panel->ui.booking->ui.patient->hidePopup();
    Appoint(4, 2, kDay, QTime(15, 0));
    const int rows = panel->ui.grid->rowCount();
    windows.main->DispatchNotification("nznrefresh");
    EXPECT_EQ(panel->ui.grid->rowCount(), rows);
    QTest::keyClick(panel->ui.booking->ui.minute, Qt::Key_Escape);
    EXPECT_FALSE(panel->IsBooking());
    EXPECT_EQ(panel->ui.grid->rowCount(), rows + 1) << "the panel's end reloads the day";
    EXPECT_EQ(Count("SELECT * FROM napr"), 2);
}

TEST_F(DayGridWindowTest, OpeningAndCancellingFollowTheRights) {
    const qint64 own = Appoint(1, 1, kDay, QTime(9, 0));
    Appoint(2, 2, kDay, QTime(9, 0));
    LogInAs(1);
    DayGridPanel* panel = ShowDay(kDay);

    // Another doctor's patient: neither his card nor his booking.
    panel->ui.grid->setCurrentCell(RowOfPatient(panel, "Петренко Ольга"), 0);
    QTest::keyClick(panel->ui.grid, Qt::Key_Return);
    QTest::keyClick(panel->ui.grid, Qt::Key_Delete);
    EXPECT_EQ(prompts.Texts(), QStringList({"Ви не можете переглянути картку пацієнта!",
                                            "Ви не маєте прав на видалення цього назначення!"}));
    panel->MoveSelected();
    EXPECT_TRUE(prompts.Saw("Ви не маєте прав на зміну цього назначення!"));
    EXPECT_EQ(Count("SELECT * FROM napr"), 2);

    // His own: the card opens on the patient; Delete asks and cancels.
    prompts.Clear();
    panel->ui.grid->setCurrentCell(RowOfPatient(panel, "Іваненко Іван"), 0);
    QTest::keyClick(panel->ui.grid, Qt::Key_Return);
    EXPECT_TRUE(windows.kart->isVisible());
    EXPECT_EQ(ctx.patient.pid(), 1);
    windows.kart->hide();
    prompts.AnswerNo();
    QTest::keyClick(panel->ui.grid, Qt::Key_Delete);
    EXPECT_EQ(Count("SELECT * FROM napr"), 2);
    prompts.AnswerYes();
    QTest::keyClick(panel->ui.grid, Qt::Key_Delete);
    EXPECT_EQ(prompts.Texts(), QStringList(2, "Відмінити назначення пацієнта \"Іваненко Іван\" ?"));
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM napr WHERE nid=%1").arg(own)), 0);
    EXPECT_EQ(network->sent, QStringList{"nznrefresh"});
    EXPECT_EQ(RowOfPatient(panel, "Іваненко Іван"), -1) << "the grid reloaded";

    // The menu acts only on rows with a patient.
    panel->ui.grid->setCurrentCell(RowOfTime(panel, "12:XX"), 0);
    const QRect hourRow = panel->ui.grid->visualItemRect(panel->ui.grid->item(RowOfTime(panel, "12:XX"), 0));
    OpenContextMenu(panel->ui.grid->viewport(), hourRow.center(), [](QMenu* menu) {
        EXPECT_FALSE(Item(menu, "Відмінити назначення")->isEnabled());
        EXPECT_FALSE(Item(menu, "Переназначити")->isEnabled());
    });
}

// Only the keyboard: Enter on a free hour drops the list open, yet the letters go to the name field
// and Enter books exactly what the field holds, a new name too; a row of the list counts when the
// user went to it himself.
TEST_F(DayGridWindowTest, TheKeyboardBooksTheNameTypedNotTheListsFirstRow) {
    LogInAs(1);
    DayGridPanel* panel = ShowDay(kDay);
    QApplication::setActiveWindow(windows.main.get());
    const struct {
        QString hour;
        QString typed;
        Qt::Key before;  // a key pressed before Enter (Qt::Key_unknown: none)
        QString booked;
    } cases[] = {
        {"09:XX", "Ткаченко Петро", Qt::Key_unknown, "Ткаченко Петро"},  // nobody's name: a new card
        {"10:XX", "Мельник Оксана", Qt::Key_unknown, "Мельник Оксана"},
        {"11:XX", "іва", Qt::Key_Down, "Іваненко Іван"},  // the completion the user went down to
    };
    for (const auto& c : cases) {
        panel->ui.grid->setFocus();
        panel->ui.grid->setCurrentCell(RowOfTime(panel, c.hour), 0);
        Press(Qt::Key_Return);
        ASSERT_TRUE(panel->IsBooking()) << c.typed.toStdString();
        EXPECT_TRUE(QApplication::activePopupWidget()) << "the list drops down";
        Keys(c.typed);
        EXPECT_EQ(panel->ui.booking->ui.patient->lineEdit()->text(), c.typed);
        if (c.before != Qt::Key_unknown) Press(c.before);
        Press(Qt::Key_Return);
        EXPECT_FALSE(panel->IsBooking()) << c.typed.toStdString();
        EXPECT_EQ(TimeOf(c.booked), c.hour.left(2) + ":00") << c.typed.toStdString();
    }
    EXPECT_EQ(Count("SELECT * FROM napr"), 3);
    EXPECT_EQ(Count("SELECT * FROM pac WHERE pname=\"Ткаченко Петро\" AND uid=1"), 1);
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join('\n').toStdString();

    // Enter on the list just dropped open books nobody; Esc closes the panel.
    ASSERT_FALSE(QApplication::activePopupWidget()) << QApplication::activePopupWidget()->metaObject()->className();
    panel->ui.grid->setFocus();
    ASSERT_EQ(Keyboard(), panel->ui.grid) << (Keyboard() ? Keyboard()->metaObject()->className() : "none");
    panel->ui.grid->setCurrentCell(RowOfTime(panel, "13:XX"), 0);
    Press(Qt::Key_Return);
    ASSERT_TRUE(panel->IsBooking());
    Press(Qt::Key_Return);
    EXPECT_TRUE(panel->IsBooking());
    Press(Qt::Key_Escape);
    if (panel->IsBooking()) Press(Qt::Key_Escape);  // the first one may close the list only
    EXPECT_FALSE(panel->IsBooking());
    EXPECT_EQ(Count("SELECT * FROM napr"), 3);
}

// A card opened from the grid is that patient's, also one registered from the grid after the card
// file read its list; one removed meanwhile is said to be missing, never replaced by a neighbour.
TEST_F(DayGridWindowTest, TheCardOpenedFromABookingIsExactlyThatPatients) {
    LogInAs(1);
    windows.main->OpenCardById(5);
    ASSERT_EQ(ctx.patient.pid(), 5);
    DayGridPanel* panel = ShowDay(kDay);
    Book(panel, "12:XX", "Ткаченко Петро", "00");
    ASSERT_EQ(Count("SELECT * FROM pac WHERE pid=100"), 1);
    panel->Activate(RowOfPatient(panel, "Ткаченко Петро"));
    EXPECT_EQ(ctx.patient.pid(), 100);
    EXPECT_EQ(windows.kart->patients().Text("pname"), "Ткаченко Петро");

    Appoint(1, 1, kDay, QTime(13, 0));
    windows.main->ReloadDayGrid();
    ctx.db.Exec("DELETE FROM pac WHERE pid=1");  // on another workstation
    panel->Activate(RowOfPatient(panel, "Іваненко Іван"));
    EXPECT_EQ(prompts.Texts(), QStringList{"Не вдається відкрити картку цього пацієнта !"});
    EXPECT_EQ(ctx.patient.pid(), 100);
}

// The calendar moved with the keyboard moves the grid with it.
TEST_F(DayGridWindowTest, TheGridFollowsTheCalendarMovedByKeys) {
    Appoint(2, 2, kDay.addDays(1), QTime(9, 30));
    LogInAs(2);
    DayGridPanel* panel = ShowDay(kDay);
    QCalendarWidget* calendar = windows.main->ui.calendar;
    auto* days = calendar->findChild<QAbstractItemView*>();
    ASSERT_TRUE(days);
    QTest::keyClick(days, Qt::Key_Right);
    ASSERT_EQ(calendar->selectedDate(), kDay.addDays(1));
    EXPECT_EQ(panel->day(), kDay.addDays(1));
    EXPECT_EQ(panel->ui.title->text(), "Пацієнти, назначені на 11 березня 2026р. :");
    EXPECT_GE(RowOfPatient(panel, "Петренко Ольга"), 0);
}

TEST_F(DayGridWindowTest, APatientFoundByAWordOfHisTreatmentIsBookedFromTheSearch) {
    ctx.db.Exec("INSERT INTO vidv(pid,vdate,likuv) VALUES(5,#3/1/2026#,\"Пломба з КОМПОЗИТУ\")");
    ctx.db.Exec("INSERT INTO vidv(pid,vdate,likuv) VALUES(5,#3/3/2026#,\"Полірування композиту\")");
    ctx.db.Exec("INSERT INTO vidv(pid,vdate,likuv) VALUES(2,#3/2/2026#,\"Видалення\")");
    LogInAs(2);
    DayGridPanel* panel = ShowDay(kDay);
    panel->OpenBookingPanel(RowOfTime(panel, "16:XX"));
    panel->ui.booking->ui.patient->hidePopup();
    panel->ui.booking->ui.minute->setText("10");

    QString caption;
    int found = 0;
    WhenModal([&] {
        TFindForm* find = windows.find.get();
        EXPECT_EQ(find->ui.action->text(), "Вибрати пацієнта");
        EXPECT_FALSE(find->ui.search->isEnabled());
        find->ui.text->setText("Композит");
        find->ui.place->setCurrentIndex(6);  // "Лікуванні"
        find->ui.search->click();
        caption = find->windowTitle();
        found = find->ui.results->rowCount();
        EXPECT_EQ(find->ui.results->horizontalHeaderItem(3)->text(), "Дата відвідування");
        EXPECT_EQ(find->ui.results->item(0, 3)->text(), "01.03.2026");
        find->resize(1024, 500);
        SaveScreen(find, QStringLiteral("search-treatment"));
        find->ui.action->click();
    });
    panel->ui.booking->ui.find->click();
    EXPECT_EQ(found, 2) << "one row per matching visit";
    EXPECT_EQ(caption, "Пошук пацієнтів. знайдено [2]");
    EXPECT_FALSE(panel->IsBooking());
    EXPECT_EQ(TimeOf("Мельник Оксана"), "16:10");
}

}  // namespace
}  // namespace orvex
