#pragma once

#include <QDateTime>
#include <QString>

namespace orvex {

// The name of a new photo file, without its extension: the year's last two digits, the month, the
// day, the hour and the minute, each one character of "_ABCDEFGHIJKLMNOPQRSTUVWXYZ@#!%+" (a value
// above 31 written as its number), then the first counter 0, 1, 2, ... for which folder + name +
// counter + ext is not taken. 14:35 on 18 April 2007 gives "GDRN350". The folder is created when
// missing. `ext` has its dot (".jpg").
QString MakePhotoName(const QString& ext, const QDateTime& now, const QString& folder);

}  // namespace orvex
