/*
 * Tests of what the installer writes besides the program files. WriteShortcuts takes two flags,
 * one for menu entries and one for a desktop entry; WriteUninstaller copies the installer program
 * into the target as Uninstall; Uninstall removes what was installed. The shortcut tests read the
 * written desktop files as text and check their lines. These include how Exec quotes a folder with
 * spaces, Cyrillic letters and reserved characters. The last test runs unpack, shortcuts,
 * uninstaller and uninstall in sequence on one target.
 */
#include <QRegularExpression>

#include "InstallerFixture.h"
#include "installer/Package.h"

namespace orvex::installer::test {
namespace {

QString Read(const QString& path) {
    return QString::fromUtf8(ReadFile(path));
}

TEST_F(InstallerTest, ClearedBoxesWriteNoShortcutsButTheUninstaller) {
    QDir().mkpath(Target());
    WriteFile(Path("Install"), "installer program");
    // Both flags false: no menu entries and no desktop entry.
    WriteShortcuts(Target(), QStringLiteral("8.0"), false, false, Folders());
    WriteUninstaller(Target(), Path("Install"), {"Orvex", "config/ukr.lng"});

    // No path under home may start with one of the fixture's shortcut folders. The target itself
    // is also under home but does not match the pattern.
    EXPECT_TRUE(Tree(Path("home")).filter(QRegularExpression(QStringLiteral("^(\\.local|\\.config|Стільниця)"))).isEmpty())
        << Tree(Path("home")).join(u' ').toStdString();
    // The uninstaller is a byte copy of the installer program, made executable.
    EXPECT_EQ(ReadFile(InTarget("Uninstall")), "installer program");
    EXPECT_TRUE(QFileInfo(InTarget("Uninstall")).isExecutable());
}

TEST_F(InstallerTest, UninstallerThatCannotBePutInPlaceFailsTheInstallation) {
    // A folder named Uninstall: the copy is made, but cannot take the uninstaller's name.
    QDir().mkpath(InTarget("Uninstall/keep"));
    WriteFile(Path("Install"), "installer program");
    try {
        // The copy is made but cannot be renamed over the folder, so WriteUninstaller must throw.
        // Afterwards neither the partial copy nor the file list may remain.
        WriteUninstaller(Target(), Path("Install"), {"Orvex"});
        FAIL() << "no error";
    } catch (const InstallError& e) {
        EXPECT_EQ(e.text, "Не вдається записати файл " + InTarget("Uninstall"));
    }
    EXPECT_FALSE(QFileInfo::exists(InTarget("Uninstall.part")));
    EXPECT_FALSE(QFileInfo::exists(InTarget("uninstall.lst")));
}

TEST_F(InstallerTest, MenuAndDesktopEntriesStartTheInstalledPrograms) {
    QDir().mkpath(Target());
    // First flag: menu entries under applications with their menu and directory files; second
    // flag: a desktop entry.
    WriteShortcuts(Target(), QStringLiteral("8.0"), true, true, Folders());

    const QString apps = Folders().applications + "/orvex/";
    EXPECT_EQ(Tree(Folders().applications), (QStringList{"orvex/orvex-help.desktop", "orvex/orvex-recovery.desktop",
                                                         "orvex/orvex-uninstall.desktop", "orvex/orvex.desktop"}));
    // The folder has a space and Cyrillic letters: the Exec argument is quoted.
    QString program = Read(apps + "orvex.desktop");
    EXPECT_TRUE(program.contains("Exec=\"" + Target() + "/Orvex\"\n")) << program.toStdString();
    EXPECT_TRUE(program.contains("Comment=Система Orvex 8.0\n"));
    EXPECT_TRUE(program.contains("Path=" + Target() + "\n"));
    EXPECT_TRUE(program.contains("Icon=" + Target() + "/icons/orvex.svg\n"));

    const QString recovery = Read(apps + "orvex-recovery.desktop");
    EXPECT_TRUE(recovery.contains("Name=Відновлення баз даних\n"));
    EXPECT_TRUE(recovery.contains("Comment=Відновлення баз даних системи orvex після пошеодження\n"));
    EXPECT_TRUE(recovery.contains("Exec=\"" + Target() + "/OrvexRecovery\"\n"));
    const QString help = Read(apps + "orvex-help.desktop");
    EXPECT_TRUE(help.contains("Name=Довідка по Orvex\n"));
    EXPECT_TRUE(help.contains("Comment=Файл довідки по системі Orvex\n"));
    EXPECT_TRUE(help.contains("Exec=xdg-open \"" + Target() + "/OrvexHelp.html\"\n"));
    EXPECT_TRUE(Read(Folders().menus + "/orvex.menu").contains("<Category>X-Orvex</Category>"));
    EXPECT_TRUE(QFileInfo::exists(Folders().directories + "/orvex.directory"));

    // The desktop entry is the program's menu entry with its categories cut down to Office; and is
    // otherwise identical.
    EXPECT_EQ(Read(Folders().desktop + "/orvex.desktop"), program.replace("Office;MedicalSoftware;X-Orvex;", "Office;"));
    EXPECT_TRUE(QFileInfo(Folders().desktop + "/orvex.desktop").isExecutable());
}

TEST(ExecQuotingTest, ReservedCharactersAreEscaped) {
    QTemporaryDir dir;
    // A folder name holding a double quote, $, a backtick and %, all reserved inside a quoted Exec
    // argument.
    const QString target = dir.filePath("a \"b\" $c `d` 50%");
    const ShortcutFolders folders{dir.filePath("apps"), dir.filePath("dirs"), dir.filePath("menus"), dir.filePath("desk")};
    WriteShortcuts(target, QStringLiteral("8.0"), false, true, folders);
    const QString text = QString::fromUtf8(ReadFile(folders.desktop + "/orvex.desktop"));
    // Inside the quoted argument each of ", $ and ` gets a backslash. Because Exec is also a
    // string value, that backslash is doubled, giving two in the file, and % is doubled as %%. The
    // C++ literal shows each of those backslashes twice again.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"") + dir.path() +
                              QStringLiteral("/a \\\\\"b\\\\\" \\\\$c \\\\`d\\\\` 50%%/Orvex\"\n")))
        << text.toStdString();
}

