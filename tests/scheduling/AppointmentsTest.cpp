/*
 * Tests the appointment functions (book, move, cancel, cancel all, list) against a scheduling test
 * database. A RecordingNetwork captures each notification word in order. Desk() builds an
 * AppointmentDesk from the fixture's database, current user, network, server-link flag, doctor
 * chooser and a fixed "today". The prompts fixture records every message shown and supplies queued
 * Yes/No/Cancel answers. The checks cover the workplace limit, the doctor's own slot, new-patient
 * registration, refusals that write nothing, and the "nznrefresh" broadcast after a change.
 */
#include <gtest/gtest.h>

#include "SchedulingFixture.h"
#include "core/Network.h"
#include "core/PracticeSettings.h"
#include "core/db/DateNumber.h"
#include "scheduling/Appointments.h"

namespace orvex {
namespace {

// Records every word sent and reports no held locks and no connected clients. The appointment code
// therefore never finds a lock taken by another station.
class RecordingNetwork : public Network {
public:
    void SendNotification(const QString& word) override { sent << word; }
    bool CheckLock(const QString&) override { return false; }
    void TakeLock(const QString&) override {}
    void ReleaseLock(const QString&) override {}
    void StartNetwork() override {}
    void StopNetwork() override {}
    int ConnectedClients() const override { return 0; }
    QStringList sent;
};

const QDate kDay(2024, 3, 5);
// kToday comes before kDay, so every booked day lies ahead. Desk passes kToday as the date a
// booking is registered on, which is why regdat reads back as kToday.
const QDate kToday(2024, 3, 1);
const QString kNoServer = "Не можна змінювати направлення, оскільки відсутній зв`язок із сервером.";
const QString kDoctorBusy = "На даний час уже назначені пацієнти !";
// Builds the expected workplace message with the configured number of places inserted.
QString NoPlaces(int places) {
    return QStringLiteral(
               "Не вистачає робочих місць! В настройках вказано, що кількість робочих місць(установок) = %1.")
        .arg(places);
}

class AppointmentsTest : public test::SchedulingTest {
protected:
    void SetUp() override {
        SchedulingTest::SetUp();
        user.name = "Коваленко Олег";
        user.number = 1;
    }
    // Reads the whole settings record and writes it back, so only the workplace count changes.
    void SetPlaces(int places) {
        PracticeSettings settings = PracticeSettings::Read();
        settings.maxWorkPlaces = places;
        settings.Write();
    }
    // Returns a fresh desk on each call, so a test can copy one and set serverLinkDown without
    // affecting later calls.
    AppointmentDesk Desk() { return {db, user, network, false, chooseDoctor, 0, kToday}; }

