/*
 * Tests RestoreDatabase in the fixture's folder: how a free set-aside name is found, the swap that
 * sends the old file together with its journal and wal aside, refusals and failures that leave the
 * working database as it was, full-backup archives with photos, and the command-line exit status.
 * g_stepHook lets a test act at a named step of a restore. StepsOf lists the steps a whole run
 * passes, RunKilledAt kills a run at one of them, and FinishInterruptedRestore, run afterwards,
 * either completes the swap or leaves the old database. Each check reads which patient a file
 * holds to know which copy lies where.
 */
#include <QLockFile>
#include <QProcess>

#include "RecoveryFixture.h"
#include "recovery/Restore.h"
#include "support/Faults.h"

namespace orvex::recovery::test {
namespace {

using orvex::test::RunKilledAt;
using orvex::test::StepsOf;

// Cases: nothing taken gives 1; 1 and 2 taken give 3; only 2 taken gives 1, the first gap rather
// than one past the highest; 1 taken plus a journal under 2 gives 3.
TEST(SetAsideNameTest, TakesTheFirstFreeNumber) {
    struct Case {
        QStringList taken;
        QString expected;
    };
    const QList<Case> cases = {
        {{}, QStringLiteral("data.bas1")},
        {{QStringLiteral("data.bas1"), QStringLiteral("data.bas2")}, QStringLiteral("data.bas3")},
        {{QStringLiteral("data.bas2")}, QStringLiteral("data.bas1")},
        // a journal left under a number keeps that number taken
        {{QStringLiteral("data.bas1"), QStringLiteral("data.bas2-journal")}, QStringLiteral("data.bas3")},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case, so no case sees another's files.
        QTemporaryDir dir;
        for (const QString& name : c.taken) WriteFile(dir.filePath(name), "x");
        EXPECT_EQ(FreeSetAsideName(dir.path()), c.expected) << c.taken.join(u',').toStdString();
    }
}

TEST_F(RecoveryTest, DailyCopyTakesThePlaceOfTheDatabaseUnderItsDate) {
    WriteFile(Path("data/data.bas1"), "old 1");
    WriteFile(Path("data/data.bas2"), "old 2");
    const QByteArray working = ReadFile(Path("data/data.base"));

    const RestoreResult r = RestoreDatabase(Folder(), Path("bkp/20260401.bkp"));

    EXPECT_EQ(r.outcome, Outcome::Restored);
    EXPECT_EQ(r.message, kRestored);
    EXPECT_FALSE(r.warning);
    // bas1 and bas2 are taken, so the old working database goes to bas3 with its bytes unchanged.
    EXPECT_EQ(r.setAside, Path("data/data.bas3"));
    EXPECT_EQ(ReadFile(Path("data/data.bas3")), working);
    EXPECT_EQ(ReadFile(Path("data/data.base")), ReadFile(Path("bkp/20260401.bkp")));
    EXPECT_EQ(PatientIn(Path("data/data.base")), QStringLiteral("Резервна"));
    // The restored file keeps the fixed modification time the fixture gave the backup.
    EXPECT_EQ(QFileInfo(Path("data/data.base")).lastModified(), QDateTime(QDate(2026, 4, 1), QTime(18, 30)));
    EXPECT_EQ(DataFiles(), (QStringList{"data.bas1", "data.bas2", "data.bas3", "data.base"}));
}

TEST_F(RecoveryTest, HotJournalTravelsWithTheDamagedDatabase) {
    // A journal or wal left beside the restored file would be read as belonging to it; both have
    // to leave with the file they came with.
    WriteFile(Path("data/data.base-journal"), "journal of the damaged file");
    WriteFile(Path("data/data.base-wal"), "wal of the damaged file");

    EXPECT_EQ(RestoreDatabase(Folder(), Path("bkp/20260401.bkp")).outcome, Outcome::Restored);

    EXPECT_EQ(ReadFile(Path("data/data.bas1-journal")), "journal of the damaged file");
    EXPECT_EQ(ReadFile(Path("data/data.bas1-wal")), "wal of the damaged file");
    EXPECT_EQ(DataFiles(), (QStringList{"data.bas1", "data.bas1-journal", "data.bas1-wal", "data.base"}));
    EXPECT_EQ(PatientIn(Path("data/data.base")), QStringLiteral("Резервна"));
}

// A swap that fails after the journal went aside is called off; a journal that then cannot go back
// is reported with where it lies, never passed over as a plain failure.
TEST_F(RecoveryTest, JournalThatCannotGoBackWhenTheSwapIsCalledOffIsReported) {
    WriteFile(Path("data/data.base-journal"), "journal of the damaged file");
    const QByteArray working = ReadFile(Path("data/data.base"));
    // Static so the hook lambdas, which capture nothing, can reach the path.
    static QString data;
    data = Path("data/");
    g_stepHook = [](const char* step) {
        const QString name = QString::fromLatin1(step);
        if (name == u"restore: ready to swap") {
            // The checked copy cannot take the working name: a folder stands in its place.
            QFile::remove(data + "data.base.restoring");
            QDir().mkpath(data + "data.base.restoring/in-the-way");
        } else if (name == u"restore: calling off") {
            // ...nor can the journal go back: it is gone from under its other name.
            QFile::rename(data + "data.bas1-journal", data + "../journal-elsewhere");
        }
    };
    const RestoreResult r = RestoreDatabase(Folder(), Path("bkp/20260401.bkp"));
    g_stepHook = nullptr;

    EXPECT_EQ(r.outcome, Outcome::Failed);
    // The plain failure text, then a line that names where the journal lies and where it belonged.
    EXPECT_EQ(r.message, kCannotRestore + u'\n' +
                             JournalNotReturnedText(Path("data/data.bas1-journal"), Path("data/data.base-journal")));
    // The working database keeps its bytes and no swap file stays behind.
    EXPECT_EQ(ReadFile(Path("data/data.base")), working);
    EXPECT_FALSE(QFileInfo::exists(Path("data/data.base.swap")));

    // Without the fault the journal goes back and the failure is the plain one.
    QDir(Path("data/data.base.restoring")).removeRecursively();
    QFile::rename(Path("journal-elsewhere"), Path("data/data.base-journal"));
    QFile::remove(Path("data/data.bas1"));
    g_stepHook = [](const char* step) {
        if (QString::fromLatin1(step) == u"restore: ready to swap") {
            QFile::remove(data + "data.base.restoring");
            QDir().mkpath(data + "data.base.restoring/in-the-way");
        }
    };
    const RestoreResult plain = RestoreDatabase(Folder(), Path("bkp/20260401.bkp"));
    g_stepHook = nullptr;
    EXPECT_EQ(plain.outcome, Outcome::Failed);
    EXPECT_EQ(plain.message, kCannotRestore);
    // With the return unhindered, the journal is back beside the working database under its own
    // name.
    EXPECT_EQ(ReadFile(Path("data/data.base-journal")), "journal of the damaged file");
}

TEST_F(RecoveryTest, NothingChangesOutsideAProgramFolderOrWithoutADatabase) {
    // no data.base: the set-aside fails, no copy is made
    QFile::remove(Path("data/data.base"));
    // With data.base missing, the set-aside step fails, so the result is the failure with the
    // warning flag and the data folder stays empty.
    RestoreResult r = RestoreDatabase(Folder(), Path("bkp/20260401.bkp"));
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.message, kCannotRestore);
    EXPECT_TRUE(r.warning);
    EXPECT_TRUE(DataFiles().isEmpty());

