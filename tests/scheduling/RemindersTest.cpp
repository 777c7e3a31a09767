/*
 * Tests reminders. The due day each preset picks is checked as a pure table. Against a seeded
 * database, the tests check which reminders ReminderList returns for a day, period, doctor and
 * done flag, what its SQL joins in, and storing, marking and deleting.
 */
#include <gtest/gtest.h>

#include "SchedulingFixture.h"
#include "scheduling/Reminders.h"

namespace orvex {
namespace {

// Presets 1 to 5 move 1, 2, 3, 6 and 12 months ahead, clamping to the last day of a shorter month:
// 31 Jan 2024 plus one month gives 29 Feb, and 29 Feb 2024 plus twelve gives 28 Feb 2025.
TEST(RemindersTest, PresetsClampToTheEndOfTheMonth) {
    const struct {
        int preset;
        QDate today, due;
    } cases[] = {
        {1, QDate(2024, 1, 31), QDate(2024, 2, 29)},  {1, QDate(2023, 1, 31), QDate(2023, 2, 28)},
        {1, QDate(2024, 12, 15), QDate(2025, 1, 15)}, {2, QDate(2024, 12, 31), QDate(2025, 2, 28)},
        {3, QDate(2024, 11, 30), QDate(2025, 2, 28)}, {4, QDate(2024, 8, 31), QDate(2025, 2, 28)},
        {5, QDate(2024, 2, 29), QDate(2025, 2, 28)},  {5, QDate(2024, 3, 5), QDate(2025, 3, 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetDueDay(c.preset, c.today), c.due)
            << c.preset << " " << c.today.toString().toStdString();
    // Preset 0 and any preset past 5 give no due day.
    EXPECT_EQ(PresetDueDay(0, QDate(2024, 3, 5)), std::nullopt);  // "Довільно"
    EXPECT_EQ(PresetDueDay(6, QDate(2024, 3, 5)), std::nullopt);
    // Six names, so the indexes 0 to 5 line up with the presets tested above.
    EXPECT_EQ(ReminderPresetNames().size(), 6);
    EXPECT_EQ(ReminderPresetNames().at(4), "Через пів року");
}

// SetUp adds nine reminders, numbered 1–9 in insertion order; pid 0 stands for no patient.
class RemindersDbTest : public test::SchedulingTest {
protected:
    void SetUp() override {
        SchedulingTest::SetUp();
        // Distinct days, so the newest-first order is one order.
        Add(1, "a", QDate(2024, 3, 1), false, 1);    // 1
        Add(2, "b", QDate(2024, 3, 10), false, 2);   // 2
        Add(1, "c", QDate(2024, 3, 2), true, 1);     // 3 done
        Add(0, "d", QDate(2024, 3, 20), false, 2);   // 4 no patient
        Add(0, "e", QDate(2024, 2, 15), true, 1);    // 5 done, no patient
        Add(1, "f", QDate(2024, 12, 31), false, 1);  // 6
        Add(2, "g", QDate(2025, 1, 1), false, 2);    // 7
        Add(1, "h", QDate(2024, 12, 5), true, 1);    // 8 done
        Add(2, "i", QDate(2023, 12, 31), true, 2);   // 9 done
    }
    // A done reminder is marked through LastInsertId, so the mark must come straight after its own
    // insert.
    void Add(int pid, const QString& text, const QDate& day, bool done, int uid) {
        AddReminder(db, pid, text, day, uid);
        if (done) MarkReminder(db, db.LastInsertId(), true);
    }
    // Reduces ReminderList's rows to their nagid values in the order returned.
    QList<int> Listed(const QDate& day, ReminderPeriod period, std::optional<int> doctor, bool showDone) {
        const Rows rows = ReminderList(db, day, period, doctor, showDone);
        QList<int> ids;
        for (int r = 0; r < rows.Count(); ++r) ids << rows.Value(r, "nagid").toInt();
        return ids;
    }
};

// Going by the cases, undone reminders are listed from any earlier day up to the end of the period
// (the day, its month or its year). Done ones are listed only inside the period and only with
// showDone. The newest day comes first. A doctor keeps only the reminders added with that uid,
// patientless ones included. On 10 Dec 2024 by month, 7 falls in January and the done 3 in March,
// so both are left out.
TEST_F(RemindersDbTest, ThePeriodsDoctorsAndDoneReminders) {
    using P = ReminderPeriod;
    const struct {
        QDate day;
        P period;
        std::optional<int> doctor;
        bool showDone;
        QList<int> ids;
    } cases[] = {
        {QDate(2024, 3, 10), P::Day, {}, true, {2, 1}},  // a done one only on its own day
        {QDate(2024, 3, 2), P::Day, {}, true, {3, 1}},
        {QDate(2024, 3, 2), P::Day, {}, false, {1}},
        {QDate(2024, 3, 10), P::Month, {}, true, {4, 2, 3, 1}},
        {QDate(2024, 3, 10), P::Month, {}, false, {4, 2, 1}},
        {QDate(2024, 3, 10), P::Month, 1, true, {3, 1}},
        {QDate(2024, 3, 10), P::Month, 2, true, {4, 2}},
        {QDate(2024, 12, 10), P::Month, {}, true, {6, 8, 4, 2, 1}},  // the bound is 1 January
        {QDate(2024, 6, 1), P::Year, {}, true, {6, 8, 4, 2, 3, 1, 5}},
        {QDate(2024, 6, 1), P::Year, 2, false, {4, 2}},
        {QDate(2025, 1, 1), P::Day, {}, false, {7, 6, 4, 2, 1}},
        {QDate(2023, 12, 31), P::Year, {}, true, {9}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Listed(c.day, c.period, c.doctor, c.showDone), c.ids)
            << c.day.toString(Qt::ISODate).toStdString() << " " << int(c.period) << " " << c.showDone;
}

TEST_F(RemindersDbTest, RowsWithAndWithoutAPatient) {
    // The SQL is run directly so that its joined columns can be read by name; the order is 4, 2,
    // 1, newest first.
    const Rows rows = db.Query(ReminderListSql(QDate(2024, 3, 20), ReminderPeriod::Day, {}, false));
    ASSERT_EQ(rows.Count(), 3);
    EXPECT_EQ(rows.Value(0, "txt").toString(), "d");
    // A reminder with no patient gets a fixed name and an empty phone, while its puid and uname
    // come from the reminder's own doctor.
    EXPECT_EQ(rows.Value(0, "pname").toString(), "Нагадування");
    EXPECT_EQ(rows.Value(0, "tel").toString(), "");
    EXPECT_EQ(rows.Value(0, "puid").toInt(), 2);
    EXPECT_EQ(rows.Value(0, "uname").toString(), "Бондар Ірина");
    EXPECT_EQ(rows.Value(1, "pname").toString(), "Петренко Ольга");
    EXPECT_EQ(rows.Value(1, "puid").toInt(), 2);
    EXPECT_EQ(rows.Value(2, "pname").toString(), "Іваненко Іван");
    EXPECT_EQ(rows.Value(2, "uname").toString(), "Коваленко Олег");
}

TEST_F(RemindersDbTest, TypedTextIsStoredAsTyped) {
    // Quotes, percent, underscore, backslash and a statement-like tail must all read back
    // unchanged.
    for (const QString& text : {QStringLiteral("Передзвонити \"Кум\" о 10"), QStringLiteral("it's 100%_\\"),
                                QStringLiteral("\"); DELETE FROM nagad; --")}) {
        AddReminder(db, 1, text, QDate(2030, 1, 1), 1);
        const qint64 id = db.LastInsertId();
        EXPECT_EQ(db.Query(QStringLiteral("SELECT txt FROM nagad WHERE nagid=%1").arg(id))
                      .Value(0, "txt")
                      .toString(),
                  text);
    }
    // 9 seeded plus 3 added makes 12, so none of the texts deleted rows.
    EXPECT_EQ(Count("SELECT * FROM nagad"), 12);
}

// Marking reminder 1 done hides it from its day's undone list but not from the showDone list, and
// unmarking brings it back. Deleting removes only that row, leaving 8 of 9.
TEST_F(RemindersDbTest, MarkingAndDeleting) {
    MarkReminder(db, 1, true);
    EXPECT_EQ(Listed(QDate(2024, 3, 1), ReminderPeriod::Day, {}, false), QList<int>{});
    EXPECT_EQ(Listed(QDate(2024, 3, 1), ReminderPeriod::Day, {}, true), QList<int>{1});
    MarkReminder(db, 1, false);
    EXPECT_EQ(Listed(QDate(2024, 3, 1), ReminderPeriod::Day, {}, false), QList<int>{1});
    DeleteReminder(db, 1);
    EXPECT_EQ(Count("SELECT * FROM nagad WHERE nagid=1"), 0);
    EXPECT_EQ(Count("SELECT * FROM nagad"), 8);
}

}  // namespace
}  // namespace orvex
