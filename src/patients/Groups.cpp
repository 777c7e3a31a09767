/*
 * Groups manager helpers, each building one SQL statement for Database Query or Exec, with names
 * quoted by SqlText and numbers written by QString::number. Selector indexes follow the GroupItems
 * order of three standard items and then the user groups; a patient's group is its pac.arch value,
 * so every move rewrites that column.
 */
#include "patients/Groups.h"

#include "core/Fmt.h"
#include "core/db/Database.h"

namespace orvex {

QString GroupListSql(const CurrentUser& user) {
    return PatientListSql(user, QStringLiteral("arch, pid, pname"));
}

int GroupNumberOf(const QList<GroupItem>& items, int index) {
    // Index 0 and any index outside the list both give 1.
    if (index <= 0 || index >= items.size()) return 1;  // "Усі" moves as the archive
    return items[index].arch;
}

bool IsUserGroup(int index) {
    // Indexes 0 to 2 are the standard items GroupItems puts first.
    return index > 2;
}

int NextGroupNumber(Database& db) {
    const Rows rows = db.Query(QStringLiteral("SELECT max(gid) FROM groups"));
    const QVariant max = rows.Count() > 0 ? rows.Value(0, 0) : QVariant();
    // An empty groups table gives a NULL maximum, so the first group gets 3.
    if (max.isNull()) return 3;
    const qint64 largest = max.toLongLong();
    // The upper bound keeps largest + 1 inside int: a maximum of 7 gives 8, while 1 or 2147483647
    // gives 3.
    return largest >= 2 && largest <= 2147483646 ? int(largest + 1) : 3;
}

int AddGroup(Database& db, const QString& name) {
    const int gid = NextGroupNumber(db);
    db.Exec("INSERT INTO groups(gid,gname) VALUES(" + QString::number(gid) + u',' + SqlText(name) + u')');
    return gid;
}

bool GroupNameTaken(const QList<GroupItem>& items, const QString& name) {
    for (const GroupItem& item : items)
        if (QString::compare(UpperUkr(item.caption), UpperUkr(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

void RenameGroup(Database& db, int gid, const QString& name) {
    db.Exec("UPDATE groups SET groups.gname=" + SqlText(name) + " WHERE gid=" + QString::number(gid));
}

int GroupPatientCount(Database& db, int gid) {
    const Rows rows = db.Query("SELECT COUNT(pac.pid) FROM pac WHERE pac.arch=" + QString::number(gid));
    return rows.Count() > 0 ? rows.Value(0, 0).toInt() : 0;
}

void DeleteGroup(Database& db, int gid) {
    db.Exec("DELETE FROM groups WHERE gid=" + QString::number(gid));
}

void MovePatient(Database& db, int pid, int target) {
    db.Exec("UPDATE pac SET arch=" + QString::number(target) + " WHERE pid=" + QString::number(pid));
}

int MoveGroup(Database& db, int source, int target, const CurrentUser& user) {
    QString sql = "UPDATE pac SET arch=" + QString::number(target) + " WHERE arch=" + QString::number(source);
    // Without administrator rights the update is limited to rows whose uid is the user's number;
    // Exec's result is returned as the count.
    if (!user.IsAdministrator()) sql += " AND uid=" + QString::number(user.number);
    return db.Exec(sql);
}

}  // namespace orvex