    // no data folder: the information, nothing created
    QDir(Path("data")).removeRecursively();
    // Without a data folder the result is information only, and no folder is created.
    r = RestoreDatabase(Folder(), Path("bkp/20260401.bkp"));
    EXPECT_EQ(r.outcome, Outcome::NoDataFolder);
    EXPECT_EQ(r.message, kNoDataFolder);
    EXPECT_FALSE(r.warning);
    EXPECT_FALSE(QFileInfo::exists(Path("data")));

    // another kind of file: nothing at all
    WriteFile(Path("bkp/notes.txt"), "x");
    // A file that is neither .bkp nor .bkf is refused before anything is looked at.
    EXPECT_EQ(RestoreDatabase(Folder(), Path("bkp/notes.txt")).outcome, Outcome::NotRestorable);
}

TEST_F(RecoveryTest, DamagedOrForeignBackupIsRefusedAndTheDatabaseStays) {
    const QByteArray sound = ReadFile(Path("bkp/20260401.bkp"));
    QTemporaryDir other;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other.filePath("x.db")).constData(), &db), SQLITE_OK);
    // A sound SQLite file with none of the program's tables; errors are not checked, and the copy
    // is read whole below.
    sqlite3_exec(db, "CREATE TABLE notes(id INTEGER, text TEXT); INSERT INTO notes VALUES(1,'x');", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    QByteArray broken = sound;
    // Bytes 4096 to 20479 are overwritten while the first 4096 stay, so the file still begins like
    // a database and only a check of its pages can find the damage.
    broken.replace(4096, 4 * 4096, QByteArray(4 * 4096, '\x5a'));  // pages overwritten inside the file

    struct Case {
        const char* what;
        QString name;
        QByteArray bytes;
    };
    const QList<Case> cases = {
        {"truncated", QStringLiteral("a.bkp"), sound.left(sound.size() / 2)},
        {"overwritten pages", QStringLiteral("b.bkp"), broken},
        {"not a database", QStringLiteral("c.bkp"), QByteArray(8192, 'x')},
        {"empty", QStringLiteral("d.bkp"), QByteArray()},
        {"another program's database", QStringLiteral("e.bkp"), ReadFile(other.filePath("x.db"))},
        {"not an archive", QStringLiteral("f.bkf"), sound},
    };
    const QByteArray working = ReadFile(Path("data/data.base"));
    for (const Case& c : cases) {
        WriteFile(Path("bkp/" + c.name), c.bytes);
        const RestoreResult r = RestoreDatabase(Folder(), Path("bkp/" + c.name));
        // Each refusal names the backup file and leaves the data folder holding only the untouched
        // working database.
        EXPECT_EQ(r.outcome, Outcome::BadBackup) << c.what;
        EXPECT_TRUE(r.message.contains(c.name)) << c.what;
        EXPECT_EQ(ReadFile(Path("data/data.base")), working) << c.what;
        EXPECT_EQ(DataFiles(), QStringList{"data.base"}) << c.what;
    }

    // a full backup without a database in it
    WriteZip(Path("bkp/photos.bkf"), {{"a.jpg", "photo"}});
    // An archive without data.base is refused before any photo is taken out of it.
    EXPECT_EQ(RestoreDatabase(Folder(), Path("bkp/photos.bkf")).outcome, Outcome::BadBackup);
    EXPECT_FALSE(QFileInfo::exists(Path("photo/a.jpg")));
    EXPECT_EQ(ReadFile(Path("data/data.base")), working);
}

