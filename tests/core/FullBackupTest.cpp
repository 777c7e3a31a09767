#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>

#include "core/Errors.h"
#include "core/db/Database.h"
#include "core/FullBackup.h"
#include "support/Archive.h"
#include "support/Faults.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

using test::ProgramFolderTest;

using Stored = test::ArchiveEntry;
using test::ReadArchive;

class FullBackupTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        QDir().mkpath(Path("out"));
    }
    QString Database() const { return Path("data/data.base"); }
    QString Photos() const { return Path("photo"); }
    QStringList Written() const { return QDir(Path("out")).entryList(QDir::Files); }

    QString Backup(const QString& name, QList<int>* seen = nullptr) {
        return MakeFullBackup(Path("out/") + name, Database(), Photos(), [seen](int percent) {
            if (seen) seen->append(percent);
        });
    }
};

TEST_F(FullBackupTest, NamesGetTheSuffixUnlessTheyHoldIt) {
    const struct {
        const char* chosen;
        const char* used;
    } cases[] = {
        {"/a/copy", "/a/copy.bkf"},
        {"/a/copy.bkf", "/a/copy.bkf"},
        {"/a/copy.bkf.old", "/a/copy.bkf.old"},  // "contains", as the users know it
        {"/a/copy.zip", "/a/copy.zip.bkf"},
        {"/a/copy.BKF", "/a/copy.BKF.bkf"},
    };
    for (const auto& c : cases) EXPECT_EQ(FullBackupName(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.used)) << c.chosen;
}

TEST_F(FullBackupTest, ArchiveHoldsTheDatabaseAndEveryPhotoWithTheirMethods) {
    test::WriteFile(Photos() + "/GDRN350.jpg", QByteArray(5000, 'j'));
    test::WriteFile(Photos() + "/scan.PNG", QByteArray(3000, 'p'));
    test::WriteFile(Photos() + "/old.gz", QByteArray(100, 'g'));
    test::WriteFile(Photos() + "/Фото.bmp", QByteArray(2000, 'b'));
    QDir().mkpath(Photos() + "/inner");  // folders are not files of the photo folder
    QList<int> seen;
    const QString archive = Backup(QStringLiteral("copy"), &seen);

    EXPECT_EQ(archive, Path("out/copy.bkf"));
    EXPECT_EQ(Written(), QStringList{"copy.bkf"});
    const QMap<QString, Stored> entries = ReadArchive(archive);
    EXPECT_EQ(entries.keys(), QStringList({"GDRN350.jpg", "data.base", "old.gz", "scan.PNG", "Фото.bmp"}));
    EXPECT_EQ(entries["data.base"].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries["GDRN350.jpg"].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries["Фото.bmp"].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries["scan.PNG"].method, ZIP_CM_STORE);
    EXPECT_EQ(entries["old.gz"].method, ZIP_CM_STORE);
    EXPECT_EQ(entries["scan.PNG"].bytes, QByteArray(3000, 'p'));
    EXPECT_EQ(entries["GDRN350.jpg"].bytes, QByteArray(5000, 'j'));

    // The database half of the bar, then the photographs' half, never going back.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_TRUE(seen.contains(50));
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(FullBackupTest, TheDatabaseInTheArchiveOpensWithItsRows) {
    // Several megabytes of varied rows, so the database is packed in many pieces.
    {
        orvex::Database db;
        db.Open(Database());
        QRandomGenerator random(7);
        db.ExecNative(QStringLiteral("BEGIN"));  // one commit, not three thousand flushes
        for (int i = 0; i < 3000; ++i) {
            QString text;
            for (int k = 0; k < 60; ++k) text += QChar(u'а' + int(random.bounded(32)));
            db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,adres) VALUES(%1,\"%2\",\"%3\")")
                        .arg(i + 1)
                        .arg(text, text.repeated(10)));
        }
        db.ExecNative(QStringLiteral("COMMIT"));
    }
    ASSERT_GT(QFileInfo(Database()).size(), 3 << 20);
    const QString archive = Backup(QStringLiteral("big.bkf"));
    const QMap<QString, Stored> entries = ReadArchive(archive);
    ASSERT_TRUE(entries.contains("data.base"));
    EXPECT_EQ(entries.keys(), QStringList{"data.base"});  // an empty photo folder adds nothing
    test::WriteFile(Path("restored.base"), entries["data.base"].bytes);
    orvex::Database restored;
    restored.Open(Path("restored.base"));
    EXPECT_EQ(restored.Query(QStringLiteral("SELECT count(*) FROM pac")).Value(0, 0).toInt(), 3000);
    orvex::Database original;
    original.Open(Database());
    const QString sum = QStringLiteral("SELECT sum(length(adres)), max(pname) FROM pac");
    EXPECT_EQ(restored.Query(sum).Value(0, 0), original.Query(sum).Value(0, 0));
    EXPECT_EQ(restored.Query(sum).Value(0, 1), original.Query(sum).Value(0, 1));
}

