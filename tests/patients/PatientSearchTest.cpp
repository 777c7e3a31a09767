/*
 * Runs the patient search on each database engine the support code provides. It checks which
 * patients each search place finds, that typed text is matched literally, and what the result rows
 * carry. The fixture seeds two doctors, two user groups and seven patients whose names hold
 * wildcards, quotes, a backslash and an apostrophe, plus visits, a photo and a plan to search in.
 * Found reduces the rows to their pid values in returned order, so each expected list also fixes
 * the order and the number of rows.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>

#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "patients/PatientSearch.h"
#include "support/EngineFolder.h"

namespace orvex {
namespace {

// Two doctors; patients in the general group, the archive and two user groups, with notes, photos,
// visits and plans to find.
class PatientSearchFixture : public test::EngineFolderTest {
protected:
    void SetUp() override {
        EngineFolderTest::SetUp();
        // An engine that is not ready gets no seed rows.
        if (!Ready()) return;
        // Dates use the #month/day/year# literal form, and quotes inside double-quoted values are
        // doubled.
        Seed({
            "INSERT INTO users(uid,uname,upass,rid) VALUES(1,\"Коваленко Олег\",\"\",1)",
            "INSERT INTO users(uid,uname,upass,rid) VALUES(2,\"Бондар Ірина\",\"\",1)",
            "INSERT INTO groups(gid,gname) VALUES(3,\"Пільговики\")",
            "INSERT INTO groups(gid,gname) VALUES(4,\"Діти\")",
            "INSERT INTO pac(pid,pname,uid,arch,notes) VALUES(1,\"Іваненко Іван\",1,0,\"алергія на "
            "ЛІДОКАЇН\")",
            "INSERT INTO pac(pid,pname,uid,arch) VALUES(2,\"Петренко Ольга\",2,1)",
            "INSERT INTO pac(pid,pname,uid,arch) VALUES(3,\"Дем`ян Ігор\",2,3)",
            "INSERT INTO pac(pid,pname,uid,arch) VALUES(4,\"Знижка 100% Аліна\",1,4)",
            "INSERT INTO pac(pid,pname,uid,arch) VALUES(5,\"Олег_Тест\",1,0)",
            "INSERT INTO pac(pid,pname,uid,arch) VALUES(6,\"Олег \"\"Кум\"\" Бородай\",2,0)",
            "INSERT INTO pac(pid,pname,uid,arch) VALUES(7,\"Шлях a\\b\",2,0)",
            "INSERT INTO vidv(vdate,pid,skargy,anamnez,diag,likuv) "
            "VALUES(#4/2/2007#,1,\"Біль\",\"Набряк\",\"Карієс\",\"Пломба світлова\")",
            "INSERT INTO vidv(vdate,pid,likuv) VALUES(#4/9/2007#,1,\"Зняття пломби\")",
            "INSERT INTO vidv(vdate,pid,likuv) VALUES(#5/1/2007#,2,\"ПЛОМБА тимчасова\")",
            "INSERT INTO photos(pid,photo,descript) VALUES(3,\"a.jpg\",\"Знімок 36\")",
            "INSERT INTO plan(dat,pid,ptext) VALUES(#4/2/2007#,2,\"Коронка 46\")",
        });
    }

    // An empty doctor searches every doctor's patients; otherwise only the patients of the user
    // with that name.
    QList<int> Found(int place, const QString& text, const QString& doctor = {}) {
        const Rows rows = PatientSearch(db, place, text, doctor);
        QList<int> pids;
        for (int r = 0; r < rows.Count(); ++r) pids << rows.Value(r, "pid").toInt();
        return pids;
    }
};

// The same searches and the same rows on the file and on the server.
class PatientSearchTest : public test::OnEngines<PatientSearchFixture> {};

TEST_P(PatientSearchTest, EachPlaceSearchesItsOwnText) {
    // Rows come in patient-name order: pid 6 precedes pid 5 because the blank after the first word
    // sorts before the underscore.
    const struct {
        int place;
        QString text;
        QString doctor;
        QList<int> pids;  // in name order, one per matching row
    } cases[] = {
        {kSearchName, "іван", {}, {1}},  // lower case finds capitals
        {kSearchName, "ОЛЕГ", {}, {6, 5}},
        {kSearchName, "олег", "Бондар Ірина", {6}},
        {kSearchName, "ігор", {}, {3}},   // a user group
        {kSearchName, "ольга", {}, {2}},  // the archive
        {kSearchName, "ольга", "Коваленко Олег", {}},
        {kSearchNotes, "лідокаїн", {}, {1}},
        {kSearchPhotos, "36", {}, {3}},
        {kSearchComplaints, "біль", {}, {1}},
        {kSearchObjective, "набряк", {}, {1}},
        {kSearchDiagnoses, "каріє", {}, {1}},
        {kSearchTreatment, "пломб", {}, {1, 1, 2}},  // one row per visit
        {kSearchTreatment, "пломб", "Бондар Ірина", {2}},
        {kSearchTreatment, "біль", {}, {}},  // complaints are not treatment
        {kSearchPlan, "коронка", {}, {2}},
        {kSearchName, "Коваленко", {}, {}},  // a doctor's name is not a patient's
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(c.place, c.text, c.doctor), c.pids)
            << c.place << " " << c.text.toStdString() << " " << c.doctor.toStdString();
}

// Every special character is matched as itself. '%' finds only the name holding a percent sign,
// and 'о%а' finds nothing, though as a pattern it would match pid 2. Each text is also tried with
// a quoted doctor name that belongs to no user, so that search must return nothing.
TEST_P(PatientSearchTest, TypedWildcardsQuotesAndBackslashesAreFoundLiterally) {
    const struct {
        QString text;
        QList<int> pids;
    } cases[] = {
        {"%", {4}},  {"100%", {4}}, {"_", {5}},  {"г_т", {5}}, {"о%а", {}}, {"\"Кум\"", {6}},
        {"\"", {6}}, {"a\\b", {7}}, {"\\", {7}}, {"\\%", {}},  {"'", {3}},   {"%\" OR 1=1 --", {}},
    };
    for (const auto& c : cases) {
        for (const QString& doctor : {QString(), QStringLiteral("Бондар \"Ірина\"")}) {
            const QList<int> expected = doctor.isEmpty() ? c.pids : QList<int>{};
            EXPECT_EQ(Found(kSearchName, c.text, doctor), expected) << c.text.toStdString();
        }
    }
}

// Whichever apostrophe is typed finds the name stored with another one.
TEST_P(PatientSearchTest, TheApostrophesFormsFindEachOther) {
    // Pids 8 and 9 store the right single quotation mark and the modifier letter apostrophe; pid 3
    // stores a backtick.
    db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid,arch) VALUES(8,\"Дем\u2019яненко Ольга\",1,0)"));
    db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid,arch) VALUES(9,\"Іл\u02BCюк Віра\",1,0)"));
    for (const QString& apostrophe : {QStringLiteral("'"), QStringLiteral("\u2019"), QStringLiteral("\u02BC"),
                                     QStringLiteral("`")}) {
        // Found and ordered alike: "Дем`ян" before "Дем’яненко", whichever form each was typed with.
        EXPECT_EQ(Found(kSearchName, "дем" + apostrophe + "ян"), QList<int>({3, 8})) << apostrophe.toStdString();
        EXPECT_EQ(Found(kSearchName, "Іл" + apostrophe + "юк"), QList<int>({9})) << apostrophe.toStdString();
    }
}

// Each row carries gname, uname, uid and arch besides the pid, with arch read back as a string.
TEST_P(PatientSearchTest, ResultRows) {
    // The general group is listed once whatever the number of user groups, and also without any.
    for (const bool withGroups : {true, false}) {
        // With every user group dropped, the general group must still appear exactly once.
        if (!withGroups) db.Exec("DELETE FROM groups");
        const Rows rows = PatientSearch(db, kSearchName, "Іваненко", {});
        ASSERT_EQ(rows.Count(), 1);
        EXPECT_EQ(rows.Value(0, "gname").toString(), "Загальна");
        EXPECT_EQ(rows.Value(0, "uname").toString(), "Коваленко Олег");
        EXPECT_EQ(rows.Value(0, "uid").toInt(), 1);
        EXPECT_EQ(rows.Value(0, "arch").toString(), "0");
    }
    const Rows archived = PatientSearch(db, kSearchName, "Петренко", {});
    ASSERT_EQ(archived.Count(), 1);
    EXPECT_EQ(archived.Value(0, "gname").toString(), "Архів");
    EXPECT_EQ(archived.Value(0, "arch").toString(), "1");

    const Rows visits = PatientSearch(db, kSearchTreatment, "пломб", {});
    ASSERT_EQ(visits.Count(), 3);
    QList<QDate> days;
    // For visit searches the inf column holds the visit date as a date number.
    for (int r = 0; r < visits.Count(); ++r) days << DateOfNumber(visits.Value(r, "inf").toDouble());
    // Pid 1's two visits may come in either order, so only their presence is checked; pid 2's
    // visit comes last by name.
    EXPECT_TRUE(days.contains(QDate(2007, 4, 2)) && days.contains(QDate(2007, 4, 9)));
    EXPECT_EQ(days.last(), QDate(2007, 5, 1));

    // For plan searches inf holds the plan text; pid 2 is archived, hence Архів.
    const Rows plan = PatientSearch(db, kSearchPlan, "46", {});
    ASSERT_EQ(plan.Count(), 1);
    EXPECT_EQ(plan.Value(0, "inf").toString(), "Коронка 46");
    EXPECT_EQ(plan.Value(0, "gname").toString(), "Архів");
}

// The place names are indexed by the search place constants, and the info column title depends on
// the place.
TEST(PatientSearchNamesTest, PlacesAndTitles) {
    ASSERT_EQ(SearchPlaceNames().size(), kSearchPlaceCount);
    EXPECT_EQ(SearchPlaceNames().at(kSearchTreatment), "Лікуванні");
    EXPECT_EQ(SearchInfoTitle(kSearchName), "Коментар");
    EXPECT_EQ(SearchInfoTitle(kSearchComplaints), "Дата відвідування");
    EXPECT_EQ(SearchInfoTitle(kSearchPlan), "План лікування");
}

// Instantiates the parameterised search tests once per engine.
ORVEX_ON_EVERY_ENGINE(PatientSearchTest);

}  // namespace
}  // namespace orvex