TEST_F(RecoveryTest, RunningProgramKeepsItsDatabase) {
    const QByteArray working = ReadFile(Path("data/data.base"));
    {
        QLockFile running(RunningLockPath(Folder()));
        ASSERT_TRUE(running.tryLock(0));
        // While the lock is held the restore stops with the warning and touches nothing.
        const RestoreResult r = RestoreDatabase(Folder(), Path("bkp/20260401.bkp"));
        EXPECT_EQ(r.outcome, Outcome::ProgramRunning);
        EXPECT_EQ(r.message, kWarnBeforeRestore);
        EXPECT_EQ(ReadFile(Path("data/data.base")), working);
        EXPECT_EQ(DataFiles(), QStringList{"data.base"});
    }

    // a lock left behind by a program that ended without removing it does not stop the restore
    QFile maxPid(QStringLiteral("/proc/sys/kernel/pid_max"));
    ASSERT_TRUE(maxPid.open(QIODevice::ReadOnly));
    // One past the kernel's highest process number cannot belong to any process, so the lock
    // written below names an owner that is gone; the lines follow QLockFile's pid, application and
    // host layout, with this host, so the pid is what decides.
    const qint64 deadPid = maxPid.readAll().trimmed().toLongLong() + 1;
    WriteFile(RunningLockPath(Folder()), QByteArray::number(deadPid) + "\nOrvex\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    EXPECT_EQ(RestoreDatabase(Folder(), Path("bkp/20260401.bkp")).outcome, Outcome::Restored);
    // The stale lock is removed along the way.
    EXPECT_FALSE(QFileInfo::exists(RunningLockPath(Folder())));
}

TEST_F(RecoveryTest, FullBackupRestoresTheDatabaseAndMissingPhotos) {
    WriteFile(Path("photo/kept.jpg"), "the surgery's own");
    // kept.jpg exists here with other bytes, lost.jpg is missing, one entry climbs out of the
    // photo folder and one sits in a subfolder; the capital .BKF shows the extension is matched
    // without regard to case.
    WriteZip(Path("bkp/all.BKF"), {{"data.base", ReadFile(Path("bkp/20260401.bkp"))},
                                   {"kept.jpg", "archived"},
                                   {"lost.jpg", "archived lost"},
                                   {"../escape.jpg", "outside"},
                                   {"sub/inner.jpg", "inside a folder"}});

    const RestoreResult r = RestoreDatabase(Folder(), Path("bkp/all.BKF"));

    EXPECT_EQ(r.outcome, Outcome::Restored);
    EXPECT_TRUE(r.message.startsWith(kRestored));
    // Only lost.jpg is counted: kept.jpg is not overwritten, and the climbing and subfolder
    // entries are not written.
    EXPECT_EQ(r.photosRestored, 1);
    EXPECT_EQ(PatientIn(Path("data/data.base")), QStringLiteral("Резервна"));
    EXPECT_EQ(PatientIn(Path("data/data.bas1")), QStringLiteral("Робоча"));
    EXPECT_EQ(ReadFile(Path("photo/kept.jpg")), "the surgery's own");
    EXPECT_EQ(ReadFile(Path("photo/lost.jpg")), "archived lost");
    // No subfolder and nothing but the two photos: the entry inside a folder is not written.
    EXPECT_EQ(QDir(Path("photo")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"kept.jpg", "lost.jpg"}));
    EXPECT_FALSE(QFileInfo::exists(Path("escape.jpg")));
}