TEST_F(InstallerTest, UninstallRemovesProgramFilesAndEntriesButKeepsTheSurgerysData) {
    // The added icon entry installs icons/orvex.svg and puts it among the written files.
    WritePackage(Path("inst.pak"), kProgram + QList<Packed>{{"icons/orvex.svg", "<svg/>"}});
    QDir().mkpath(Target());
    PackageUnpacker unpacker(Path("inst.pak"), Target());
    unpacker.Unpack();
    WriteShortcuts(Target(), QStringLiteral("8.0"), true, true, Folders());
    WriteFile(Path("Install"), "installer program");
    // The file list given to the uninstaller is exactly what Unpack wrote, and it decides what
    // Uninstall removes.
    WriteUninstaller(Target(), Path("Install"), unpacker.Written());
    // Two files the installer did not write: a backup and the launcher's stamp.
    WriteFile(InTarget("bkp/20260401.bkp"), "a backup");
    WriteFile(InTarget(".package"), "215043 1765500000\n");  // the package launcher's stamp
    // another installation's desktop entry stays
    WriteFile(Folders().desktop + "/other.desktop", "Exec=\"/elsewhere/Orvex\"\n");

    EXPECT_TRUE(Uninstall(Target(), Folders()).isEmpty());

    // Program files, the language file among them, are gone. The backup, settings, quick menus,
    // complaints and database stay, and emptied folders do not show in Tree.
    EXPECT_EQ(Tree(Target()), (QStringList{"bkp/20260401.bkp", "config/menus.cfg", "config/net.opt",
                                           "config/sdata.opt", "config/sk.mns", "data/data.base"}));
    EXPECT_FALSE(QFileInfo::exists(InTarget(".package")));
    EXPECT_FALSE(QFileInfo::exists(Folders().applications + "/orvex"));
    EXPECT_FALSE(QFileInfo::exists(Folders().desktop + "/orvex.desktop"));
    EXPECT_FALSE(QFileInfo::exists(Folders().menus + "/orvex.menu"));
    EXPECT_TRUE(QFileInfo::exists(Folders().desktop + "/other.desktop"));
}

}  // namespace
}  // namespace orvex::installer::test
