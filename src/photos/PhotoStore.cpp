/*
 * Keeps patient photos as files in the photo folder, with their names in the database. An imported
 * file is checked as a picture, copied under a fresh MakePhotoName name through a ".part" file,
 * then recorded by an INSERT into photos or an UPDATE of pac.photo; a captured frame is saved as
 * BMP instead of copied. RecordOrRemove joins the two steps: when the statement throws, the new
 * file is removed and the exception rethrown. Deletion runs the other way, removing the file
 * before the row.
 */
#include "photos/PhotoStore.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include "core/Errors.h"
#include "core/FileErrors.h"
#include "core/Fmt.h"
#include "core/Paths.h"
#include "core/db/Database.h"
#include "photos/PhotoName.h"

namespace orvex {
namespace {

const QString kNoFrame = QStringLiteral("Не можу отримати зображення з відеопристрою !");

// "a/b.jpg" gives ".jpg" with its case kept; a source without a suffix gives an empty string, so
// the new file has no extension.
QString Extension(const QString& source) {
    const QString suffix = QFileInfo(source).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

void RequirePicture(const QString& source) {
    QImageReader reader(source);
    // canRead checks for a known format, and a valid size needs a readable header. An existing
    // file gets the "not a picture" text; a missing one gets ExplainFileError's reading
    // explanation.
    if (!reader.canRead() || !reader.size().isValid())
        throw FileError(QStringLiteral("Файл %1 не є зображенням: %2").arg(source, reader.errorString()),
                        QFileInfo::exists(source)
                            ? QStringLiteral("Файл %1 не є зображенням, яке може показати програма.").arg(source)
                            : ExplainFileError(source, FileAccess::Read));
}

// Runs the statement; when it fails, the file just put into the folder goes again.
void RecordOrRemove(Database& db, const QString& sql, const QString& file) {
    try {
        db.Exec(sql);
    } catch (...) {
        // The plain `throw` rethrows the original exception, so the caller sees the database error
        // rather than anything about the file.
        QFile::remove(file);
        throw;
    }
}

QString AddToothSql(int pid, const QString& name, const QString& descript, const QDate& dat) {
    return "INSERT INTO photos(pid,photo,descript,dat) VALUES(" + QString::number(pid) + u',' + SqlText(name) +
           u',' + SqlText(descript) + u',' + SqlDate(dat) + u')';
}

QString PortraitSql(int pid, const QString& name) {
    return "UPDATE pac SET photo=" + SqlText(name) + " WHERE pac.pid=" + QString::number(pid);
}

// Saves a frame as a new bitmap in the photo folder; throws with the device message when nothing
// usable reached the disk.
QString SaveFrame(const QImage& frame, const QDateTime& now) {
    if (frame.isNull()) throw FileError(kNoFrame);
    // MakePhotoName returns no extension, so ".bmp" is appended for the stored name.
    const QString name = MakePhotoName(QStringLiteral(".bmp"), now, PhotoFolder()) + ".bmp";
    const QString path = PhotoFolder() + name;
    // A zero-length file also counts as a failure; whatever was written is removed before the
    // throw.
    if (!frame.save(path, "BMP") || QFileInfo(path).size() <= 0) {
        QFile::remove(path);
        throw FileError(kNoFrame);
    }
    return name;
}

}  // namespace

QString ZubListSql(int pid, bool hasPortrait) {
    QString sql = "SELECT * FROM photos WHERE photos.pid=" + QString::number(pid);
    if (hasPortrait)
        sql += "\nUNION ALL\nSELECT -1 AS photoid, \"-1\" AS pid, pac.photo, \"Фото пацієнта\" AS descript, "
               "\"\" AS dat FROM pac WHERE pac.pid=" +
               QString::number(pid);
    return sql + "\nORDER BY photoid";
}

QString PortraitOf(Database& db, int pid) {
    const Rows rows = db.Query("SELECT pac.photo FROM pac WHERE pac.pid=" + QString::number(pid));
    // A missing row gives an empty string, and so does a null pac.photo, since a null QVariant
    // converts to an empty string.
    return rows.Count() > 0 ? rows.Value(0, 0).toString() : QString();
}

// Example: "copy" with shown "GDRN350.jpg" gives "copy.jpg". "copy.PNG" is kept because the suffix
// is compared in lower case. "copy.txt" becomes "copy.txt.jpg".
QString SaveAsPath(const QString& chosen, const QString& shownFile) {
    static const QStringList pictures = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                         QStringLiteral("png"), QStringLiteral("gif")};
    if (pictures.contains(QFileInfo(chosen).suffix().toLower())) return chosen;
    const QString extension = QFileInfo(shownFile).suffix();
    return extension.isEmpty() ? chosen : chosen + u'.' + extension;
}

QByteArray PictureWriteFormat(const QString& path) {
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix == "jpg" || suffix == "jpeg") return QByteArrayLiteral("JPEG");
    // Any other suffix is accepted only when Qt lists it as writable and is then returned
    // upper-cased; an empty result makes WritePictureAs refuse.
    if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(suffix)) return {};
    return suffix.toUpper();
}

void WritePictureAs(const QImage& image, const QString& path) {
    const QByteArray format = PictureWriteFormat(path);
    if (format.isEmpty())
        throw FileError(QStringLiteral("Зображення не можна записати у форматі %1. Оберіть ім`я файлу з "
                                       "розширенням .jpg, .png або .bmp.")
                            .arg(QFileInfo(path).suffix().toUpper()));
    // JPEG is written at quality 92; −1 leaves other formats at Qt's default.
    if (!image.save(path, format.constData(), format == "JPEG" ? 92 : -1))
        throw FileError(QStringLiteral("Не вдається записати файл %1").arg(path),
                        ExplainFileError(path, FileAccess::Write));
}

