#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace orvex {

class Database;

// The rows of the main window's day grid and of its printed day list. The grid is rebuilt from the
// database on every reload; it keeps no state of its own.

// One row below the grid's header. patient: the label "doctor.number:name", or empty on an hour
// row; time: "09:30" for an appointment, "09:XX" for the free hour row of nine o'clock.
struct DayGridRow {
    QString patient;
    QString time;
};

// Every row below the header, in the grid's order: the day's appointments and the sixteen hour rows
// 07:XX to 22:XX, sorted by their time. Appointments at 23:00 and later come after 22:XX.
QList<DayGridRow> DayGridRows(Database& db, const QDate& day);

// The appointments of a day with their patients.
QString DayGridSql(const QDate& day);
// "Пацієнти, назначені на 2 квітня 2007р. :"
QString DayGridTitle(const QDate& day);

// An appointment label: doctor number, ".", appointment number, ":", patient name.
QString AppointmentLabel(int doctor, qint64 nid, const QString& name);

// The minute of the day a time cell sorts by: an hour row sorts at the end of its hour (09:XX as
// 10:00), an appointment at its time.
int DayGridSortKey(const QString& time);
// Orders the rows by their sort key the way the grid always has: an exchange sort that swaps equal
// keys too, so rows of the same time (and an hour row level with the next hour's :00 appointments)
// come out in the order this sort gives, not in the order the database returned them.
void SortDayGridRows(QList<DayGridRow>& rows);

// One printed line of the day list.
struct DayPrintRow {
    QString pac;   // the patient's name, indented by nine blanks when he is another doctor's
    QString time;  // the time, or a free hour's two digits
};
DayPrintRow DayPrintRowOf(const DayGridRow& row, int currentUser);

}  // namespace orvex
