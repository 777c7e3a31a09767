/*
 * Writes the installation's desktop integration and removes it again. WriteShortcuts puts
 * launchers in an "orvex" folder of applications, a .directory file and a merged .menu that gather
 * them under the X-Orvex category, and optionally an executable launcher on the desktop.
 * WriteUninstaller copies the installer into the program folder as Uninstall and records program
 * files in the uninstall.lst manifest. Uninstall recognises its own launchers by the quoted path
 * of the main program in their Exec line. It then deletes the manifest's files that are not user
 * data, and the folders they leave empty.
 */
#include "installer/Shortcuts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "installer/Package.h"

namespace orvex::installer {
namespace {

// Relative names, one per line, read back by Uninstall.
const QString kManifest = QStringLiteral("uninstall.lst");
const QString kMenuFolder = QStringLiteral("orvex");  // inside the applications folder

// One argument of an Exec line: quoted, with the characters the desktop entry format reserves
// escaped (first for the quoted argument, then the backslash again for the string value).
QString ExecArgument(const QString& path) {
    // Example: /opt/a$b gets "\$" in the first pass, its backslash doubled in the second, and
    // quotes around it: "/opt/a\\$b". A "%" becomes "%%" so it is not read as a field code.
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

// A plain string value: backslashes and line breaks escaped.
QString Value(const QString& text) {
    QString v = text;
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'\n', QStringLiteral("\\n"));
    return v;
}

// QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves any
// earlier file as it was; the failure is thrown as InstallError. Executable files get execute bits
// for owner, group and others.
void WriteText(const QString& path, const QString& text, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw InstallError{QStringLiteral("Не вдається записати файл %1: %2").arg(path, file.errorString())};
    if (executable)
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                        QFileDevice::ExeOther);
}

QString Entry(const QString& name, const QString& comment, const QString& exec, const QString& folder,
              const QString& icon, const QString& categories) {
    // Exec is inserted as given because ExecArgument already escaped it; the other texts go
    // through Value, except categories.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=%1\n"
                          "Comment=%2\n"
                          "Exec=%3\n"
                          "Path=%4\n"
                          "Icon=%5\n"
                          "Terminal=false\n"
                          "Categories=%6\n")
        .arg(Value(name), Value(comment), exec, Value(folder), Value(icon), categories);
}

QString Icon(const QString& target) {
    return target + QStringLiteral("/icons/orvex.svg");
}

QString ProgramEntry(const QString& target, const QString& version, const QString& categories) {
    return Entry(QStringLiteral("Orvex"), ProgramDescription(version), ExecArgument(target + "/Orvex"), target,
                 Icon(target), categories);
}

QString DesktopFolder() {
    // An XDG_DESKTOP_DIR set in the environment takes precedence over Qt's desktop location.
    const QString fromEnvironment = qEnvironmentVariable("XDG_DESKTOP_DIR");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString ConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

}  // namespace

// Folders under the user's data and config homes, plus the desktop folder.
ShortcutFolders UserShortcutFolders() {
    return {DataHome() + QStringLiteral("/applications"), DataHome() + QStringLiteral("/desktop-directories"),
            ConfigHome() + QStringLiteral("/menus/applications-merged"), DesktopFolder()};
}

QString ProgramDescription(const QString& version) {
    return QStringLiteral("Система Orvex ") + version;
}

void WriteShortcuts(const QString& target, const QString& version, bool menu, bool desktop,
                    const ShortcutFolders& folders) {
    // Absolute, so Exec, Path and Icon do not depend on the working folder, and Uninstall later
    // builds the same Exec text to compare with.
    const QString dir = QDir(target).absolutePath();
    if (menu) {
        const QString apps = folders.applications + u'/' + kMenuFolder + u'/';
        // The category that the Include rule of orvex.menu selects.
        const QString category = QStringLiteral("X-Orvex;");
        WriteText(apps + "orvex.desktop", ProgramEntry(dir, version, QStringLiteral("Office;MedicalSoftware;") + category));
        WriteText(apps + "orvex-help.desktop",
                  Entry(QStringLiteral("Довідка по Orvex"), QStringLiteral("Файл довідки по системі Orvex"),
                        QStringLiteral("xdg-open ") + ExecArgument(dir + "/OrvexHelp.html"), dir, Icon(dir),
                        category));
        WriteText(apps + "orvex-recovery.desktop",
                  Entry(QStringLiteral("Відновлення баз даних"),
                        QStringLiteral("Відновлення баз даних системи orvex після пошеодження"),
                        ExecArgument(dir + "/OrvexRecovery"), dir, Icon(dir), category));
        WriteText(apps + "orvex-uninstall.desktop",
                  Entry(QStringLiteral("Видалення Orvex"), QStringLiteral("Видалення системи Orvex з комп`ютера"),
                        ExecArgument(dir + "/Uninstall"), dir, Icon(dir), category));
        // The submenu that gathers them, for the desktops that build their menus from these files.
        WriteText(folders.directories + "/orvex.directory",
                  QStringLiteral("[Desktop Entry]\nType=Directory\nName=Orvex\nIcon=%1\n").arg(Value(Icon(dir))));
        WriteText(folders.menus + "/orvex.menu",
                  QStringLiteral("<Menu>\n"
                                 "  <Name>Applications</Name>\n"
                                 "  <Menu>\n"
                                 "    <Name>Orvex</Name>\n"
                                 "    <Directory>orvex.directory</Directory>\n"
                                 "    <Include><Category>X-Orvex</Category></Include>\n"
                                 "  </Menu>\n"
                                 "</Menu>\n"));
    }
    if (desktop)  // desktops start only launchers marked executable
        WriteText(folders.desktop + "/orvex.desktop", ProgramEntry(dir, version, QStringLiteral("Office;")), true);
}

