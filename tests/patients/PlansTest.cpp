/*
 * Checks the plan helpers on a test database: the plan types in use, the per-patient plan
 * statement, the type filter text and the deletion question.
 */
#include <gtest/gtest.h>

#include "patients/Plans.h"
#include "support/DatabaseFolder.h"

namespace orvex {
namespace {

using PlansTest = test::DatabaseFolderTest;

TEST_F(PlansTest, PlanTypesAreTheUsedOnesInOrder) {
    for (const char* type : {"Ортопедія", "", "Терапія", "Ортопедія", "Гігієна"})
        db.Exec(QStringLiteral("INSERT INTO [plan](dat,pid,typ,ptext) VALUES(#4/2/2007#,1,\"%1\",\"x\")")
                    .arg(QString::fromUtf8(type)));
    // Types come back distinct, sorted and without the empty one.
    EXPECT_EQ(PlanTypes(db), QStringList({"Гігієна", "Ортопедія", "Терапія"}));
    EXPECT_EQ(db.Query(PlanListSql(1)).Count(), 5);
    EXPECT_EQ(db.Query(PlanListSql(2)).Count(), 0);
    EXPECT_EQ(PlanTypeFilter(QStringLiteral("Ортопедія")), "typ='Ортопедія'");
    // A single quote inside the type is doubled within the quoted literal.
    EXPECT_EQ(PlanTypeFilter(QStringLiteral("it's")), "typ='it''s'");
    EXPECT_EQ(PlanDeleteQuestion(QDate(2007, 4, 2)), "Ви дійсно бажаєте видалити план на 02.04.2007 ?");
}

}  // namespace
}  // namespace orvex
