#pragma once

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>

namespace orvex {

class Database;

// The photographs of a patient: the portrait (pac.photo) and the tooth photos (table photos). The
// files live in the photo folder, the database holds their names. A change that fails leaves
// neither a row nor a file behind.

// The photo list: the tooth photos, preceded by the portrait (photoid -1, "Фото пацієнта") when
// the patient has one.
QString ZubListSql(int pid, bool hasPortrait);
QString PortraitOf(Database& db, int pid);  // the portrait's file name; empty without one

// The kind of a file: the text after the first "." of its name, upper-cased. Only JPG and BMP
// pictures can be edited.
QString PhotoKind(const QString& fileName);
bool IsEditableKind(const QString& fileName);

// Where "Зберегти у файл як..." writes: the chosen name as it is when it already ends in a picture
// suffix, else with the shown file's extension appended.
QString SaveAsPath(const QString& chosen, const QString& shownFile);
// The format a picture is written in, as its name's suffix says ("JPEG" for .jpg); empty when
// pictures of that kind cannot be written (.gif).
QByteArray PictureWriteFormat(const QString& path);
// Writes the picture in the format its name says. Throws FileError, also for a kind that cannot
// be written.
void WritePictureAs(const QImage& image, const QString& path);

// A byte copy that keeps the source's file date; a failed copy leaves nothing. Throws FileError.
void CopyPhotoFile(const QString& source, const QString& destination);

// Copies a picture file into the photo folder under a new name and records it as a tooth photo;
// returns the new file name. A file that cannot be read as a picture is refused.
QString AddToothPhoto(Database& db, int pid, const QString& source, const QString& descript, const QDate& dat,
                      const QDateTime& now = QDateTime::currentDateTime());
// The same for the portrait; the old portrait file stays in the folder.
QString SetPortrait(Database& db, int pid, const QString& source,
                    const QDateTime& now = QDateTime::currentDateTime());

// A frame of the video device stored as a tooth photo or as the portrait (".bmp"). An empty frame,
// or one that did not reach the disk, is refused with "Не можу отримати зображення з
// відеопристрою !" and leaves nothing behind.
QString AddCapturedToothPhoto(Database& db, int pid, const QImage& frame, const QString& descript,
                              const QDate& dat, const QDateTime& now = QDateTime::currentDateTime());
QString SetCapturedPortrait(Database& db, int pid, const QImage& frame,
                            const QDateTime& now = QDateTime::currentDateTime());

void UpdatePhotoInfo(Database& db, int photoid, const QString& descript, const QDate& dat);
// Deletes the file when it is there and the row in any case.
void DeleteToothPhoto(Database& db, int photoid, const QString& fileName);
void DeletePortrait(Database& db, int pid, const QString& fileName);

// The question asked about a portrait above 400 points in either dimension; empty for a smaller one.
QString LargePortraitQuestion(const QSize& size);

}  // namespace orvex