    CurrentUser user;
    RecordingNetwork network;
    std::function<std::optional<int>()> chooseDoctor;
};

TEST_F(AppointmentsTest, WorkplaceLimitAndTheDoctorsOwnSlot) {
    struct Existing {
        int pid, doctor;
        QTime time;
        QDate day = kDay;
    };
    const struct {
        const char* what;
        int places;
        QList<Existing> existing;
        QString name;  // patient 1 is doctor 1's, patient 2 doctor 2's
        QTime time;
        bool booked;
        QString message;
    } cases[] = {
        {"a free chair", 2, {{2, 2, QTime(10, 0)}}, "Іваненко Іван", QTime(10, 0), true, {}},
        {"both chairs taken",
         2,
         {{2, 2, QTime(10, 0)}, {4, 2, QTime(10, 0)}},
         "Іваненко Іван",
         QTime(10, 0),
         false,
         NoPlaces(2)},
        {"five minutes later (no durations)",
         2,
         {{2, 2, QTime(10, 0)}, {4, 2, QTime(10, 0)}},
         "Іваненко Іван",
         QTime(10, 5),
         true,
         {}},
        {"the doctor already has a patient then",
         2,
         {{3, 1, QTime(10, 0)}},
         "Іваненко Іван",
         QTime(10, 0),
         false,
         kDoctorBusy},
        {"the same time on another day",
         1,
         {{3, 1, QTime(10, 0), kDay.addDays(7)}},
         "Іваненко Іван",
         QTime(10, 0),
         true,
         {}},
        {"no chairs set", 0, {}, "Іваненко Іван", QTime(10, 0), false, NoPlaces(0)},
        {"seconds do not hide a taken slot",
         2,
         {{3, 1, QTime(10, 0)}},
         "Іваненко Іван",
         QTime(10, 0, 30),
         false,
         kDoctorBusy},
    };
    // Each case starts from an empty napr table with no prompts or broadcasts. Cases trace the
    // rules: two chairs both taken at 10:00 still leave 10:05 free, because bookings have no
    // duration. A 10:00:30 request counts as 10:00 and meets the doctor's own booking.
    for (const auto& c : cases) {
        db.Exec("DELETE FROM napr");
        prompts.Clear();
        network.sent.clear();
        SetPlaces(c.places);
        for (const Existing& e : c.existing) Appoint(e.pid, e.doctor, e.day, e.time);
        const int before = Count("SELECT * FROM napr");
        // A booked case adds exactly one row and one "nznrefresh" and shows no message. A refused
        // case adds nothing, sends nothing and shows exactly its message.
        EXPECT_EQ(BookAppointment(Desk(), c.name, c.time, kDay), c.booked) << c.what;
        EXPECT_EQ(Count("SELECT * FROM napr"), before + (c.booked ? 1 : 0)) << c.what;
        EXPECT_EQ(prompts.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
        EXPECT_EQ(network.sent, c.booked ? QStringList{"nznrefresh"} : QStringList()) << c.what;
    }
}

TEST_F(AppointmentsTest, ABookingStoresThePatientHisDoctorAndWhoBooked) {
    user.number = 2;  // doctor 2 books doctor 1's patient
    // Booked by doctor 2 with a lower-case name. The match ignores case, and the seconds are
    // dropped from 9:30:45.
    ASSERT_TRUE(BookAppointment(Desk(), "іваненко іван", QTime(9, 30, 45), kDay));
    const Rows rows = db.Query("SELECT * FROM napr");
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.Value(0, "npid").toInt(), 1);
    EXPECT_EQ(rows.Value(0, "nuid").toInt(), 2);
    // ndid is the patient's own doctor 1, while nuid records the booking user 2.
    EXPECT_EQ(rows.Value(0, "ndid").toInt(), 1);
    EXPECT_EQ(DateOfNumber(rows.Value(0, "regdat").toDouble()), kToday);
    EXPECT_EQ(DateOfNumber(rows.Value(0, "ond").toDouble()), kDay);
    EXPECT_EQ(TimeOfNumber(rows.Value(0, "ont").toDouble()), QTime(9, 30));
    // The booked time is the one the workplace check looks for.
    EXPECT_TRUE(CheckWorkplaces(db, 1, QTime(9, 30), kDay));
    EXPECT_EQ(prompts.Texts(), QStringList{kDoctorBusy});
    prompts.Clear();
}

TEST_F(AppointmentsTest, ANameThatMatchesNobodyRegistersANewPatient) {
    // Setting cn to 50 makes 50 the id the new patient receives.
    db.Exec("UPDATE opt SET cn=50");
    ASSERT_TRUE(BookAppointment(Desk(), "Новенька Ганна", QTime(11, 0), kDay));
    const Rows pac = db.Query("SELECT pid, uid, arch FROM pac WHERE pname=\"Новенька Ганна\"");
    ASSERT_EQ(pac.Count(), 1);
    EXPECT_EQ(pac.Value(0, "pid").toInt(), 50);
    EXPECT_EQ(pac.Value(0, "uid").toInt(), 1);  // the booking doctor's own patient
    EXPECT_EQ(Count("SELECT * FROM napr WHERE npid=50 AND ndid=1"), 1);
    // Registering the patient broadcasts "cardrefresh" before the booking's "nznrefresh".
    EXPECT_EQ(network.sent, (QStringList{"cardrefresh", "nznrefresh"}));
}

TEST_F(AppointmentsTest, AnsweringCancelToTheOfferedPatientBooksAndRegistersNobody) {
    // "Іван" is the beginning of one name only: the user is asked about it; No goes on to register
    // the typed name, Cancel stops everything.
    const QString offer = QStringLiteral(
        "Якщо Ви маєте на увазі пацієнта \"Іваненко Іван\" натисніть ТАК, інакше натисніть НІ.");
    prompts.AnswerCancel();
    EXPECT_FALSE(BookAppointment(Desk(), "Іваненко", QTime(11, 0), kDay));
    EXPECT_EQ(prompts.Texts(), QStringList{offer});
    EXPECT_EQ(Count("SELECT * FROM pac WHERE pname=\"Іваненко\""), 0);
    EXPECT_EQ(Count("SELECT * FROM napr"), 0);
    EXPECT_TRUE(network.sent.isEmpty());

    prompts.Clear();
    prompts.AnswerNo();
    // The second attempt needs two places and a fresh cn, because after No the typed name is
    // registered as a new patient and then booked.
    SetPlaces(2);
    db.Exec("UPDATE opt SET cn=50");
    EXPECT_TRUE(BookAppointment(Desk(), "Іваненко", QTime(11, 0), kDay));
    EXPECT_EQ(Count("SELECT * FROM pac WHERE pname=\"Іваненко\""), 1);
    prompts.Clear();
}

TEST_F(AppointmentsTest, RefusedBookingsWriteNothing) {
    // The administrator cancels the choice of the new patient's doctor.
    user.number = CurrentUser::kAdministrator;
    user.rights = Rights::All();
    // An empty optional from the chooser means the administrator cancelled the doctor choice, so
    // neither the patient nor the booking is written. An empty name is refused too.
    chooseDoctor = [] { return std::optional<int>(); };
    EXPECT_FALSE(BookAppointment(Desk(), "Новенька Ганна", QTime(11, 0), kDay));
    EXPECT_FALSE(BookAppointment(Desk(), "", QTime(11, 0), kDay));
    EXPECT_EQ(Count("SELECT * FROM pac WHERE pname=\"Новенька Ганна\""), 0);
    // A client without its server.
    AppointmentDesk offline = Desk();
    offline.serverLinkDown = true;
    // With the server link down, the booking is refused with the no-server message before anything
    // is written or sent.
    EXPECT_FALSE(BookAppointment(offline, "Іваненко Іван", QTime(11, 0), kDay));
    EXPECT_TRUE(prompts.Saw(kNoServer));
    EXPECT_EQ(Count("SELECT * FROM napr"), 0);
    EXPECT_TRUE(network.sent.isEmpty());
    prompts.Clear();
}

TEST_F(AppointmentsTest, Cancelling) {
    const qint64 nid = Appoint(1, 1, kDay, QTime(9, 0));
    const qint64 other = Appoint(2, 2, kDay, QTime(9, 0));
    const QString question = "Відмінити назначення пацієнта \"Іваненко Іван\" ?";

    prompts.AnswerNo();
    EXPECT_FALSE(CancelAppointment(Desk(), "Іваненко Іван", nid));
    EXPECT_EQ(Count("SELECT * FROM napr"), 2);
    EXPECT_TRUE(network.sent.isEmpty());

    AppointmentDesk offline = Desk();
    offline.serverLinkDown = true;
    EXPECT_FALSE(CancelAppointment(offline, "Іваненко Іван", nid));
    EXPECT_EQ(Count("SELECT * FROM napr"), 2);

    prompts.AnswerYes();
    EXPECT_TRUE(CancelAppointment(Desk(), "Іваненко Іван", nid));
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM napr WHERE nid=%1").arg(other)), 1);
    EXPECT_EQ(Count("SELECT * FROM napr"), 1);
    EXPECT_EQ(network.sent, QStringList{"nznrefresh"});
    // The offline attempt shows only the no-server message and no question. So the link check
    // comes before the confirmation prompt.
    EXPECT_EQ(prompts.Texts(), (QStringList{question, kNoServer, question}));
    prompts.Clear();
}

TEST_F(AppointmentsTest, AMoveKeepsTheOldAppointmentUntilTheNewOneIsBooked) {
    const qint64 old = Appoint(1, 1, kDay, QTime(9, 0));
    Appoint(3, 1, kDay, QTime(12, 0));  // the doctor is busy at 12:00
    // The target slot at 12:00 is taken, so the move fails and the old booking stays.
    EXPECT_FALSE(MoveAppointment(Desk(), old, "Іваненко Іван", QTime(12, 0), kDay));
    EXPECT_EQ(prompts.Texts(), QStringList{kDoctorBusy});
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM napr WHERE nid=%1").arg(old)), 1);
    EXPECT_EQ(Count("SELECT * FROM napr"), 2);
    EXPECT_TRUE(network.sent.isEmpty());
    prompts.Clear();

    // A successful move deletes the old row and inserts the new one. Only the second move sends
    // "nznrefresh", so the two words come from it alone.
    EXPECT_TRUE(MoveAppointment(Desk(), old, "Іваненко Іван", QTime(13, 0), kDay.addDays(1)));
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM napr WHERE nid=%1").arg(old)), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM napr WHERE npid=1 AND ond=%1 AND ont=%2")
                        .arg(SqlDate(kDay.addDays(1)), SqlTime(QTime(13, 0)))),
              1);
    EXPECT_EQ(network.sent, (QStringList{"nznrefresh", "nznrefresh"}));
}

