#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvex {

class Database;

// The rows of the week schedule and of its print: the week's days against the hours 07 to 22, with
// a row for each exact time booked in the week.

// A row below the two heading rows: its label ("09:XX" for an hour, "09:45" for a time) and the
// seven day cells, Monday first, each empty or entries "doctor.number:name" joined by "|".
struct WeekGridRow {
    QString label;
    QStringList days;
};

QDate WeekStart(const QDate& day);        // the Monday of the day's week
QString WeekDateHeading(const QDate& d);  // 05.03.24
const QStringList& WeekDayNames();        // "Понеділок" … "Неділя"

// The week's appointments with their patients.
QString WeekGridSql(const QDate& weekStart);

// The rows for the week of `day`: the sixteen hour rows and, among them in label order, the time
// rows of the week's appointments. An appointment at 23:00 or later gets a time row after 22:XX.
QList<WeekGridRow> WeekGridRows(Database& db, const QDate& day);

// Puts an entry into the row labelled `label` (a new time row where none is) in day column 0–6.
void PlaceWeekEntry(QList<WeekGridRow>& rows, const QString& label, int column, const QString& entry);

// What the week print shows in a day cell: for all doctors (kAllDoctors) the first entry's patient;
// for one doctor his patient, with " (n)" when n entries share the slot, or "         ***" when
// only other doctors' patients are there.
constexpr int kAllDoctors = -1;
QString WeekPrintCell(const QString& cell, int doctor);

}  // namespace orvex
