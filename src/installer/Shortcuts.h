#pragma once

#include <QString>
#include <QStringList>

namespace orvex::installer {

// The program's entries in the desktop's applications menu and on the desktop (freedesktop.org
// desktop entries), and the uninstaller that removes them with the program files.

struct ShortcutFolders {
    QString applications;  // ~/.local/share/applications
    QString directories;   // ~/.local/share/desktop-directories
    QString menus;         // ~/.config/menus/applications-merged
    QString desktop;       // XDG_DESKTOP_DIR
};

// The current user's folders, from the XDG variables and user-dirs.dirs.
ShortcutFolders UserShortcutFolders();

// "Система Orvex 8.0" and the other texts of the entries.
QString ProgramDescription(const QString& version);

// Writes the "Orvex" submenu (the program, its help and the recovery utility, and Uninstall) when
// menu is set and the desktop entry when desktop is set. Throws InstallError when a file cannot be
// written.
void WriteShortcuts(const QString& target, const QString& version, bool menu, bool desktop,
                    const ShortcutFolders& folders);

// Puts the uninstaller (a copy of this installer) into the program folder with the list of the
// program files it removes.
void WriteUninstaller(const QString& target, const QString& installer, const QStringList& programFiles);

// Removes the entries that point into target and the program files listed there; the surgery's
// data (data/, bkp/, photo/ and the settings) stays. Returns the files that could not be removed.
QStringList Uninstall(const QString& target, const ShortcutFolders& folders);

}  // namespace orvex::installer
