/*
 * Tests of package unpacking: how packed names map to installed names, the packer refusing to
 * leave a stamp it could not write, and PackageUnpacker on several targets. The targets are a
 * fresh folder, a reinstall, a database it must set aside, and packages it must reject. Each
 * unpacker test writes a package with WritePackage and points a PackageUnpacker at it and the
 * fixture's target. It sets askKeep to answer or record the keep questions, calls Unpack, then
 * checks the tree, the file contents and the Written and SetAside lists.
 */
#include <QProcess>

#include "InstallerFixture.h"
#include "installer/Package.h"

namespace orvex::installer::test {
namespace {

// An underscore in a packed name becomes the Ukrainian letter і. A name containing the lower-case
// word beckup is left whole, so old_beckup keeps the underscore in old_ as well.
TEST(InstalledNameTest, UnderscoreBecomesUkrainianIExceptInBackupNames) {
    const QList<std::pair<QString, QString>> cases = {
        {"config/sk.mns", "config/sk.mns"},
        {"config/Д_агноз.mns", "config/Діагноз.mns"},
        {"a_b_c.txt", "aіbіc.txt"},
        {"dir_1/f_2", "dirі1/fі2"},
        {"_", "і"},
        {"beckup_1.bkp", "beckup_1.bkp"},
        {"bkp/old_beckup.zip", "bkp/old_beckup.zip"},
        {"Beckup_1", "Beckupі1"},  // the exception is the lower-case word only
    };
    for (const auto& [packed, installed] : cases)
        EXPECT_EQ(InstalledName(packed), installed) << packed.toStdString();
}

// The build's packer: a stamp of its inputs that cannot be written fails the build, and no stamp is left
// that could later pass an outdated package as current.
TEST_F(InstallerTest, PackerFailsWhenItsStampCannotBeWritten) {
    WriteFile(Path("stage/Orvex"), "program");
    QDir().mkpath(Path("image/config"));
    WriteFile(Path("image/config/net.opt"), "NET=0");
    QDir().mkpath(Path("icons"));
    WriteFile(Path("README.md"), "# Orvex");
    // Runs the packer whose path the build passes in ORVEX_MKPAK, giving it the output package,
    // the staged program, the image, the readme and the icon folder. A crash or kill gives -1
    // instead of an exit code.
    const auto pack = [&](QString* errors) {
        QProcess p;
        p.start(QStringLiteral(ORVEX_MKPAK), {Path("out/inst.pak"), Path("stage"), Path("image"),
                                              Path("README.md"), Path("icons")});
        EXPECT_TRUE(p.waitForFinished(60000));
        if (errors) *errors = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    ASSERT_EQ(pack(nullptr), 0);
    ASSERT_TRUE(QFileInfo::exists(Path("out/inst.pak.inputs")));

    WriteFile(Path("stage/Orvex"), "program, built again");
    // The first run's stamp is removed and a folder takes its name. The second run, with a changed
    // input, must therefore rebuild and then fail to write the stamp.
    ASSERT_TRUE(QFile::remove(Path("out/inst.pak.inputs")));
    QDir().mkpath(Path("out/inst.pak.inputs/in-the-way"));  // the stamp's name taken by a folder
    QString errors;
    // Exit code 1 and a message naming the stamp path; a zero here would leave a package with no
    // stamp of its inputs.
    EXPECT_EQ(pack(&errors), 1);
    EXPECT_TRUE(errors.contains("cannot write " + Path("out/inst.pak.inputs"))) << errors.toStdString();
}

TEST_F(InstallerTest, FreshFolderGetsEveryFileWithoutAQuestion) {
    WritePackage(Path("inst.pak"), kProgram);
    PackageUnpacker unpacker(Path("inst.pak"), Target());
    QStringList asked;
    // On an empty target nothing exists to keep, so any call of askKeep is recorded and fails the
    // isEmpty check below.
    unpacker.askKeep = [&](const QString& q) {
        asked << q;
        return true;
    };
    QList<int> percents;
    unpacker.progress = [&](const QString&, int percent) { percents << percent; };
    QDir().mkpath(Target());
    unpacker.Unpack();

    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Tree(Target()), (QStringList{"Orvex", "OrvexRecovery", "config/menus.cfg", "config/net.opt",
                                           "config/sdata.opt", "config/sk.mns", "config/ukr.lng", "data/data.base"}));
    EXPECT_TRUE(QDir(InTarget("bkp")).exists());
    EXPECT_TRUE(QFileInfo(InTarget("Orvex")).isExecutable());
    EXPECT_FALSE(QFileInfo(InTarget("config/ukr.lng")).isExecutable());
    // Progress may repeat a value but must not go back, and it must end at 100.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.last(), 100);
}

TEST_F(InstallerTest, ReinstallAsksEachPresentGroupOnceAndKeepsWhatTheUserChose) {
    WritePackage(Path("inst.pak"), kProgram);
    WriteFile(InTarget("Orvex"), "old program");
    WriteFile(InTarget("config/ukr.lng"), "old language");
    WriteFile(InTarget("config/sdata.opt"), "user workstation");
    WriteFile(InTarget("config/net.opt"), "user practice");
    WriteFile(InTarget("data/data.base"), "the surgery's records");
    // no menu file exists: that group is not asked about

    PackageUnpacker unpacker(Path("inst.pak"), Target());
    QStringList asked;
    unpacker.askKeep = [&](const QString& q) {
        asked << q;
        // Only the database question contains база, so the database is kept and the settings group
        // is replaced.
        return q.contains(QStringLiteral("база"));  // keep the database, replace the settings
    };
    unpacker.Unpack();

    // Two questions, in this order: the settings group because sdata.opt and net.opt exist, then
    // the database because data.base exists. The old Orvex and ukr.lng are replaced without a
    // question.
    EXPECT_EQ(asked, (QStringList{"Виявлені загальні настройки системи. Залишити їх?",
                                  "Виявлена база карток пацієнтів та назначень. Залишити їх?"}));
    EXPECT_EQ(ReadFile(InTarget("data/data.base")), "the surgery's records");
    EXPECT_EQ(ReadFile(InTarget("Orvex")), "new program");
    EXPECT_EQ(ReadFile(InTarget("config/ukr.lng")), "new language");
    EXPECT_EQ(ReadFile(InTarget("config/sdata.opt")), "new workstation settings");
    EXPECT_EQ(ReadFile(InTarget("config/net.opt")), "new practice settings");
    EXPECT_EQ(ReadFile(InTarget("config/sk.mns")), "new complaints");
    // A kept file is not listed as written, and since it was kept nothing was set aside.
    EXPECT_FALSE(unpacker.Written().contains("data/data.base"));
    EXPECT_TRUE(unpacker.SetAside().isEmpty());
}

TEST_F(InstallerTest, ReplacedDatabaseIsSetAsideWithItsJournal) {
    WritePackage(Path("inst.pak"), kProgram);
    WriteFile(InTarget("data/data.base"), "the surgery's records");
    WriteFile(InTarget("data/data.base-journal"), "hot journal");
    // data.bas1 is already taken, so the replaced database must go to the next free number,
    // data.bas2.
    WriteFile(InTarget("data/data.bas1"), "set aside earlier");

    PackageUnpacker unpacker(Path("inst.pak"), Target());
    int asked = 0;
    // Answers no to every question; the count proves a single question for the one group present.
    unpacker.askKeep = [&](const QString&) { return ++asked, false; };
    unpacker.Unpack();

    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFile(InTarget("data/data.base")), "new database");
    EXPECT_EQ(ReadFile(InTarget("data/data.bas2")), "the surgery's records");
    // The journal follows its database under the new name, and no journal is left beside the new
    // database.
    EXPECT_EQ(ReadFile(InTarget("data/data.bas2-journal")), "hot journal");
    EXPECT_FALSE(QFileInfo::exists(InTarget("data/data.base-journal")));
    EXPECT_EQ(unpacker.SetAside(), QStringList{"data/data.bas2"});
}

TEST_F(InstallerTest, UnreadableOrUnsafePackageWritesNothing) {
    struct Case {
        const char* what;
        QList<Packed> entries;
        QByteArray raw;  // used when entries is empty
    };
    const QList<Case> cases = {
        {"no entries", {}, {}},
        {"not a zip", {}, "this is not an archive"},
        {"leads out of the folder", {{"Orvex", "x", true}, {"../escape", "outside"}}, {}},
        {"absolute name", {{"/tmp/orvex-absolute-escape", "outside"}}, {}},
    };
    for (const Case& c : cases) {
        if (!c.entries.isEmpty()) {
            WritePackage(Path("inst.pak"), c.entries);
        } else if (!c.raw.isEmpty()) {
            WriteFile(Path("inst.pak"), c.raw);
        } else {
            WritePackage(Path("inst.pak"), {});
            if (!QFileInfo::exists(Path("inst.pak"))) WriteFile(Path("inst.pak"), {});  // libzip writes no empty archive
        }
        QDir().mkpath(Target());
        PackageUnpacker unpacker(Path("inst.pak"), Target());
        try {
            unpacker.Unpack();
            ADD_FAILURE() << c.what << ": unpacked";
        } catch (const InstallError& e) {
            EXPECT_EQ(e.text, kDamagedPackage) << c.what;
        }
        EXPECT_TRUE(Tree(Target()).isEmpty()) << c.what;
        // Where ../escape would land: beside the target, in its parent folder.
        EXPECT_FALSE(QFileInfo::exists(Path("home/Мої програми/escape"))) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/orvex-absolute-escape")));

    PackageUnpacker missing(Path("absent.pak"), Target());
    // A package file that does not exist also fails with InstallError; its text is not checked.
    EXPECT_THROW(missing.Unpack(), InstallError);
}

}  // namespace
}  // namespace orvex::installer::test
