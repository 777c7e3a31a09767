#include "scheduling/WeekGrid.h"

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
    qsizetype r = 0;
    while (r < rows.size() && rows[r].label < label) ++r;
    if (r == rows.size() || rows[r].label != label) {
        rows.insert(r, WeekGridRow{label, QStringList(kDays, QString())});
    }
    QString& cell = rows[r].days[column];
    cell = cell.isEmpty() ? entry : cell + u'|' + entry;
}

QList<WeekGridRow> WeekGridRows(Database& db, const QDate& day) {
    const QDate start = WeekStart(day);
    QList<WeekGridRow> rows;
    for (int hour = kFirstHour; hour <= kLastHour; ++hour)
        rows.append({QStringLiteral("%1:XX").arg(hour, 2, 10, QChar(u'0')), QStringList(kDays, QString())});
    const Rows found = db.Query(WeekGridSql(start));
    for (int r = 0; r < found.Count(); ++r) {
        const QDate ond = DateOfNumber(found.Value(r, QStringLiteral("ond")).toDouble());
        const qint64 column = start.daysTo(ond);
        if (!ond.isValid() || column < 0 || column >= kDays) continue;
        const QTime time = TimeOfNumber(found.Value(r, QStringLiteral("ont")).toDouble());
        PlaceWeekEntry(rows, TimeText(time.isValid() ? time : QTime(0, 0)), int(column),
                       AppointmentLabel(found.Value(r, QStringLiteral("ndid")).toInt(),
                                        found.Value(r, QStringLiteral("nid")).toLongLong(),
                                        found.Value(r, QStringLiteral("pname")).toString()));
    }
    return rows;
}

QString WeekPrintCell(const QString& cell, int doctor) {
    if (cell.isEmpty()) return {};
    if (doctor == kAllDoctors) return PatientOf(cell.section(u'|', 0, 0), doctor);
    if (!(u'|' + cell).contains(u'|' + QString::number(doctor) + u'.')) return QStringLiteral("         ***");
    const int entries = LabelCount(cell);
    QString name = PatientOf(cell, doctor);
    if (entries >= 2) name += QStringLiteral(" (%1)").arg(entries);
    return name;
}

}  // namespace orvex
