/*
 * Checks how the path helpers derive every folder and file from the program folder, which paths
 * count as usable, how the workstation settings send the photo and config folders to a shared
 * network folder, and how the running lock behaves. The path helpers keep state:
 * OverrideProgramFolder moves the root for every helper, and InitPaths must run after the
 * workstation file changes before PhotoFolder, ConfigFolder and PracticeSettingsPath reflect it.
 * Every folder the helpers return ends in '/'.
 */
#include "core/Paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

#include "core/RunningLock.h"
#include "core/TextFile.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

using PathsTest = test::ProgramFolderTest;

TEST_F(PathsTest, FoldersAndFilesHangOffTheProgramFolder) {
    const QString root = Folder();
    EXPECT_EQ(ProgramFolder(), root);
    EXPECT_EQ(LocalConfigFolder(), root + "config/");
    EXPECT_EQ(WorkstationSettingsPath(), root + "config/sdata.opt");
    EXPECT_EQ(LocalDatabasePath(), root + "data/data.base");
    EXPECT_EQ(DefaultBackupFolder(), root + "bkp/");
    EXPECT_EQ(ReportProjectPath(), root + "config/reports/");
    EXPECT_EQ(LanguagePath(), root + "config/ukr.lng");
    // The shipped workstation file is stand-alone.
    EXPECT_EQ(ConfigFolder(), root + "config/");
    EXPECT_EQ(PracticeSettingsPath(), root + "config/net.opt");
    EXPECT_EQ(PhotoFolder(), root + "photo/");

    // The override is given without a trailing slash and ProgramFolder adds one; an empty override
    // falls back to the application's own folder.
    OverrideProgramFolder(Folder() + "data");
    EXPECT_EQ(ProgramFolder(), root + "data/");
    OverrideProgramFolder({});
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath() + u'/');
}

TEST_F(PathsTest, UsableMeansAbsoluteAndPresent) {
    struct Case {
        QString path;
        bool folder;
        bool file;
    };
    // Only absolute paths can be usable: empty and relative paths fail even when they exist under
    // the working folder, and a path that starts with two backslashes fails even when it names a
    // real folder. A folder path never counts as a file, and a file path never counts as a folder.
    const Case cases[] = {
        {Folder(), true, false},
        {Folder() + "config", true, false},
        {Folder() + "config/sdata.opt", false, true},
        {Folder() + "config/absent.opt", false, false},
        {Folder() + "absent/", false, false},
        {"", false, false},
        {"config", false, false},
        {"config/sdata.opt", false, false},
        {"\\\\" + Folder(), false, false},
        {"\\\\server\\share\\data\\data.base", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderUsable(c.path), c.folder) << c.path.toStdString();
        EXPECT_EQ(FileUsable(c.path), c.file) << c.path.toStdString();
    }
}

TEST_F(PathsTest, NetworkClientFindsTheSharedFolderBesideTheDatabase) {
    const QString share = Folder() + "share/";
    ASSERT_TRUE(QDir().mkpath(share + "data"));
    const QString local = Folder();
    struct Case {
        const char* what;
        QStringList settings;
        QString photo;
        QString config;
    };
    // The share is used only when NETWORK=1, SERVER is not 1 (a missing SERVER counts as a
    // client), NETBASE contains "data/data.base" with that exact letter case, and the folder
    // before it exists. The config folder moves too only when NETOPT=1. The text is cut at the
    // first "data/data.base", so ".../share/data/data.base/data/data.base" still leads to share/.
    const Case cases[] = {
        {"stand-alone",
         {"NETWORK=0", "NETBASE=" + share + "data/data.base", "NETOPT=1"},
         local + "photo/",
         local + "config/"},
        {"server",
         {"NETWORK=1", "SERVER=1", "NETBASE=" + share + "data/data.base", "NETOPT=1"},
         local + "photo/",
         local + "config/"},
        {"client",
         {"NETWORK=1", "SERVER=0", "NETBASE=" + share + "data/data.base", "NETOPT=0"},
         share + "photo/",
         local + "config/"},
        {"client sharing settings",
         {"NETWORK=1", "NETBASE=" + share + "data/data.base", "NETOPT=1"},
         share + "photo/",
         share + "config/"},
        {"first occurrence",
         {"NETWORK=1", "NETBASE=" + share + "data/data.base/data/data.base", "NETOPT=1"},
         share + "photo/",
         share + "config/"},
        {"no data/data.base",
         {"NETWORK=1", "NETBASE=" + share + "data.base", "NETOPT=1"},
         local + "photo/",
         local + "config/"},
        {"letter case differs",
         {"NETWORK=1", "NETBASE=" + share + "Data/data.base", "NETOPT=1"},
         local + "photo/",
         local + "config/"},
        {"share missing",
         {"NETWORK=1", "NETBASE=" + Folder() + "gone/data/data.base", "NETOPT=1"},
         local + "photo/",
         local + "config/"},
        {"two backslashes",
         {"NETWORK=1", "NETBASE=\\\\" + share + "data/data.base", "NETOPT=1"},
         local + "photo/",
         local + "config/"},
        {"empty file", {}, local + "photo/", local + "config/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTextLines(WorkstationSettingsPath(), c.settings);
        // InitPaths re-reads the workstation file written just above; without it, the folders
        // would stay as the previous case left them.
        InitPaths();
        EXPECT_EQ(PhotoFolder(), c.photo);
        EXPECT_EQ(ConfigFolder(), c.config);
        // The practice settings file always sits in whichever config folder was chosen, local or
        // shared.
        EXPECT_EQ(PracticeSettingsPath(), c.config + "net.opt");
    }
}

// A second program of the same folder finds the lock taken; one that ended without removing it
// leaves it free; without a data folder the start goes on.
TEST_F(PathsTest, RunningLockKeepsASecondProgramOfTheFolderOut) {
    // The lock file lives in the data folder, so every program started from this folder contends
    // for the same lock.
    EXPECT_EQ(RunningLockPath(), Path("data/Orvex.lock"));
    {
        QLockFile first(RunningLockPath());
        ASSERT_EQ(TakeRunningLock(first), RunningLock::Taken);
        QLockFile second(RunningLockPath());
        EXPECT_EQ(TakeRunningLock(second), RunningLock::HeldByAnother);
    }
    // Writes a lock in QLockFile's pid, application name and host form for this machine, with a
    // process id that no running process is expected to have, so the lock is taken as stale.
    test::WriteFile(RunningLockPath(), "999999999\nOrvex\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    QLockFile afterCrash(RunningLockPath());
    EXPECT_EQ(TakeRunningLock(afterCrash), RunningLock::Taken);
    // Unlocking removes the lock file before the data folder is deleted below.
    afterCrash.unlock();

    QDir(Path("data")).removeRecursively();
    QLockFile nowhere(RunningLockPath());
    // With no data folder, no lock file can be made; this yields Unavailable, a result distinct
    // from HeldByAnother.
    EXPECT_EQ(TakeRunningLock(nowhere), RunningLock::Unavailable);
}

}  // namespace
}  // namespace orvex
