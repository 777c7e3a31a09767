/*
 * Tests the statutory form 20 count: first the SQL text it builds for one year, then the values it
 * counts from visits and report items written by the FormsTest fixture. CountForm20 takes a year,
 * a doctor (-1 for all doctors) and a number of hours, and returns F20Values. Filled turns those
 * values into short "row=value" strings so each expectation is a plain list. The counting tests
 * run once per engine through OnEngines and ORVEX_ON_EVERY_ENGINE.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "FormsFixture.h"
#include "reports/Form20.h"

namespace orvex {
namespace {

// The rows of the form that hold anything, as "A5=3", "P2=1", "x=4".
QStringList Filled(const F20Values& v) {
    // Rows are listed A1–A21, then P1–P14, then x, skipping zeros, so an expected list names only
    // the rows that hold something and must keep that order. Values go through arg(double), so
    // 3.75 stays "3.75".
    QStringList rows;
    for (int i = 1; i <= 21; ++i)
        if (v.A[i] != 0) rows << QStringLiteral("A%1=%2").arg(i).arg(v.A[i]);
    for (int i = 1; i <= 14; ++i)
        if (v.P[i] != 0) rows << QStringLiteral("P%1=%2").arg(i).arg(v.P[i]);
    if (v.x != 0) rows << QStringLiteral("x=%1").arg(v.x);
    return rows;
}

TEST(Form20SqlTest, StatementsOfOneYear) {
    // With doctor -1 there is no join to pac. With a doctor, pac is joined and filtered on uid.
    // Both forms take the year as a half-open range, from 1/1 of the year up to but not including
    // 1/1 of the next.
    EXPECT_EQ(Form20ItemSumSql(2024, -1),
              "SELECT zvit.fid, sum(zvit.cnt) FROM zvit, vidv WHERE (vidv.vid=zvit.vid) AND "
              "(vidv.vdate>=#1/1/2024#) AND (vidv.vdate<#1/1/2025#) GROUP BY zvit.fid");
    EXPECT_EQ(Form20ItemSumSql(2024, 3),
              "SELECT zvit.fid, sum(zvit.cnt) FROM zvit, vidv,pac WHERE (vidv.pid=pac.pid) AND (pac.uid=3) AND "
              "(vidv.vid=zvit.vid) AND (vidv.vdate>=#1/1/2024#) AND (vidv.vdate<#1/1/2025#) GROUP BY zvit.fid");
    // The visit count is several SELECTs joined by UNION ALL, each tagged with a typ. The third
    // part counts first visits (perv) of patients seen less than 5113 days after birth, filtered
    // by the doctor.
    const QStringList visits = Form20VisitCountSql(2024, 3).split(QStringLiteral("\nUNION ALL\n"));
    ASSERT_EQ(visits.size(), 3);
    EXPECT_EQ(visits[2],
              "SELECT count(vidv.vid) AS [Count-vid], 5 AS typ FROM vidv, pac WHERE (pac.uid=3) AND "
              "(((vidv.vdate)>=#1/1/2024# And (vidv.vdate)<#1/1/2025#) AND ((vidv.pid)=[pac].[pid]) AND "
              "((vidv.perv)=True) AND (([vidv].[vdate]-[pac].[birth])<5113))");
    // The first of the four extraction statements adds up items with codes 30–33 for those young
    // patients and reports the total under fid 17.
    const QStringList extractions = Form20ExtractionSql(2024, -1).split(QStringLiteral("\nUNION ALL\n"));
    ASSERT_EQ(extractions.size(), 4);
    EXPECT_EQ(extractions[0],
              "SELECT 17 AS fid, sum(zvit.cnt) FROM zvit, vidv,pac WHERE (vidv.pid=pac.pid) AND "
              "((vidv.vdate-pac.birth)<5113) AND (vidv.vid=zvit.vid) AND (zvit.fid>=30) AND (zvit.fid<=33) AND "
              "(vidv.vdate>=#1/1/2024#) AND (vidv.vdate<#1/1/2025#)");
}

// Each TEST_P below runs on every engine, over a fresh database from FormsTest.
class Form20CountTest : public test::OnEngines<test::FormsTest> {};

TEST_P(Form20CountTest, AYearWithoutVisitsHasOnlyTheHours) {
    // With no visits, only the given hours fill A1. A doctor with no patients and zero hours
    // leaves every row empty.
    EXPECT_EQ(Filled(CountForm20(db, 2024, -1, 1650.5)), QStringList({"A1=1650.5"}));
    EXPECT_EQ(Filled(CountForm20(db, 2024, 4, 0)), QStringList());
}

TEST_P(Form20CountTest, EachRowFromItsCodes) {
    const struct {
        QList<QPair<int, double>> items;  // code, amount
        QStringList rows;
    } cases[] = {
        {{{9, 2}, {10, 1}}, {"A5=3", "A6=3"}},
        {{{11, 1}, {13, 1}, {15, 1}, {12, 2}, {14, 1}, {16, 1}}, {"A5=7", "A7=3", "A8=4"}},
        {{{21, 1}, {20, 2}, {18, 1}, {19, 1}}, {"A9=5", "A10=1", "A11=2", "A12=2"}},
        {{{23, 1}, {24, 1}, {25, 1}, {26, 1}, {27, 1}, {28, 3}}, {"A13=5", "A14=3"}},
        {{{60, 2}}, {"A18=2", "A19=2"}},  // implants alone: A18 = A19
        {{{37, 1}, {38, 1}, {39, 1}, {60, 1}}, {"A18=4", "A19=1"}},
        {{{47, 1}, {48, 1}, {49, 1}, {50, 1}}, {"A20=4"}},
        {{{51, 1.25}, {51, 2.5}}, {"A21=3.75"}},  // labour units keep their fraction
        {{{63, 2}}, {"P2=2", "P3=2"}},              // cast crowns alone: P2 = P3
        {{{61, 1}, {62, 1}, {63, 1}}, {"P1=1", "P2=2", "P3=1"}},
        {{{64, 1}, {65, 1}, {66, 1}, {67, 1}, {68, 1}, {69, 1}}, {"P4=2", "P5=1", "P6=2", "P7=1", "P8=2", "P9=1"}},
        {{{70, 3}, {71, 4}, {74, 5}}, {"P10=3", "P12=4", "x=5"}},
        {{{72, 1}}, {"P13=1"}},  // an adult's orthodontic treatment
        {{{31, 2}}, {"A15=2", "A16=2"}},
        {{{2, 8}, {17, 1}, {52, 1}}, {}},  // codes form 20 does not count
    };
    // Each case uses its own year, from 2001 upward. The half-open year range keeps earlier cases'
    // items out of later counts, while the database stays shared.
    int year = 2001;
    for (const auto& c : cases) {
        const int adult = Patient(1, {1970, 1, 1});
        const int vid = Visit(adult, {year, 5, 5});
        for (const auto& [code, amount] : c.items) Item(vid, code, amount);
        QStringList expected = c.rows;
        expected.prepend(QStringLiteral("A2=1"));
        // A2=1 is expected in every case because each case writes exactly one visit. For example,
        // the second case's six items total 7, which is A5. Codes 11, 13 and 15 give A7=3, and 12,
        // 14 and 16 give A8=4.
        EXPECT_EQ(Filled(CountForm20(db, year, -1, 0)), expected) << year;
        ++year;
    }
}

// The patients are 13 and 14 years old on the visit day, one has no birth date, and one adult
// belongs to doctor 2. The adult's visits on 2024-01-01, 2025-01-01 and 2023-12-31 test both edges
// of the year.
TEST_P(Form20CountTest, VisitsChildrenAndTheHalfOpenYear) {
    const QDate day(2024, 6, 10);
    const int thirteen = Patient(1, day.addYears(-13));
    const int fourteen = Patient(1, day.addYears(-14));  // no longer a child here
    const int unknown = Patient(1, {});
    const int adult = Patient(2, {1970, 1, 1});

    VisitWithItem(thirteen, day, 33, 1, true);  // extracted for orthodontic reasons
    VisitWithItem(thirteen, day, 72, 1);
    VisitWithItem(fourteen, day, 30, 1, true);
    VisitWithItem(unknown, day, 32, 1, true);
    VisitWithItem(adult, {2024, 1, 1}, 31, 1, true);   // the first day is in
    VisitWithItem(adult, {2025, 1, 1}, 31, 1, true);   // the next year's first day is not
    VisitWithItem(adult, {2023, 12, 31}, 31, 1, true);

    // For all doctors, 2024 has five visits (A2), and four of them are marked first (A3). Only the
    // 13-year-old's first visit counts for A4. The four extraction items 30–33 give A15=4. The
    // child's code 33 gives A17=1, leaving A16=3.
    EXPECT_EQ(Filled(CountForm20(db, 2024, -1, 0)),
              QStringList({"A2=5", "A3=4", "A4=1", "A15=4", "A16=3", "A17=1", "P13=1", "P14=1"}));
    // Doctor 1 owns all patients except the adult, so the adult's 2024 visit drops out. The counts
    // fall by one to A2=4, A3=3, A15=3 and A16=2.
    EXPECT_EQ(Filled(CountForm20(db, 2024, 1, 0)),
              QStringList({"A2=4", "A3=3", "A4=1", "A15=3", "A16=2", "A17=1", "P13=1", "P14=1"}));
    // Doctor 2 has only the adult's 2024-01-01 visit, plus the 12 hours passed in A1.
    EXPECT_EQ(Filled(CountForm20(db, 2024, 2, 12)), QStringList({"A1=12", "A2=1", "A3=1", "A15=1", "A16=1"}));
    // In 2025 only the visit on its first day counts. The 2023-12-31 visit falls in neither 2024
    // nor 2025.
    EXPECT_EQ(Filled(CountForm20(db, 2025, -1, 0)), QStringList({"A2=1", "A3=1", "A15=1", "A16=1"}));
}

// Instantiates the parameterised suite for every engine.
ORVEX_ON_EVERY_ENGINE(Form20CountTest);

}  // namespace
}  // namespace orvex
