/*
 * Filters typed hour and minute text to at most two digits within range, and turns the accepted
 * pair into a booking time.
 */
#include "scheduling/BookingFields.h"

namespace orvex {

namespace {

QString TwoDigits(const QString& typed, int limit) {
    QString digits;
    for (const QChar c : typed)
        if (c >= u'0' && c <= u'9') digits += c;
    digits.truncate(2);
    // For a minute, "7a5" keeps "75"; that is above 59, so only "7" remains.
    if (digits.toInt() > limit) digits.truncate(1);
    return digits;
}

}  // namespace

QString HourFieldText(const QString& typed) {
    return TwoDigits(typed, 23);
}

QString MinuteFieldText(const QString& typed) {
    return TwoDigits(typed, 59);
}

QTime BookingTime(const QString& hour, const QString& minute) {
    int h = HourFieldText(hour).toInt();
    if (h == 0) h = 1;
    return QTime(h, MinuteFieldText(minute).toInt());
}

}  // namespace orvex
