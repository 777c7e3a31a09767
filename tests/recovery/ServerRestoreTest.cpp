// Restoring a practice's database on the server from its copies: the copy goes in only whole, the
// old database is kept aside under another name, and a refusal or failure leaves the server as it was.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/Backup.h"
#include "core/FullBackup.h"
#include "core/db/Database.h"
#include "recovery/RecoveryDialogs.h"
#include "recovery/Restore.h"
#include "recovery/ServerRestore.h"
#include "recovery/TRecoveryForm.h"
#include "support/ProgramFolder.h"
#include "support/ServerCluster.h"

namespace orvex::recovery {
namespace {

const QDateTime kWhen(QDate(2007, 4, 2), QTime(9, 30, 5));

QString DatabaseOf(const QString& conninfo) {
    return conninfo.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0);
}

QString Option(const QString& conninfo, const QString& key) {
    return conninfo.section(key + u'=', 1).section(u' ', 0, 0);
}

class ServerRestoreTest : public ::testing::Test {
protected:
    // Skips the whole test when the shared cluster or the dump tools are missing; otherwise it
    // builds the practice folder with data, bkp, photo and config, and a fresh server database.
    // The dump is taken while only patient 901 is in it, and then the database is changed, so a
    // restore that worked is told apart by 901 being back and 902 being gone.
    void SetUp() override {
        test::ServerCluster& cluster = test::ServerCluster::Get();
        if (!cluster.Available()) GTEST_SKIP() << cluster.SkipReason().toStdString();
        if (ServerTool(QStringLiteral("pg_dump")).isEmpty() || ServerTool(QStringLiteral("pg_restore")).isEmpty())
            GTEST_SKIP() << "skipped: pg_dump or pg_restore is missing";
        ASSERT_TRUE(m_dir.isValid());
        for (const char* folder : {"data", "bkp", "photo", "config"}) QDir().mkpath(Path(QString::fromLatin1(folder)));
        ASSERT_TRUE(QFile::copy(test::ImageFolder() + "/data/data.base", Path("data/data.base")));
        // The copied file is made readable and writable by its owner so the file-engine checks can
        // read it and compare it later.
        QFile::setPermissions(Path("data/data.base"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // An empty connection string means the cluster could not make the database; the reason
        // goes into the failure message.
        m_conninfo = cluster.NewDatabase(false);
        ASSERT_FALSE(m_conninfo.isEmpty()) << cluster.SkipReason().toStdString();
        m_database = DatabaseOf(m_conninfo);
        Execute("INSERT INTO pac (pid, pname) VALUES (901, 'Ґалаґан Їжак')");
        // This dump is the copy every restore in these tests brings back.
        DumpServerDatabase(m_conninfo, Path("bkp/20070402.dump"));
        // What happened to the database after its copy: the restore must undo it.
        Execute("DELETE FROM pac WHERE pid = 901");
        Execute("INSERT INTO pac (pid, pname) VALUES (902, 'Пошкоджений')");
        UseServer(true);
    }

    void TearDown() override {
        // With no cluster, SetUp skipped before making anything, so there is nothing to drop.
        // Otherwise the test's own database and any damaged or half-restored ones the restore left
        // are all dropped.
        if (!test::ServerCluster::Get().Available()) return;
        for (const QString& name : Databases()) test::ServerCluster::Get().DropDatabase(name);
    }

    QString Path(const QString& relative) const { return m_dir.filePath(relative); }
    QString Path(const char* relative) const { return Path(QString::fromUtf8(relative)); }

    // The workstation's settings: on the test cluster's database, or on the file.
    void UseServer(bool server) {
        // The file is written with CRLF line ends. Host, port and user are taken from the
        // connection string by Option, and a key it lacks gives an empty value. DBENGINE is 1 for
        // the server and 0 for the file.
        test::WriteFile(Path("config/sdata.opt"),
                        QStringLiteral("NETWORK=0\r\nDBENGINE=%1\r\nPGHOST=%2\r\nPGPORT=%3\r\nPGDATABASE=%4\r\n"
                                       "PGUSER=%5\r\nBACKUPCNT=7\r\n")
                            .arg(server ? 1 : 0)
                            .arg(Option(m_conninfo, QStringLiteral("host")), Option(m_conninfo, QStringLiteral("port")),
                                 m_database, Option(m_conninfo, QStringLiteral("user")))
                            .toUtf8());
    }

    // Runs native SQL through a connection of its own, on the test's database unless another
    // connection string is given.
    void Execute(const QString& jetSql, const QString& conninfo = {}) {
        Database db;
        db.OpenServer(conninfo.isEmpty() ? m_conninfo : conninfo);
        db.ExecNative(jetSql);
    }

    // The patients' names of a database, in key order.
    QStringList Patients(const QString& database) {
        Database db;
        // ConnInfo lets this also read the set-aside database, not only the test's own.
        db.OpenServer(test::ServerCluster::Get().ConnInfo(database));
        const Rows rows = db.QueryNative(QStringLiteral("SELECT pname FROM pac ORDER BY pid"));
        QStringList names;
        for (int r = 0; r < rows.Count(); ++r) names << rows.Value(r, 0).toString();
        return names;
    }

    // This test's database and those the restores made beside it, by name.
    QStringList Databases() {
        // Read from the practice's database: the program opening the maintenance database would
        // make its tables there.
        Database db;
        db.OpenServer(m_conninfo);
        const Rows rows = db.QueryNative(QStringLiteral("SELECT datname FROM pg_database"));
        QStringList names;
        for (int r = 0; r < rows.Count(); ++r) {
            const QString name = rows.Value(r, 0).toString();
            // Only names made from the test's database count, so databases from other tests on the
            // shared cluster are ignored.
            if (name == m_database || name.startsWith(m_database + QStringLiteral("_damaged_")) ||
                name.startsWith(m_database + QStringLiteral("_restoring_")))
                names << name;
        }
        // Sorted so the lists compare in a fixed order. The test's own name is a prefix of every
        // set-aside name, so it always sorts first.
        names.sort();
        return names;
    }

    QTemporaryDir m_dir;
    QString m_conninfo;
    QString m_database;
};

TEST_F(ServerRestoreTest, TheDumpTakesTheDatabasesPlaceAndTheDamagedOneIsKeptAside) {
    // RestoreDatabase finds the server from the config folder's settings, which SetUp pointed at
    // the cluster, and takes the time itself. That is why only the pattern of the set-aside name
    // is checked here.
    const RestoreResult r = RestoreDatabase(m_dir.path(), Path("bkp/20070402.dump"));
    ASSERT_EQ(r.outcome, Outcome::Restored) << r.message.toStdString();
    EXPECT_FALSE(r.warning);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1_damaged_\\d{8}_\\d{6}$").arg(m_database)).match(r.setAside).hasMatch())
        << r.setAside.toStdString();
    EXPECT_EQ(r.message, kRestored + QStringLiteral("\nПошкоджену базу даних збережено на сервері під іменем %1.")
                                         .arg(r.setAside));
    // The restored database holds only the dumped patient, and the set-aside one holds only the
    // change made after the dump.
    EXPECT_EQ(Patients(m_database), QStringList{QStringLiteral("Ґалаґан Їжак")});
    EXPECT_EQ(Patients(r.setAside), QStringList{QStringLiteral("Пошкоджений")});
    // Nothing else is left on the server.
    EXPECT_EQ(Databases(), (QStringList{m_database, r.setAside}));

    // The program works on the restored database as before: its texts compare as they did.
    {
        Database db;
        db.OpenServer(m_conninfo);
        // The name is stored in mixed case and searched in other case within double quotes, so the
        // restored database must still compare these texts without regard to case.
        EXPECT_EQ(db.Query(QStringLiteral("SELECT pid FROM pac WHERE pname = \"ҐАЛАҐАН їжак\"")).Value(0, 0).toInt(), 901);
    }

    // A second restore the same second finds its name taken and takes another.
    const RestoreResult again = RestoreServerDump(m_conninfo, Path("bkp/20070402.dump"), kWhen);
    const RestoreResult third = RestoreServerDump(m_conninfo, Path("bkp/20070402.dump"), kWhen);
    ASSERT_EQ(again.outcome, Outcome::Restored) << again.message.toStdString();
    ASSERT_EQ(third.outcome, Outcome::Restored) << third.message.toStdString();
    EXPECT_EQ(again.setAside, m_database + QStringLiteral("_damaged_20070402_093005"));
    EXPECT_EQ(third.setAside, m_database + QStringLiteral("_damaged_20070402_093005_2"));
}

TEST_F(ServerRestoreTest, RefusedWhileAnotherWorkstationIsConnected) {
    Database other;
    // This open session is the one other connection the refusal counts, which is why the message
    // is expected with the count 1.
    other.OpenServer(m_conninfo);
    const RestoreResult r = RestoreDatabase(m_dir.path(), Path("bkp/20070402.dump"));
    EXPECT_EQ(r.outcome, Outcome::ServerInUse);
    EXPECT_TRUE(r.warning);
    EXPECT_EQ(r.message, kServerInUse.arg(m_database).arg(1));
    other.Close();
    // The refusal touched nothing: the changed data is still there and no other database was made.
    EXPECT_EQ(Patients(m_database), QStringList{QStringLiteral("Пошкоджений")});
    EXPECT_EQ(Databases(), QStringList{m_database});
}

TEST_F(ServerRestoreTest, AFailedRestoreLeavesTheDatabaseAsItWas) {
    const QString fakeBin = Path("fakebin");
    QDir().mkpath(fakeBin);
    // A pg_restore that reads the copy's list but fails to restore it, as a full disk would.
    test::WriteFile(fakeBin + "/pg_restore",
                    ("#!/bin/sh\nif [ \"$1\" = --list ]; then exec '" + ServerTool(QStringLiteral("pg_restore")) +
                     "' \"$@\"; fi\necho 'pg_restore: error: could not write to file: No space left on device' >&2\n"
                     "exit 1\n")
                        .toUtf8());
    // The script must be executable by its owner, or the restore could not start it at all.
    QFile::setPermissions(fakeBin + "/pg_restore", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A file that only begins like a dump, so the copy check must refuse it.
    test::WriteFile(Path("bkp/junk.dump"), "PGDMP but not really");

    const struct {
        const char* what;
        QString dump;
        QString bin;
        QString conninfo;
        Outcome outcome;
        QString said;
    } cases[] = {
        {"not a dump", Path("bkp/junk.dump"), {}, m_conninfo, Outcome::BadBackup,
         QStringLiteral("не є справною копією бази даних Orvex на сервері")},
        {"a missing file", Path("bkp/20070101.dump"), {}, m_conninfo, Outcome::BadBackup,
         QStringLiteral("не є справною копією бази даних Orvex на сервері")},
        {"the restore fails", Path("bkp/20070402.dump"), fakeBin, m_conninfo, Outcome::Failed,
         QStringLiteral("No space left on device")},
        {"no server", Path("bkp/20070402.dump"), {},
         QStringLiteral("host=/nonexistent-orvex dbname=%1 connect_timeout=1").arg(m_database), Outcome::Failed,
         QStringLiteral("Не вдалося з`єднатися з сервером бази даних")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake tool folder is put in place only for its own case and removed right after the
        // call, so later cases and tests use the real tools.
        if (!c.bin.isEmpty()) qputenv("ORVEX_PG_BIN", QFile::encodeName(c.bin));
        const RestoreResult r = RestoreServerDump(c.conninfo, c.dump, kWhen);
        qunsetenv("ORVEX_PG_BIN");
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_TRUE(r.warning);
        EXPECT_TRUE(r.message.contains(c.said)) << r.message.toStdString();
        // Every failing message ends by saying the server was not changed, and none of them claims
        // a restore.
        EXPECT_TRUE(r.message.endsWith(kServerUnchanged)) << r.message.toStdString();
        EXPECT_FALSE(r.message.contains(kRestored));
        EXPECT_EQ(Patients(m_database), QStringList{QStringLiteral("Пошкоджений")});
        EXPECT_EQ(Databases(), QStringList{m_database});
    }
}

TEST_F(ServerRestoreTest, EachEngineTakesOnlyItsOwnCopies) {
    // A server full backup, so that the file engine can be shown one to refuse.
    MakeServerFullBackup(Path("bkp/server"), m_conninfo, Path("photo"), {});
    ASSERT_TRUE(QFile::copy(Path("data/data.base"), Path("bkp/20070402.bkp")));
    const QByteArray file = test::ReadFile(Path("data/data.base"));
    const struct {
        const char* what;
        bool onServer;
        const char* copy;
        QString said;
    } cases[] = {
        {"a file's copy on the server", true, "bkp/20070402.bkp", FileCopyOnServerText(Path("bkp/20070402.bkp"))},
        {"a dump on the file", false, "bkp/20070402.dump", ServerCopyOnFileText(Path("bkp/20070402.dump"))},
        {"a server's full backup on the file", false, "bkp/server.bkf", ServerCopyOnFileText(Path("bkp/server.bkf"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseServer(c.onServer);
        const RestoreResult r = RestoreDatabase(m_dir.path(), Path(c.copy));
        EXPECT_EQ(r.outcome, Outcome::BadBackup);
        EXPECT_EQ(r.message, c.said);
        EXPECT_EQ(test::ReadFile(Path("data/data.base")), file);
        EXPECT_EQ(Patients(m_database), QStringList{QStringLiteral("Пошкоджений")});
        EXPECT_EQ(Databases(), QStringList{m_database});
    }
    // The settings name the server engine but no server.
    test::WriteFile(Path("config/sdata.opt"), "DBENGINE=1\r\nPGHOST=\r\nPGDATABASE=\r\n");
    const RestoreResult r = RestoreDatabase(m_dir.path(), Path("bkp/20070402.dump"));
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.message, kNoServerSettings);
}

TEST_F(ServerRestoreTest, AServersFullBackupBringsBackItsDumpAndPhotos) {
    test::WriteFile(Path("photo/GDRN350.jpg"), QByteArray(2000, 'j'));
    // The full backup holds a patient added before it and removed after it.
    Execute("INSERT INTO pac (pid, pname) VALUES (903, 'Повна копія')");
    const QString backup = MakeServerFullBackup(Path("bkp/full"), m_conninfo, Path("photo"), {});
    Execute("DELETE FROM pac WHERE pid = 903");
    QFile::remove(Path("photo/GDRN350.jpg"));

    const RestoreResult r = RestoreDatabase(m_dir.path(), backup);
    ASSERT_EQ(r.outcome, Outcome::Restored) << r.message.toStdString();
    EXPECT_EQ(r.photosRestored, 1);
    EXPECT_TRUE(r.message.endsWith(QStringLiteral("\nВідновлено фотографій: 1."))) << r.message.toStdString();
    EXPECT_EQ(test::ReadFile(Path("photo/GDRN350.jpg")), QByteArray(2000, 'j'));
    // The full backup was taken after SetUp's changes, so 902 is in it and 901 is not. In pid
    // order that gives 902 and then 903.
    EXPECT_EQ(Patients(m_database), (QStringList{QStringLiteral("Пошкоджений"), QStringLiteral("Повна копія")}));
}

TEST(ServerRestoreNames, TheDamagedDatabasesNameFitsTheServer) {
    // Each letter takes two bytes in UTF-8, so these 40 letters are 80 bytes.
    const QString cyrillic = QString(40, QChar(0x0444));  // two bytes a letter
    const struct {
        QString database;
        QString expected;
    } cases[] = {
        {QStringLiteral("orvex"), QStringLiteral("orvex_damaged_20070402_093005")},
        {QString(39, u'a'), QString(39, u'a') + QStringLiteral("_damaged_20070402_093005")},
        {QString(40, u'a'), QString(39, u'a') + QStringLiteral("_damaged_20070402_093005")},
        // A letter is never cut in half.
        {cyrillic, QString(19, QChar(0x0444)) + QStringLiteral("_damaged_20070402_093005")},
    };
    for (const auto& c : cases) {
        const QString name = DamagedDatabaseName(c.database, kWhen);
        EXPECT_EQ(name, c.expected) << c.database.toStdString();
        EXPECT_LE(name.toUtf8().size(), 63);
    }
}

TEST_F(ServerRestoreTest, TheCommandLineRestoresADumpIntoTheServer) {
    QProcess p;
    // The command-line tool is run as its own process, with the copy and the practice folder. It
    // reads the same settings file as the in-process restores.
    p.start(QStringLiteral(ORVEX_RECOVERY_EXE), {"--restore", Path("bkp/20070402.dump"), "--folder", m_dir.path()});
    // A two-minute limit, since the tool runs pg_restore against the cluster.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Standard error is read only to explain a non-zero exit.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.startsWith(kRestored)) << out.toStdString();
    EXPECT_EQ(Patients(m_database), QStringList{QStringLiteral("Ґалаґан Їжак")});
}

// Records every message; the file dialog is never needed.
struct ScriptedDialogs : RecoveryDialogs {
    QStringList shown;
    void Info(QWidget*, const QString& text) override { shown << "info: " + text; }
    void Warning(QWidget*, const QString& text) override { shown << "warning: " + text; }
    // Every question is answered no. A clean run shows no question at all, which the count of
    // three messages checks.
    bool YesNo(QWidget*, const QString& text) override {
        shown << "question: " + text;
        return false;
    }
    QString OpenFile(QWidget*, const QString&, const QString&) override { return {}; }
};

TEST_F(ServerRestoreTest, TheWindowListsTheServersCopiesNewestFirstAndRestoresTheChosenOne) {
    // The settings name another backup folder, which holds the copies.
    QDir().mkpath(Path("elsewhere"));
    // Only the two files named as dumps should be listed. The upper-case extension still counts,
    // and the file's .bkp copy does not while the server engine is chosen.
    ASSERT_TRUE(QFile::copy(Path("bkp/20070402.dump"), Path("elsewhere/20070402.dump")));
    test::WriteFile(Path("elsewhere/20070331.DUMP"), "old");
    test::WriteFile(Path("elsewhere/20070401.bkp"), "a file's copy");
    QFile sdata(Path("config/sdata.opt"));
    ASSERT_TRUE(sdata.open(QIODevice::Append));
    // Appended to the server settings that SetUp wrote, so the window looks for copies here and
    // not in bkp.
    sdata.write(("BACKUPPATH=" + Path("elsewhere") + "\r\n").toUtf8());
    sdata.close();

    ScriptedDialogs dialogs;
    TRecoveryForm form(m_dir.path(), dialogs);
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.ui.dumps);
    QStringList listed;
    for (int i = 0; i < form.ui.dumps->count(); ++i) listed << form.ui.dumps->item(i)->text();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("20070402.dump"), QStringLiteral("20070331.DUMP")}));

    form.ui.dumps->setCurrentRow(0);
    // Choosing a row fills the file field with that copy's path in native separators and lets the
    // restore start.
    EXPECT_EQ(form.ui.file->text(), QDir::toNativeSeparators(Path("elsewhere/20070402.dump")));
    EXPECT_TRUE(form.ui.restore->isEnabled());
    QDir().mkpath(QStringLiteral(ORVEX_SCREEN_DIR));
    EXPECT_TRUE(form.grab().save(QStringLiteral(ORVEX_SCREEN_DIR "/recovery_window_server.png")));

    // While another workstation works on the database the user is told so, and may try again.
    {
        Database other;
        other.OpenServer(m_conninfo);
        QTest::mouseClick(form.ui.restore, Qt::LeftButton);
    }
    QTest::mouseClick(form.ui.restore, Qt::LeftButton);
    // Three messages in all: the warning shown before restoring, the in-use warning from the first
    // click, and the success report from the second.
    ASSERT_EQ(dialogs.shown.size(), 3) << dialogs.shown.join(u'\n').toStdString();
    EXPECT_EQ(dialogs.shown[0], "info: " + kWarnBeforeRestore);
    EXPECT_EQ(dialogs.shown[1], "warning: " + kServerInUse.arg(m_database).arg(1));
    EXPECT_TRUE(dialogs.shown[2].startsWith("info: " + kRestored)) << dialogs.shown[2].toStdString();
    // After a successful restore the button stays disabled.
    EXPECT_FALSE(form.ui.restore->isEnabled());
    EXPECT_EQ(Patients(m_database), QStringList{QStringLiteral("Ґалаґан Їжак")});
}

}  // namespace
}  // namespace orvex::recovery