TEST_F(AppointmentsTest, CancellingAllAppointmentsOfAPatient) {
    const qint64 nid = Appoint(1, 1, kDay, QTime(9, 0));
    Appoint(1, 2, kDay.addDays(30), QTime(9, 0));    // another week, another doctor
    Appoint(1, 1, kDay.addDays(-300), QTime(9, 0));  // past
    Appoint(2, 2, kDay, QTime(9, 0));
    const QString question = "Відмінити УСІ назначення пацієнта \"Іваненко Іван\" ?";
    prompts.AnswerNo();
    EXPECT_FALSE(CancelAllAppointments(Desk(), "Іваненко Іван", nid));
    EXPECT_EQ(Count("SELECT * FROM napr"), 4);
    prompts.AnswerYes();
    // Yes deletes all three of patient 1's bookings: future, past, and those with another doctor.
    // Patient 2's booking is kept.
    EXPECT_TRUE(CancelAllAppointments(Desk(), "Іваненко Іван", nid));
    EXPECT_EQ(Count("SELECT * FROM napr"), 1);
    EXPECT_EQ(Count("SELECT * FROM napr WHERE npid=2"), 1);
    EXPECT_EQ(network.sent, QStringList{"nznrefresh"});
    prompts.AnswerYes();  // already gone: nothing to delete, nothing announced
    // The question is still asked, but with no rows left the call returns false and broadcasts
    // nothing.
    EXPECT_FALSE(CancelAllAppointments(Desk(), "Іваненко Іван", nid));
    EXPECT_EQ(Count("SELECT * FROM napr"), 1);
    EXPECT_EQ(network.sent, QStringList{"nznrefresh"});
    EXPECT_EQ(prompts.Texts(), (QStringList{question, question, question}));
    prompts.Clear();
}

