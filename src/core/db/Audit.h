#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace orvex {

class Database;

// The trail of changes to the records: every insert, change and deletion of a patient's card, visits
// and their report items, plans, photographs, payments, appointments, reminders, groups and users is
// written to the table `audit` by the database itself (triggers the connection installs when it
// opens), so no path of the program can change a record without a row there. Rows are chained: each
// carries the SHA-256 of its own fields and the previous row's digest. On the embedded engine the
// triggers are the connection's own (TEMP); on the server they are PL/pgSQL triggers of the database,
// writing the same rows with the same digests.

// The actions a row records.
inline const char* const kAuditAdded = "додано";
inline const char* const kAuditChanged = "змінено";
inline const char* const kAuditDeleted = "видалено";
inline const char* const kAuditViewed = "переглянуто";

// Makes sure the table exists and installs the triggers on the connection; Database::Open calls it,
// and the schema upgrade again after adding columns.
void EnableAudit(Database& db);

// Who the following changes are written under (the login sets it); before any login the rows carry
// no user and this computer's name.
void SetAuditActor(Database& db, int userId, const QString& userName, const QString& workstation);

// The key of the first row whose digest does not follow from its fields and the row before it (an
// altered row, or the row after one inserted or removed out of order); 0 when the chain is intact.
qint64 FirstBrokenAuditRow(Database& db);

// Writes a row no change of a table makes: someone read a card's history, for instance.
void WriteAuditEvent(Database& db, const QString& table, qint64 key, qint64 pid, const QString& action);

// One field of a row: its name and the stored values before and after, as text ("" for none).
struct AuditField {
    QString name;
    QString before;
    QString after;
};

// A row of the trail as a reader sees it.
struct AuditEntry {
    qint64 id = 0;
    QDateTime when;
    int userId = 0;
    QString userName;
    QString workstation;
    QString table;
    qint64 key = 0;
    qint64 pid = 0;
    QString patientName;
    QString action;
    QList<AuditField> fields;
};

// What a reader asks for; empty or zero members do not filter.
struct AuditFilter {
    QDateTime from;
    QDateTime to;
    QString userName;
    qint64 pid = 0;
    QString patientName;  // a part of the name, letter case ignored
    QString table;
    int limit = 5000;
};

// The stored rows the filter lets through, newest first: aid, adat, auid, auname, aws, atable, akey,
// apid, apname, aaction, achanges.
struct Rows;
Rows AuditRows(Database& db, const AuditFilter& filter);
// The same rows as a reader sees them: the changes decoded, dates as dates, money as money.
QList<AuditEntry> AuditEntries(Database& db, const AuditFilter& filter);

// The kinds of record the trail holds, by table, with the name a reader knows them by.
struct AuditKind {
    QString table;
    QString label;
};
QList<AuditKind> AuditKinds();
QString AuditKindLabel(const QString& table);  // the table's own name for one not listed

// The history a reader is shown: one line per changed field (an entry without fields is one line),
// columns n, when, user, workstation, kind, patient, action, field, before, after.
Rows AuditPrintRows(const QList<AuditEntry>& entries);

// The changed fields a row stores, in the order written.
QList<AuditField> DecodeAuditChanges(const QString& changes);

}  // namespace orvex
