#pragma once

#include <QDate>
#include <QString>

namespace orvex {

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

}  // namespace orvex
