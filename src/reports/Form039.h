#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "core/Money.h"

namespace orvex {

class Database;

// Form 039: a dentist's daily record for a month, a half year or a year, counted per report code
// and per day from the visits (vidv) and their report items (zvit).

// The period of the report; start and end are inclusive days. monthly: each day of the month has
// its own slot; otherwise the whole period is slot 1.
struct F39Period {
    QDate start;
    QDate end;
    bool monthly;
};
// kind 0: month (monthOrHalf 1–12), 1: half year (1–2), 2: year.
F39Period Form039Period(int kind, int year, int monthOrHalf);

// Amounts per report code (2–55) and day slot (1–31); all zero at the start.
struct F39Table {
    Money amount[56][32];
};

// Counts the visits and report items of the period for one doctor (his patients' visits), or for
// all doctors with −1. Throws DbError.
F39Table CountForm039(Database& db, const F39Period& period, int doctor);
// The same, telling the progress (2, 10, 20, 30 … 70) as it goes.
F39Table CountForm039(Database& db, const F39Period& period, int doctor,
                      const std::function<void(int percent)>& progress);

// The two statements the counting runs (visit counts, report items).
QString Form039VisitCountSql(const F39Period& period, int doctor);
QString Form039ItemSql(const F39Period& period, int doctor);

// Age limit of a child in days (18 years); an unknown birth date counts as an adult.
constexpr double kForm039ChildDays = 6574;
// The slot a visit day falls into.
int Form039Slot(const F39Period& period, const QDate& day);
// Adds one report item of code `code` (60 is implantation, counted as 39) to the table. A code
// outside the table, or a slot outside 1–31, is skipped.
void AddForm039Item(F39Table& table, int code, int slot, Money amount, bool child);

}  // namespace orvex
