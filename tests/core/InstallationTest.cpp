/*
 * Checks that a freshly prepared program folder holds what a first start needs: the database
 * schema and its shipped rows, the settings and language files, and the stand-alone defaults
 * inside them. Most checks read the installation through the program's own readers (Database,
 * ReadSetting, ReadSettingsGroup, ReadQuickMenus, Lang), so a file that is present but unreadable
 * by them fails. The encoding test is the exception and inspects raw bytes, because the readers
 * would hide the code page and line endings.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "core/Lang.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/TextFile.h"
#include "core/db/Database.h"
#include "support/ProgramFolder.h"
#include "templates/QuickMenus.h"
#include "users/Digest.h"

namespace orvex {
namespace {

// What a new installation holds: the database with its fifteen tables (the records and the trail of their changes) and shipped rows, and the
// settings and language files a first start needs.
class InstallationTest : public test::ProgramFolderTest {};

TEST_F(InstallationTest, DatabaseHasEveryTableAndColumn) {
    // Each table is paired with its columns in their stored order, separated by spaces; the split
    // list is compared element by element with db.Columns, so a renamed, missing, extra or
    // reordered column fails.
    const QList<QPair<QString, QString>> tables = {
        {"pac",
         "pid pname uid regdat arch birth sex selo adres tel posada notes photo formula fordat skargy "
         "diagnoz zahvorlast zahvornow zubstate prykus girma rentgen vita navch gigien"},
        {"vidv", "vid pid vdate vtime perv skargy anamnez diag likuv sum"},
        {"zvit", "zid vid fid cnt"},
        {"f39", "id name forma"},
        {"napr", "nid npid nuid ndid regdat ond ont"},
        {"nagad", "nagid pid txt dat done uid"},
        {"plan", "plid dat pid typ ptext"},
        {"photos", "photoid pid photo descript dat"},
        {"payments", "payid pid pcnt znyzhka pdat"},
        {"users", "uid uname upass rid birth info allreg ctrlviz rep medit vedit pvis"},
        {"rooms", "rid rname"},
        {"groups", "gid gname"},
        {"dov", "zid name teldom telmob fax adress email web info firma"},
        {"opt", "cn"},
        {"audit", "aid adat auid auname aws atable akey apid apname aaction achanges ahash"},
    };
    Database db;
    db.Open(LocalDatabasePath());
    QStringList names;
    for (const auto& [table, columns] : tables) {
        names << table;
        EXPECT_EQ(db.Columns(table), columns.split(u' ')) << table.toStdString();
    }
    // Both lists are sorted before the comparison, so the order Tables() returns does not matter,
    // but any table beyond the fifteen named above, or any one missing, fails.
    QStringList present = db.Tables();
    present.sort();
    names.sort();
    EXPECT_EQ(present, names);
}

TEST_F(InstallationTest, DatabaseHoldsTheReportCodesRoomsAndCounter) {
    Database db;
    db.Open(LocalDatabasePath());
    QSet<int> expected;
    // The expected ids are 2 to 55, 60 to 72 and 74, which makes 54 + 13 + 1 = 68 codes; ids 1, 56
    // to 59 and 73 must be absent.
    for (int id = 2; id <= 55; ++id) expected.insert(id);
    for (int id = 60; id <= 72; ++id) expected.insert(id);
    expected.insert(74);

    const Rows codes = db.Query(QStringLiteral("SELECT * FROM f39 ORDER BY f39.id"));
    QSet<int> ids;
    for (int r = 0; r < codes.Count(); ++r) {
        ids.insert(codes.Value(r, "id").toInt());
        EXPECT_FALSE(codes.Value(r, "name").toString().isEmpty());
        // Each code's form label must mention either "039" or "20"; any other label fails, as does
        // an empty name.
        EXPECT_TRUE(codes.Value(r, "forma").toString().contains(u"039") ||
                    codes.Value(r, "forma").toString().contains(u"20"));
    }
    // Comparing sets catches a missing or unexpected id, but two rows with the same id would
    // collapse into one entry and still pass.
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(db.Query(QStringLiteral("SELECT * FROM rooms")).Count(), 2);
    const Rows opt = db.Query(QStringLiteral("SELECT cn FROM opt"));
    // The opt table must hold exactly one row, the card counter, and a new installation starts it
    // at 1.
    ASSERT_EQ(opt.Count(), 1);
    EXPECT_EQ(opt.Value(0, "cn").toInt(), 1);
}

TEST_F(InstallationTest, SettingsFilesAreWindows1251WithCrLf) {
    for (const char* name : {"config/sdata.opt", "config/net.opt", "config/ukr.lng", "config/menus.cfg"}) {
        const QByteArray bytes = test::ReadFile(Path(QString::fromLatin1(name)));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        EXPECT_TRUE(bytes.endsWith("\r\n")) << name;
        // A bare LF would make the two counts differ: "a\r\nb\n" has two LFs but only one CRLF.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << name;
    }
    // Ukrainian letters are single Windows-1251 bytes: "Вхід" is C2 F5 B3 E4.
    EXPECT_TRUE(test::ReadFile(Path("config/ukr.lng")).contains("\xC2\xF5\xB3\xE4"));
}

TEST_F(InstallationTest, StandAloneWorkstationWithAdministratorWithoutPassword) {
    EXPECT_EQ(ReadSetting(QStringLiteral("NETWORK")), "0");
    // ADM must hold the digest of an empty string, so the shipped administrator logs in without a
    // password.
    EXPECT_EQ(ReadSetting(QStringLiteral("ADM")), PasswordDigest(QString()));
    const QString practice =
        ReadSettingsGroup(PracticeSettingsPath(), QStringLiteral("FORMULA_TYPE;MAX_WORK_PLACES;"));
    EXPECT_EQ(practice, "FORMULA_TYPE=0##MAX_WORK_PLACES=2##");
    // These practice keys are shipped present but empty, so each one reads back as just "KEY=##".
    for (const char* key : {"DIRECTOR", "ZAKLAD", "ZKPO", "EDRPOU"}) {
        const QString group = ReadSettingsGroup(PracticeSettingsPath(), QString::fromLatin1(key) + ";");
        EXPECT_EQ(group, QString::fromLatin1(key) + "=##");
    }
}

TEST_F(InstallationTest, QuickMenusOfferPhrasesForEveryCardField) {
    const QString file = Path("config/menus.cfg");
    // The menus file holds exactly one line per quick menu, and each line is parsed into that
    // menu's phrases.
    EXPECT_EQ(ReadTextLines(file).size(), kQuickMenuCount);
    const QList<QStringList> menus = ReadQuickMenus(file);
    for (int i = 0; i < kQuickMenuCount; ++i) {
        EXPECT_GE(menus[i].size(), 2) << QuickMenuColumns()[i].toStdString();
        for (const QString& phrase : menus[i]) EXPECT_FALSE(phrase.trimmed().isEmpty()) << i;
    }
    // The ninth menu, index 8, must offer both "A1" and "D4" among its phrases.
    EXPECT_TRUE(menus[8].contains(QStringLiteral("A1")) && menus[8].contains(QStringLiteral("D4")));
}

TEST_F(InstallationTest, LanguageFileHasEveryKey) {
    // Lang looks texts up in the file loaded here; FreeLanguage at the end releases it so later
    // tests start without loaded texts.
    LoadLanguage(LanguagePath());
    const QList<QPair<QString, QString>> texts = {
        {"Login.Caption", "Вхід у систему"},
        {"Login.Label1", "Для входу в систему виберіть"},
        {"Login.Label2", "користувача та введіть пароль"},
        {"Enter", "Увійти"},
        {"Exit", "Вихід"},
        {"Admin", "Адміністратор"},
    };
    for (const auto& [key, text] : texts) EXPECT_EQ(Lang(key), text) << key.toStdString();
    EXPECT_FALSE(Lang(QStringLiteral("Msg.WrongPass")).isEmpty());
    EXPECT_FALSE(Lang(QStringLiteral("Msg.VidvAddError")).isEmpty());
    FreeLanguage();
}

}  // namespace
}  // namespace orvex
