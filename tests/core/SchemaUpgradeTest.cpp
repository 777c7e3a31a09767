/*
 * Runs UpgradeSchema on each engine in test::kEngines, named File and Server. Before each upgrade,
 * Drop takes the database back to an older layout. The tests check that missing columns, the plan
 * table and its index come back with their defaults, and that a second upgrade succeeds. They also
 * check that a layout which has medit but lacks vedit is left alone, and that a workstation with
 * the Client role changes nothing.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/SchemaUpgrade.h"
#include "core/TextFile.h"
#include "core/db/Database.h"
#include "support/Engines.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

// The upgrade runs the same statements on the embedded file and on a server database.
class SchemaUpgradeTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<Engine> {
protected:
    // Opens db on the engine under test and adds one user, so the defaults of columns added later
    // can be read back from an existing row.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ORVEX_OPEN_ON(server, GetParam(), db, Path("data/data.base"));
        db.Exec(QStringLiteral("INSERT INTO users(uname,upass) VALUES(\"Лікар\",\"\")"));
    }
    // Takes the database back to an older layout, as another tool would, on a connection of its own
    // (the program's connection watches its tables with triggers, which a dropped column would break).
    void Drop(const QStringList& statements) {
        // On the server engine the old layout is made through db's own connection.
        if (db.engine() != Engine::SQLite) {
            for (const QString& s : statements) db.ExecNative(s);
            return;
        }
        // Reopening afterwards gives db a connection that reads the file as the raw statements
        // left it.
        db.Close();
        sqlite3* raw = nullptr;
        // ASSERT_EQ in a void helper returns at once, so a file that cannot be opened stops the
        // case before any statement runs.
        ASSERT_EQ(sqlite3_open(Path("data/data.base").toUtf8().constData(), &raw), SQLITE_OK);
        for (const QString& s : statements)
            EXPECT_EQ(sqlite3_exec(raw, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
                << s.toStdString();
        sqlite3_close(raw);
        db.Open(Path("data/data.base"));
    }
    bool HasColumn(const char* table, const char* column) {
        return db.Columns(QString::fromLatin1(table)).contains(QString::fromLatin1(column));
    }
    // Looks up the index in the engine's own catalogue: sqlite_master for the file, pg_indexes for
    // the server. It counts the index as present only for exactly one row.
    bool HasIndex(const QString& name) {
        return db
                   .QueryNative(db.engine() == Engine::SQLite
                                    ? QStringLiteral("SELECT name FROM sqlite_master WHERE name=?")
                                    : QStringLiteral("SELECT indexname FROM pg_indexes WHERE indexname=?"),
                                {name})
                   .Count() == 1;
    }

    test::EngineDatabase server;
    Database db;
};

TEST_P(SchemaUpgradeTest, OldDatabaseGetsEveryMissingItem) {
    Drop({"ALTER TABLE users DROP COLUMN medit", "ALTER TABLE users DROP COLUMN vedit",
          "ALTER TABLE users DROP COLUMN pvis", "DROP TABLE plan", "ALTER TABLE pac DROP COLUMN posada"});
    // The user row inserted in SetUp gets its columns back with defaults of 0, 0 and 1.
    UpgradeSchema(db);

    for (const char* column : {"medit", "vedit", "pvis"}) EXPECT_TRUE(HasColumn("users", column)) << column;
    EXPECT_TRUE(HasColumn("pac", "posada"));
    const Rows user = db.Query(QStringLiteral("SELECT medit, vedit, pvis FROM users"));
    EXPECT_EQ(user.Value(0, "medit").toInt(), 0);
    EXPECT_EQ(user.Value(0, "vedit").toInt(), 0);
    EXPECT_EQ(user.Value(0, "pvis").toInt(), 1);

    // The new plan table takes rows as the treatment plan writes them, numbering them itself.
    db.Exec(QStringLiteral(
        "INSERT INTO [plan](dat,pid,typ,ptext) VALUES(#4/2/2007#,7,\"Терапія\",\"16 - пломба\")"));
    const Rows plan = db.Query(QStringLiteral("SELECT * FROM [plan] WHERE [plan].[pid]=7"));
    ASSERT_EQ(plan.Count(), 1);
    EXPECT_EQ(plan.Value(0, "plid").toInt(), 1);
    EXPECT_TRUE(HasIndex(QStringLiteral("pidindex")));

    // Only a normal return is expected: the upgrade must not try to add items that are already
    // there.
    UpgradeSchema(db);  // a second start finds nothing to do
}

TEST_P(SchemaUpgradeTest, TableWithMeditGetsNoVeditTest) {
    // Only vedit is dropped and medit stays, and in that case the upgrade does not add vedit back.
    Drop({"ALTER TABLE users DROP COLUMN vedit"});
    UpgradeSchema(db);
    EXPECT_FALSE(HasColumn("users", "vedit"));
}

TEST_P(SchemaUpgradeTest, NetworkClientNeverAltersTheDatabase) {
    const struct {
        const char* what;
        QStringList settings;
        bool upgraded;
    } cases[] = {
        {"client", {"NETWORK=1", "SERVER=0"}, false},
        {"client without a server line", {"NETWORK=1"}, false},
        {"client with another server value", {"NETWORK=1", "SERVER=2"}, false},
        {"server", {"NETWORK=1", "SERVER=1"}, true},
        {"stand-alone with a server line", {"NETWORK=0", "SERVER=0"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The role in this file decides whether the upgrade may run. The three client rows match
        // the Client cases of the role test.
        WriteTextLines(Path("config/sdata.opt"), c.settings);
        // Brings back the old layout only after a case that did upgrade, so every case starts
        // without pvis and without plan.
        if (HasColumn("users", "pvis")) Drop({"ALTER TABLE users DROP COLUMN pvis", "DROP TABLE plan"});
        UpgradeSchema(db);
        EXPECT_EQ(HasColumn("users", "pvis"), c.upgraded);
        EXPECT_EQ(db.Tables().contains(QStringLiteral("plan")), c.upgraded);
    }
}

// The suffix names the instances File for the embedded engine and Server for the other.
INSTANTIATE_TEST_SUITE_P(Engines, SchemaUpgradeTest, ::testing::ValuesIn(test::kEngines),
                         [](const ::testing::TestParamInfo<Engine>& tested) {
                             return tested.param == Engine::SQLite ? std::string("File") : std::string("Server");
                         });

}  // namespace
}  // namespace orvex
