// Moving a practice's database to a server and back: every value arrives as the program reads it,
// a refusal or failure leaves the target as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/db/Audit.h"
#include "core/db/Database.h"
#include "recovery/Move.h"
#include "recovery/Restore.h"
#include "support/ProgramFolder.h"
#include "support/ServerCluster.h"

namespace orvex::recovery {
namespace {

// Every row of every table as the program reads it, in key order.
QStringList Contents(Database& db) {
    QStringList lines;
    QStringList tables = db.Tables();
    tables.sort();
    for (const QString& table : tables) {
        const Rows rows = db.Query("SELECT * FROM " + table);
        for (int r = 0; r < rows.Count(); ++r) {
            QStringList values;
            for (int c = 0; c < rows.columns.size(); ++c) {
                const QVariant v = rows.Value(r, c);
                values << rows.columns[c] + u'=' + (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            lines << table + u':' + values.join(u'|');
        }
    }
    lines.sort();  // the engines need not agree on the order of rows no statement orders
    return lines;
}

class MoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::ServerCluster::Get().Available()) GTEST_SKIP() << test::ServerCluster::Get().SkipReason().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("data")));
        ASSERT_TRUE(QFile::copy(test::ImageFolder() + "/data/data.base", File()));
        QFile::setPermissions(File(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Database db;
        db.Open(File());
        // Texts that a careless copy would change or splice: quotes, backslashes, tabs, line ends.
        db.ExecNative("INSERT INTO pac(pid, pname, uid, regdat, arch, birth, adres, notes) VALUES "
                      "(1, 'Ґалаган О`Ніл', 1, 46000.5, 0, 30000, 'вул. Шевченка, 1\\2', NULL), "
                      "(2, '\\'' OR 1=1 --', 2, 46001.25, 1, NULL, 'рядок\tз табуляцією\nі новим рядком', ''), "
                      "(70000, 'Петренко', 1, 46002, 0, 29999.999999, NULL, 'ʼ’')");
        db.ExecNative("INSERT INTO vidv(vid, pid, vdate, diag, sum) VALUES (5, 1, 46000.5, 'Пломба', 350.1), "
                      "(6, 2, 46001, NULL, 0.1)");
        db.ExecNative("INSERT INTO payments(pid, pdat, pcnt, znyzhka) VALUES (1, 46000.5, 0.3, '')");
        m_expected = Expected(db);
    }

    // An empty text where a number belongs arrives as no value: the server cannot hold it otherwise.
    static QStringList Expected(Database& db) {
        QStringList lines = Contents(db);
        lines.replaceInStrings(QStringLiteral("|znyzhka=|"), QStringLiteral("|znyzhka=<null>|"));
        return lines;
    }

    void TearDown() override {
        for (const QString& name : m_databases) test::ServerCluster::Get().DropDatabase(name);
    }

    QString File() const { return m_dir.filePath("data/data.base"); }

    QString NewServerDatabase(bool empty) {
        const QString conninfo = test::ServerCluster::Get().NewDatabase(empty);
        m_databases << conninfo.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0);
        return conninfo;
    }

    static int Patients(const QString& conninfo) {
        Database db;
        db.OpenServer(conninfo);
        return db.Query("SELECT count(*) FROM pac").Value(0, 0).toInt();
    }

    QTemporaryDir m_dir;
    QStringList m_databases;
    QStringList m_expected;
};

TEST_F(MoveTest, ToAnEmptyServerAndBackGivesTheSameRows) {
    const QString conninfo = NewServerDatabase(true);
    QStringList lines;
    int total = 0;
    const MoveResult there = MoveToServer(File(), conninfo, [&](const QString& table, qint64 rows, int done, int all) {
        total = all;
        if (done > 0) lines << MoveProgressLine(table, rows);
    });
    ASSERT_TRUE(there.ok) << there.message.toStdString();
    EXPECT_TRUE(there.message.startsWith("Базу даних перенесено на сервер")) << there.message.toStdString();
    EXPECT_EQ(lines.size(), total);
    EXPECT_TRUE(lines.contains("pac: записів — 3")) << lines.join('\n').toStdString();

    Database server;
    server.OpenServer(conninfo);
    EXPECT_EQ(Contents(server), m_expected);
    // The counters continue after the copied keys.
    server.Exec("INSERT INTO pac(pname) VALUES(\"Новий\")");
    EXPECT_EQ(server.Query("SELECT max(pid) FROM pac").Value(0, 0).toInt(), 70001);
    server.Exec("DELETE FROM pac WHERE pid=70001");
    // The server's trail holds that patient's coming and going; the rest is as it came.
    const QStringList onServer = Contents(server);
    server.Close();

    // And back into the folder: the file that was there is kept aside.
    const MoveResult back = MoveToFile(conninfo, File());
    ASSERT_TRUE(back.ok) << back.message.toStdString();
    EXPECT_TRUE(QFile::exists(back.setAside));
    EXPECT_TRUE(back.message.contains(QDir::toNativeSeparators(back.setAside)));
    Database file;
    file.Open(File());
    EXPECT_EQ(Contents(file), onServer);
}