TEST_F(RecoveryTest, UnattendedRestoreReportsThroughItsExitStatus) {
    QProcess p;
    p.start(QStringLiteral(ORVEX_RECOVERY_EXE),
            {"--restore", Path("bkp/20260401.bkp"), "--folder", Folder()});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Success gives exit status 0 and the restored text alone on standard output.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), kRestored);
    EXPECT_EQ(PatientIn(Path("data/data.base")), QStringLiteral("Резервна"));

    WriteFile(Path("bkp/broken.bkp"), QByteArray(4096, 'x'));
    p.start(QStringLiteral(ORVEX_RECOVERY_EXE), {"--restore", Path("bkp/broken.bkp"), "--folder", Folder()});
    ASSERT_TRUE(p.waitForFinished(60000));
    // A refused backup gives a nonzero status, its name on standard error, and the database from
    // the first run.
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("broken.bkp")));
    EXPECT_EQ(PatientIn(Path("data/data.base")), QStringLiteral("Резервна"));
}

// A kill -9 at every step of a restore: the working name always holds a sound database (the old
// one until the swap, the restored one after), and the next run finishes what was decided, leaving
// nothing but the set-aside file.
TEST_F(RecoveryTest, KillAtAnyStepOfARestoreIsFinishedByTheNextRun) {
    WriteFile(Path("photo/kept.jpg"), "own");
    WriteZip(Path("bkp/all.bkf"), {{"data.base", ReadFile(Path("bkp/20260401.bkp"))}, {"lost.jpg", "archived"}});
    const QByteArray working = ReadFile(Path("data/data.base"));
    auto reset = [&] {
        QDir(Path("data")).removeRecursively();
        QDir(Path("photo")).removeRecursively();
        WriteFile(Path("data/data.base"), working);
        WriteFile(Path("photo/kept.jpg"), "own");
    };

    // Both kinds of backup, since the archive path has photo steps of its own.
    for (const QString& backup : {Path("bkp/20260401.bkp"), Path("bkp/all.bkf")}) {
        reset();
        // StepsOf runs one whole restore and returns the names of the steps it passed, in order.
        const QStringList steps = StepsOf([&] { RestoreDatabase(Folder(), backup); });
        ASSERT_TRUE(steps.contains("restore: swap noted")) << steps.join(", ").toStdString();
        ASSERT_TRUE(steps.contains("restore: swapped"));
        // The swap counts as decided from the step where it is noted; a kill there or later must
        // end restored, a kill earlier must end with the old database.
        const qsizetype decided = steps.indexOf("restore: swap noted");
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const std::string at = backup.toStdString() + " killed at " + steps[i].toStdString();
            // Every kill starts from the same folder, so each run has the same steps.
            reset();
            ASSERT_TRUE(RunKilledAt(steps[i], [&] { RestoreDatabase(Folder(), backup); })) << at;
            const QString left = PatientIn(Path("data/data.base"));
            // Whatever the kill point, the working name holds one of the two sound copies.
            EXPECT_TRUE(left == u"Робоча" || left == u"Резервна") << at;

            // the next start of either program
            EXPECT_TRUE(FinishInterruptedRestore(Folder())) << at;
            // A kill at the noted step itself already counts as decided, since the comparison is
            // greater than or equal.
            const bool restored = i >= decided;
            EXPECT_EQ(PatientIn(Path("data/data.base")),
                      restored ? QStringLiteral("Резервна") : QStringLiteral("Робоча"))
                << at;
            // When restored, the old database lies at bas1 and nothing else remains; otherwise
            // only data.base is there.
            EXPECT_EQ(DataFiles(), restored ? QStringList({"data.bas1", "data.base"}) : QStringList{"data.base"})
                << at;
            if (restored) {
                EXPECT_EQ(ReadFile(Path("data/data.bas1")), working) << at;
            }
            // No photo left half written under a .restoring name.
            EXPECT_EQ(QDir(Path("photo")).entryList({"*.restoring"}, QDir::Files), QStringList()) << at;

            // and a restore goes through afterwards
            EXPECT_EQ(RestoreDatabase(Folder(), backup).outcome, Outcome::Restored) << at;
            EXPECT_EQ(PatientIn(Path("data/data.base")), QStringLiteral("Резервна")) << at;
        }
    }
}

