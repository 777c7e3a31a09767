#pragma once

#include <QString>
#include <QTime>

namespace orvex {

// The hour and minute fields of the booking panels (day grid and week schedule).

// What a field keeps of a typed text: digits only, at most two, and a value too large (an hour
// above 23, a minute of 60 or more) cut to its first digit.
QString HourFieldText(const QString& typed);
QString MinuteFieldText(const QString& typed);

// The time an accepted panel books: an empty minute is 00; an empty hour, 0 or 00 is 01.
QTime BookingTime(const QString& hour, const QString& minute);

}  // namespace orvex
