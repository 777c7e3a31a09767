#pragma once

#include <QString>
#include <optional>

namespace orvex {

class Database;

// The values of the base settings window, each key named once here for reading and writing.

// The practice's settings (net.opt in the configuration folder in use): the formula kind, the number
// of chairs and the institution's identity for the printed forms. A stored number that is not one
// reads as 0; writing rewrites these keys in place and keeps every other line of the file.
struct PracticeSettings {
    int formulaType = 0;    // FORMULA_TYPE: 0 standard (|_2), 1 European numbers (22)
    int maxWorkPlaces = 0;  // MAX_WORK_PLACES: the chairs of the day grid
    QString director;       // DIRECTOR: the head of the institution
    QString zaklad;         // ZAKLAD: the institution's name
    QString zkpo;           // ZKPO
    QString edrpou;         // EDRPOU

    static PracticeSettings Read();
    void Write() const;  // throws FileError
};

// This workstation's part of the base settings (sdata.opt): where the daily backups go and how many
// are kept, and whether a network client takes the server's settings and templates.
struct WorkstationOptions {
    QString backupPath;   // BACKUPPATH
    int backupCount = 0;  // BACKUPCNT
    bool netOpt = false;  // NETOPT: "1" on

    static WorkstationOptions Read();
    void Write() const;  // throws FileError
};

// The card counter (opt.cn): the number the next registered patient's card gets. None when the
// counter row or its value is missing.
std::optional<qlonglong> CardCounter(Database& db);
// Sets the counter. A number below 1 is no card number and is not written, nor is the value the
// counter already holds. Throws DbError.
void SetCardCounter(Database& db, qlonglong next);
// One past the highest card number in use; 1 without patients ("Автовизначення").
qlonglong NextFreeCardNumber(Database& db);

}  // namespace orvex