// The trail travels as it is: copying fires no trigger of the target (a server database a
// workstation already opened has them), the chain checks intact on either engine, and each
// engine's writer goes on from the other's last row.
TEST_F(MoveTest, TheTrailMovesAsItIsAndItsChainHoldsOnEitherEngine) {
    auto rows = [](Database& db) { return db.QueryNative(QStringLiteral("SELECT count(*) FROM audit")).Value(0, 0).toInt(); };
    const QString conninfo = NewServerDatabase(false);
    int trail = 0;
    {
        Database file;
        file.Open(File());
        trail = rows(file);
        ASSERT_GT(trail, 0) << "the fixture's rows were trailed";
        ASSERT_EQ(FirstBrokenAuditRow(file), 0);
    }
    const MoveResult there = MoveToServer(File(), conninfo);
    ASSERT_TRUE(there.ok) << there.message.toStdString();
    {
        Database server;
        server.OpenServer(conninfo);
        EXPECT_EQ(rows(server), trail) << "the copy wrote no rows of its own";
        EXPECT_EQ(FirstBrokenAuditRow(server), 0);
        SetAuditActor(server, 1, QStringLiteral("Петренко"), QStringLiteral("сервер"));
        server.Exec("UPDATE pac SET tel=\"1\" WHERE pid=1");
        EXPECT_EQ(rows(server), trail + 1);
        EXPECT_EQ(FirstBrokenAuditRow(server), 0);
    }
    const MoveResult back = MoveToFile(conninfo, File());
    ASSERT_TRUE(back.ok) << back.message.toStdString();
    Database file;
    file.Open(File());
    EXPECT_EQ(rows(file), trail + 1);
    EXPECT_EQ(FirstBrokenAuditRow(file), 0);
    file.Exec("UPDATE pac SET tel=\"2\" WHERE pid=1");
    EXPECT_EQ(rows(file), trail + 2);
    EXPECT_EQ(FirstBrokenAuditRow(file), 0);
    const QList<AuditEntry> latest = AuditEntries(file, {});
    ASSERT_GE(latest.size(), 2);
    EXPECT_EQ(latest[1].userName, "Петренко");
    EXPECT_EQ(latest[1].workstation, "сервер");
}

// A server database a workstation has already made (the program's tables and first rows, no
// patients) takes the move; its first rows give way to the file's.
TEST_F(MoveTest, ReplacesTheFirstRowsOfANewServerDatabase) {
    const QString conninfo = NewServerDatabase(false);
    {
        Database db;
        db.Open(File());
        db.ExecNative("DELETE FROM f39 WHERE rowid IN (SELECT rowid FROM f39 LIMIT 1)");
        m_expected = Expected(db);
    }
    const MoveResult r = MoveToServer(File(), conninfo);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    Database server;
    server.OpenServer(conninfo);
    EXPECT_EQ(Contents(server), m_expected);
}

TEST_F(MoveTest, RefusalsLeaveTheTargetAsItWas) {
    // A server that already holds patients.
    const QString full = NewServerDatabase(false);
    {
        Database db;
        db.OpenServer(full);
        db.Exec("INSERT INTO pac(pid,pname) VALUES(9,\"Чужий\")");
    }
    MoveResult r = MoveToServer(File(), full);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith("На сервері вже є пацієнти.")) << r.message.toStdString();
    EXPECT_EQ(Patients(full), 1);

    // A value that cannot become a number on the server stops the move before anything stays.
    const QString empty = NewServerDatabase(true);
    {
        Database db;
        db.Open(File());
        db.ExecNative("UPDATE vidv SET sum='дорого' WHERE vid=6");
    }
    r = MoveToServer(File(), empty);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("«дорого»")) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains("Нічого не перенесено")) << r.message.toStdString();
    {
        Database db;
        db.Open(File());
        db.ExecNative("UPDATE vidv SET sum=0.1 WHERE vid=6");
    }
    // Nothing of the failed attempt stayed: the same target takes the mended file.
    r = MoveToServer(File(), empty);
    EXPECT_TRUE(r.ok) << r.message.toStdString();

    // No server, no file.
    r = MoveToServer(File(), test::ServerCluster::Get().ConnInfo("nosuchdatabase"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith("Не вдалося з`єднатися з сервером бази даних")) << r.message.toStdString();
    r = MoveToServer(m_dir.filePath("data/none.base"), empty);
    EXPECT_FALSE(r.ok);

    // Back from a database that is not the program's: the folder's file stays where it was.
    const QString foreign = NewServerDatabase(true);
    ASSERT_TRUE(test::ServerCluster::Get().Admin("CREATE TABLE notes (id integer)", m_databases.last()));
    const QByteArray before = test::ReadFile(File());
    r = MoveToFile(foreign, File());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(test::ReadFile(File()), before);
    EXPECT_FALSE(QFile::exists(File() + ".moving"));
}

// From the command line: a line per table and the result, or a refusal while Orvex runs there.
TEST_F(MoveTest, CommandLineMovesWithALinePerTableAndWaitsForOrvexToClose) {
    const QString conninfo = NewServerDatabase(true);
    QProcess p;
    {
        QLockFile orvex(RunningLockPath(m_dir.path()));
        ASSERT_TRUE(orvex.tryLock(0));
        p.start(QStringLiteral(ORVEX_RECOVERY_EXE), {"--to-server", conninfo, "--folder", m_dir.path()});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("закрийте Orvex"));
    }
    p.start(QStringLiteral(ORVEX_RECOVERY_EXE), {"--to-server", conninfo, "--folder", m_dir.path()});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("\\[\\d+/\\d+\\] pac: записів — 3\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains("Базу даних перенесено на сервер")) << out.toStdString();
    EXPECT_EQ(Patients(conninfo), 3);
}

}  // namespace
}  // namespace orvex::recovery
