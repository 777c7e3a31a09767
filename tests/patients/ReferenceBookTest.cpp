/*
 * Checks that the reference-book statement lists firms and colleagues apart, firms in name order,
 * on a seeded test database.
 */
#include <gtest/gtest.h>

#include "patients/ReferenceBook.h"
#include "support/DatabaseFolder.h"

namespace orvex {
namespace {

using ReferenceBookTest = test::DatabaseFolderTest;

TEST_F(ReferenceBookTest, FirmsAndColleaguesNeverMix) {
    Seed({"INSERT INTO dov(name,firma) VALUES(\"Дентал Лаб\",True)",
          "INSERT INTO dov(name,firma) VALUES(\"Бойко Іван\",False)",
          "INSERT INTO dov(name,firma) VALUES(\"Альфа\",True)"});
    // true selects the rows flagged as firms, false the rest.
    const Rows firms = db.Query(ReferenceListSql(true));
    const Rows colleagues = db.Query(ReferenceListSql(false));
    ASSERT_EQ(firms.Count(), 2);
    EXPECT_EQ(firms.Value(0, QStringLiteral("name")), "Альфа");
    ASSERT_EQ(colleagues.Count(), 1);
    EXPECT_EQ(colleagues.Value(0, QStringLiteral("name")), "Бойко Іван");
}

}  // namespace
}  // namespace orvex
