/*
 * Tests the week grid. Pure checks cover the Monday a week starts on, the date headings, placing
 * entries into rows by time label and what a printed cell shows for a doctor; on every engine,
 * WeekGridRows builds the rows for a week. Each row has a time label and seven day cells, Monday
 * first. A cell holds "doctor.nid:name" entries joined by "|".
 */
#include <gtest/gtest.h>

#include "SchedulingFixture.h"
#include "scheduling/WeekGrid.h"

namespace orvex {
namespace {

QStringList Labels(const QList<WeekGridRow>& rows) {
    QStringList labels;
    for (const WeekGridRow& r : rows) labels << r.label;
    return labels;
}

// Builds the sixteen hour labels "07:XX" through "22:XX".
QStringList HourLabels() {
    QStringList labels;
    for (int h = 7; h <= 22; ++h) labels << QStringLiteral("%1:XX").arg(h, 2, 10, QChar(u'0'));
    return labels;
}

// Returns a pointer into rows, which stays valid only while rows is unchanged, or null when no row
// has that label.
const WeekGridRow* RowOf(const QList<WeekGridRow>& rows, const QString& label) {
    for (const WeekGridRow& r : rows)
        if (r.label == label) return &r;
    return nullptr;
}

TEST(WeekGridTest, WeekAndHeadings) {
    // WeekStart gives the Monday on or before the day, across a year end too: 1 Jan 2025 gives 30
    // Dec 2024.
    EXPECT_EQ(WeekStart(QDate(2024, 3, 5)), QDate(2024, 3, 4));   // Tuesday
    EXPECT_EQ(WeekStart(QDate(2024, 3, 4)), QDate(2024, 3, 4));   // Monday
    EXPECT_EQ(WeekStart(QDate(2024, 3, 10)), QDate(2024, 3, 4));  // Sunday
    EXPECT_EQ(WeekStart(QDate(2025, 1, 1)), QDate(2024, 12, 30));
    // The heading is the date as dd.MM.yy.
    EXPECT_EQ(WeekDateHeading(QDate(2024, 3, 5)), "05.03.24");
    EXPECT_EQ(WeekDayNames().size(), 7);
    EXPECT_EQ(WeekDayNames().at(4), "П`ятниця");
}

// A time with no row gets a new row in sorted place: 09:00 and 09:45 go between 08:XX and 09:XX,
// 06:30 goes before 07:XX, and 23:05 and 23:30 go after 22:XX. Day index 7 is outside the week and
// adds nothing, not even a row.
TEST(WeekGridTest, EntriesFindTheirRowsByLabel) {
    QList<WeekGridRow> rows;
    for (const QString& label : HourLabels()) rows.append({label, QStringList(7, QString())});
    PlaceWeekEntry(rows, "09:45", 0, "1.1:A");
    PlaceWeekEntry(rows, "09:00", 1, "2.2:B");
    PlaceWeekEntry(rows, "09:45", 0, "2.3:C");  // the same slot: one cell, two entries
    PlaceWeekEntry(rows, "09:45", 6, "1.4:D");
    PlaceWeekEntry(rows, "23:30", 2, "1.5:E");  // past the last hour row
    PlaceWeekEntry(rows, "23:05", 3, "1.6:F");
    PlaceWeekEntry(rows, "06:30", 4, "1.7:G");  // before the first
    PlaceWeekEntry(rows, "10:00", 7, "1.8:H");  // no such day
    QStringList expected = HourLabels();
    expected.insert(2, "09:00");
    expected.insert(3, "09:45");
    expected.prepend("06:30");
    expected << "23:05"
             << "23:30";
    EXPECT_EQ(Labels(rows), expected);
    EXPECT_EQ(RowOf(rows, "09:45")->days, (QStringList{"1.1:A|2.3:C", "", "", "", "", "", "1.4:D"}));
    EXPECT_EQ(RowOf(rows, "23:30")->days.at(2), "1.5:E");
    EXPECT_EQ(RowOf(rows, "06:30")->days.at(4), "1.7:G");
    EXPECT_EQ(RowOf(rows, "10:XX")->days, QStringList(7, QString()));
}

// With kAllDoctors the first entry's name is printed. For a doctor, his first entry is printed,
// with the cell's entry count in brackets when there is more than one, or nine spaces and *** when
// none is his. The doctor number is compared whole, so 12 and 21 do not match 2.
TEST(WeekGridTest, PrintCells) {
    const struct {
        QString cell;
        int doctor;
        QString printed;
    } cases[] = {
        {"", kAllDoctors, ""},
        {"", 1, ""},
        {"1.5:Іваненко Іван", kAllDoctors, "Іваненко Іван"},
        {"2.6:Петренко Ольга|1.5:Іваненко Іван", kAllDoctors, "Петренко Ольга"},
        {"2.6:Петренко Ольга|1.5:Іваненко Іван", 1, "Іваненко Іван (2)"},
        {"2.6:Петренко Ольга|1.5:Іваненко Іван|3.7:Дем`ян Ігор", 2, "Петренко Ольга (3)"},
        {"1.5:Іваненко Іван", 1, "Іваненко Іван"},
        {"2.6:Петренко Ольга", 1, "         ***"},
        {"12.6:Петренко Ольга|21.7:Дем`ян Ігор", 2, "         ***"},  // 12 and 21 are not doctor 2
        {"12.6:Петренко Ольга|2.7:Дем`ян Ігор", 2, "Дем`ян Ігор (2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeekPrintCell(c.cell, c.doctor), c.printed) << c.cell.toStdString() << " " << c.doctor;
}

class WeekGridDbTest : public test::OnEngines<test::SchedulingTest> {};

// An empty week holds only the sixteen hour rows, each with seven empty cells.
TEST_P(WeekGridDbTest, AnEmptyWeekHasTheSixteenHourRows) {
    const QList<WeekGridRow> rows = WeekGridRows(db, QDate(2024, 3, 6));
    EXPECT_EQ(Labels(rows), HourLabels());
    for (const WeekGridRow& r : rows) EXPECT_EQ(r.days, QStringList(7, QString()));
}

// Only Monday 4 to Sunday 10 March 2024 counts. Entries at one time share a cell in stored order,
// and here the label's doctor is the one booked. New rows appear for 09:00, 09:30 and 23:15.
TEST_P(WeekGridDbTest, TheWeeksAppointments) {
    const QDate monday(2024, 3, 4);
    const qint64 a = Appoint(1, 1, monday.addDays(1), QTime(9, 30));
    const qint64 b = Appoint(2, 2, monday.addDays(1), QTime(9, 30));
    const qint64 c = Appoint(4, 1, monday, QTime(9, 0));  // booked with doctor 1: the entry says 1
    const qint64 d = Appoint(1, 1, monday.addDays(6), QTime(23, 15));
    Appoint(1, 1, monday.addDays(7), QTime(9, 45));   // next week
    Appoint(2, 2, monday.addDays(-1), QTime(9, 50));  // last week
    db.Exec("INSERT INTO pac(pid,pname,uid,arch) VALUES(9,\"Тимчасовий\",1,0)");
    Appoint(9, 1, monday, QTime(8, 10));
    db.Exec("DELETE FROM pac WHERE pid=9");  // its appointment has no row to show

    // Any day of the week, here a Thursday, selects the same Monday-based week.
    const QList<WeekGridRow> rows = WeekGridRows(db, QDate(2024, 3, 7));
    QStringList expected = HourLabels();
    expected.insert(2, "09:00");
    expected.insert(3, "09:30");
    expected << "23:15";
    EXPECT_EQ(Labels(rows), expected);
    EXPECT_EQ(RowOf(rows, "09:30")->days.at(1),
              QStringLiteral("1.%1:Іваненко Іван|2.%2:Петренко Ольга").arg(a).arg(b));
    EXPECT_EQ(RowOf(rows, "09:00")->days.at(0), QStringLiteral("1.%1:Дем`ян Ігор").arg(c));
    EXPECT_EQ(RowOf(rows, "23:15")->days.at(6), QStringLiteral("1.%1:Іваненко Іван").arg(d));
}

// Instantiates WeekGridDbTest once for each engine.
ORVEX_ON_EVERY_ENGINE(WeekGridDbTest);

}  // namespace
}  // namespace orvex
