#pragma once

#include <initializer_list>

#include "core/db/Database.h"
#include "support/ProgramFolder.h"

namespace orvex::test {

// A fresh program folder with its shipped database open in `db`.
class DatabaseFolderTest : public ProgramFolderTest {
protected:
    void SetUp() override;

    // Runs the statements (Jet SQL, UTF-8) in order: a fixture's rows.
    void Seed(std::initializer_list<const char*> statements);

    Database db;
};

}  // namespace orvex::test