QString PhotoKind(const QString& fileName) {
    // Uses the first dot, not the last: names made by MakePhotoName contain no dot before the
    // extension, but "a.b.jpg" would give "B.JPG".
    const qsizetype dot = fileName.indexOf(u'.');
    return dot < 0 ? QString() : UpperUkr(fileName.mid(dot + 1));
}

bool IsEditableKind(const QString& fileName) {
    const QString kind = PhotoKind(fileName);
    return kind == u"JPG" || kind == u"BMP";
}

void CopyPhotoFile(const QString& source, const QString& destination) {
    // A stale ".part" from an earlier failed copy is removed before writing.
    QFile::remove(destination + ".part");
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Не вдається прочитати файл %1: %2").arg(source, in.errorString()),
                        ExplainFileError(source, FileAccess::Read));
    const QString part = destination + ".part";
    QFile out(part);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok && !in.atEnd()) {
        // Copies 1 MiB chunks and stops at the first read error or short write. If the output file
        // did not open, the loop is skipped and ok is already false.
        const QByteArray chunk = in.read(1 << 20);
        ok = in.error() == QFileDevice::NoError && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
    // Takes the output file's error text, or the input's when the output has none.
    const QString reason = out.errorString().isEmpty() ? in.errorString() : out.errorString();
    out.close();
    if (ok) {
        // setFileTime needs an open file, so the finished part is reopened to take the source's
        // modification time before it is renamed.
        QFile dated(part);
        ok = dated.open(QIODevice::ReadWrite) &&
             dated.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
        dated.close();
    }
    // QFile::rename does not overwrite an existing file, so a destination already present fails
    // here and the part is removed.
    if (!ok || !QFile::rename(part, destination)) {
        QFile::remove(part);
        throw FileError(QStringLiteral("Не вдається записати файл %1: %2").arg(destination, reason),
                        ExplainFileError(destination, FileAccess::Write));
    }
}

QString AddToothPhoto(Database& db, int pid, const QString& source, const QString& descript, const QDate& dat,
                      const QDateTime& now) {
    // Checks the source, names the file, copies it and only then records it; a failure at any step
    // leaves no new file in the folder.
    RequirePicture(source);
    const QString ext = Extension(source);
    const QString name = MakePhotoName(ext, now, PhotoFolder()) + ext;
    CopyPhotoFile(source, PhotoFolder() + name);
    RecordOrRemove(db, AddToothSql(pid, name, descript, dat), PhotoFolder() + name);
    return name;
}

QString SetPortrait(Database& db, int pid, const QString& source, const QDateTime& now) {
    RequirePicture(source);
    const QString ext = Extension(source);
    const QString name = MakePhotoName(ext, now, PhotoFolder()) + ext;
    CopyPhotoFile(source, PhotoFolder() + name);
    // Only pac.photo is replaced; the previous portrait file stays in the folder.
    RecordOrRemove(db, PortraitSql(pid, name), PhotoFolder() + name);
    return name;
}

QString AddCapturedToothPhoto(Database& db, int pid, const QImage& frame, const QString& descript,
                              const QDate& dat, const QDateTime& now) {
    // SaveFrame has already cleaned up its own failures, so only the statement's failure needs
    // RecordOrRemove.
    const QString name = SaveFrame(frame, now);
    RecordOrRemove(db, AddToothSql(pid, name, descript, dat), PhotoFolder() + name);
    return name;
}

QString SetCapturedPortrait(Database& db, int pid, const QImage& frame, const QDateTime& now) {
    const QString name = SaveFrame(frame, now);
    RecordOrRemove(db, PortraitSql(pid, name), PhotoFolder() + name);
    return name;
}

void UpdatePhotoInfo(Database& db, int photoid, const QString& descript, const QDate& dat) {
    db.Exec("UPDATE photos SET dat=" + SqlDate(dat) + ", descript=" + SqlText(descript) +
            " WHERE photoid=" + QString::number(photoid));
}

namespace {
void RemovePhotoFile(const QString& fileName) {
    const QString path = PhotoFolder() + fileName;
    // An empty name or a file already gone is skipped. A file that cannot be removed throws before
    // the row changes, so the row is kept.
    if (!fileName.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path))
        throw FileError(QStringLiteral("Не вдається видалити файл %1").arg(path),
                        ExplainFileError(path, FileAccess::Write));
}
}  // namespace

void DeleteToothPhoto(Database& db, int photoid, const QString& fileName) {
    RemovePhotoFile(fileName);
    db.Exec("DELETE FROM photos WHERE photoid=" + QString::number(photoid));
}

void DeletePortrait(Database& db, int pid, const QString& fileName) {
    RemovePhotoFile(fileName);
    db.Exec("UPDATE pac SET pac.photo=null WHERE pac.pid=" + QString::number(pid));
}

QString LargePortraitQuestion(const QSize& size) {
    // Example: 640x480 asks with "640x480"; 400x400 gives an empty string.
    if (size.width() <= 400 && size.height() <= 400) return {};
    return QStringLiteral(
               "Розмір фотографії пацієнта є великий (%1x%2). Це може сповільнювати роботу системи. Бажаєте "
               "зменшити розмір фотографії ?")
        .arg(size.width())
        .arg(size.height());
}

}  // namespace orvex
