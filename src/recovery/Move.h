#pragma once

#include <QString>
#include <functional>

namespace orvex::recovery {

// Moving a practice between the embedded database file and a PostgreSQL server, in either
// direction. Every table is copied in one transaction on the target, then compared with the source
// table by table (row counts, then every column's values); a difference, a refusal or any failure
// leaves the target as it was.

struct MoveResult {
    bool ok = false;
    QString message;  // what to tell the user
    QString setAside;  // a file move: where the database that was in the way now lies
};

// Called once before the first table (done = 0) and after each table is copied:
// the table's name, its row count, how many tables are done and how many there are.
using MoveProgress = std::function<void(const QString& table, qint64 rows, int done, int total)>;

// A progress line for the table just copied ("pac: записів — 120").
QString MoveProgressLine(const QString& table, qint64 rows);

// Copies the file's tables into the server database `conninfo` names. The target must be empty or
// hold the program's tables without any patient (as a workstation leaves a new server database):
// its first rows are replaced by the file's. A target that already holds patients is refused.
MoveResult MoveToServer(const QString& databaseFile, const QString& conninfo, const MoveProgress& progress = {});

// Copies the server database into a new database file at `databaseFile`. A file already there is
// kept under the first free numbered name beside it (see FreeSetAsideName), once the new one is
// complete and checked.
MoveResult MoveToFile(const QString& conninfo, const QString& databaseFile, const MoveProgress& progress = {});

}  // namespace orvex::recovery
