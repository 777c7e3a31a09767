#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "core/db/Rows.h"

namespace orvex {

// The daily journal of a dentist (form 037/o): one row per visit of the day.

// Whole years from birth to the day, by the calendar (the birthday reached or not); empty without
// a birth date.
QString WholeYears(const QDate& birth, const QDate& day);

// "09:05" from a stored time text ("9:05:00", "02.04.2007 9:05:00"): what follows the first blank,
// without its seconds; empty when there is no ":".
QString JournalTime(const QString& timeText);

// The value of the info row of the given type, as text; empty when there is none.
QString InfoValue(const Rows& info, int typ);

// The columns "2" to "14" of a visit row of the journal query, with its counts (Info37Sql): the age
// on the visit's day (today only for a visit without a date), "+" under "Первинні" for a visit
// stored as the patient's first.
QStringList JournalRow(const Rows& visits, int row, const Rows& info, const QDate& today);

}  // namespace orvex
