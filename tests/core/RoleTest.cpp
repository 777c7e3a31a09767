/*
 * Checks how WorkstationRole reads the NETWORK and SERVER lines of the workstation settings file.
 * The role is Server only when NETWORK=1 and SERVER=1, Client when NETWORK=1 and SERVER is
 * anything else or absent, and StandAlone in every other case, including a missing file. When a
 * key appears twice, its first line counts.
 */
#include "core/Role.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/Paths.h"
#include "core/TextFile.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

using RoleTest = test::ProgramFolderTest;

TEST_F(RoleTest, NetworkAndServerLinesGiveTheRole) {
    const struct {
        const char* what;
        QStringList settings;
        Role role;
    } cases[] = {
        {"shipped", {"NETWORK=0", "SERVER=0"}, Role::StandAlone},
        {"empty file", {}, Role::StandAlone},
        {"server without network", {"NETWORK=0", "SERVER=1"}, Role::StandAlone},
        {"network not 1", {"NETWORK=2", "SERVER=1"}, Role::StandAlone},
        {"network empty", {"NETWORK=", "SERVER=1"}, Role::StandAlone},
        {"server", {"SERVER=1", "NETWORK=1"}, Role::Server},
        {"client", {"NETWORK=1", "SERVER=0"}, Role::Client},
        {"client without a server line", {"NETWORK=1"}, Role::Client},
        {"client with an empty server line", {"NETWORK=1", "SERVER="}, Role::Client},
        {"client with another server value", {"NETWORK=1", "SERVER=2"}, Role::Client},
        {"the first of two lines counts", {"NETWORK=1", "SERVER=1", "SERVER=0", "NETWORK=0"}, Role::Server},
    };
    for (const auto& c : cases) {
        // Each case rewrites the whole file, so no line from an earlier case is left in it.
        WriteTextLines(WorkstationSettingsPath(), c.settings);
        EXPECT_EQ(WorkstationRole(), c.role) << c.what;
    }
    // With the file gone the role reads as StandAlone, not as an error.
    ASSERT_TRUE(QFile::remove(WorkstationSettingsPath()));
    EXPECT_EQ(WorkstationRole(), Role::StandAlone) << "no settings file";
}

}  // namespace
}  // namespace orvex
