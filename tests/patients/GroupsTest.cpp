/*
 * Checks the patient-group functions against a test database: numbering new groups, adding,
 * renaming and deleting them, and moving patients between groups. Groups live in the groups table
 * by gid, and a patient's group is the arch column of pac. The tests therefore insert rows
 * directly and compare what the functions return or leave behind. The fixture supplies an ordinary
 * doctor numbered 1 and the administrator with every right. It also has helpers that insert bare
 * patient rows and read back each patient's arch in pid order.
 */
#include <gtest/gtest.h>

#include "core/db/Database.h"
#include "patients/Groups.h"
#include "support/DatabaseFolder.h"

namespace orvex {
namespace {

class GroupsTest : public test::DatabaseFolderTest {
protected:
    // Calls the base SetUp first, then fills in the two users. The administrator gets every right,
    // so its moves and group list are not limited by uid.
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        doctor.number = 1;
        admin.number = CurrentUser::kAdministrator;
        admin.rights = Rights::All();
    }
    // Names are built from the pid, so each row is distinct; arch is the group the move tests
    // start from.
    void AddPatient(int pid, int uid, int arch) {
        db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid,arch) VALUES(%1,\"П%1\",%2,%3)")
                    .arg(pid)
                    .arg(uid)
                    .arg(arch));
    }
    // Ordering by pid makes the list line up with pids 1 to 4 as inserted in the move test.
    QList<int> Arch() {
        const Rows rows = db.Query(QStringLiteral("SELECT arch FROM pac ORDER BY pid"));
        QList<int> arch;
        for (int r = 0; r < rows.Count(); ++r) arch.append(rows.Value(r, 0).toInt());
        return arch;
    }

    CurrentUser doctor, admin;
};

// The next number is one above the largest gid, never below 3, and goes back to 3 once the largest
// is the top of the int range. Traces: {2} gives 2+1=3; {1} gives 2, raised to 3; {-5} is raised
// to 3.
TEST_F(GroupsTest, NewGroupsAreNumberedFromThreeOnAfterTheLargest) {
    const struct {
        QList<qint64> existing;
        int next;
    } cases[] = {
        {{}, 3},
        {{3, 7}, 8},
        {{2}, 3},
        {{1}, 3},                      // below the user groups' range
        {{2147483646}, 2147483647},
        {{2147483647}, 3},             // the largest number a group can have: start again
        {{-5}, 3},
    };
    for (const auto& c : cases) {
        // The table is emptied per case so rows of an earlier case cannot change the largest
        // number.
        db.Exec(QStringLiteral("DELETE FROM groups"));
        for (qint64 gid : c.existing)
            db.Exec(QStringLiteral("INSERT INTO groups(gid,gname) VALUES(%1,\"g\")").arg(gid));
        // Printing the count of existing gids tells the failing case apart.
        EXPECT_EQ(NextGroupNumber(db), c.next) << c.existing.size();
    }
}

TEST_F(GroupsTest, GroupsAreAddedRenamedAndDeletedWithTheirNamesAsTyped) {
    // With no user groups yet, the first two additions get 3 and 4; the double quotes in the name
    // are kept as typed.
    EXPECT_EQ(AddGroup(db, QStringLiteral("Ортодонтія \"діти\"")), 3);
    EXPECT_EQ(AddGroup(db, QStringLiteral("Імпланти")), 4);
    QList<GroupItem> items = GroupItems(db);
    // Three standard items come first, so the user groups sit at positions 3 and 4.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[3].caption, "Ортодонтія \"діти\"");
    // GroupNumberOf maps a list position to the arch value a move targets: a user group gives its
    // gid, the general item 0 and the archive 1.
    EXPECT_EQ(GroupNumberOf(items, 4), 4);
    EXPECT_EQ(GroupNumberOf(items, 0), 1);  // "Усі" moves as the archive
    EXPECT_EQ(GroupNumberOf(items, 1), 0);
    EXPECT_EQ(GroupNumberOf(items, 2), 1);
    // Numbers up to 2 are standard groups; 3 and above belong to users.
    EXPECT_FALSE(IsUserGroup(2));
    EXPECT_TRUE(IsUserGroup(3));

    // Duplicates are found ignoring letter case, the standard names and the unchanged one included.
    for (const char* taken : {"загальна", "ІМПЛАНТИ", "Імпланти", "усі", "архів"})
        EXPECT_TRUE(GroupNameTaken(items, QString::fromUtf8(taken))) << taken;
    // A prefix of a taken name is not itself taken.
    EXPECT_FALSE(GroupNameTaken(items, QStringLiteral("Імплант")));

    // A trailing single quote must survive the update and read back unchanged.
    RenameGroup(db, 4, QStringLiteral("Хірургія'"));
    EXPECT_EQ(GroupItems(db)[4].caption, "Хірургія'");

    AddPatient(1, 2, 4);  // another doctor's patient still keeps the group
    EXPECT_EQ(GroupPatientCount(db, 4), 1);
    EXPECT_EQ(GroupPatientCount(db, 3), 0);
    // Group 3 holds no patients; after it goes, the list has the three standard items and group 4.
    DeleteGroup(db, 3);
    EXPECT_EQ(GroupItems(db).size(), 4);
}

// Rows are pid, uid, arch. The doctor moving group 0 to 1 reaches only pids 1 and 4: pid 2 has uid
// 2 and pid 3 is already in 1, so 2 are moved.
TEST_F(GroupsTest, ADoctorMovesOnlyHisOwnPatientsTheAdministratorEverybodys) {
    AddPatient(1, 1, 0);
    AddPatient(2, 2, 0);
    AddPatient(3, 1, 1);
    AddPatient(4, 1, 0);
    EXPECT_EQ(MoveGroup(db, 0, 1, doctor), 2);
    EXPECT_EQ(Arch(), QList<int>({1, 0, 1, 1}));
    // The administrator moves everyone in group 1 whatever the uid, pids 1, 3 and 4, so 3.
    EXPECT_EQ(MoveGroup(db, 1, 5, admin), 3);
    EXPECT_EQ(Arch(), QList<int>({5, 0, 5, 5}));
    // MovePatient takes no user and moves the single patient, here the other doctor's.
    MovePatient(db, 2, 5);
    EXPECT_EQ(Arch(), QList<int>({5, 5, 5, 5}));

    // The lists show what the user may see.
    EXPECT_EQ(db.Query(GroupListSql(doctor)).Count(), 3);
    // The doctor sees only his three uid-1 patients; the administrator sees all four.
    EXPECT_EQ(db.Query(GroupListSql(admin)).Count(), 4);
    // The group list statement returns exactly these columns in this order.
    EXPECT_EQ(db.Query(GroupListSql(doctor)).columns, QStringList({"arch", "pid", "pname"}));
}

}  // namespace
}  // namespace orvex
