/*
 * Tests the main options window, which loads the practice and workstation settings files plus the
 * card-number counter in the opt table and saves them back. It also covers the Windows-1251 input
 * filter, range clamping, detection of the next patient number, the backup-folder chooser, the
 * network-option box and moving the database between its file and a PostgreSQL server. The fixture
 * opens the database and adds an optlog table fed by a trigger on opt, so that every counter write
 * leaves a row. It then creates the form, whose ownership passes to windows.mainOptions. The
 * server tests skip when the ServerCluster is not available.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include "core/Paths.h"
#include "core/Settings.h"
#include "app/TMainOptionsForm.h"
#include "core/ServerSettings.h"
#include "core/db/Database.h"
#include "recovery/PracticeMove.h"
#include "support/ServerCluster.h"
#include "support/WindowTest.h"

namespace orvex {
namespace {

class MainOptionsTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The database must be open before the trigger is created and before the form reads the
        // counter.
        OpenDatabase();
        // Every rewrite of the counter row is logged, so a save that only repeats the value shows.
        ctx.db.ExecNative(QStringLiteral("CREATE TABLE optlog (cn INTEGER)"));
        // AFTER UPDATE fires even when the new value equals the old one, so a save that rewrites
        // an unchanged counter still adds a row.
        ctx.db.ExecNative(QStringLiteral(
            "CREATE TRIGGER opt_written AFTER UPDATE ON opt BEGIN INSERT INTO optlog VALUES (new.cn); END"));
        form = new TMainOptionsForm(ctx);
        // windows.mainOptions owns the form, and the raw pointer is kept only for access.
        windows.mainOptions.reset(form);
    }

    // Rereads the whole file on each call, so it reflects what a save actually wrote.
    QString Practice(const char* key) {
        return GetSettingText(QString::fromLatin1(key), ReadSettingsGroup(PracticeSettingsPath(), {}));
    }
    QString Station(const char* key) {
        return GetSettingText(QString::fromLatin1(key), ReadSettingsGroup(WorkstationSettingsPath(), {}));
    }
    // The number of times the counter row has been written since SetUp.
    int CounterWrites() { return ctx.db.Query(QStringLiteral("SELECT cn FROM optlog")).Count(); }
    // The counter value in the first row of opt.
    int Counter() { return ctx.db.Query(QStringLiteral("SELECT cn FROM opt")).Value(0, 0).toInt(); }

    TMainOptionsForm* form = nullptr;
};

TEST_F(MainOptionsTest, LoadsBothFilesAndTheCounterAndSavesThemBack) {
    WriteSettingsGroup(PracticeSettingsPath(),
                       "FORMULA_TYPE=1##MAX_WORK_PLACES=4##DIRECTOR=Бойко І. П.##ZAKLAD=Усмішка##"
                       "ZKPO=1234567##EDRPOU=7654321##");
    WriteSettingsGroup(WorkstationSettingsPath(), "BACKUPPATH=/srv/archive##BACKUPCNT=12##");
    ctx.db.Exec(QStringLiteral("UPDATE opt SET cn=1251"));
    // Showing the form loads every field.
    form->show();

    EXPECT_EQ(form->ui.formulaType->currentIndex(), 1);
    EXPECT_EQ(form->ui.workPlaces->value(), 4);
    EXPECT_EQ(form->ui.director->text(), "Бойко І. П.");
    EXPECT_EQ(form->ui.zaklad->text(), "Усмішка");
    EXPECT_EQ(form->ui.zkpo->text(), "1234567");
    EXPECT_EQ(form->ui.edrpou->text(), "7654321");
    EXPECT_EQ(form->ui.backupPath->text(), "/srv/archive");
    EXPECT_EQ(form->ui.backupCount->value(), 12);
    EXPECT_EQ(form->ui.cardNumber->text(), "1251");
    // The database label shows the file name with the platform's native separators.
    EXPECT_EQ(form->ui.database->text(), "Файл бази даних: " + QDir::toNativeSeparators(ctx.db.FileName()));

    // Saved untouched: the files are rewritten, the counter is not.
    const int writes = CounterWrites();
    // Only the counter row is checked for a write; the settings files are written back either way.
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(CounterWrites(), writes);
    EXPECT_EQ(Counter(), 1251);

    form->ui.formulaType->setCurrentIndex(0);
    form->ui.workPlaces->setValue(7);
    form->ui.zaklad->setText(QStringLiteral("Нова усмішка"));
    form->ui.backupCount->setValue(30);
    form->ui.backupPath->setText(QStringLiteral("/srv/other"));
    form->ui.cardNumber->setText(QStringLiteral("1300"));
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(Practice("FORMULA_TYPE"), "0");
    EXPECT_EQ(Practice("MAX_WORK_PLACES"), "7");
    EXPECT_EQ(Practice("ZAKLAD"), "Нова усмішка");
    EXPECT_EQ(Practice("DIRECTOR"), "Бойко І. П.");
    EXPECT_EQ(Station("BACKUPCNT"), "30");
    EXPECT_EQ(Station("BACKUPPATH"), "/srv/other");
    // NETOPT is written as 0 even though the file never held it.
    EXPECT_EQ(Station("NETOPT"), "0");
    // A changed card number writes the counter exactly once.
    EXPECT_EQ(CounterWrites(), writes + 1);
    EXPECT_EQ(Counter(), 1300);
}

// What a settings file cannot store is refused as it is typed, named in the message; the
// apostrophe forms are kept and written as the code page's apostrophe.
TEST_F(MainOptionsTest, LettersTheSettingsFileCannotStoreAreRefusedAsTyped) {
    form->show();
    form->ui.zaklad->clear();
    // The two characters are typed one by one: the modifier-letter apostrophe is accepted, Ł is
    // dropped, and the trailing space stays.
    Type(form->ui.zaklad, QStringLiteral("Подвірʼя Ł"));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->ui.zaklad->text(), QStringLiteral("Подвірʼя "));
    EXPECT_EQ(prompts.Texts(),
              QStringList{QStringLiteral("Символ «Ł» не можна зберегти в налаштуваннях: файл налаштувань має "
                                         "кодування Windows-1251. Введіть текст без них.")});
    prompts.Clear();
    form->ui.zaklad->setFocus();
    form->ui.zaklad->selectAll();
    // A multi-character insert is refused as a whole: the text is left as it was, and a single
    // message names every character that cannot be stored.
    form->ui.zaklad->insert(QStringLiteral("Клініка 😀 Ω"));  // as a paste does
    QCoreApplication::processEvents();
    EXPECT_EQ(form->ui.zaklad->text(), QStringLiteral("Подвірʼя "));
    ASSERT_EQ(prompts.Texts().size(), 1);
    EXPECT_TRUE(prompts.Texts()[0].startsWith(QStringLiteral("Символи «😀», «Ω» не можна")));
    form->ui.zaklad->setText(QStringLiteral("Подвірʼя"));
    form->Save();
    // On saving, the apostrophe form typed earlier is written as ’.
    EXPECT_EQ(Practice("ZAKLAD"), QStringLiteral("Подвір’я"));
}

TEST_F(MainOptionsTest, BringsNumbersIntoRangeAndKeepsAnUnknownFormulaUnselected) {
    // Numbers below 1 or unreadable become 1, and those above 999 become 999, for both work places
    // and backup count.
    const struct {
        const char* stored;
        int shown;
    } cases[] = {{"0", 1}, {"", 1}, {"-3", 1}, {"999", 999}, {"1500", 999}, {"abc", 1}};
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.stored);
        WriteSettingsGroup(PracticeSettingsPath(), "MAX_WORK_PLACES=" + value + "##FORMULA_TYPE=5##");
        WriteSettingsGroup(WorkstationSettingsPath(), "BACKUPCNT=" + value + "##");
        // Load is called directly so that each case rereads both files.
        form->Load();
        EXPECT_EQ(form->ui.workPlaces->value(), c.shown) << c.stored;
        EXPECT_EQ(form->ui.backupCount->value(), c.shown) << c.stored;
    }
    // FORMULA_TYPE=5 matches no entry, so nothing is selected, and saving writes that -1 back.
    EXPECT_EQ(form->ui.formulaType->currentIndex(), -1);
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(Practice("FORMULA_TYPE"), "-1");
    // The last case, abc, was clamped to 1 and is saved as 1.
    EXPECT_EQ(Practice("MAX_WORK_PLACES"), "1");
}

TEST_F(MainOptionsTest, AutoDetectProposesTheNextPatientNumberWithoutSavingIt) {
    form->Load();
    // With an empty pac table the proposal is 1.
    form->AutoDetect();
    EXPECT_EQ(form->ui.cardNumber->text(), "1") << "no patients yet";

    ctx.db.Exec(QStringLiteral("INSERT INTO pac(pid,pname) VALUES(830,\"Коваль\")"));
    ctx.db.Exec(QStringLiteral("INSERT INTO pac(pid,pname) VALUES(12,\"Бондар\")"));
    // The proposal is the largest pid plus one, so 830 and 12 give 831, whatever the order in
    // which the rows were added.
    form->AutoDetect();
    EXPECT_EQ(form->ui.cardNumber->text(), "831");
    // Detection only fills the field; the counter keeps its starting 1 until Save writes 831.
    EXPECT_EQ(Counter(), 1);
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(Counter(), 831);
}

TEST_F(MainOptionsTest, BackupFolderComesFromTheFolderChooser) {
    form->Load();
    form->ui.backupPath->setText(QStringLiteral("/old"));
    // An empty answer stands for a cancelled chooser and leaves the field unchanged.
    prompts.AnswerText(QString());  // cancelled
    form->ChooseBackupFolder();
    EXPECT_EQ(form->ui.backupPath->text(), "/old");
    prompts.AnswerText(QStringLiteral("/media/archive"));
    form->ChooseBackupFolder();
    EXPECT_EQ(form->ui.backupPath->text(), "/media/archive") << "taken as chosen, without a separator";
    // The chooser was opened once per call, both times with the same title.
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Folder),
              QStringList({"Виберіть папку", "Виберіть папку"}));
}

TEST_F(MainOptionsTest, ServerSettingsBoxOnlyForANetworkClient) {
    // The box is enabled only for a network client (NETWORK=1, SERVER=0). Its checked state is
    // loaded from NETOPT=1 in every case.
    const struct {
        const char* network;
        const char* server;
        bool enabled;
    } cases[] = {{"0", "0", false}, {"1", "0", true}, {"1", "1", false}, {"0", "1", false}};
    for (const auto& c : cases) {
        WriteSettingsGroup(WorkstationSettingsPath(),
                           QStringLiteral("NETWORK=%1##SERVER=%2##NETOPT=1##")
                               .arg(QString::fromLatin1(c.network), QString::fromLatin1(c.server)));
        form->Load();
        EXPECT_EQ(form->ui.netOpt->isEnabled(), c.enabled) << c.network << c.server;
        EXPECT_TRUE(form->ui.netOpt->isChecked()) << "a disabled box keeps its stored state";
    }
}

TEST_F(MainOptionsTest, OnlyTheAdministratorMovesTheDatabase) {
    // A non-administrator with every right still may not move the database.
    ctx.user.number = 7;
    ctx.user.rights = Rights::All();
    form->show();
    EXPECT_FALSE(form->ui.move->isEnabled());
    // Refused where it runs, whatever enabled the button.
    EXPECT_FALSE(form->MoveDatabase());
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning), QStringList{recovery::kMoveAdministratorOnly});

    // The administrator, with no server named yet, is told where to name it.
    ctx.user.number = CurrentUser::kAdministrator;
    // Re-showing reruns the show-time enabling for the administrator.
    form->hide();
    form->show();
    EXPECT_TRUE(form->ui.move->isEnabled());
    EXPECT_FALSE(form->MoveDatabase());
    // The first warning from above is still recorded, so the new one is second.
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning).value(1), recovery::kMoveNoServer);
}

TEST_F(MainOptionsTest, MovesTheFileToTheServerFollowingTheTablesAndStaysUsableAfterAFailure) {
    test::ServerCluster& cluster = test::ServerCluster::Get();
    if (!cluster.Available()) GTEST_SKIP() << cluster.SkipReason().toStdString();
    const QString conninfo = cluster.NewDatabase(true);
    ASSERT_FALSE(conninfo.isEmpty()) << cluster.SkipReason().toStdString();
    // Takes a key's value from a space-separated conninfo: for host=h port=5432 dbname=d user=u,
    // dbname gives d.
    const auto option = [&conninfo](const char* key) {
        return conninfo.section(QString::fromLatin1(key) + u'=', 1).section(u' ', 0, 0);
    };
    WriteServerSettings(false, {.host = option("host"), .port = 5432, .database = option("dbname"), .user = option("user")});
    ctx.user.number = CurrentUser::kAdministrator;
    ctx.user.rights = Rights::All();
    ctx.db.Exec(QStringLiteral("INSERT INTO pac (pid, pname) VALUES (77, \"Перенесений\")"));
    form->show();
    // Moving from the file names the server as host:port/database.
    EXPECT_EQ(form->ui.moveTarget->text(), QStringLiteral("Перенести базу даних із файлу на сервер PostgreSQL: %1:5432/%2")
                                               .arg(option("host"), option("dbname")));
    // Moving to the server needs a typed password, so its field is shown.
    EXPECT_TRUE(form->ui.movePassword->isVisible());
    form->resize(form->sizeHint());
    // The form with the move controls must still fit a 1024×768 screen.
    EXPECT_LE(form->height(), 768);
    EXPECT_LE(form->width(), 1024);
    SaveScreen(form, QStringLiteral("main_options_move"));

    // The file holds a table the program does not have (the counter's log of this test): refused,
    // nothing on the server, and the window as usable as before.
    QTest::mouseClick(form->ui.move, Qt::LeftButton);
    // The check stops at the first table missing from the server, so there is exactly one warning.
    ASSERT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning).size(), 1);
    EXPECT_TRUE(prompts.Texts(ScriptedPrompter::Kind::Warning)[0].startsWith(
        QStringLiteral("Таблиці optlog немає в базі даних на сервері.")))
        << prompts.Texts(ScriptedPrompter::Kind::Warning)[0].toStdString();
    // After the refusal the move button and the settings fields stay enabled, and saving still
    // works.
    EXPECT_TRUE(form->ui.move->isEnabled());
    EXPECT_TRUE(form->ui.zaklad->isEnabled());
    form->ui.zaklad->setText(QStringLiteral("Після невдачі"));
    EXPECT_TRUE(form->Save());
    EXPECT_EQ(Practice("ZAKLAD"), "Після невдачі");

    // Removing the test's own table and trigger leaves only tables the server also has.
    ctx.db.ExecNative(QStringLiteral("DROP TRIGGER opt_written"));
    ctx.db.ExecNative(QStringLiteral("DROP TABLE optlog"));
    QList<int> positions;
    // Every progress value is recorded to check that it only grows and ends at 100.
    QObject::connect(form->ui.moveProgress, &QProgressBar::valueChanged, form, [&positions](int v) { positions << v; });
    QTest::mouseClick(form->ui.move, Qt::LeftButton);
    const QStringList done = prompts.Texts(ScriptedPrompter::Kind::Info);
    ASSERT_EQ(done.size(), 1) << prompts.Texts().join(u'\n').toStdString();
    EXPECT_TRUE(done[0].startsWith(QStringLiteral("Базу даних перенесено на сервер"))) << done[0].toStdString();
    EXPECT_GT(positions.size(), 3);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.last(), 100);
    // The last step label reads [n/n] followed by the table name and its row count, with the same
    // number on both sides of the slash.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[(\\d+)/\\1\\] \\w+: записів — \\d+$"))
                    .match(form->ui.moveStep->text())
                    .hasMatch())
        << form->ui.moveStep->text().toStdString();
    EXPECT_TRUE(form->ui.move->isEnabled());
    {
        // A separate connection confirms the row reached the server.
        Database server;
        server.OpenServer(conninfo);
        EXPECT_EQ(server.Query(QStringLiteral("SELECT pname FROM pac WHERE pid = 77")).Value(0, 0).toString(),
                  QStringLiteral("Перенесений"));
    }
    // The workstation still works on its file until the connection window says otherwise.
    EXPECT_EQ(ctx.db.engine(), Engine::SQLite);
    // Each run uses its own server database and removes it afterwards.
    cluster.DropDatabase(option("dbname"));
}

TEST_F(MainOptionsTest, OnTheServerMovesThePracticeBackIntoTheWorkstationsFile) {
    test::ServerCluster& cluster = test::ServerCluster::Get();
    if (!cluster.Available()) GTEST_SKIP() << cluster.SkipReason().toStdString();
    const QString conninfo = cluster.NewDatabase(false);
    ASSERT_FALSE(conninfo.isEmpty()) << cluster.SkipReason().toStdString();
    const auto option = [&conninfo](const char* key) {
        return conninfo.section(QString::fromLatin1(key) + u'=', 1).section(u' ', 0, 0);
    };
    WriteServerSettings(true, {.host = option("host"), .port = 5432, .database = option("dbname"), .user = option("user")});
    ctx.user.number = CurrentUser::kAdministrator;
    // The session itself now runs on the server, as a workstation after a move would.
    ctx.db.Close();
    ctx.db.OpenServer(conninfo);
    ctx.db.Exec(QStringLiteral("INSERT INTO pac (pid, pname) VALUES (78, \"З сервера\")"));
    // Read before the move so it can be compared with the copy kept afterwards.
    const QByteArray oldFile = test::ReadFile(LocalDatabasePath());
    form->show();
    EXPECT_EQ(form->ui.moveTarget->text(),
              "Перенести базу даних із сервера у файл " + QDir::toNativeSeparators(LocalDatabasePath()));
    // The session's own connection is used: no password to type.
    EXPECT_FALSE(form->ui.movePassword->isVisible());

    // No password is typed here, since the session's open connection is used.
    QTest::mouseClick(form->ui.move, Qt::LeftButton);
    const QStringList done = prompts.Texts(ScriptedPrompter::Kind::Info);
    ASSERT_EQ(done.size(), 1) << prompts.Texts().join(u'\n').toStdString();
    EXPECT_TRUE(done[0].startsWith(QStringLiteral("Базу даних перенесено з сервера у файл"))) << done[0].toStdString();
    EXPECT_EQ(form->ui.moveProgress->value(), 100);
    {
        Database file;
        // The file is opened afresh to confirm the server's row arrived.
        file.Open(LocalDatabasePath());
        EXPECT_EQ(file.Query(QStringLiteral("SELECT pname FROM pac WHERE pid = 78")).Value(0, 0).toString(),
                  QStringLiteral("З сервера"));
    }
    // The file that was there is kept beside it.
    EXPECT_EQ(test::ReadFile(Path("data/data.bas1")), oldFile);
    // The server connection is closed before its database is dropped.
    ctx.db.Close();
    cluster.DropDatabase(option("dbname"));
}

}  // namespace
}  // namespace orvex
