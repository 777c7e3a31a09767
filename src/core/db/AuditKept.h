#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

namespace orvex {

class Database;

// What the trail's writer and its readers share inside core/db; not for the rest of the program.

// The audited tables: the key column, the patient a row belongs to (an expression over the row
// `R`; "main." names the embedded engine's own schema), and the column whose values are never
// written (only that they changed).
struct AuditedTable {
    const char* name;
    const char* key;
    const char* patient;
    const char* secret;
};

inline constexpr AuditedTable kAuditedTables[] = {
    {"pac", "pid", "R.pid", ""},
    {"vidv", "vid", "R.pid", ""},
    {"zvit", "zid", "(SELECT v.pid FROM main.vidv v WHERE v.vid=R.vid)", ""},
    {"plan", "plid", "R.pid", ""},
    {"photos", "photoid", "R.pid", ""},
    {"payments", "payid", "R.pid", ""},
    {"napr", "nid", "R.npid", ""},
    {"nagad", "nagid", "NULLIF(R.pid,0)", ""},
    {"groups", "gid", "NULL", ""},
    {"users", "uid", "NULL", "upass"},
};

// The readers' statements on one embedded connection, one per set of filters, kept with the
// connection's writer and finalised with the connection.
struct AuditKeptReads {
    sqlite3* db = nullptr;
    sqlite3_stmt* statements[64] = {};
    QStringList columns;
    QStringList types;
};
// Null when the connection has no trail.
AuditKeptReads* KeptAuditReads(sqlite3* db);

// The server engine's trail: PL/pgSQL triggers the program installs in the database, so every
// workstation and every other client of the server writes through them.
void EnableServerAudit(Database& db);
void SetServerAuditActor(Database& db, int userId, const QString& userName, const QString& workstation);
qint64 FirstBrokenServerAuditRow(Database& db);
void WriteServerAuditEvent(Database& db, const QString& table, qint64 key, qint64 pid, const QString& action);

}  // namespace orvex
