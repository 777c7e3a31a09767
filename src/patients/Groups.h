#pragma once

#include <QList>
#include <QString>

#include "core/CurrentUser.h"
#include "patients/PatientList.h"

namespace orvex {

class Database;

// The groups manager's work: user groups and moving patients between groups.

// The patients of the two lists: "arch, pid, pname" for the user, ordered by name.
QString GroupListSql(const CurrentUser& user);

// The group number of a selector item: 0 "Загальна", 1 "Архів", a user group's gid, and 1 for "Усі".
int GroupNumberOf(const QList<GroupItem>& items, int index);
bool IsUserGroup(int index);  // an item past the three standard ones

// The number a new group gets: the largest gid + 1 when it lies between 2 and 2147483646, else 3.
int NextGroupNumber(Database& db);
int AddGroup(Database& db, const QString& name);  // returns the new gid
// A name equal, ignoring letter case, to any item of the selector (standard ones included).
bool GroupNameTaken(const QList<GroupItem>& items, const QString& name);
void RenameGroup(Database& db, int gid, const QString& name);
int GroupPatientCount(Database& db, int gid);  // every doctor's patients
void DeleteGroup(Database& db, int gid);

void MovePatient(Database& db, int pid, int target);
// Moves every patient of group `source` to `target`; a doctor moves only his own patients, the
// administrator everybody's. Returns how many moved.
int MoveGroup(Database& db, int source, int target, const CurrentUser& user);

}  // namespace orvex
