/*
 * Checks reading and writing of the practice settings file and the workstation options, and the
 * card counter kept in the opt table. Both Write methods rewrite the keys they know in place and
 * keep every other line, including lines that are not key=value pairs. Known keys that were absent
 * are appended after the existing lines in a fixed order. The card counter tests add a trigger
 * that logs every UPDATE on opt, so a write that only repeats the stored value can still be
 * counted.
 */
#include "core/PracticeSettings.h"

#include <gtest/gtest.h>

#include "core/Paths.h"
#include "core/TextFile.h"
#include "core/db/Database.h"
#include "support/DatabaseFolder.h"

namespace orvex {
namespace {

using PracticeSettingsTest = test::ProgramFolderTest;

TEST_F(PracticeSettingsTest, WriteRewritesItsKeysInPlaceAndKeepsTheRest) {
    // The third line has no '=', and F20OBL and F20HW are keys PracticeSettings does not handle;
    // all three must survive Write unchanged.
    WriteTextLines(PracticeSettingsPath(),
                   {"F20OBL=4", "ZAKLAD=Усмішка", "Кабінет №2 — не параметр", "FORMULA_TYPE=0", "F20HW=x"});
    PracticeSettings practice = PracticeSettings::Read();
    EXPECT_EQ(practice.zaklad, "Усмішка");
    EXPECT_EQ(practice.formulaType, 0);
    // A missing number reads as 0 and a missing text as a null QString.
    EXPECT_EQ(practice.maxWorkPlaces, 0) << "absent";
    EXPECT_EQ(practice.director, QString());

    practice.formulaType = 1;
    practice.maxWorkPlaces = 3;
    practice.zaklad = QStringLiteral("Клініка «Єва»");
    practice.director = QStringLiteral("Бойко І. П.");
    practice.zkpo = QStringLiteral("1234567");
    practice.Write();
    // ZAKLAD and FORMULA_TYPE change in their own lines; the four absent keys follow in the order
    // MAX_WORK_PLACES, DIRECTOR, ZKPO, EDRPOU, and EDRPOU is written empty although it was never
    // set.
    EXPECT_EQ(
        ReadTextLines(PracticeSettingsPath()),
        QStringList({"F20OBL=4", "ZAKLAD=Клініка «Єва»", "Кабінет №2 — не параметр", "FORMULA_TYPE=1",
                     "F20HW=x", "MAX_WORK_PLACES=3", "DIRECTOR=Бойко І. П.", "ZKPO=1234567", "EDRPOU="}));

    const PracticeSettings again = PracticeSettings::Read();
    EXPECT_EQ(again.formulaType, 1);
    EXPECT_EQ(again.maxWorkPlaces, 3);
    EXPECT_EQ(again.zaklad, practice.zaklad);
    EXPECT_EQ(again.director, practice.director);
    EXPECT_EQ(again.zkpo, practice.zkpo);
    EXPECT_EQ(again.edrpou, QString());
}

TEST_F(PracticeSettingsTest, WorkstationOptionsLeaveTheNetworkLinesAlone) {
    WriteTextLines(WorkstationSettingsPath(),
                   {"NETWORK=1", "SERVER=0", "NETOPT=1", "BACKUPCNT=сім", "ADM=abc"});
    WorkstationOptions options = WorkstationOptions::Read();
    EXPECT_TRUE(options.netOpt);
    EXPECT_EQ(options.backupCount, 0) << "not a number";
    EXPECT_EQ(options.backupPath, QString());

    options.netOpt = false;
    options.backupCount = 12;
    options.backupPath = QStringLiteral("/srv/archive");
    options.Write();
    // NETOPT becomes 0 in its own line and BACKUPCNT is overwritten; BACKUPPATH was absent, so it
    // is appended at the end.
    EXPECT_EQ(ReadTextLines(WorkstationSettingsPath()),
              QStringList({"NETWORK=1", "SERVER=0", "NETOPT=0", "BACKUPCNT=12", "ADM=abc",
                           "BACKUPPATH=/srv/archive"}));
    const WorkstationOptions again = WorkstationOptions::Read();
    EXPECT_FALSE(again.netOpt);
    EXPECT_EQ(again.backupCount, 12);
    EXPECT_EQ(again.backupPath, "/srv/archive");
}

class CardCounterTest : public test::DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        // Every rewrite of the counter row is logged, so a write that only repeats the value shows.
        db.ExecNative(QStringLiteral("CREATE TABLE optlog (cn INTEGER)"));
        db.ExecNative(QStringLiteral(
            "CREATE TRIGGER opt_written AFTER UPDATE ON opt BEGIN INSERT INTO optlog VALUES (new.cn); END"));
    }
    int Writes() { return db.Query(QStringLiteral("SELECT cn FROM optlog")).Count(); }
};

TEST_F(CardCounterTest, SetWritesOnlyANewCardNumber) {
    // Traced: 1 equals the stored 1, so there is no write; 1300 writes; 1300 again is a repeat; 0
    // and -5 are ignored, leaving 1300 with one write; 3000000000 is written, making two.
    // Non-positive numbers and repeats of the stored value never reach the database, and a value
    // beyond the int range is stored whole.
    ASSERT_EQ(CardCounter(db), 1) << "the shipped counter";
    const struct {
        qlonglong next;
        qlonglong stored;
        int writes;
    } cases[] = {
        {1, 1, 0},    {1300, 1300, 1}, {1300, 1300, 1},
        {0, 1300, 1}, {-5, 1300, 1},   {3000000000LL, 3000000000LL, 2},  // past the int range
    };
    for (const auto& c : cases) {
        SetCardCounter(db, c.next);
        EXPECT_EQ(CardCounter(db), c.stored) << c.next;
        EXPECT_EQ(Writes(), c.writes) << c.next;
    }
    // A NULL counter reads as nullopt, and SetCardCounter then writes 7 into the existing row;
    // once the row is deleted, the counter reads as nullopt again.
    db.ExecNative(QStringLiteral("UPDATE opt SET cn=NULL"));
    EXPECT_EQ(CardCounter(db), std::nullopt);
    SetCardCounter(db, 7);
    EXPECT_EQ(CardCounter(db), 7);
    db.ExecNative(QStringLiteral("DELETE FROM opt"));
    EXPECT_EQ(CardCounter(db), std::nullopt);
}

TEST_F(CardCounterTest, NextFreeNumberFollowsTheHighestCard) {
    // With no patients the proposal is 1; otherwise it is the highest pid plus one, whatever the
    // insert order, so 830 and 12 give 831.
    EXPECT_EQ(NextFreeCardNumber(db), 1) << "no patients";
    db.Exec(QStringLiteral("INSERT INTO pac(pid,pname) VALUES(830,\"Коваль\")"));
    db.Exec(QStringLiteral("INSERT INTO pac(pid,pname) VALUES(12,\"Бондар\")"));
    EXPECT_EQ(NextFreeCardNumber(db), 831);
    EXPECT_EQ(CardCounter(db), 1) << "only proposed";
}

}  // namespace
}  // namespace orvex
