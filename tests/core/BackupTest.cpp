/*
 * Tests the daily copy of the SQLite database. WriteDailyBackup writes a dated .bkp into a folder
 * and removes the oldest copies, and RotateBackups is also tested on its own. Other tests cover
 * what a failed or killed copy leaves behind, and MakeDailyBackup taking folder and count from the
 * settings and asking about a missing folder. Each test runs in a new program folder from
 * ProgramFolderTest with kDay as today, so the new copy is always 20070402.bkp. The yyyymmdd names
 * sort oldest first, which Copies and the listings rely on.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "core/Backup.h"
#include "core/Errors.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/db/Database.h"
#include "support/Faults.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

using test::ProgramFolderTest;

const QDate kDay(2007, 4, 2);

class BackupTest : public ProgramFolderTest {
protected:
    QString Database() const { return Path("data/data.base"); }
    // Leaving off the separator checks that the backup code joins the folder and the file name
    // itself.
    QString Backups() const { return Path("bkp"); }  // deliberately without a trailing separator

    QStringList Copies() const {
        return QDir(Backups()).entryList({QStringLiteral("*.bkp")}, QDir::Files, QDir::Name);
    }
    void MakeCopies(const QStringList& names) {
        for (const QString& name : names) test::WriteFile(Backups() + "/" + name, "old");
    }
    // Opens file as a database and counts the rows of table, to compare a copy with its source.
    int Count(const QString& file, const char* table) {
        orvex::Database db;
        db.Open(file);
        return db.Query(QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(table))
            .Value(0, 0)
            .toInt();
    }
};

// The first call of the day copies and rotates down to one copy; the second returns false and
// leaves alone the copy added between the two calls.
TEST_F(BackupTest, SecondStartOfTheDayNeitherCopiesNorRotates) {
    MakeCopies({"20070301.bkp", "20070302.bkp"});
    EXPECT_TRUE(WriteDailyBackup(Database(), Backups(), kDay, 1));
    EXPECT_EQ(Copies(), QStringList({"20070402.bkp"}));

    MakeCopies({"20070303.bkp"});
    EXPECT_FALSE(WriteDailyBackup(Database(), Backups(), kDay, 1));
    EXPECT_EQ(Copies(), QStringList({"20070303.bkp", "20070402.bkp"}));
}

TEST_F(BackupTest, KeepsTheNewestCopies) {
    struct Case {
        int keep;
        int present;
        int left;  // including the new copy
    };
    // Example: keep 7 with copies 01..10 leaves 7 files: six old ones from 20070305.bkp (names[4])
    // on, plus the new one. Keep 0 still leaves the new copy, and keep 5 with 2 present removes
    // none.
    for (const Case& c : {Case{7, 10, 7}, Case{0, 3, 1}, Case{5, 2, 3}, Case{1, 1, 1}}) {
        QDir(Backups()).removeRecursively();
        QDir().mkpath(Backups());
        QStringList names;
        for (int i = 1; i <= c.present; ++i)
            names << QStringLiteral("200703%1.bkp").arg(i, 2, 10, QChar(u'0'));
        MakeCopies(names);

        ASSERT_TRUE(WriteDailyBackup(Database(), Backups(), kDay, c.keep));
        const QStringList left = Copies();
        EXPECT_EQ(left.size(), c.left) << "keep " << c.keep << ", present " << c.present;
        EXPECT_EQ(left.last(), "20070402.bkp");
        // With a single file left, only the new copy remains and there is no oldest survivor to
        // check.
        if (c.left > 1) {
            EXPECT_EQ(left.first(), names[c.present - c.left + 1]) << "the oldest go first";
        }
    }
}

TEST_F(BackupTest, RotationListsOnlyVisibleFilesAndIgnoresLetterCase) {
    // The upper-case .BKP copy is the oldest visible copy and goes; the hidden file, the folder
    // and notes.txt are not copies and stay.
    MakeCopies({"20070101.BKP", "20070102.bkp", ".20060101.bkp", "notes.txt"});
    QDir().mkpath(Backups() + "/20050101.bkp");  // a folder, not a copy
    RotateBackups(Backups(), 2);                 // room for one more: the oldest file goes
    const QStringList left =
        QDir(Backups()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, QStringList({".20060101.bkp", "20050101.bkp", "20070102.bkp", "notes.txt"}));
}

TEST_F(BackupTest, CopyIsTheDatabaseWithItsModificationTime) {
    // The copy must carry the source's modification time, not the time it was made.
    const QDateTime modified(QDate(2007, 4, 1), QTime(18, 30, 15));
    {
        QFile db(Database());
        ASSERT_TRUE(db.open(QIODevice::ReadWrite));
        ASSERT_TRUE(db.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(WriteDailyBackup(Database(), Backups(), kDay, 7));
    const QString copy = Backups() + "/20070402.bkp";
    EXPECT_EQ(QFileInfo(copy).lastModified(), modified);
    EXPECT_EQ(test::ReadFile(copy).size(), test::ReadFile(Database()).size());
    EXPECT_EQ(Count(copy, "f39"), Count(Database(), "f39"));
    EXPECT_FALSE(QFileInfo::exists(copy + ".part"));
}

TEST_F(BackupTest, CopyHoldsOnlyCommittedDataWhileAnotherConnectionWrites) {
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Database()).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(writer, "INSERT INTO rooms(rid,rname) VALUES(3,'Committed')", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // BEGIN IMMEDIATE holds the write lock, with uncommitted rows in rooms and opt, while the copy
    // is taken.
    ASSERT_EQ(sqlite3_exec(writer,
                           "BEGIN IMMEDIATE; INSERT INTO rooms(rid,rname) VALUES(4,'Pending');"
                           "INSERT INTO opt(cn) VALUES(99);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    ASSERT_TRUE(WriteDailyBackup(Database(), Backups(), kDay, 7));
    EXPECT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);

    const QString copy = Backups() + "/20070402.bkp";
    orvex::Database db;
    db.Open(copy);
    EXPECT_EQ(db.Query(QStringLiteral("PRAGMA integrity_check")).Value(0, 0).toString(), "ok");
    // Only the committed room 3 is in the copy; room 4 and the pending opt row are not.
    EXPECT_EQ(db.Query(QStringLiteral("SELECT rname FROM rooms WHERE rid>=3")).Count(), 1);
    EXPECT_EQ(db.Query(QStringLiteral("SELECT cn FROM opt")).Count(), 1);
}

// A copy that fails (a source that is no database, a disk that fills up) removes no old copy and
// leaves no file of its own.
TEST_F(BackupTest, FailedCopyRemovesNoOldCopyAndLeavesNothing) {
    const QStringList old = {"20070330.bkp", "20070331.bkp", "20070401.bkp"};
    MakeCopies(old);
    {
        // The limit lasts until the closing brace, so the second attempt below runs without it.
        const test::FileSizeLimit full(16 * 1024);
        EXPECT_THROW(WriteDailyBackup(Database(), Backups(), kDay, 1), Error);
    }
    EXPECT_EQ(QDir(Backups()).entryList(QDir::Files | QDir::Hidden, QDir::Name), old);

    // This text, repeated to 7,600 bytes, is not a database and makes the copy fail with DbError.
    test::WriteFile(Database(), QByteArray("this is not a database, just some text").repeated(200));
    EXPECT_THROW(WriteDailyBackup(Database(), Backups(), kDay, 1), DbError);
    EXPECT_EQ(QDir(Backups()).entryList(QDir::Files | QDir::Hidden, QDir::Name), old);
}

// Unfinished copies of any day, with their journals, go at the next start, also when the day's
// copy is already there.
TEST_F(BackupTest, UnfinishedCopiesOfAnyDayAreRemoved) {
    // The first pass makes the day's copy (true) and the second finds it there (false). Both times
    // the .bkp.part files and their journal go, the day's own among them, while notes.part stays.
    for (bool madeToday : {false, true}) {
        MakeCopies({"20070301.bkp.part", "20070301.bkp.part-journal", "20070402.bkp.part"});
        test::WriteFile(Backups() + "/notes.part", "not ours");
        EXPECT_EQ(WriteDailyBackup(Database(), Backups(), kDay, 7), !madeToday);
        EXPECT_EQ(QDir(Backups()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  QStringList({"20070402.bkp", "notes.part"}));
    }
}

// kill -9 at every step of the daily copy: the old copies are never fewer than before until the
// new one is in place, and the next start leaves exactly what an uninterrupted one would.
TEST_F(BackupTest, KillAtAnyStepOfTheDailyCopyIsMendedByTheNextStart) {
    const QStringList old = {"20070330.bkp", "20070331.bkp", "20070401.bkp"};
    auto reset = [&] {
        QDir(Backups()).removeRecursively();
        QDir().mkpath(Backups());
        MakeCopies(old);
    };
    auto copy = [&] { WriteDailyBackup(Database(), Backups(), kDay, 2); };
    reset();
    // StepsOf records the named steps of one uninterrupted run; the test needs at least the
    // copying and in-place steps among them.
    const QStringList steps = test::StepsOf(copy);
    ASSERT_TRUE(steps.contains("daily: copying") && steps.contains("daily: in place")) << steps.join(", ").toStdString();
    // Each distinct step is tried once, starting from a fresh folder holding the three old copies.
    for (const QString& step : QSet<QString>(steps.begin(), steps.end())) {
        reset();
        ASSERT_TRUE(test::RunKilledAt(step, copy)) << step.toStdString();
        const std::string at = step.toStdString();
        const QStringList left = Copies();
        // Until the day's copy is in place, no old copy may be gone.
        if (!left.contains("20070402.bkp")) {
            EXPECT_EQ(left, old) << at;
        }
        WriteDailyBackup(Database(), Backups(), kDay, 2);  // the next start
        // Killed before its rotation the day's copy stands beside all the old ones; the next day's
        // start rotates them.
        const QStringList expected = step == u"daily: in place"
                                         ? QStringList(old) << "20070402.bkp"
                                         : QStringList({"20070401.bkp", "20070402.bkp"});
        EXPECT_EQ(QDir(Backups()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected) << at;
        // However the day's copy came to be, it holds the same rows as the database.
        EXPECT_EQ(Count(Backups() + "/20070402.bkp", "f39"), Count(Database(), "f39")) << step.toStdString();
    }
}

TEST_F(BackupTest, StartUpCopiesIntoTheConfiguredFolder) {
    const QString archive = Path("archive");
    QDir().mkpath(archive);
    WriteSetting(QStringLiteral("BACKUPPATH"), archive);  // as the settings dialog leaves it: no separator
    WriteSettingInt(QStringLiteral("BACKUPCNT"), 3);
    MakeDailyBackup(kDay);
    EXPECT_TRUE(QFileInfo::exists(archive + "/20070402.bkp"));
    // prompts records the messages shown; a configured folder that exists raises none.
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(BackupTest, MissingFolderIsFixedOnlyWhenTheUserAgrees) {
    const QString question =
        QStringLiteral("Не знайдено каталогу для розміщення резервних копій! Виправити це?");
    WriteSetting(QStringLiteral("BACKUPPATH"), Path("gone"));
    // Removing bkp lets the No branch show that no folder is made.
    QDir(Backups()).removeRecursively();

    prompts.AnswerNo();
    MakeDailyBackup(kDay);
    EXPECT_EQ(prompts.Texts(), QStringList({question}));
    EXPECT_EQ(ReadSetting(QStringLiteral("BACKUPPATH")), Path("gone"));
    EXPECT_FALSE(QFileInfo::exists(Backups()));

    prompts.Clear();
    prompts.AnswerYes();
    MakeDailyBackup(kDay);
    // After Yes the setting holds DefaultBackupFolder and the copy is made there; that name is
    // joined with the file name directly, with no separator added.
    EXPECT_EQ(ReadSetting(QStringLiteral("BACKUPPATH")), DefaultBackupFolder());
    EXPECT_TRUE(QFileInfo::exists(DefaultBackupFolder() + "20070402.bkp"));
}

}  // namespace
}  // namespace orvex