TEST_F(AppointmentsTest, ThePatientsAppointmentList) {
    EXPECT_EQ(AppointmentListSql(12),
              "SELECT napr.*\nFROM napr\nWHERE\nnapr.npid=12\nORDER BY napr.nid DESC;");
    const qint64 first = Appoint(1, 1, kDay, QTime(9, 0));
    const qint64 second = Appoint(1, 1, kDay.addDays(-1), QTime(9, 30));
    Appoint(2, 2, kDay, QTime(9, 0));
    // 45000.5 is a number carrying a date part. The half day after the decimal point is 12:00,
    // which is all AppointmentTimeText shows.
    db.Exec(QStringLiteral("UPDATE napr SET ont=45000.5 WHERE nid=%1").arg(first));  // a time with a date
    const Rows rows = AppointmentList(db, 1);
    ASSERT_EQ(rows.Count(), 2);
    // Rows come newest booking first (nid descending), so the later-inserted `second` leads even
    // though its day is earlier.
    EXPECT_EQ(rows.Value(0, "nid").toLongLong(), second);  // newest booking first
    EXPECT_EQ(AppointmentTimeText(rows.Value(0, "ont")), "9:30:00");
    EXPECT_EQ(AppointmentTimeText(rows.Value(1, "ont")), "12:00:00");
    EXPECT_EQ(AppointmentList(db, 3).Count(), 0);

    // Cancelling from the list names the day and tells the other workstations.
    prompts.AnswerNo();
    EXPECT_FALSE(CancelListedAppointment(Desk(), "Іваненко Іван", first, kDay));
    prompts.AnswerYes();
    EXPECT_TRUE(CancelListedAppointment(Desk(), "Іваненко Іван", first, kDay));
    EXPECT_EQ(AppointmentList(db, 1).Count(), 1);
    EXPECT_EQ(network.sent, QStringList{"nznrefresh"});
    AppointmentDesk offline = Desk();
    offline.serverLinkDown = true;
    EXPECT_FALSE(CancelListedAppointment(offline, "Іваненко Іван", second, kDay));
    EXPECT_EQ(AppointmentList(db, 1).Count(), 1);
    // The question from the list names the day in words. The offline refusal here uses the general
    // "data" message, not the one about appointments.
    const QString question = "Відмінити назначення пацієнта \"Іваненко Іван\" на 5 березня 2024р. ?";
    EXPECT_EQ(prompts.Texts(),
              (QStringList{question, question,
                           "Не можна змінювати дані, оскільки відсутній зв`язок із сервером."}));
    prompts.Clear();
}

}  // namespace
}  // namespace orvex
