#pragma once

#include <QString>

struct sqlite3;

namespace orvex {

class Database;

// How much a generated practice holds.
struct PracticeSize {
    int patients = 50000;
    int doctors = 5;
    int visitsPerPatient = 3;
    int itemsPerVisit = 2;  // report items (zvit) of each visit
    int appointmentsPerPatient = 1;
    int appointmentDays = 60;  // the appointments fall on the next this many days
    int paymentsPerPatient = 1;
};

// Copies the shipped database to `target` (replacing it) and fills the copy with a practice of the
// given size: doctors, patients with realistic Ukrainian names of both sexes, their visits, report
// items, appointments and payments. The same seed gives the same data. Throws Error on failure.
void GeneratePractice(const QString& shippedDatabase, const QString& target, const PracticeSize& size,
                      unsigned seed = 1);

// Fills an open database (one transaction, prepared inserts). Patient numbers follow opt.cn, which
// is advanced past them.
void FillPractice(Database& db, const PracticeSize& size, unsigned seed = 1);

// A year of visits for the statutory forms: 200 000 visits of 25 000 patients with 400 000 report
// items of both forms' codes, five doctors; the same every run.
struct StatutoryYear {
    static constexpr int kYear = 2024;
    static constexpr int kPatients = 25000;
    static constexpr int kVisits = 200000;
    static constexpr int kItemsPerVisit = 2;
    static constexpr int kDoctors = 5;
};
void FillStatutoryYear(sqlite3* db);

}  // namespace orvex