// What an older version left when killed between its two renames: the working name empty, the
// checked copy beside it. The next run puts that copy in place instead of deleting it.
TEST_F(RecoveryTest, CheckedCopyLeftWithoutAWorkingDatabaseGoesIn) {
    // The working name is left empty, with the old database at bas1 and the checked copy under its
    // .restoring name.
    ASSERT_TRUE(QFile::rename(Path("data/data.base"), Path("data/data.bas1")));
    ASSERT_TRUE(QFile::copy(Path("bkp/20260401.bkp"), Path("data/data.base.restoring")));

    // The copy goes in as the working database before this restore runs, and this restore sets it
    // aside in turn, which gives bas1, bas2 and data.base.
    EXPECT_EQ(RestoreDatabase(Folder(), Path("bkp/20260401.bkp")).outcome, Outcome::Restored);
    EXPECT_EQ(PatientIn(Path("data/data.base")), QStringLiteral("Резервна"));
    EXPECT_EQ(PatientIn(Path("data/data.bas1")), QStringLiteral("Робоча"));
    EXPECT_EQ(DataFiles(), (QStringList{"data.bas1", "data.bas2", "data.base"}));

    // a partial copy beside a working database is only removed
    WriteFile(Path("data/data.base.restoring"), "SQLite format 3");
    EXPECT_TRUE(FinishInterruptedRestore(Folder()));
    EXPECT_EQ(DataFiles(), (QStringList{"data.bas1", "data.bas2", "data.base"}));
}

}  // namespace
}  // namespace orvex::recovery::test
