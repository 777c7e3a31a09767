#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/Rows.h"

namespace orvex {

class Database;

// The statements of the reminder window and of the new-reminder dialog.

// The periods of the reminder window's selector, in its order.
enum class ReminderPeriod { Day = 0, Month = 1, Year = 2 };

// The reminders of the period around `day`: every undone one due by the period's end, older ones
// included, and with showDone the done ones dated inside the period; newest first. Each row has the
// nagad columns, pname, tel, uname and puid (the patient's doctor, or the reminder's own user for a
// reminder without a patient, whose pname is "Нагадування"). doctor: one user's reminders only.
QString ReminderListSql(const QDate& day, ReminderPeriod period, std::optional<int> doctor, bool showDone);

// The due-day presets of the new-reminder dialog: "Довільно" (leaves the day alone), then one, two,
// three, six and twelve months ahead.
const QStringList& ReminderPresetNames();
// The day a preset gives from today; a day past the end of the target month becomes its last day.
// Nothing for "Довільно" or an unknown preset.
std::optional<QDate> PresetDueDay(int preset, const QDate& today);

// pid 0: a reminder that concerns no patient. The text is quoted, so any character may be typed.
QString AddReminderSql(int pid, const QString& text, const QDate& day, int uid);
QString MarkReminderSql(qint64 nagid, bool done);
QString DeleteReminderSql(qint64 nagid);

// The same statements run on the database, as the reminder windows call them.
Rows ReminderList(Database& db, const QDate& day, ReminderPeriod period, std::optional<int> doctor, bool showDone);
void AddReminder(Database& db, int pid, const QString& text, const QDate& day, int uid);
void MarkReminder(Database& db, qint64 nagid, bool done);
void DeleteReminder(Database& db, qint64 nagid);

}  // namespace orvex
