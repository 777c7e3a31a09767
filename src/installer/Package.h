#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace orvex::installer {

// Unpacking the installation package inst.pak (a zip of the program folder) into a program folder,
// keeping or replacing the user's settings, menus and database group by group.

// Thrown with the text to show.
struct InstallError {
    QString text;
};

inline const QString kDamagedPackage = QStringLiteral("Інсталяційний пакет пошкоджений ! ");

// Files of an installation the user may have changed, each group with the question that decides it.
struct FileGroup {
    QString question;   // shown without the leading ">>"
    QStringList files;  // relative to the program folder, upper case
};
const QList<FileGroup>& ExistingFileGroups();

// The name a packed file is installed under: every "_" becomes "і", unless the result contains
// "beckup".
QString InstalledName(const QString& packedName);

// The installed files that belong to the program rather than to the surgery: what Uninstall removes.
bool IsUserData(const QString& relativeName);

class PackageUnpacker {
public:
    PackageUnpacker(QString package, QString target);

    // Asked once per group, the first time an existing file of it is met: true keeps the user's files.
    std::function<bool(const QString& question)> askKeep;
    // The file being unpacked and the share of the package done so far, 0 to 100.
    std::function<void(const QString& name, int percent)> progress;

    // Throws InstallError: kDamagedPackage for a package that cannot be read, has no entries or
    // names a file outside the program folder; the file's name and the reason when a write fails.
    void Unpack();

    // Relative names of the files written (not those kept), in package order.
    const QStringList& Written() const { return m_written; }
    // Where a replaced database was set aside ("data/data.bas1"), empty when none was.
    const QStringList& SetAside() const { return m_setAside; }

private:
    QString m_package;
    QString m_target;
    QStringList m_written;
    QStringList m_setAside;
};

}  // namespace orvex::installer
