// The daily copy of a database on the server, on the executable's test cluster.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <algorithm>
#include <vector>

#include "core/Backup.h"
#include "core/Errors.h"
#include "core/FullBackup.h"
#include "core/Settings.h"
#include "core/db/Database.h"
#include "support/Archive.h"
#include "support/Engines.h"
#include "support/ProgramFolder.h"
#include "support/ServerCluster.h"

namespace orvex {
namespace {

const QDate kDay(2007, 4, 2);

class BackupServerTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        ORVEX_OPEN_ON(holder, Engine::PostgreSQL, db, Path(QStringLiteral("data/data.base")));
        if (ServerTool(QStringLiteral("pg_dump")).isEmpty() || ServerTool(QStringLiteral("pg_restore")).isEmpty())
            GTEST_SKIP() << "skipped: pg_dump or pg_restore is missing";
        db.Exec(QStringLiteral("INSERT INTO pac (pid, pname) VALUES (901, \"Ґалаґан Їжак\")"));
    }
    void TearDown() override {
        qunsetenv("ORVEX_PG_BIN");
        test::ProgramFolderTest::TearDown();
    }
    QString Folder(const QString& name) const {
        const QString folder = Path(name);
        QDir().mkpath(folder);
        return folder;
    }
    static QStringList Files(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Restores a dump into a new empty database, where the practice's patient must be back with his
    // letters; that database's tables, sorted (none when it could not be made).
    QStringList RestoredTables(const QString& dump) {
        test::ServerCluster& cluster = test::ServerCluster::Get();
        const QString empty = cluster.NewDatabase(true);
        EXPECT_FALSE(empty.isEmpty()) << cluster.SkipReason().toStdString();
        if (empty.isEmpty()) return {};
        QProcess restore;
        restore.start(ServerTool(QStringLiteral("pg_restore")), {QStringLiteral("--no-owner"), QStringLiteral("-d"), empty, dump});
        EXPECT_TRUE(restore.waitForFinished(60000));
        EXPECT_EQ(restore.exitCode(), 0) << restore.readAllStandardError().toStdString();
        QStringList tables;
        {
            Database restored;
            restored.OpenServer(empty);
            EXPECT_EQ(restored.Query(QStringLiteral("SELECT pname FROM pac WHERE pid = 901")).Value(0, QStringLiteral("pname")),
                      QVariant(QStringLiteral("Ґалаґан Їжак")));
            tables = restored.Tables();
            tables.sort();
        }
        cluster.DropDatabase(empty.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0));
        return tables;
    }
    // Tools of which pg_dump is the given script and pg_restore the real one.
    QString FakeTools(const QByteArray& dumpScript) {
        const QString bin = Folder(QStringLiteral("fakebin"));
        const QString restore = ServerTool(QStringLiteral("pg_restore"));
        test::WriteFile(bin + QStringLiteral("/pg_dump"), "#!/bin/sh\n" + dumpScript + "\n");
        QFile::setPermissions(bin + QStringLiteral("/pg_dump"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::link(restore, bin + QStringLiteral("/pg_restore"));
        return bin;
    }

    test::EngineDatabase holder;
    Database db;
};

TEST_F(BackupServerTest, TheDaysDumpHoldsTheDatabaseAndTheOldestDumpsGo) {
    const QString folder = Folder(QStringLiteral("bkp"));
    for (const char* old : {"20070330.dump", "20070331.DUMP", "20070401.dump", "20070301.bkp"})
        test::WriteFile(folder + u'/' + QString::fromLatin1(old), "old");
    test::WriteFile(folder + QStringLiteral("/20070328.dump.part"), "cut off");

    ASSERT_TRUE(WriteServerDailyBackup(holder.ConnInfo(), folder, kDay, 2));
    EXPECT_EQ(Files(folder), (QStringList{QStringLiteral("20070301.bkp"), QStringLiteral("20070401.dump"),
                                          QStringLiteral("20070402.dump")}));

    // It restores into an empty database, rows and letters as they were.
    QStringList tables = db.Tables();
    tables.sort();
    EXPECT_EQ(RestoredTables(folder + QStringLiteral("/20070402.dump")), tables);
}

TEST_F(BackupServerTest, OnlyTheFirstWorkstationOfTheDayMakesTheCopy) {
    const QString first = Folder(QStringLiteral("first"));
    const QString second = Folder(QStringLiteral("second"));

    // While another workstation is making it, this one makes none.
    {
        Database other;
        other.OpenServer(holder.ConnInfo());
        other.QueryNative(QStringLiteral("SELECT pg_advisory_lock(?)"), {kServerBackupLock});
        EXPECT_FALSE(WriteServerDailyBackup(holder.ConnInfo(), second, kDay, 5));
        EXPECT_TRUE(Files(second).isEmpty());
        other.QueryNative(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kServerBackupLock});
    }

    EXPECT_TRUE(WriteServerDailyBackup(holder.ConnInfo(), first, kDay, 5));
    // The server remembers the day: a workstation starting later, with a folder of its own, and a
    // second start of the first one make no other copy.
    EXPECT_FALSE(WriteServerDailyBackup(holder.ConnInfo(), second, kDay, 5));
    EXPECT_FALSE(WriteServerDailyBackup(holder.ConnInfo(), first, kDay, 5));
    EXPECT_TRUE(Files(second).isEmpty());
    EXPECT_EQ(Files(first), QStringList{QStringLiteral("20070402.dump")});
    // The next day is a new day, for whichever starts first.
    EXPECT_TRUE(WriteServerDailyBackup(holder.ConnInfo(), second, kDay.addDays(1), 5));
    EXPECT_EQ(Files(second), QStringList{QStringLiteral("20070403.dump")});
    // The program's tables are as they were: the record of the days is not among them.
    EXPECT_FALSE(db.Tables().contains(QStringLiteral("daily_copy"), Qt::CaseInsensitive));
}

// pg_dump going wrong, as a stand-in tool: what it does and what the failure must say.
struct FailingDump {
    const char* name;
    QByteArray script;
    QString said;
};
const std::vector<FailingDump>& FailingDumps() {
    static const std::vector<FailingDump> cases = {
        {"the tool fails", "echo 'pg_dump: error: connection to server failed' >&2; exit 1",
         QStringLiteral("pg_dump: error: connection to server failed")},
        {"the tool writes no dump", "printf 'not a dump' > \"$4\"", QStringLiteral("pg_restore --list")},
    };
    return cases;
}

TEST_F(BackupServerTest, AFailedDumpRemovesNoOldCopyAndLeavesTheDayToTheNextStart) {
    const auto& cases = FailingDumps();
    const QString folder = Folder(QStringLiteral("bkp"));
    const QStringList old{QStringLiteral("20070330.dump"), QStringLiteral("20070331.dump")};
    for (const QString& name : old) test::WriteFile(folder + u'/' + name, "old");
    const QString real = ServerTool(QStringLiteral("pg_dump"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("ORVEX_PG_BIN", QFile::encodeName(FakeTools(c.script)));
        try {
            WriteServerDailyBackup(holder.ConnInfo(), folder, kDay, 1);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(c.said)) << e.text().toStdString();
        }
        EXPECT_EQ(Files(folder), old);

        // Said at start-up as the copy not made, never as done.
        WriteSetting(QStringLiteral("BACKUPPATH"), folder);
        WriteSettingInt(QStringLiteral("BACKUPCNT"), 1);
        try {
            MakeServerDailyBackup(holder.ConnInfo(), kDay);
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.Shown().startsWith(QStringLiteral("Резервну копію бази даних не зроблено: файл ")))
                << e.Shown().toStdString();
        }
        EXPECT_EQ(Files(folder), old);
        QDir(Path(QStringLiteral("fakebin"))).removeRecursively();
        qunsetenv("ORVEX_PG_BIN");
    }
    ASSERT_FALSE(real.isEmpty());
    EXPECT_TRUE(WriteServerDailyBackup(holder.ConnInfo(), folder, kDay, 1));
    EXPECT_EQ(Files(folder), QStringList{QStringLiteral("20070402.dump")});
}

