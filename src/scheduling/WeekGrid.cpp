/*
 * Builds the rows of the week schedule. WeekGridRows copies sixteen empty hour rows, queries the
 * week's appointments from Monday to Sunday and places each one under the label of its exact time,
 * so time rows appear in sorted order among the hour rows. PlaceWeekEntry keeps that order and
 * joins several entries of one cell with '|'. WeekPrintCell reduces such a cell to the text the
 * week print shows for one doctor or for all.
 */
#include "scheduling/WeekGrid.h"

#include <algorithm>

#include "core/Fmt.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "scheduling/DayGrid.h"

namespace orvex {

namespace {

constexpr int kDays = 7;
constexpr int kFirstHour = 7;
constexpr int kLastHour = 22;

}  // namespace

QDate WeekStart(const QDate& day) {
    // dayOfWeek counts Monday as 1, so a Wednesday (3) moves back 2 days and a Sunday (7) moves
    // back 6.
    return day.addDays(1 - day.dayOfWeek());
}

QString WeekDateHeading(const QDate& d) {
    return d.toString(QStringLiteral("dd.MM.yy"));
}

const QStringList& WeekDayNames() {
    static const QStringList names{QStringLiteral("Понеділок"), QStringLiteral("Вівторок"),
                                   QStringLiteral("Середа"),    QStringLiteral("Четвер"),
                                   QStringLiteral("П`ятниця"),  QStringLiteral("Субота"),
                                   QStringLiteral("Неділя")};
    return names;
}

QString WeekGridSql(const QDate& weekStart) {
    return QStringLiteral(
               "SELECT [napr].[nid], [napr].[ndid], [napr].[nuid], [napr].[ond], [napr].[ont], "
               "[pac].[pid], [pac].[pname] FROM [napr], [pac] WHERE ([pac].[pid]=[napr].[npid]) AND "
               "([napr].[ond]>=") +
           SqlDate(weekStart) + QStringLiteral(") AND ([napr].[ond]<=") + SqlDate(weekStart.addDays(6)) +
           QStringLiteral(")");
}

void PlaceWeekEntry(QList<WeekGridRow>& rows, const QString& label, int column, const QString& entry) {
    if (column < 0 || column >= kDays) return;
    // Rows stay in label order; "X" sorts after every digit, so an hour's times come before its row.
    // A time after the last row (23:00 and later) goes to the end rather than being lost.
    const auto at = std::lower_bound(rows.cbegin(), rows.cend(), label,
                                     [](const WeekGridRow& row, const QString& wanted) { return row.label < wanted; });
    const qsizetype r = at - rows.cbegin();
    // A label seen again reuses its row, so two bookings at 09:45 in the same week share it.
    if (r == rows.size() || rows[r].label != label) {
        rows.insert(r, WeekGridRow{label, QStringList(kDays, QString())});
    }
    QString& cell = rows[r].days[column];
    // A second entry is appended after a '|', so "A" followed by "B" becomes "A|B".
    cell = cell.isEmpty() ? entry : cell + u'|' + entry;
}

namespace {

// "07:XX" … "22:XX", made once: the week reloads after every change.
const QList<WeekGridRow>& EmptyWeekRows() {
    // Built once, then copied into each week's rows by WeekGridRows.
    static const QList<WeekGridRow> rows = [] {
        QList<WeekGridRow> list;
        for (int hour = kFirstHour; hour <= kLastHour; ++hour)
            list.append({QStringLiteral("%1:XX").arg(hour, 2, 10, QChar(u'0')), QStringList(kDays, QString())});
        return list;
    }();
    return rows;
}

// "09:05", put together directly.
QString TwoDigitTime(const QTime& time) {
    const int hour = time.hour();
    const int minute = time.minute();
    // The digits are computed from the hour and minute, so 9:05 gives '0','9',':','0','5'. QTime
    // keeps the hour within 0–23 and the minute within 0–59, so two digits each are enough.
    const QChar text[5] = {QChar(u'0' + hour / 10), QChar(u'0' + hour % 10), QChar(u':'), QChar(u'0' + minute / 10),
                           QChar(u'0' + minute % 10)};
    return QString(text, 5);
}

}  // namespace

QList<WeekGridRow> WeekGridRows(Database& db, const QDate& day) {
    const QDate start = WeekStart(day);
    QList<WeekGridRow> rows = EmptyWeekRows();
    const Rows found = db.Query(WeekGridSql(start));
    const int ondColumn = found.ColumnIndex(QStringLiteral("ond"));
    const int ontColumn = found.ColumnIndex(QStringLiteral("ont"));
    const int doctorColumn = found.ColumnIndex(QStringLiteral("ndid"));
    const int nidColumn = found.ColumnIndex(QStringLiteral("nid"));
    const int nameColumn = found.ColumnIndex(QStringLiteral("pname"));
    // Columns are day offsets from Monday by Julian day. An invalid date, or one outside the week,
    // gets a column outside 0–6 and is skipped.
    const qint64 first = start.toJulianDay();
    for (int r = 0; r < found.Count(); ++r) {
        const QDate ond = DateOfNumber(found.Value(r, ondColumn).toDouble());
        const qint64 column = ond.isValid() ? ond.toJulianDay() - first : -1;
        if (column < 0 || column >= kDays) continue;
        const QTime time = TimeOfNumber(found.Value(r, ontColumn).toDouble());
        // A missing or invalid time is placed at 00:00, which sorts into a row above 07:XX.
        PlaceWeekEntry(rows, TwoDigitTime(time.isValid() ? time : QTime(0, 0)), int(column),
                       AppointmentLabel(found.Value(r, doctorColumn).toInt(), found.Value(r, nidColumn).toLongLong(),
                                        found.Value(r, nameColumn).toString()));
    }
    return rows;
}

QString WeekPrintCell(const QString& cell, int doctor) {
    if (cell.isEmpty()) return {};
    // For all doctors, only the first entry is printed, taken as the text before the first '|'.
    if (doctor == kAllDoctors) return PatientOf(cell.section(u'|', 0, 0), doctor);
    // A '|' is put in front so that "|3." matches doctor 3's entry at the start or after any
    // separator, without matching doctor 13's.
    if (!(u'|' + cell).contains(u'|' + QString::number(doctor) + u'.')) return QStringLiteral("         ***");
    // LabelCount is taken over the whole cell, which may also hold other doctors' entries.
    const int entries = LabelCount(cell);
    QString name = PatientOf(cell, doctor);
    if (entries >= 2) name += QStringLiteral(" (%1)").arg(entries);
    return name;
}

}  // namespace orvex
