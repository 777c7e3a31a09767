/*
 * Drives the connection window TConnectForm through WindowTest's ctx, windows and prompts.
 * CreateConnectionWindows tries to open the database the settings name: the local file, a shared
 * file for a network client, or a PostgreSQL server. The tests then check ctx.db, the window's
 * title, status and hint texts, the prompts shown, and the backup files. When the open fails the
 * window stays up with Timer1 running; tests call Retry directly instead of waiting for it. They
 * also shorten Timer2 to see the status return to "trying". The server test is skipped when no
 * server cluster is available.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "core/Paths.h"
#include "core/ServerSettings.h"
#include "core/Settings.h"
#include "app/TConnectForm.h"
#include "core/db/Database.h"
#include "network/TNetForm.h"
#include "support/Faults.h"
#include "support/ServerCluster.h"
#include "support/WindowTest.h"

namespace orvex {
namespace {

// The three status-line texts, compared verbatim.
const QString kTrying = QStringLiteral("спроба під`єднатись...");
const QString kFailed = QStringLiteral("під`єднатись не вдалось");
const QString kConnected = QStringLiteral("під`єднання встановлено");

// Shared helpers for the connection tests: today's backup path, the network-client settings, and a
// quick way to fire Timer2.
class ConnectTest : public test::WindowTest {
protected:
    // The day's local backup is named by year, month and day digits under bkp with the .bkp
    // extension.
    QString TodaysBackup() {
        return Path("bkp/" + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + ".bkp");
    }
    void MakeClient(const QString& netBase) {
        // NETWORK is switched on and SERVER off, so this workstation opens the file at netBase
        // instead of its own.
        WriteSettingsGroup(WorkstationSettingsPath(), "NETWORK=1##SERVER=0##NETBASE=" + netBase + "##");
    }
    // The status line falls back to "trying" when Timer2 fires; run it now instead of waiting.
    void FireStatusReset() {
        TConnectForm* form = windows.connect.get();
        // Timer2 must already be running, i.e. a failure has just been shown on the status line.
        ASSERT_TRUE(form->Timer2->isActive());
        form->Timer2->setInterval(0);
        // With a zero interval it fires on the next pass of the event loop; the loop gives up
        // after 100 passes.
        for (int i = 0; i < 100 && form->Timer2->isActive(); ++i) QCoreApplication::processEvents();
        // The interval is put back so that later failures run on the same timing as before.
        form->Timer2->setInterval(2000);
    }
};

// A workstation set to a server opens it, makes the day's dump and keeps the connection string for
// the network; a server that does not answer is said and retried, and the window's own settings,
// once applied, are what it tries.
TEST_F(ConnectTest, OpensTheServerTheSettingsNameWithItsDump) {
    test::ServerCluster& cluster = test::ServerCluster::Get();
    if (!cluster.Available()) GTEST_SKIP() << cluster.SkipReason().toStdString();
    const QString conninfo = cluster.NewDatabase();
    // Each value is the text after its key up to the next space, e.g. "dbname=d host=h" gives "d".
    const QString name = conninfo.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0);
    const QString host = conninfo.section(QStringLiteral("host="), 1).section(u' ', 0, 0);
    const QString user = conninfo.section(QStringLiteral("user="), 1).section(u' ', 0, 0);

    // The settings name a database that does not exist on the real host, so the first open attempt
    // must fail.
    WriteServerSettings(true, {host, 5432, QStringLiteral("nosuchdatabase"), user});
    CreateConnectionWindows(ctx);
    TConnectForm& form = *windows.connect;
    EXPECT_FALSE(ctx.db.IsOpen());
    EXPECT_TRUE(form.ui.useServer->isChecked());
    EXPECT_EQ(form.ui.title->text(), "Сервер бази даних " + host + "/nosuchdatabase не доступний !");
    // The failure is shown as exactly one prompt.
    EXPECT_EQ(prompts.Texts().size(), 1);

    form.ui.database->setText(name);
    EXPECT_TRUE(form.TestServer());
    // TestServer checks the corrected name before anything is applied.
    EXPECT_TRUE(prompts.Saw("З`єднання встановлено: " + host + ":5432/" + name)) << prompts.Texts().join('|').toStdString();
    // Applying opens the server, makes the day's ".dump" and saves the database name into the
    // server settings.
    form.ApplyChoice();
    ASSERT_TRUE(ctx.db.IsOpen());
    EXPECT_EQ(ctx.db.engine(), Engine::PostgreSQL);
    EXPECT_EQ(ReadServerSettings().database, name);
    EXPECT_TRUE(form.ConnInfo().contains("dbname='" + name + "'"));
    EXPECT_TRUE(QFile::exists(Path("bkp/" + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + ".dump")));
    EXPECT_EQ(DatabaseDescription(ctx.db), "Сервер PostgreSQL: " + host + ":5432/" + name);
    // The windows and the connection go before the database is dropped, since PostgreSQL refuses
    // to drop a database that still has connections.
    DestroyWindows(ctx);
    ctx.db.Close();
    cluster.DropDatabase(name);
}

TEST_F(ConnectTest, OpensAGoodDatabaseOnCreationAfterTheDailyBackup) {
    CreateConnectionWindows(ctx);
    EXPECT_TRUE(ctx.db.IsOpen());
    EXPECT_EQ(ctx.db.FileName(), LocalDatabasePath());
    // A database of the same tables, the copy taken before the opening touched the file.
    ASSERT_TRUE(QFile::exists(TodaysBackup()));
    // The backup opens as a database and holds the same tables, so it was a complete copy.
    Database copy;
    copy.Open(TodaysBackup());
    EXPECT_EQ(copy.Tables(), ctx.db.Tables());
    EXPECT_FALSE(ctx.serverLinkDown);
    EXPECT_EQ(windows.connect->ui.status->text(), kTrying);
    EXPECT_EQ(windows.connect->windowTitle(), "Встановлення звязку з базою даних.");
    EXPECT_TRUE(windows.connect->ui.useFile->isChecked());
    EXPECT_FALSE(windows.connect->ui.host->isEnabled());
    // A file database gives no connection string for the network.
    EXPECT_TRUE(windows.connect->ConnInfo().isEmpty());
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

// A local database that is missing or damaged: the error once, the file named with the way to a
// backup copy, and the window goes on retrying until the file is usable again.
TEST_F(ConnectTest, BrokenLocalDatabaseIsSaidOnceAndRetriedUntilItIsBack) {
    // The working file is kept so that each case can put it back.
    const QByteArray good = test::ReadFile(LocalDatabasePath());
    struct Case {
        const char* what;
        std::function<void()> breakIt;
    };
    const QList<Case> cases = {
        {"missing", [&] { ASSERT_TRUE(QFile::remove(LocalDatabasePath())); }},
        {"damaged", [&] { test::WriteFile(LocalDatabasePath(), QByteArray(good.size(), 'x')); }},
    };
    // Each case builds its own windows and tears them down at the end, so the second case starts
    // like the first.
    for (const Case& c : cases) {
        c.breakIt();
        prompts.Clear();
        CreateConnectionWindows(ctx);
        TConnectForm* form = windows.connect.get();
        EXPECT_FALSE(ctx.db.IsOpen()) << c.what;
        const QStringList errors = prompts.Texts(ScriptedPrompter::Kind::Error);
        ASSERT_FALSE(errors.isEmpty()) << c.what;
        EXPECT_EQ(form->ui.title->text(), "База даних " + LocalDatabasePath() + " не відкривається !") << c.what;
        EXPECT_TRUE(form->ui.hint->text().contains(u"OrvexRecovery")) << c.what;
        EXPECT_FALSE(form->ui.hint->isHidden()) << c.what;

        // The retry timer runs once the window is shown.
        form->show();
        EXPECT_TRUE(form->Timer1->isActive());
        prompts.Clear();
        // Two retries give no new prompt: the error is reported at creation only.
        form->Retry();
        form->Retry();
        EXPECT_TRUE(prompts.Texts().isEmpty()) << c.what << ": said once, not at every retry";
        EXPECT_TRUE(form->Timer1->isActive()) << c.what << ": goes on trying";
        EXPECT_EQ(form->ui.status->text(), kFailed);
        FireStatusReset();
        EXPECT_EQ(form->ui.status->text(), kTrying);
        SaveScreen(form, "connect_local_" + QString::fromLatin1(c.what));

        test::WriteFile(LocalDatabasePath(), good);
        // With the good file back, a single retry opens it, stops Timer1 and closes the window as
        // accepted.
        form->Retry();
        EXPECT_TRUE(ctx.db.IsOpen()) << c.what;
        EXPECT_EQ(form->ui.status->text(), kConnected);
        EXPECT_FALSE(form->Timer1->isActive());
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), int(QDialog::Accepted));
        DestroyWindows(ctx);
        ctx.db.Close();
    }
}

// The day's copy cannot be written (the disk is full): the message says the copy was not made and
// where, the older copies stay, and the database opens as on any day.
TEST_F(ConnectTest, BackupThatCannotBeWrittenIsSaidAndTheDatabaseOpens) {
    // An older backup that must survive the failed copy.
    test::WriteFile(Path("bkp/20000101.bkp"), "old");
    {
        // The size limit applies only while the windows are created.
        const test::FileSizeLimit full(16 * 1024);
        CreateConnectionWindows(ctx);
    }
    EXPECT_TRUE(ctx.db.IsOpen());
    EXPECT_FALSE(ctx.serverLinkDown);
    const QStringList shown = prompts.Texts();
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    const QStringList lines = shown[0].split(u'\n');
    // The message has three lines: what was not written, a middle line that must not name the
    // database file, and a note that work can go on.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Резервну копію бази даних не зроблено: файл " + TodaysBackup() + " не записано.");
    EXPECT_FALSE(lines[1].contains(u"data.base")) << "the database is not what failed";
    EXPECT_EQ(lines[2], QStringLiteral("Базу даних не змінено, роботу можна продовжувати."));
    // Only the older copy is left; no partial copy of the day's file remains.
    EXPECT_EQ(QDir(Path("bkp")).entryList(QDir::Files), QStringList{"20000101.bkp"});
}

// A restore killed between its renames is finished by the next start, before anything reads the
// database.
TEST_F(ConnectTest, StartFinishesARestoreThatWasCutOff) {
    // A restore in progress: a ".restoring" copy of the database with a marker row added.
    ASSERT_TRUE(QFile::copy(LocalDatabasePath(), Path("data/data.base.restoring")));
    {
        Database restored;
        restored.Open(Path("data/data.base.restoring"));
        restored.Exec(QStringLiteral("INSERT INTO rooms(rid,rname) VALUES(77,\"Відновлена\")"));
    }
    // The swap file holds the name "data.bas1".
    test::WriteFile(Path("data/data.base.swap"), "data.bas1");
    CreateConnectionWindows(ctx);
    ASSERT_TRUE(ctx.db.IsOpen());
    // The marker row is visible, so the restored copy is the database now in use.
    EXPECT_EQ(ctx.db.Query(QStringLiteral("SELECT rname FROM rooms WHERE rid=77")).Count(), 1);
    // The name written in the swap file exists after the start, and both the restore and swap
    // files are gone.
    EXPECT_TRUE(QFile::exists(Path("data/data.bas1")));
    EXPECT_FALSE(QFile::exists(Path("data/data.base.restoring")));
    EXPECT_FALSE(QFile::exists(Path("data/data.base.swap")));
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

TEST_F(ConnectTest, ClientWaitsForTheSharedDatabaseWithAlternatingStatus) {
    const QString shared = Path("share/data.base");
    MakeClient(shared);
    CreateConnectionWindows(ctx);
    EXPECT_FALSE(ctx.db.IsOpen());
    EXPECT_TRUE(ctx.serverLinkDown);
    // For a client, a missing shared file is not reported; the window only waits.
    EXPECT_TRUE(prompts.Texts().isEmpty()) << "a missing shared file is no error, the window waits";

    TConnectForm* form = windows.connect.get();
    form->show();
    form->Retry();
    EXPECT_EQ(form->ui.status->text(), kFailed);
    EXPECT_TRUE(form->Timer1->isActive()) << "goes on trying";
    FireStatusReset();
    EXPECT_EQ(form->ui.status->text(), kTrying);

    QDir().mkpath(Path("share"));
    ASSERT_TRUE(QFile::copy(LocalDatabasePath(), shared));
    // Once the shared file exists, a single retry opens it in place.
    form->Retry();
    EXPECT_TRUE(ctx.db.IsOpen());
    EXPECT_EQ(ctx.db.FileName(), shared);
    EXPECT_EQ(form->ui.status->text(), kConnected);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_FALSE(form->isVisible());
    // No backup is made for a client.
    EXPECT_FALSE(QFile::exists(TodaysBackup())) << "a client never copies the shared database";
}

// The client starts with an empty NETBASE, so the first attempt cannot open anything.
TEST_F(ConnectTest, ConfigureOpensTheNetworkSettingsThenRetriesAtOnce) {
    MakeClient(QString());
    CreateConnectionWindows(ctx);
    TConnectForm* form = windows.connect.get();
    form->show();
    QDir().mkpath(Path("share"));
    ASSERT_TRUE(QFile::copy(LocalDatabasePath(), Path("share/data.base")));

    bool netShown = false;
    // Runs when the network window comes up as a modal dialog, since the click below does not
    // return until it closes.
    WhenModal([&] {
        TNetForm* net = windows.net.get();
        netShown = net->isVisible() && net->isModal();
        net->ui.netBase->setText(Path("share/data.base"));
        // The comment on Save applies only while the connection window is up.
        net->Save();  // only saves and closes while the connection window is up
    });
    QPushButton* configure = nullptr;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == u"Налагодження") configure = b;
    ASSERT_NE(configure, nullptr);
    configure->click();

    EXPECT_TRUE(netShown);
    EXPECT_EQ(ReadSetting(QStringLiteral("NETBASE")), Path("share/data.base"));
    // The retry right after the settings are saved connects without waiting for Timer1.
    EXPECT_TRUE(ctx.db.IsOpen()) << "the retry after the settings connected";
    EXPECT_EQ(form->ui.status->text(), kConnected);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace orvex
