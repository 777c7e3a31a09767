/*
 * Builds a new photo name from the current minute plus the first counter whose file is free in the
 * folder.
 */
#include "photos/PhotoName.h"

#include <QDir>
#include <QFileInfo>

namespace orvex {
namespace {

QString Code(int value) {
    static const QString kLetters = QStringLiteral("_ABCDEFGHIJKLMNOPQRSTUVWXYZ@#!%+");
    // Values outside the table are written as digits.
    return value >= 0 && value < kLetters.size() ? QString(kLetters[value]) : QString::number(value);
}

}  // namespace

QString MakePhotoName(const QString& ext, const QDateTime& now, const QString& folder) {
    const QDate day = now.date();
    const QTime time = now.time();
    const QString stem = Code(day.year() % 100) + Code(day.month()) + Code(day.day()) + Code(time.hour()) +
                         Code(time.minute());
    QDir dir(folder);
    if (!dir.exists()) QDir().mkpath(folder);
    // The counter has no padding, so names grow a character at 10.
    for (int n = 0;; ++n) {
        const QString name = stem + QString::number(n);
        if (!QFileInfo::exists(dir.filePath(name + ext))) return name;
    }
}

}  // namespace orvex
