/*
 * Tests the data side of the reports. It covers the code boxes and period bounds, the SQL text
 * each report runs, and the data connections that feed report layouts: day list, week grid,
 * journal 037 and history. RowsOf reads a connection the way the report engine does: Open, then
 * iterate First/Eof/Next, keep only rows for which Validate is true, take Row, and finally
 * Restore. Tests that touch the database run on every engine through OnEngines over the
 * ReportsTest fixture. Pure functions run as plain TESTs.
 */
#include <gtest/gtest.h>

#include "ReportsFixture.h"
#include "core/db/DateNumber.h"
#include "reports/CodeBoxes.h"
#include "reports/HistoryPrint.h"
#include "reports/Journal037.h"
#include "reports/ReportConnections.h"
#include "reports/ReportItems.h"
#include "reports/ReportPeriod.h"
#include "reports/ReportQueries.h"
#include "scheduling/DayGrid.h"

namespace orvex {
namespace {

using test::ReportsTest;

// All rows of a connection as the engine reads them: validated rows only, values by column.
QList<QStringList> RowsOf(DataConnection& c) {
    QList<QStringList> rows;
    // Open must come before First. Restore is called after the loop so the connection can be read
    // again, as several tests do.
    c.Open();
    for (c.First(); !c.Eof(); c.Next())
        if (c.Validate()) rows.append(c.Row());
    c.Restore();
    return rows;
}

TEST(CodeBoxes, SevenBoxesWhateverTheLength) {
    // The result always has seven boxes. A shorter code is padded with blank boxes, and an eighth
    // character is dropped.
    EXPECT_EQ(FormatCodeBoxes(""), "|    |    |    |    |    |    |    |");
    EXPECT_EQ(FormatCodeBoxes("12345678"), "| 1 | 2 | 3 | 4 | 5 | 6 | 7 |");
    EXPECT_EQ(FormatCodeBoxes("042"), "| 0 | 4 | 2 |    |    |    |    |");
}

TEST(Period, BoundsOfEachKind) {
    // Month bounds run from the first to the last day of the month, with February 2008 ending on
    // the 29th. A Year choice ignores its month, so month 5 still gives the whole of 2007.
    struct Case {
        PeriodKind kind;
        int year, month;
        QDate start, end;
    } const cases[] = {
        {PeriodKind::Month, 2007, 12, QDate(2007, 12, 1), QDate(2007, 12, 31)},
        {PeriodKind::Month, 2008, 2, QDate(2008, 2, 1), QDate(2008, 2, 29)},
        {PeriodKind::Month, 2007, 2, QDate(2007, 2, 1), QDate(2007, 2, 28)},
        {PeriodKind::Year, 2007, 5, QDate(2007, 1, 1), QDate(2007, 12, 31)},
    };
    for (const Case& c : cases) {
        PeriodChoice choice;
        choice.kind = c.kind;
        choice.year = c.year;
        choice.month = c.month;
        const PeriodBounds b = BoundsOf(choice);
        EXPECT_EQ(b.start, c.start) << c.year << "-" << c.month;
        EXPECT_EQ(b.end, c.end) << c.year << "-" << c.month;
    }
    PeriodChoice day;
    day.kind = PeriodKind::Day;
    day.day = QDate(2007, 4, 2);
    EXPECT_EQ(BoundsOf(day).start, QDate(2007, 4, 2));
    EXPECT_EQ(BoundsOf(day).end, QDate(2007, 4, 2));
}

TEST(Period, RangeStaysOrdered) {
    PeriodChoice c;
    c.kind = PeriodKind::Range;
    c.from = QDate(2007, 4, 10);
    c.to = QDate(2007, 4, 20);
    c.to = QDate(2007, 4, 5);  // "по дату" before "З дати" moves "З дати" back
    // EndChanged pulls the start back to the new end, making the range 2007-04-05 to 2007-04-05.
    EndChanged(c);
    EXPECT_EQ(c.from, QDate(2007, 4, 5));
    c.from = QDate(2007, 5, 1);  // a start past the end drags the end along
    // StartChanged pushes the end forward to match the start. BoundsOf then reports the corrected
    // start.
    StartChanged(c);
    EXPECT_EQ(c.to, QDate(2007, 5, 1));
    EXPECT_EQ(BoundsOf(c).start, QDate(2007, 5, 1));
}

TEST(ReportQueries, LinesCarryThePeriodAndTheDoctor) {
    // A chosen doctor adds a last line, "AND (users.uid=N)". With nullopt that line is missing and
    // the text ends right after the date condition.
    EXPECT_EQ(FinQuerySql(QDate(2007, 4, 1), QDate(2007, 4, 30), 2),
              "SELECT pac.pid, pac.pname, payments.pcnt, payments.znyzhka\n"
              "FROM payments, pac, users\n"
              "WHERE (payments.pid=pac.pid) AND (users.uid=pac.uid) AND\n"
              "(payments.pdat>=#4/1/2007#) AND (payments.pdat<=#4/30/2007#)\n"
              "AND (users.uid=2)");
    EXPECT_TRUE(FinQuerySql(QDate(2007, 4, 1), QDate(2007, 4, 30), std::nullopt).endsWith("#4/30/2007#)\n"));
    // The journal statement for one day uses the same date as both bounds. The section from the
    // fourth line on holds the date and doctor conditions.
    EXPECT_EQ(LikQuerySql(QDate(2007, 4, 2), 1).section(u'\n', 3), "(vidv.vdate>=#4/2/2007#) AND (vidv.vdate<=#4/2/2007#)\nAND (users.uid=1)");
    EXPECT_EQ(UsersQuerySql(3).section(u'\n', 1, 1), "WHERE users.uid=3");
    // With no doctor the WHERE line is present but empty.
    EXPECT_EQ(UsersQuerySql(std::nullopt).section(u'\n', 1, 1), "");
    EXPECT_EQ(PaymentsQuerySql(QDate(2007, 1, 1), QDate(2007, 12, 31)).section(u'\n', 3, 3),
              "AND (payments.pdat>=#1/1/2007#) AND (payments.pdat<=#12/31/2007#)");
    EXPECT_EQ(VidvQuerySql(7).section(u'\n', 1, 1), "WHERE vidv.pid=7");
    EXPECT_EQ(PlanQuerySql(7).section(u'\n', 1, 1), "WHERE plan.pid=7");
}

// The report sources give the same rows on the file and on the server.
class ReportDataTest : public test::OnEngines<test::ReportsTest> {};

TEST_P(ReportDataTest, EveryReportStatementRuns) {
    const QDate a(2007, 4, 1), b(2007, 4, 30);
    for (const QString& sql :
         {FinQuerySql(a, b, 1), FinQuerySql(a, b, std::nullopt), LikQuerySql(a, 1), Query037Sql(a, std::nullopt),
          UsersQuerySql(1), UsersQuerySql(std::nullopt), PaymentsQuerySql(a, b), WorkQuerySql(a, b),
          VidvQuerySql(1), PlanQuerySql(1), PatientCardSql(1), Info37Sql(1, 1, a), ReportCodesSql()})
        EXPECT_NO_THROW(db.Query(sql)) << sql.toStdString();
}

TEST_P(ReportDataTest, DayListIndentsOtherDoctorsAndGivesFreeHoursTheirDigits) {
    DayPrintConnection day;
    // Doctor 1 is the chosen one. The grid must be read again after new appointments, as it is
    // below, because SetGrid keeps the rows it was given.
    day.SetGrid(DayGridRows(db, Day()), 1);
    const QList<QStringList> empty = RowsOf(day);
    // The empty day has 16 rows, hours 07 through 22. The name column is blank and the hour digits
    // sit in the second column.
    ASSERT_EQ(empty.size(), 16);
    EXPECT_EQ(empty.first(), (QStringList{"", "07"}));
    EXPECT_EQ(empty.last(), (QStringList{"", "22"}));  // the grid's last row is printed too

    for (const auto& [pid, doctor, time] : {std::tuple{1, 1, "09:30"}, std::tuple{2, 2, "10:00"}})
        db.Exec(QStringLiteral("INSERT INTO napr(npid,nuid,ndid,regdat,ond,ont) VALUES(%1,1,%2,%3,%3,%4)")
                    .arg(pid)
                    .arg(doctor)
                    .arg(SqlDate(Day()), SqlTime(QTime::fromString(QString::fromLatin1(time), "HH:mm"))));
    day.SetGrid(DayGridRows(db, Day()), 1);
    const QList<QStringList> rows = RowsOf(day);
    EXPECT_TRUE(rows.contains(QStringList{"Іваненко Іван", "09:30"}));
    // Doctor 1's patient is printed as is. Doctor 2's patient is indented by nine spaces, because
    // doctor 1 was chosen.
    EXPECT_TRUE(rows.contains(QStringList{"         Петренко Ольга", "10:00"}));
}

TEST(WeekPrint, RowsForAllDoctorsAndForOne) {
    // A cell can hold several entries separated by "|", each written as a prefix, a colon and a
    // name.
    const QList<WeekGridRow> grid{
        {"09:XX", {"1.5:Іваненко Іван|2.6:Петренко Ольга", "", "2.7:Бондар Петро", "", "", "", ""}},
        {"10:15", {"", "1.8:Сидоренко Марія", "", "", "", "", ""}},
    };
    struct Case {
        int doctor;
        QList<QStringList> rows;
    } const cases[] = {
        {kAllDoctors,
         {{"09:XX", "Іваненко Іван", "", "Бондар Петро", "", "", "", ""},
          {"10:15", "", "Сидоренко Марія", "", "", "", "", ""}}},
        {2,
         {{"09:XX", "Петренко Ольга (2)", "", "Бондар Петро", "", "", "", ""},
          {"10:15", "", "         ***", "", "", "", "", ""}}},
    };
    for (const Case& c : cases) {
        WeekConnection week;
        week.SetGrid(grid, c.doctor);
        EXPECT_EQ(RowsOf(week), c.rows) << c.doctor;
        // Eight columns: the time and seven days.
        EXPECT_EQ(week.Cols().size(), 8);
    }
}

TEST(Journal, AgeInWholeCalendarYears) {
    struct Case {
        QDate birth, day;
        const char* years;
    } const cases[] = {
        {QDate(1980, 5, 3), QDate(2007, 5, 2), "26"},  // the day before the birthday
        {QDate(1980, 5, 3), QDate(2007, 5, 3), "27"},
        {QDate(2000, 2, 29), QDate(2004, 2, 28), "3"},
        {QDate(2000, 2, 29), QDate(2004, 2, 29), "4"},
        // 40 years of 365 days fall ten days short of the fortieth birthday: still 39
        {QDate(1967, 4, 12), QDate(2007, 4, 11), "39"},
        {QDate(), QDate(2007, 4, 2), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WholeYears(c.birth, c.day), QString::fromUtf8(c.years)) << c.birth.toString().toStdString();
}

TEST(Journal, TimeColumn) {
    // A bare time gets a padded hour, and a date-time keeps only hours and minutes. Text that
    // parses as neither gives an empty string.
    EXPECT_EQ(JournalTime("9:05:00"), "09:05");
    EXPECT_EQ(JournalTime("02.04.2007 14:30:00"), "14:30");
    EXPECT_EQ(JournalTime("abc"), "");
}

TEST_P(ReportDataTest, JournalColumnsOfEachVisit) {
    // The 2007-03-12 visit is on another day and is not listed, but it makes patient 1's count on
    // Day() equal to 2. Likewise the 2007-04-03 visit is not a row.
    Visit(1, QDate(2007, 3, 12), "10:00", "Карієс 36", "Пломба", 300);
    const qint64 first = Visit(1, Day(), "9:05", "Пульпіт 46", "Ендодонтичне лікування", 450);
    Item(first, 7);
    Item(first, 8);
    Item(first, 51, 1.5);
    Item(first, 51, 2);
    const qint64 second = Visit(2, Day(), "11:40", "Карієс 21", "Пломба", 250);
    Item(second, 43);
    Visit(3, QDate(2007, 4, 3), "9:00", "інший день", "", 0);

    Form037Connection journal(db);
    journal.SetSql(Query037Sql(Day(), std::nullopt));
    journal.SetToday(QDate(2007, 5, 2));
    const QList<QStringList> rows = RowsOf(journal);
    ASSERT_EQ(rows.size(), 2);
    // The two code 51 items, 1.5 and 2, add up to 3.5, printed with a decimal comma as "3,5" in
    // the last column.
    EXPECT_EQ(rows[0], (QStringList{"09:05", "Іваненко Іван", "26", "2", "1", "с", "", "Пульпіт 46",
                                    "Ендодонтичне лікування", "2", "", "", "3,5"}));
    // No birth date: no age; one sanitation (43) and none of 40: "сан." and 1.
    EXPECT_EQ(rows[1], (QStringList{"11:40", "Петренко Ольга", "", "1", "2", "м", "", "Карієс 21", "Пломба", "",
                                    "сан.", "1", ""}));

    // Restricting the statement to doctor 2 leaves only Петренко Ольга's row.
    journal.SetSql(Query037Sql(Day(), 2));
    EXPECT_EQ(RowsOf(journal).size(), 1);
}

// The journal of a past day: each age on the visit's day, and "Первинні" marked for the visit stored
// as the first one, also when a later-added visit was back-dated before it.
TEST_P(ReportDataTest, JournalAgesOnTheVisitsDayAndFirstVisitsAsStored) {
    // The patient turns 41 on 2026-11-07. Visits are added in the order 5th, 1st, 9th. Only the
    // first added visit is then marked perv, although the back-dated one is earlier.
    db.Exec(QStringLiteral("UPDATE pac SET birth=#11/7/1985# WHERE pid=3"));
    const qint64 firstAdded = Visit(3, QDate(2026, 11, 5), "9:00", "Карієс 36", "Пломба", 300);
    const qint64 backDated = Visit(3, QDate(2026, 11, 1), "10:00", "Огляд", "", 0);
    const qint64 later = Visit(3, QDate(2026, 11, 9), "11:00", "Пульпіт 46", "", 0);
    db.Exec(QStringLiteral("UPDATE vidv SET perv=False WHERE pid=3"));
    db.Exec(QStringLiteral("UPDATE vidv SET perv=True WHERE vid=%1").arg(firstAdded));
    // Makes sure the back-dated and later visits are distinct rows, so each day below finds its
    // own visit.
    ASSERT_NE(backDated, later);
    const struct {
        QDate day;
        const char* age;
        const char* number;  // the patient's visits up to that day
        const char* first;
    } cases[] = {
        {{2026, 11, 1}, "40", "1", ""},   // back-dated, added after the first: not the first visit
        {{2026, 11, 5}, "40", "2", "+"},  // two days before the 41st birthday
        {{2026, 11, 9}, "41", "3", ""},
    };
    Form037Connection journal(db);
    // Today is set after the birthday. If age were counted on today, every row would read 41, so
    // the 40 rows show that age is counted on the visit's own day.
    journal.SetToday(QDate(2026, 11, 12));
    for (const auto& c : cases) {
        journal.SetSql(Query037Sql(c.day, std::nullopt));
        const QList<QStringList> rows = RowsOf(journal);
        ASSERT_EQ(rows.size(), 1) << c.day.toString().toStdString();
        EXPECT_EQ(rows[0][2], QString::fromLatin1(c.age)) << c.day.toString().toStdString();
        // The visit number follows the visit dates, not the order of insertion: the back-dated
        // visit is 1.
        EXPECT_EQ(rows[0][3], QString::fromLatin1(c.number)) << c.day.toString().toStdString();
        EXPECT_EQ(rows[0][6], QString::fromLatin1(c.first)) << c.day.toString().toStdString();
    }
}

TEST(History, DateTestOfEachChoice) {
    const QDate chosen(2007, 4, 2);
    struct Case {
        HistoryChoice choice;
        bool before, same, after;
    } const cases[] = {
        {HistoryChoice::All, true, true, true},
        {HistoryChoice::From, false, true, true},
        {HistoryChoice::After, false, false, true},
        {HistoryChoice::Until, true, true, false},
    };
    for (const Case& c : cases) {
        // One day before, on, and after the chosen date. From and Until include the day itself,
        // After excludes it, and All passes everything.
        EXPECT_EQ(PassesHistoryDate(c.choice, chosen.addDays(-1), chosen), c.before) << int(c.choice);
        EXPECT_EQ(PassesHistoryDate(c.choice, chosen, chosen), c.same) << int(c.choice);
        EXPECT_EQ(PassesHistoryDate(c.choice, chosen.addDays(1), chosen), c.after) << int(c.choice);
    }
    EXPECT_FALSE(AddOnAllowed(HistoryChoice::All));
    EXPECT_TRUE(AddOnAllowed(HistoryChoice::After));
    EXPECT_FALSE(AddOnAllowed(HistoryChoice::Until));
}

TEST_P(ReportDataTest, HistoryRowsFilteredOrWhitenedBySectionAndMode) {
    Visit(1, QDate(2007, 3, 12), "10:00", "Карієс 36", "Пломба 36", 300, "Біль від холодного");
    Visit(1, Day(), "9:05", "Пульпіт 46", "", 450, "Нічний біль");
    const Rows visits = db.Query(VidvQuerySql(1));

    // The third field turns add-on mode on; it is false here, so filtering drops the 2007-03-12
    // visit and one row remains.
    HistoryOptions from{HistoryChoice::From, Day(), false, true};
    VQueryConnection vq;
    vq.SetVisits(visits, from);
    ASSERT_EQ(RowsOf(vq).size(), 1);
    EXPECT_EQ(RowsOf(vq)[0][1], "02.04.2007");

    // Add-on mode: every visit keeps its place, the earlier one printed white.
    HistoryOptions addOn{HistoryChoice::From, Day(), true, true};
    vq.SetVisits(visits, addOn);
    QStringList colours;
    vq.Open();
    for (vq.First(); !vq.Eof(); vq.Next())
        if (vq.Validate()) {
            // Row is called before RowColours because the colours follow the row last produced.
            vq.Row();
            colours << vq.RowColours().value("DataText1");
        }
    EXPECT_EQ(colours, (QStringList{QString::fromLatin1(kWhite), QString::fromLatin1(kBlack)}));

    SConnection s;
    s.SetVisits(visits, addOn);
    // The sheet connection keeps both visits in add-on mode as well. Its first row is printed
    // white, as the next two lines check.
    EXPECT_EQ(RowsOf(s).size(), 2);
    s.First();
    s.Row();
    EXPECT_EQ(s.RowColours().value("DataMemo1"), QString::fromLatin1(kWhite));
    EXPECT_EQ(s.RowColours().value("Text4"), QString::fromLatin1(kWhite));
    LConnection l;  // the second visit has no treatment text: left out
    l.SetVisits(visits, addOn);
    ASSERT_EQ(RowsOf(l).size(), 1);
    EXPECT_EQ(RowsOf(l)[0][1], "Пломба 36");
    // The window closed: nothing is whitened.
    l.SetVisits(visits, {HistoryChoice::From, Day(), true, false});
    l.First();
    l.Row();
    EXPECT_EQ(l.RowColours().value("DataMemo4"), QString::fromLatin1(kBlack));
}

TEST(ReportItems, CodesAskingForLabourUnits) {
    // Only some codes ask for labour units: 41, next to 40 and 43, does not.
    for (int code : {40, 43, 46, 51}) EXPECT_TRUE(CountsLabourUnits(code)) << code;
    for (int code : {9, 41, 7}) EXPECT_FALSE(CountsLabourUnits(code)) << code;
    // The hand-added item is a plain zvit insert with the amount as a decimal literal.
    EXPECT_EQ(AddReportItemByHandSql(12, 43, 1.5), "INSERT INTO zvit(vid,fid,cnt) VALUES(12,43,1.5)");
}

TEST_P(ReportDataTest, ReportCodesByCodeAndItemsAddedByHand) {
    const Rows codes = ReportCodes(db);
    ASSERT_GT(codes.Count(), 1);
    // Codes must come back sorted by id with no duplicates, since each id must be strictly smaller
    // than the next.
    for (int r = 1; r < codes.Count(); ++r)
        EXPECT_LT(codes.Value(r - 1, "id").toInt(), codes.Value(r, "id").toInt()) << r;
    const int before = db.Query(QStringLiteral("SELECT * FROM zvit WHERE vid=1")).Count();
    AddReportItemByHand(db, 1, 43, 1.5);
    // Ordering by zid descending puts the newly added item first. The count check shows exactly
    // one row was added.
    const Rows items = db.Query(QStringLiteral("SELECT fid, cnt FROM zvit WHERE vid=1 ORDER BY zid DESC"));
    ASSERT_EQ(items.Count(), before + 1);
    EXPECT_EQ(items.Value(0, "fid").toInt(), 43);
    EXPECT_DOUBLE_EQ(items.Value(0, "cnt").toDouble(), 1.5);
}

ORVEX_ON_EVERY_ENGINE(ReportDataTest);

}  // namespace
}  // namespace orvex
