/*
 * Turns a failed file path into a Ukrainian sentence by probing the file system after the failure.
 * For a read it checks existence, then readability. For a write it checks the folder's existence,
 * then write permission, then free space. When no check fits, a general message is returned.
 */
#include "core/FileErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace orvex {

QString ExplainFileError(const QString& path, FileAccess access) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (access == FileAccess::Read) {
        if (!file.exists()) return QStringLiteral("Файл %1 не знайдено.").arg(QDir::toNativeSeparators(path));
        if (!file.isReadable())
            return QStringLiteral("Немає дозволу читати файл %1.").arg(QDir::toNativeSeparators(path));
        return QStringLiteral("Не вдається прочитати файл %1: диск або мережева папка недоступні.")
            .arg(QDir::toNativeSeparators(path));
    }
    const QString shownFolder = QDir::toNativeSeparators(folder.absoluteFilePath());
    if (!folder.exists()) return QStringLiteral("Папку %1 не знайдено, файл не записано.").arg(shownFolder);
    // An existing read-only file counts even when its folder is writable.
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return QStringLiteral("Файл %1 або його папка доступні лише для читання, тому зміни не збережено.")
            .arg(QDir::toNativeSeparators(path));
    const QStorageInfo storage(folder.absoluteFilePath());
    // A few kilobytes are what a settings or template file needs.
    if (storage.isValid() && storage.bytesAvailable() < 64 * 1024)
        return QStringLiteral("Диск заповнений, тому файл %1 не записано. Звільніть місце на диску.")
            .arg(QDir::toNativeSeparators(path));
    return QStringLiteral("Не вдається записати файл %1.").arg(QDir::toNativeSeparators(path));
}

}  // namespace orvex
