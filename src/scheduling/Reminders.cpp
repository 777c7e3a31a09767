/*
 * Builds the SQL text for the reminder list and its changes, plus wrappers that run it on the
 * database. The list joins reminders to their patients and users. A UNION ALL adds reminders with
 * pid 0, which belong to no patient and show "Нагадування" with an empty phone.
 */
#include "scheduling/Reminders.h"

#include <iterator>

#include "core/Fmt.h"
#include "core/db/Database.h"

namespace orvex {

QString ReminderListSql(const QDate& day, ReminderPeriod period, std::optional<int> doctor, bool showDone) {
    const QDate monthStart(day.year(), day.month(), 1);
    const QDate nextMonth = monthStart.addMonths(1);
    const QDate yearStart(day.year(), 1, 1);
    const QDate nextYear = yearStart.addYears(1);
    QString undone, done;
    // Undone reminders cover everything up to the period's end, done ones only the period itself.
    // For a day in April with Month, undone means before the first of May, and done means from the
    // first of April to before the first of May. Day takes undone up to and including the day, and
    // done on that day only.
    switch (period) {
        case ReminderPeriod::Day:
            undone = QStringLiteral(" (nagad.dat<=") + SqlDate(day) + u')';
            done = QStringLiteral(" (nagad.dat=") + SqlDate(day) + u')';
            break;
        case ReminderPeriod::Month:
            undone = QStringLiteral(" (nagad.dat<") + SqlDate(nextMonth) + u')';
            done = QStringLiteral(" (nagad.dat>=") + SqlDate(monthStart) +
                   QStringLiteral(") AND (nagad.dat<") + SqlDate(nextMonth) + u')';
            break;
        case ReminderPeriod::Year:
            undone = QStringLiteral(" (nagad.dat<") + SqlDate(nextYear) + u')';
            done = QStringLiteral(" (nagad.dat>=") + SqlDate(yearStart) +
                   QStringLiteral(") AND (nagad.dat<") + SqlDate(nextYear) + u')';
            break;
    }
    // The doctor filter is appended to both SELECTs. Without a doctor, every user's reminders are
    // listed.
    const QString who = doctor ? QStringLiteral("AND (users.uid=%1)").arg(*doctor) : QString();
    // selects yields two SELECTs, patient reminders and patientless ones, that share the same
    // date, state and doctor conditions.
    const auto selects = [&](const QString& when, const QString& state) {
        return QStringLiteral(
                   "SELECT nagad.*, pac.pname, pac.tel, users.uname, pac.uid AS puid FROM nagad, pac, "
                   "users WHERE (users.uid=nagad.uid) AND (nagad.pid=pac.pid) AND") +
               when + state + who +
               QStringLiteral(
                   "\nUNION ALL\nSELECT nagad.*, \"Нагадування\", \"\", users.uname, users.uid AS "
                   "puid FROM nagad, users WHERE (users.uid=nagad.uid) AND (nagad.pid=0) AND") +
               when + state + who;
    };
    QString sql = selects(undone, QStringLiteral(" AND (nagad.done=False)"));
    if (showDone)
        sql += QStringLiteral("\nUNION ALL\n") + selects(done, QStringLiteral(" AND (nagad.done=True)"));
    // This ORDER BY applies to the whole union, newest date first.
    return sql + QStringLiteral("\nORDER BY dat DESC");
}

const QStringList& ReminderPresetNames() {
    static const QStringList names{QStringLiteral("Довільно"),         QStringLiteral("Через місяць"),
                                   QStringLiteral("Через два місяці"), QStringLiteral("Через три місяці"),
                                   QStringLiteral("Через пів року"),   QStringLiteral("Через рік")};
    return names;
}

std::optional<QDate> PresetDueDay(int preset, const QDate& today) {
    static const int months[] = {0, 1, 2, 3, 6, 12};
    // Preset 0, "Довільно", maps to 0 months and is rejected like any index out of range. The
    // caller then picks the day itself.
    if (preset < 1 || preset >= int(std::size(months))) return std::nullopt;
    // QDate::addMonths keeps the day where the target month has it and else takes the month's last.
    return today.addMonths(months[preset]);
}

// The text goes through SqlText and the numbers through arg. A new reminder is always stored as
// not done.
QString AddReminderSql(int pid, const QString& text, const QDate& day, int uid) {
    return QStringLiteral("INSERT INTO nagad(pid,txt,dat,done,uid) VALUES(%1,").arg(pid) + SqlText(text) +
           u',' + SqlDate(day) + QStringLiteral(",False,%1)").arg(uid);
}

QString MarkReminderSql(qint64 nagid, bool done) {
    return QStringLiteral("UPDATE nagad SET done=%1 WHERE nagad.nagid=%2")
        .arg(done ? QStringLiteral("True") : QStringLiteral("False"))
        .arg(nagid);
}

QString DeleteReminderSql(qint64 nagid) {
    return QStringLiteral("DELETE FROM nagad WHERE nagad.nagid=%1").arg(nagid);
}

// Each wrapper only runs the matching SQL text on the given database.
Rows ReminderList(Database& db, const QDate& day, ReminderPeriod period, std::optional<int> doctor, bool showDone) {
    return db.Query(ReminderListSql(day, period, doctor, showDone));
}

void AddReminder(Database& db, int pid, const QString& text, const QDate& day, int uid) {
    db.Exec(AddReminderSql(pid, text, day, uid));
}

void MarkReminder(Database& db, qint64 nagid, bool done) {
    db.Exec(MarkReminderSql(nagid, done));
}

void DeleteReminder(Database& db, qint64 nagid) {
    db.Exec(DeleteReminderSql(nagid));
}

}  // namespace orvex
