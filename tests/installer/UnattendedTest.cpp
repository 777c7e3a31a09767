/*
 * An end-to-end test that runs the built Install, Orvex, OrvexRecovery and Uninstall programs as
 * separate processes. Each runs with HOME and the XDG folders pointed into the fixture's temporary
 * home, and with Qt's offscreen platform so no display is needed. Run starts a program with that
 * environment and returns its exit code. Exec and Patients open the installed SQLite database
 * directly, to insert a patient and to count rows by name. The single test needs its steps in
 * order: install, start, recover, reinstall, a failing install and uninstall, each step acting on
 * what the previous one left.
 */
#include <sqlite3.h>

#include <QLockFile>
#include <QProcess>
#include <QThread>

#include "InstallerFixture.h"

namespace orvex::installer::test {
namespace {

// Folder of the built package, passed in by the build.
const QString kPackage = QStringLiteral(ORVEX_PACKAGE_DIR);

class UnattendedTest : public InstallerTest {
protected:
    // Runs a program with a home of its own, without a display.
    int Run(const QString& program, const QStringList& args, QString* output = nullptr) {
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.start(program, args);
        // Two minutes at most; a hang, like a crash below, reads as -1.
        if (!p.waitForFinished(120000)) return -1;
        if (output) *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", Path("home"));
        env.insert("XDG_DATA_HOME", Path("home/.local/share"));
        env.insert("XDG_CONFIG_HOME", Path("home/.config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
    // Runs one SQL statement and fails the test on any error. The message is copied into text
    // before sqlite3_free releases it.
    static void Exec(const QString& database, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        const std::string text = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }
    // Counts pac rows with the given name, opening the file read-only. -1 means the file could not
    // be opened, the query could not be prepared, or no row came back.
    static int Patients(const QString& database, const char* name) {
        sqlite3* db = nullptr;
        int count = -1;
        if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM pac WHERE pname=?", -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
                if (sqlite3_step(st) == SQLITE_ROW) count = sqlite3_column_int(st, 0);
            }
            // sqlite3_finalize and sqlite3_close both accept a null handle, so this cleanup runs
            // on every path.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return count;
    }
};

TEST_F(UnattendedTest, InstallsStartsRecoversReinstallsOverItselfAndUninstalls) {
    QDir().mkpath(Path("home/Мої програми"));
    QString output;
    // --yes answers every question without a window. The parent folder exists, so the target
    // folder can be made.
    ASSERT_EQ(Run(kPackage + "/Install", {"--target", Target(), "--yes"}, &output), 0) << output.toStdString();
    for (const char* file : {"Orvex", "OrvexRecovery", "Uninstall", "OrvexHelp.html", "icons/orvex.svg",
                             "config/sdata.opt", "config/ukr.lng", "data/data.base"})
        EXPECT_TRUE(QFileInfo::exists(InTarget(QString::fromLatin1(file)))) << file;
    EXPECT_TRUE(QDir(InTarget("bkp")).exists());
    EXPECT_TRUE(QDir(InTarget("photo")).exists());
    EXPECT_TRUE(QFileInfo(InTarget("Orvex")).isExecutable());
    // The installer leaves no copy of itself under its own name; Uninstall is that copy.
    EXPECT_FALSE(QFileInfo::exists(InTarget("Install")));
    EXPECT_FALSE(QFileInfo::exists(Folders().applications));  // no shortcuts unless asked for

    // A row only this database has, so later checks can tell it from a fresh database out of the
    // package.
    Exec(InTarget("data/data.base"), "INSERT INTO pac(pid, pname) VALUES(900001, 'Пацієнт')");

    // The installed program starts: it opens its database and takes the lock it holds while it runs,
    // then goes on to its login window.
    QProcess orvex;
    orvex.setProcessEnvironment(Environment());
    orvex.setWorkingDirectory(Target());
    orvex.start(InTarget("Orvex"), {});
    ASSERT_TRUE(orvex.waitForStarted(10000));
    qint64 owner = 0;
    QString host, app;
    // Polls the lock file every 100 ms, for up to a minute while Orvex runs, until the lock names
    // Orvex's process as owner.
    for (int waited = 0; waited < 60000 && orvex.state() == QProcess::Running; waited += 100) {
        QLockFile lock(InTarget("data/Orvex.lock"));
        if (lock.getLockInfo(&owner, &host, &app) && owner == orvex.processId()) break;
        QThread::msleep(100);
    }
    EXPECT_EQ(owner, orvex.processId());
    EXPECT_EQ(app, QStringLiteral("Orvex"));
    // Three seconds more: the program must still be running rather than exiting after it took the
    // lock.
    orvex.waitForFinished(3000);
    EXPECT_EQ(orvex.state(), QProcess::Running) << orvex.readAllStandardError().toStdString();
    orvex.kill();  // its lock stays behind, as after a crash
    orvex.waitForFinished(10000);

    // The database broken on purpose comes back from the day's backup the program made.
    const QString backup = InTarget("bkp/" + QDate::currentDate().toString("yyyyMMdd") + ".bkp");
    QFile database(InTarget("data/data.base"));
    const qint64 truncated = database.size() / 3;
    ASSERT_TRUE(database.resize(truncated));
    ASSERT_EQ(Run(InTarget("OrvexRecovery"), {"--restore", backup}, &output), 0) << output.toStdString();
    EXPECT_EQ(Patients(InTarget("data/data.base"), "Пацієнт"), 1);
    // The broken database is set aside as data.bas1 at its truncated size rather than deleted.
    EXPECT_EQ(QFileInfo(InTarget("data/data.bas1")).size(), truncated);

    // Reinstalled over itself: the surgery's records and settings stay.
    WriteFile(InTarget("config/net.opt"), "the practice's own settings");
    WriteFile(InTarget("Orvex"), "damaged program");
    // Reinstalling with --yes keeps the database and the settings but replaces the damaged
    // program.
    ASSERT_EQ(Run(kPackage + "/Install", {"--target", Target(), "--yes"}, &output), 0) << output.toStdString();
    EXPECT_EQ(Patients(InTarget("data/data.base"), "Пацієнт"), 1);
    EXPECT_EQ(ReadFile(InTarget("config/net.opt")), "the practice's own settings");
    EXPECT_NE(ReadFile(InTarget("Orvex")), "damaged program");

    // A folder that cannot be made: a message and a non-zero status.
    EXPECT_NE(Run(kPackage + "/Install", {"--target", Path("no/such/Orvex"), "--yes"}, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("Виникла помилка при створенні каталогу!"))) << output.toStdString();

    ASSERT_EQ(Run(InTarget("Uninstall"), {"--yes"}, &output), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(InTarget("Orvex")));
    EXPECT_FALSE(QFileInfo::exists(InTarget("Uninstall")));
    // Uninstall removes the program and itself but leaves the database with its patient.
    EXPECT_EQ(Patients(InTarget("data/data.base"), "Пацієнт"), 1);
}

}  // namespace
}  // namespace orvex::installer::test