TEST_F(FullBackupTest, AStoppedOrFailingBackupLeavesNoFile) {
    test::WriteFile(Photos() + "/a.jpg", QByteArray(100, 'a'));
    test::WriteFile(Path("out/copy.bkf"), "the earlier copy");

    // Stopped while the photographs are packed: the earlier copy stays as it was.
    struct Stop {};
    EXPECT_THROW(MakeFullBackup(Path("out/copy"), Database(), Photos(),
                                [](int percent) {
                                    if (percent > 50) throw Stop{};
                                }),
                 Stop);
    EXPECT_EQ(Written(), QStringList{"copy.bkf"});
    EXPECT_EQ(test::ReadFile(Path("out/copy.bkf")), "the earlier copy");

    // Stopped at once.
    EXPECT_THROW(MakeFullBackup(Path("out/first"), Database(), Photos(), [](int) { throw Stop{}; }), Stop);
    EXPECT_EQ(Written(), QStringList{"copy.bkf"});

    // No database, no folder to write in, a database that is not one.
    EXPECT_THROW(MakeFullBackup(Path("out/x"), Path("data/none.base"), Photos(), {}), Error);
    EXPECT_THROW(MakeFullBackup(Path("missing/x"), Database(), Photos(), {}), Error);
    test::WriteFile(Path("data/junk.base"), QByteArray(4096, 'x'));
    EXPECT_THROW(MakeFullBackup(Path("out/junk"), Path("data/junk.base"), Photos(), {}), Error);
    EXPECT_EQ(Written(), QStringList{"copy.bkf"});
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));

    // Done for real, it replaces the earlier copy.
    Backup(QStringLiteral("copy"));
    EXPECT_EQ(Written(), QStringList{"copy.bkf"});
    EXPECT_EQ(ReadArchive(Path("out/copy.bkf")).keys(), QStringList({"a.jpg", "data.base"}));
}

// kill -9 at every step of a full backup: nothing is left in the system's temporary folder, and the
// next backup into the same folder removes what the killed one left beside its target.
TEST_F(FullBackupTest, KillAtAnyStepIsClearedByTheNextRun) {
    test::WriteFile(Photos() + "/GDRN1.jpg", QByteArray(5000, 'j'));
    // a snapshot of the database anywhere in the system's temporary folder
    auto snapshotsInTemp = [] {
        QStringList found;
        for (const QFileInfo& f : QDir(QDir::tempPath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFile::exists(f.filePath() + "/snapshot") || QFile::exists(f.filePath() + "/snapshot.deflated"))
                found << f.fileName();
        return found;
    };
    const QStringList tempBefore = snapshotsInTemp();
    auto backup = [&] { Backup("killed"); };
    const QStringList steps = test::StepsOf(backup);
    ASSERT_TRUE(steps.contains("full: archive written")) << steps.join(", ").toStdString();
    for (const QString& step : steps) {
        QDir(Path("out")).removeRecursively();
        QDir().mkpath(Path("out"));
        ASSERT_TRUE(test::RunKilledAt(step, backup)) << step.toStdString();
        EXPECT_EQ(snapshotsInTemp(), tempBefore)
            << step.toStdString();

        Backup("next");
        QStringList expected = {"next.bkf"};
        if (step == u"full: in place") expected.prepend("killed.bkf");
        EXPECT_EQ(QDir(Path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  expected)
            << step.toStdString();
    }
    // and what an older version left beside its target
    test::WriteFile(Path("out/old.bkf.part"), "x");
    test::WriteFile(Path("out/old.bkf.part.Ab12Cd"), "x");
    Backup("next");
    EXPECT_FALSE(QFile::exists(Path("out/old.bkf.part")));
    EXPECT_FALSE(QFile::exists(Path("out/old.bkf.part.Ab12Cd")));
}

}  // namespace
}  // namespace orvex
