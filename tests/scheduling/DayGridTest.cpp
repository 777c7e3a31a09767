/*
 * Tests the day appointment grid. Pure helpers give the sort keys, title, labels and print rows.
 * On every database engine, DayGridRows builds a day's rows: one placeholder row per hour from 07
 * to 22, written "HH:XX", with each appointment's row placed among them by sort key and labelled
 * "doctor.nid:name".
 */
#include <gtest/gtest.h>

#include "SchedulingFixture.h"
#include "scheduling/DayGrid.h"

namespace orvex {
namespace {

using Row = std::pair<QString, QString>;  // patient, time

// Keeps only the patient label and the time text, so that whole grids compare as lists of pairs.
QList<Row> Rows(const QList<DayGridRow>& grid) {
    QList<Row> rows;
    for (const DayGridRow& r : grid) rows.append({r.patient, r.time});
    return rows;
}

// Builds the empty hour rows from first to last as the grid writes them, with no patient and the
// hour padded to two digits: 7 gives "07:XX".
QList<Row> HourRows(int first, int last) {
    QList<Row> rows;
    for (int h = first; h <= last; ++h)
        rows.append({QString(), QStringLiteral("%1:XX").arg(h, 2, 10, QChar(u'0'))});
    return rows;
}

// A timed row sorts at its minutes since midnight, so 09:30 gives 9*60+30 = 570. An hour row sorts
// at the start of the next hour: 09:XX gives 600, the same key as 10:00, and 22:XX gives 23*60 =
// 1380.
TEST(DayGridTest, SortKeys) {
    EXPECT_EQ(DayGridSortKey("09:30"), 570);
    EXPECT_EQ(DayGridSortKey("09:XX"), 600);
    EXPECT_EQ(DayGridSortKey("10:00"), 600);
    EXPECT_EQ(DayGridSortKey("22:XX"), 1380);
    EXPECT_EQ(DayGridSortKey("23:15"), 1395);
    EXPECT_EQ(DayGridSortKey("00:05"), 5);
}

TEST(DayGridTest, TitleAndLabel) {
    EXPECT_EQ(DayGridTitle(QDate(2007, 4, 2)), "Пацієнти, назначені на 2 квітня 2007р. :");
    // The label joins the doctor number, the appointment number and the name as "doctor.nid:name".
    EXPECT_EQ(AppointmentLabel(3, 517, "X"), "3.517:X");
}

// Printing strips the "doctor.nid:" prefix up to its first colon only. For user 1, another
// doctor's patient is indented by nine spaces, and with -1 even doctor 1's patient is indented. An
// hour row prints just its hour, and text with no label prints empty.
TEST(DayGridTest, PrintRows) {
    const struct {
        DayGridRow row;
        int user;
        QString pac, time;
    } cases[] = {
        {{"1.5:Іваненко Іван", "09:30"}, 1, "Іваненко Іван", "09:30"},
        {{"2.6:Петренко Ольга", "09:30"}, 1, "         Петренко Ольга", "09:30"},
        {{"", "07:XX"}, 1, "", "07"},
        {{"", "22:XX"}, -1, "", "22"},
        {{"1.5:Іваненко Іван", "10:00"}, -1, "         Іваненко Іван", "10:00"},  // administrator
        {{"no label", "11:00"}, 1, "", "11:00"},
        {{"1.7:Ім`я: з двокрапкою", "11:15"}, 1, "Ім`я: з двокрапкою", "11:15"},
    };
    for (const auto& c : cases) {
        const DayPrintRow printed = DayPrintRowOf(c.row, c.user);
        EXPECT_EQ(printed.pac, c.pac) << c.row.patient.toStdString();
        EXPECT_EQ(printed.time, c.time) << c.row.time.toStdString();
    }
}

// OnEngines runs each TEST_P once per database engine, each time on the scheduling fixture's
// seeded data.
class DayGridDbTest : public test::OnEngines<test::SchedulingTest> {};

// With no appointments the grid holds exactly the sixteen hour rows, 07:XX to 22:XX.
TEST_P(DayGridDbTest, AnEmptyDayHasTheSixteenHourRows) {
    const QList<DayGridRow> rows = DayGridRows(db, QDate(2024, 3, 5));
    EXPECT_EQ(Rows(rows), HourRows(7, 22));
}

TEST_P(DayGridDbTest, AppointmentsTakeTheirPlaceAmongTheHours) {
    const QDate day(2024, 3, 5);
    struct Booking {
        int pid;
        QTime time;
    };
    // Appointments are returned in the order they were stored; ties come out as the exchange sort
    // leaves them (later bookings first, an hour row before the next hour's :00 bookings).
    const struct {
        const char* what;
        QList<Booking> bookings;
        QList<Row> from9;  // the rows from 09:XX's place on, up to 12:XX
    } cases[] = {
        {"09:30 then 10:00",
         {{1, QTime(9, 30)}, {2, QTime(10, 0)}},
         {{"1.%1:Іваненко Іван", "09:30"},
          {"", "09:XX"},
          {"2.%2:Петренко Ольга", "10:00"},
          {"", "10:XX"},
          {"", "11:XX"},
          {"", "12:XX"}}},
        {"10:00 then 09:30",
         {{2, QTime(10, 0)}, {1, QTime(9, 30)}},
         {{"1.%2:Іваненко Іван", "09:30"},
          {"", "09:XX"},
          {"2.%1:Петренко Ольга", "10:00"},
          {"", "10:XX"},
          {"", "11:XX"},
          {"", "12:XX"}}},
        {"two at 11:15",
         {{1, QTime(11, 15)}, {2, QTime(11, 15)}},
         {{"", "09:XX"},
          {"", "10:XX"},
          {"2.%2:Петренко Ольга", "11:15"},
          {"1.%1:Іваненко Іван", "11:15"},
          {"", "11:XX"},
          {"", "12:XX"}}},
        {"two at 10:00",
         {{1, QTime(10, 0)}, {2, QTime(10, 0)}},
         {{"", "09:XX"},
          {"2.%2:Петренко Ольга", "10:00"},
          {"1.%1:Іваненко Іван", "10:00"},
          {"", "10:XX"},
          {"", "11:XX"},
          {"", "12:XX"}}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty appointment table, so that bookings from earlier cases do
        // not shift the rows.
        db.Exec("DELETE FROM napr");
        QList<qint64> nids;
        // Patient 1 is booked with doctor 1 and patient 2 with doctor 2. The nids list keeps
        // storing order, so %1 and %2 stand for the first and second booking.
        for (const Booking& b : c.bookings) nids << Appoint(b.pid, b.pid == 1 ? 1 : 2, day, b.time);
        // No case books before 09:00 or after 12:59, so rows 07–08 and 13–22 are always the bare
        // hour rows.
        QList<Row> expected = HourRows(7, 8);
        for (Row r : c.from9) {
            for (int i = 0; i < nids.size(); ++i)
                r.first.replace(QStringLiteral("%%1").arg(i + 1), QString::number(nids[i]));
            expected << r;
        }
        expected << HourRows(13, 22);
        EXPECT_EQ(Rows(DayGridRows(db, day)), expected) << c.what;
    }
}

TEST_P(DayGridDbTest, WhatTheGridShows) {
    const QDate day(2024, 3, 5);
    const qint64 late = Appoint(1, 1, day, QTime(23, 15));
    const qint64 early = Appoint(2, 2, day, QTime(6, 45));
    const qint64 moved = Appoint(4, 1, day, QTime(12, 0));  // booked with doctor 1, now doctor 2's patient
    Appoint(1, 1, day.addDays(1), QTime(9, 0));             // another day
    const qint64 gone = Appoint(2, 2, day, QTime(14, 0));
    db.Exec("INSERT INTO pac(pid,pname,uid,arch) VALUES(9,\"Тимчасовий\",1,0)");
    Appoint(9, 1, day, QTime(15, 0));
    db.Exec("DELETE FROM pac WHERE pid=9");  // an appointment without its patient is not shown
    const QList<DayGridRow> rows = DayGridRows(db, day);
    // The sixteen hour rows plus the four appointments at 06:45, 12:00, 14:00 and 23:15. The next
    // day's booking and the one whose patient was deleted add no row.
    ASSERT_EQ(rows.size(), 16 + 4);
    EXPECT_EQ(rows.first().patient, QStringLiteral("2.%1:Петренко Ольга").arg(early));
    EXPECT_EQ(rows.first().time, "06:45");
    // At or after 23:00 an appointment still has its row, after the last hour row.
    EXPECT_EQ(rows.last().patient, QStringLiteral("1.%1:Іваненко Іван").arg(late));
    EXPECT_EQ(rows.last().time, "23:15");
    EXPECT_EQ(rows[rows.size() - 2].time, "22:XX");
    // The label's doctor is the patient's doctor now, not the one booked.
    bool found = false;
    for (const DayGridRow& r : rows)
        if (r.time == "12:00") {
            EXPECT_EQ(r.patient, QStringLiteral("2.%1:Дем`ян Ігор").arg(moved));
            found = true;
        }
    EXPECT_TRUE(found);
    // A time stored with a date part shows its time of day.
    db.Exec(QStringLiteral("UPDATE napr SET ont=45000.5 WHERE nid=%1").arg(gone));
    int shown = 0;
    for (const DayGridRow& r : DayGridRows(db, day))
        if (r.patient.startsWith(QStringLiteral("2.%1:").arg(gone))) {
            EXPECT_EQ(r.time, "12:00");
            ++shown;
        }
    // The edited appointment still appears exactly once, now under its new time.
    EXPECT_EQ(shown, 1);
}

// Instantiates DayGridDbTest once for each engine.
ORVEX_ON_EVERY_ENGINE(DayGridDbTest);

}  // namespace
}  // namespace orvex
