#pragma once

#include <QDate>
#include <QString>

#include "core/ServerTools.h"

namespace orvex {

class Error;
class FileError;

// The daily copy of the database, made at the first start of each day by a stand-alone or server
// workstation, and the removal of the oldest copies beyond the number to keep.

// A consistent copy of a database file taken through the engine while other connections may write
// to it; throws DbError when it fails (the target may then be left half written).
void SnapshotDatabase(const QString& source, const QString& target);

// "20070402.bkp" for 2 April 2007.
QString BackupFileName(const QDate& day);

// Copies the database into folder under the day's name unless that copy exists. The copy is the
// file byte for byte, taken under the engine's read lock (so consistent while another connection
// writes), written under another name, synced, checked and only then named; then the oldest copies
// are removed so that at most `keep` remain (at least the new one). A failed copy removes no old
// copy. Unfinished copies an earlier start left are removed first, whatever their day. Returns true
// when a copy was written; throws DbError or FileError when it fails.
bool WriteDailyBackup(const QString& database, const QString& folder, const QDate& day, int keep);
// Keeps the `keep` newest copies matching `pattern` in the folder (by their day names), `newest`
// among them whatever its name: the rotation of the daily copies and of the server's dumps.
void RemoveOldestCopies(const QString& folder, const QString& pattern, const QString& newest, int keep);
// What a daily copy that failed tells the user: the file not written, and that the disk is full
// when fewer than `needed` bytes are left beside it; otherwise the reason of `e`.
FileError DailyCopyNotMade(const Error& e, const QString& target, qint64 needed);

// Removes the unfinished copies ("*.bkp.part" and their journals) from the backup folder.
void RemoveUnfinishedCopies(const QString& folder);

// Deletes the oldest *.bkp files of the folder (by name, letter case ignored) so that a new copy
// leaves `keep` of them. A file that cannot be deleted is skipped.
void RotateBackups(const QString& folder, int keep);

// The start-up step: the backup folder and count from the workstation settings, the offer to use the
// default folder when the configured one is missing, then the copy of the local database. A copy
// that fails throws a FileError saying that the backup copy was not made and where it should have
// been; the database is untouched and may be opened.
void MakeDailyBackup(const QDate& today = QDate::currentDate());

// ---- a database on a PostgreSQL server ----

// "20070402.dump" for 2 April 2007.
QString ServerBackupFileName(const QDate& day);

// The server's lock that one workstation holds while it makes the day's copy.
inline constexpr qint64 kServerBackupLock = (qint64{0x4F56'0042} << 32) | 1;

// The day's copy of the practice's database on its server, made once a day by the first workstation
// that starts: `pg_dump -Fc` into folder under the day's name with ".dump", written under another
// name, checked with `pg_restore --list`, and only then named; then the oldest *.dump copies go so
// that at most `keep` remain (at least the new one). The server's lock decides which workstation
// makes it, and the server remembers the day, so a workstation starting later makes none. A failed
// copy removes no old one and leaves the day to the next start. Returns true when a copy was written
// here; throws DbError or FileError when it fails.
bool WriteServerDailyBackup(const QString& conninfo, const QString& folder, const QDate& day, int keep);

// Writes the server database `conninfo` names into target with `pg_dump -Fc` (the password in the
// tool's environment, never on its command line) and checks it with `pg_restore --list`: the dump of
// the daily copy and of the full backup. Throws DbError or FileError; target may then be left behind.
void DumpServerDatabase(const QString& conninfo, const QString& target);

// Removes the unfinished server copies ("*.dump.part") from the backup folder.
void RemoveUnfinishedDumps(const QString& folder);


// The start-up step on the server engine, as MakeDailyBackup is on the file: the workstation's backup
// folder and count, the offer to use the default folder, then the copy. A copy that fails throws a
// FileError saying that the backup copy was not made; the database is untouched.
void MakeServerDailyBackup(const QString& conninfo, const QDate& today = QDate::currentDate());

}  // namespace orvex
