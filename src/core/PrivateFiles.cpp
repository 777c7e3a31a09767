/*
 * Keeps the program's files readable by their owner alone on Unix. UseOwnerOnlyFileModes sets the
 * process umask for everything created afterwards. TightenPrivateFolders walks the four data
 * folders and strips group and other permissions from what already exists, collecting every path
 * it changed. TightenedText turns that list into the start-up notice, naming each affected top
 * folder once.
 */
#include "core/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace orvex {
namespace {

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

// Takes the group's and others' permissions off one path; true when there were any.
bool Tighten(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) return false;  // the link's target is not ours to change
    const QFileDevice::Permissions now = QFile::permissions(path);
    if (!(now & kOthers)) return false;
    // Only the group and other bits are cleared and the owner's are kept; a failed change also
    // answers false.
    return QFile::setPermissions(path, now & ~kOthers);
}

}  // namespace

void UseOwnerOnlyFileModes() {
#ifdef Q_OS_UNIX
    ::umask(077);
#endif
}

QStringList TightenPrivateFolders(const QString& programFolder) {
    QStringList changed;
#ifdef Q_OS_UNIX
    const QDir root(programFolder);
    for (const char* name : {"data", "bkp", "photo", "config"}) {
        const QString folder = root.filePath(QString::fromLatin1(name));
        if (!QFileInfo(folder).isDir()) continue;
        // The folder itself is tightened as well as everything under it, and the Hidden and System
        // filters make the walk include dot-files and special entries.
        if (Tighten(folder)) changed << root.relativeFilePath(folder);
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (Tighten(path)) changed << root.relativeFilePath(path);
        }
    }
#else
    Q_UNUSED(programFolder)
#endif
    return changed;
}

QString TightenedText(const QStringList& changed) {
    QStringList folders;
    for (const QString& path : changed) {
        // The first part of the relative path, for example "photo" from "photo/a.jpg", names the
        // top folder, and each folder is listed once.
        const QString top = path.section(u'/', 0, 0);
        if (!folders.contains(top)) folders << top;
    }
    return QStringLiteral(
               "Дані пацієнтів були доступні іншим користувачам цього комп`ютера (%1). "
               "Доступ закрито: тепер їх може читати лише власник.")
        .arg(folders.join(QStringLiteral(", ")));
}

}  // namespace orvex
