/*
 * Tests the form 039 report, which counts visits and billed items into a grid of codes by day or
 * period slot. They cover how a period and its slots are made from kind, year and which part of
 * it, and where each item code and the child flag land in the grid. They also cover the exact Jet
 * SQL built for one doctor or for all of them (-1), and a full count on each database engine
 * through the forms fixture. Cells renders the grid as "code/slot=amount" strings, so every case
 * compares as one list.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "FormsFixture.h"
#include "core/Fmt.h"
#include "reports/Form039.h"

namespace orvex {
namespace {

// The cells of a table holding anything, as "code/slot=amount", in code then slot order.
QStringList Cells(const F39Table& t) {
    // The grid has 56 codes and 32 slots. Empty cells are left out, and the decimal comma is
    // turned into a point, so an amount of 2 reads "2.00".
    QStringList cells;
    for (int code = 0; code < 56; ++code)
        for (int slot = 0; slot < 32; ++slot)
            if (t.amount[code][slot].units != 0)
                cells << QStringLiteral("%1/%2=%3").arg(code).arg(slot).arg(CommaToPoint(MoneyText(t.amount[code][slot])));
    return cells;
}

// Kind 0 is a month chosen by which, kind 1 a half-year (1 or 2), and kind 2 a whole year with
// which 0. Only months are monthly.
TEST(Form039PeriodTest, MonthsHalvesAndYears) {
    const struct {
        int kind, year, which;
        QDate start, end;
        bool monthly;
    } cases[] = {
        {0, 2024, 2, {2024, 2, 1}, {2024, 2, 29}, true},  // leap February
        {0, 2023, 2, {2023, 2, 1}, {2023, 2, 28}, true},
        {0, 2024, 12, {2024, 12, 1}, {2024, 12, 31}, true},
        {0, 2024, 4, {2024, 4, 1}, {2024, 4, 30}, true},
        {1, 2024, 1, {2024, 1, 1}, {2024, 6, 30}, false},
        {1, 2024, 2, {2024, 7, 1}, {2024, 12, 31}, false},
        {2, 2024, 0, {2024, 1, 1}, {2024, 12, 31}, false},
    };
    for (const auto& c : cases) {
        const F39Period p = Form039Period(c.kind, c.year, c.which);
        EXPECT_EQ(p.start, c.start) << c.kind << " " << c.which;
        EXPECT_EQ(p.end, c.end) << c.kind << " " << c.which;
        EXPECT_EQ(p.monthly, c.monthly);
    }
    // In a month the slot is the day, so the 20th goes to slot 20. A year puts every date in slot
    // 1.
    EXPECT_EQ(Form039Slot(Form039Period(0, 2024, 3), QDate(2024, 3, 20)), 20);
    EXPECT_EQ(Form039Slot(Form039Period(2, 2024, 0), QDate(2024, 3, 20)), 1);
}

TEST(Form039CodesTest, EachCodeLandsWhereTheFormWantsIt) {
    const struct {
        int code;
        bool child;
        double amount;
        QStringList cells;
    } cases[] = {
        {9, false, 2, {"9/5=2.00"}},
        {30, false, 1, {"30/5=1.00"}},
        {30, true, 1, {"32/5=1.00"}},
        {41, false, 1, {"41/5=1.00"}},
        {41, true, 1, {"44/5=1.00"}},
        {42, true, 1, {"45/5=1.00"}},
        {40, false, 1.5, {"40/5=1.00", "52/5=1.50"}},
        {43, false, 2.25, {"40/5=1.00", "43/5=1.00", "52/5=2.25", "53/5=2.25"}},
        {43, true, 2.25, {"40/5=1.00", "46/5=1.00", "52/5=2.25", "54/5=2.25"}},
        {46, false, 0.5, {"40/5=1.00", "46/5=1.00", "52/5=0.50", "54/5=0.50"}},
        {60, false, 1, {"39/5=1.00"}},  // implantation is an "other" operation
        {33, true, 1, {"33/5=1.00"}},
        {51, false, 3.75, {"51/5=3.75"}},
        // Outside the table: nothing is written, nothing overruns.
        {56, false, 1, {}},
        {-3, false, 1, {}},
        {1000, false, 1, {}},
    };
    for (const auto& c : cases) {
        F39Table t{};
        AddForm039Item(t, c.code, 5, Money::fromDouble(c.amount), c.child);
        EXPECT_EQ(Cells(t), c.cells) << "code " << c.code << (c.child ? " child" : "");
    }
    F39Table t{};
    // Slots 0 and 32 are outside 1 to 31 and are dropped.
    AddForm039Item(t, 9, 0, Money::fromDouble(1), false);
    AddForm039Item(t, 9, 32, Money::fromDouble(1), false);
    EXPECT_TRUE(Cells(t).isEmpty()) << "a slot outside 1–31 is skipped";
}

TEST(Form039SqlTest, StatementsForOneDoctorAndForAll) {
    const F39Period march = Form039Period(0, 2024, 3);
    // Doctor 4 adds the pac.uid filter. Dates are written in Jet's #month/day/year# form, and the
    // item codes kept are those above 1 and below 55, plus 60.
    EXPECT_EQ(Form039ItemSql(march, 4),
              "SELECT vidv.vdate, zvit.fid, zvit.cnt, pac.birth, vidv.vdate FROM pac, vidv, zvit WHERE "
              "(vidv.pid=pac.pid) AND (pac.uid=4) AND (vidv.vid=zvit.vid) AND ((zvit.fid<55) OR (zvit.fid=60)) "
              "AND (zvit.fid>1) AND (vidv.vdate>=#3/1/2024#) AND (vidv.vdate<=#3/31/2024#)");
    // With -1 the doctor filter is left out and the rest stays the same.
    EXPECT_EQ(Form039ItemSql(march, -1),
              "SELECT vidv.vdate, zvit.fid, zvit.cnt, pac.birth, vidv.vdate FROM pac, vidv, zvit WHERE "
              "(vidv.pid=pac.pid) AND (vidv.vid=zvit.vid) AND ((zvit.fid<55) OR (zvit.fid=60)) "
              "AND (zvit.fid>1) AND (vidv.vdate>=#3/1/2024#) AND (vidv.vdate<=#3/31/2024#)");
    // The visit counts are four selects joined by UNION ALL, each tagged with a typ column that
    // tells its part apart.
    const QStringList all = Form039VisitCountSql(march, -1).split(QStringLiteral("\nUNION ALL\n"));
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0],
              "SELECT vidv.vdate, count(vidv.vid), 3 AS typ FROM vidv WHERE (vidv.vdate>=#3/1/2024#) AND "
              "(vidv.vdate<=#3/31/2024#) GROUP BY vdate");
    EXPECT_EQ(all[3],
              "SELECT vidv.vdate, Count(vidv.vid) AS [Count-vid], 5 AS typ FROM vidv, pac WHERE "
              "(((vidv.vdate)>=#3/1/2024# And (vidv.vdate)<=#3/31/2024#) AND ((vidv.pid)=[pac].[pid]) AND "
              "((vidv.perv)=True) AND (([vidv].[vdate]-[pac].[birth])<6574))\nGROUP BY vidv.vdate");
    const QStringList one = Form039VisitCountSql(march, 4).split(QStringLiteral("\nUNION ALL\n"));
    ASSERT_EQ(one.size(), 4);
    EXPECT_EQ(one[2],
              "SELECT vidv.vdate, count(vidv.vid), 55 AS typ FROM vidv,pac WHERE (vidv.pid=pac.pid) AND "
              "(pac.uid=4) AND (vidv.vdate>=#3/1/2024#) AND (vidv.vdate<=#3/31/2024#) AND (vidv.perv=true) "
              "AND (pac.selo=true) GROUP BY vdate");
}

// Parameterized so every test runs once on each engine registered at the end of the file.
class Form039CountTest : public test::OnEngines<test::FormsTest> {};

TEST_P(Form039CountTest, VisitsAndItemsOfAMonthGoToTheirDays) {
    const QDate visitDay(2024, 3, 20);
    const int adult = Patient(1, {1980, 5, 1});
    const int village = Patient(1, {1975, 1, 1}, true);
    // Seventeen years to the day still counts as a child, and eighteen does not. A patient with no
    // birth date counts as an adult.
    const int seventeen = Patient(1, visitDay.addYears(-17));  // a child for this form
    const int eighteen = Patient(1, visitDay.addYears(-18));   // no more
    const int unknown = Patient(1, {});
    const int otherDoctor = Patient(2, {1990, 1, 1});

    VisitWithItem(adult, {2024, 3, 1}, 9, 2, true);
    VisitWithItem(village, visitDay, 30, 1, true);
    VisitWithItem(seventeen, visitDay, 43, 2.5, true);
    VisitWithItem(eighteen, visitDay, 41, 1, true);
    const int v = VisitWithItem(unknown, visitDay, 43, 1.25, true);
    Item(v, 30);
    Item(v, 42);
    Item(v, 60);
    Item(v, 70);  // a form 20 item: not here
    Item(v, 55);  // an internal slot, never an item
    Item(v, 1);
    VisitWithItem(otherDoctor, visitDay, 9);
    VisitWithItem(adult, {2024, 2, 29}, 9);  // outside the month
    VisitWithItem(adult, {2024, 4, 1}, 9);
    VisitWithItem(adult, {2024, 3, 31}, 10);  // the last day is in

    const F39Period march = Form039Period(0, 2024, 3);
    // Day 20 has 4 visits from doctor 1: village, seventeen, eighteen and unknown. Row 4 counts
    // only visits made with the last argument true, so day 31 has none there. Row 5 is the
    // seventeen-year-old, and row 55 the village patient. Row 30 gets 2 (village plus the extra
    // item), and row 52 is 2.5 + 1.25 = 3.75. Codes 70, 55 and 1 fall outside the query, and the
    // visits on February 29 and April 1 are outside the month.
    EXPECT_EQ(Cells(CountForm039(db, march, 1)),
              QStringList({"3/1=1.00",  "3/20=4.00", "3/31=1.00", "4/1=1.00",  "4/20=4.00", "5/20=1.00",
                           "9/1=2.00",  "10/31=1.00", "30/20=2.00", "39/20=1.00", "40/20=2.00", "41/20=1.00",
                           "42/20=1.00", "43/20=1.00", "46/20=1.00", "52/20=3.75", "53/20=1.25",
                           "54/20=2.50", "55/20=1.00"}));

    // All doctors: the other doctor's visit adds to day 20.
    const F39Table all = CountForm039(db, march, -1);
    // Adding the other doctor raises day 20's visits from 4 to 5 and gives code 9 one item there.
    EXPECT_EQ(all.amount[3][20], Money::fromDouble(5));
    EXPECT_EQ(all.amount[9][20], Money::fromDouble(1));
    EXPECT_EQ(all.amount[5][20], Money::fromDouble(1)) << "only the 17-year-old is a child";
    EXPECT_TRUE(Cells(CountForm039(db, march, 3)).isEmpty()) << "a doctor without patients";
}

TEST_P(Form039CountTest, HalfYearsAndYearsCollapseIntoOneSlot) {
    const int adult = Patient(1, {1980, 5, 1});
    VisitWithItem(adult, {2024, 1, 1}, 9, 1, true);
    VisitWithItem(adult, {2024, 6, 30}, 9);
    VisitWithItem(adult, {2024, 7, 1}, 9);
    VisitWithItem(adult, {2024, 12, 31}, 9);
    VisitWithItem(adult, {2025, 1, 1}, 9);

    const struct {
        int kind, which;
        QStringList cells;
    } cases[] = {
        {1, 1, {"3/1=2.00", "4/1=1.00", "9/1=2.00"}},
        {1, 2, {"3/1=2.00", "9/1=2.00"}},
        {2, 0, {"3/1=4.00", "4/1=1.00", "9/1=4.00"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cells(CountForm039(db, Form039Period(c.kind, 2024, c.which), -1)), c.cells) << c.kind << c.which;
}

TEST_P(Form039CountTest, ProgressRunsFromTwoToSeventy) {
    const int adult = Patient(1, {1980, 5, 1});
    for (int d = 1; d <= 4; ++d) VisitWithItem(adult, {2024, 3, d}, 9);
    QList<int> steps;
    CountForm039(db, Form039Period(0, 2024, 3), -1, [&steps](int p) { steps << p; });
    // With four days of visits the callback gets exactly these steps in this order.
    EXPECT_EQ(steps, QList<int>({2, 10, 20, 30, 40, 50, 60, 70}));
}

TEST_P(Form039CountTest, AnEngineFailureIsThrown) {
    // Without the items table the count must throw DbError and not return a partial grid.
    db.ExecNative(QStringLiteral("DROP TABLE zvit"));
    EXPECT_THROW(CountForm039(db, Form039Period(2, 2024, 0), -1), DbError);
}

ORVEX_ON_EVERY_ENGINE(Form039CountTest);

}  // namespace
}  // namespace orvex
