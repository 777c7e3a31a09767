#pragma once

#include <QString>
#include <QtGlobal>

namespace orvex {

class Database;

// Form 20: the annual activity figures of a dental institution, counted from the visits and report
// items of one calendar year (1 January up to, not including, 1 January of the next year).

// A[1]–A[21]: table 4601 (A[1] the hours worked); P[1]–P[14]: table 4602 (there is no P[11]);
// x: X-ray pictures of teeth.
struct F20Values {
    double A[22] = {};
    qint64 P[15] = {};
    qint64 x = 0;
};

// For one doctor (his patients' visits) or all doctors with −1. Throws DbError.
F20Values CountForm20(Database& db, int year, int doctor, double hoursWorked);

// The three statements the counting runs: visit counts, item sums per code, extractions and
// orthodontic treatment.
QString Form20VisitCountSql(int year, int doctor);
QString Form20ItemSumSql(int year, int doctor);
QString Form20ExtractionSql(int year, int doctor);

// Age limit of a child in days (14 years).
constexpr double kForm20ChildDays = 5113;

}  // namespace orvex
