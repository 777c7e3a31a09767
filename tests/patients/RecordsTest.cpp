/*
 * Checks the plan and reference-book helpers declared in Records.h on the program folder's
 * data/data.base, opened in SetUp. Plan rows are inserted for patient 1 with five types, one empty
 * and one repeated. Reference rows are flagged as firms or not.
 */
#include <gtest/gtest.h>

#include "core/db/Database.h"
#include "patients/Records.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

class RecordsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        db.Open(Path("data/data.base"));
    }
    Database db;
};

// PlanTypes drops the empty type and the repeat and sorts the rest.
TEST_F(RecordsTest, PlanTypesAreTheUsedOnesInOrder) {
    for (const char* type : {"Ортопедія", "", "Терапія", "Ортопедія", "Гігієна"})
        db.Exec(QStringLiteral("INSERT INTO [plan](dat,pid,typ,ptext) VALUES(#4/2/2007#,1,\"%1\",\"x\")")
                    .arg(QString::fromUtf8(type)));
    EXPECT_EQ(PlanTypes(db), QStringList({"Гігієна", "Ортопедія", "Терапія"}));
    EXPECT_EQ(db.Query(PlanListSql(1)).Count(), 5);
    EXPECT_EQ(db.Query(PlanListSql(2)).Count(), 0);
    EXPECT_EQ(PlanTypeFilter(QStringLiteral("Ортопедія")), "typ='Ортопедія'");
    EXPECT_EQ(PlanTypeFilter(QStringLiteral("it's")), "typ='it''s'");
    // The date is written day.month.year with leading zeros.
    EXPECT_EQ(PlanDeleteQuestion(QDate(2007, 4, 2)), "Ви дійсно бажаєте видалити план на 02.04.2007 ?");
}

TEST_F(RecordsTest, FirmsAndColleaguesNeverMix) {
    db.Exec(QStringLiteral("INSERT INTO dov(name,firma) VALUES(\"Дентал Лаб\",True)"));
    db.Exec(QStringLiteral("INSERT INTO dov(name,firma) VALUES(\"Бойко Іван\",False)"));
    db.Exec(QStringLiteral("INSERT INTO dov(name,firma) VALUES(\"Альфа\",True)"));
    // The firma flag splits the rows: two firms listed by name, so the later-inserted one comes
    // first, and one colleague.
    const Rows firms = db.Query(ReferenceListSql(true));
    const Rows colleagues = db.Query(ReferenceListSql(false));
    ASSERT_EQ(firms.Count(), 2);
    EXPECT_EQ(firms.Value(0, QStringLiteral("name")), "Альфа");
    ASSERT_EQ(colleagues.Count(), 1);
    EXPECT_EQ(colleagues.Value(0, QStringLiteral("name")), "Бойко Іван");
}

}  // namespace
}  // namespace orvex
