/*
 * Opens the program folder's shipped database once the base fixture's setup has passed, and runs a
 * fixture's seed statements in order.
 */
#include "support/DatabaseFolder.h"

namespace orvex::test {

void DatabaseFolderTest::SetUp() {
    ProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    db.Open(Path("data/data.base"));
}

void DatabaseFolderTest::Seed(std::initializer_list<const char*> statements) {
    for (const char* sql : statements) db.Exec(QString::fromUtf8(sql));
}

}  // namespace orvex::test