void WriteUninstaller(const QString& target, const QString& installer, const QStringList& programFiles) {
    const QString uninstaller = target + QStringLiteral("/Uninstall");
    const QString part = uninstaller + ".part";
    // Clears a copy left by an earlier run, since QFile::copy does not overwrite.
    QFile::remove(part);
    // Mode 0755.
    if (!QFile::copy(installer, part) ||
        !QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther)) {
        QFile::remove(part);
        throw InstallError{QStringLiteral("Не вдається записати файл %1").arg(uninstaller)};
    }
    // Without the uninstaller in place the installation is not finished: said, not passed over.
    QFile::remove(uninstaller);
    // QFile::rename does not replace an existing file, hence the removal just before it.
    if (!QFile::rename(part, uninstaller)) {
        QFile::remove(part);
        throw InstallError{QStringLiteral("Не вдається записати файл %1").arg(uninstaller)};
    }

    QStringList list;
    // Names that IsUserData accepts are left out, so Uninstall never lists them.
    for (const QString& name : programFiles)
        if (!IsUserData(name)) list << name;
    // Files of an earlier installation stay listed, so one Uninstall removes all of them.
    QFile old(target + u'/' + kManifest);
    // A missing or unreadable old manifest just means nothing is carried over.
    if (old.open(QIODevice::ReadOnly))
        for (const QString& name : QString::fromUtf8(old.readAll()).split(u'\n', Qt::SkipEmptyParts))
            if (!list.contains(name)) list << name;
    // The launcher of the Debian package stamps the folder with the package it installed from.
    list << QStringLiteral("Uninstall") << QStringLiteral(".package") << kManifest;
    // Needed because the fixed names, or names of the new installation, may already stand in the
    // old list.
    list.removeDuplicates();
    // Newline-separated with a trailing newline; readers split with empty parts skipped.
    WriteText(target + u'/' + kManifest, list.join(u'\n') + u'\n');
}

QStringList Uninstall(const QString& target, const ShortcutFolders& folders) {
    const QString dir = QDir(target).absolutePath();
    QStringList failed;

    // Only entries that start this installation: another one may have written its own.
    auto removeIfOurs = [&](const QString& path) {
        // A missing or unreadable entry is skipped silently; only an entry that is ours and cannot
        // be deleted is reported.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return;
        const bool ours = QString::fromUtf8(f.readAll()).contains(ExecArgument(dir + "/Orvex"));
        f.close();
        if (ours && !QFile::remove(path)) failed << path;
    };
    removeIfOurs(folders.desktop + "/orvex.desktop");
    const QString apps = folders.applications + u'/' + kMenuFolder;
    QFile entry(apps + "/orvex.desktop");
    // The main menu entry decides for the whole submenu: the help, recovery and uninstall entries
    // are removed with it and are not checked on their own.
    if (entry.open(QIODevice::ReadOnly) &&
        QString::fromUtf8(entry.readAll()).contains(ExecArgument(dir + "/Orvex"))) {
        entry.close();
        for (const char* name : {"orvex.desktop", "orvex-help.desktop", "orvex-recovery.desktop",
                                 "orvex-uninstall.desktop"})
            QFile::remove(apps + u'/' + QLatin1String(name));
        // rmdir removes the folder only when it is empty.
        QDir().rmdir(apps);
        QFile::remove(folders.directories + "/orvex.directory");
        QFile::remove(folders.menus + "/orvex.menu");
    }

    QFile manifest(dir + u'/' + kManifest);
    QStringList files;
    if (manifest.open(QIODevice::ReadOnly))
        files = QString::fromUtf8(manifest.readAll()).split(u'\n', Qt::SkipEmptyParts);
    manifest.close();
    QStringList folders_;
    for (const QString& name : files) {
        // Absolute names, names with "..", and user data are never deleted from the manifest.
        if (name.contains(QStringLiteral("..")) || name.startsWith(u'/') || IsUserData(name)) continue;
        const QString path = dir + u'/' + name;
        if (QFileInfo::exists(path) && !QFile::remove(path)) failed << path;
        QString folder = QFileInfo(name).path();
        // Example: "lib/plugins/x.so" adds "lib/plugins" and then "lib"; the parent of "lib" is
        // "." and stops the loop.
        while (folder != u"." && !folder.isEmpty()) {
            folders_ << folder;
            folder = QFileInfo(folder).path();
        }
    }
    // Emptied folders go, deepest first; a folder still holding the surgery's files stays.
    folders_.removeDuplicates();
    // A child path is always longer than its parent, so sorting by length puts every folder before
    // its parent.
    std::sort(folders_.begin(), folders_.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders_) QDir(dir).rmdir(folder);
    // The program folder goes only if nothing is left in it.
    QDir().rmdir(dir);
    // Paths that existed but could not be removed.
    return failed;
}

}  // namespace orvex::installer