TEST_F(BackupServerTest, NoServerIsAnErrorNotACopy) {
    const QString folder = Folder(QStringLiteral("bkp"));
    EXPECT_THROW(WriteServerDailyBackup(QStringLiteral("host=/nonexistent-orvex dbname=none connect_timeout=1"),
                                        folder, kDay, 3),
                 DbError);
    EXPECT_TRUE(Files(folder).isEmpty());
}


TEST_F(BackupServerTest, AFullBackupOnTheServerHoldsItsDumpInPlaceOfTheFile) {
    const QString photos = Folder(QStringLiteral("photo"));
    test::WriteFile(photos + QStringLiteral("/GDRN350.jpg"), QByteArray(3000, 'j'));
    QList<int> seen;
    const QString made = MakeServerFullBackup(Folder(QStringLiteral("out")) + QStringLiteral("/copy"), holder.ConnInfo(), photos,
                                              [&seen](int percent) { seen << percent; });
    EXPECT_EQ(made, QFileInfo(Path(QStringLiteral("out/copy.bkf"))).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out/copy"))));
    const QMap<QString, test::ArchiveEntry> entries = test::ReadArchive(made);
    // No database file that a reader could take for the practice's data.
    EXPECT_EQ(entries.keys(), (QStringList{QStringLiteral("GDRN350.jpg"), kServerDumpEntry}));
    EXPECT_TRUE(entries.value(kServerDumpEntry).bytes.startsWith("PGDMP"));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), 0);
    EXPECT_EQ(seen.last(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // The dump restores into an empty database with the practice's rows.
    const QString dump = Path(QStringLiteral("out/extracted.dump"));
    test::WriteFile(dump, entries.value(kServerDumpEntry).bytes);
    EXPECT_FALSE(RestoredTables(dump).isEmpty());
}

TEST_F(BackupServerTest, AFullBackupWhoseDumpFailsLeavesNoArchive) {
    const auto& cases = FailingDumps();
    const QString out = Folder(QStringLiteral("out"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("ORVEX_PG_BIN", QFile::encodeName(FakeTools(c.script)));
        try {
            MakeServerFullBackup(out + QStringLiteral("/copy"), holder.ConnInfo(), QString(), {});
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(c.said)) << e.text().toStdString();
        }
        // Neither the archive nor the work folder beside it.
        EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QDir(Path(QStringLiteral("fakebin"))).removeRecursively();
        qunsetenv("ORVEX_PG_BIN");
    }
}

}  // namespace
}  // namespace orvex
