#pragma once

#include <QString>
#include <functional>

namespace orvex {

// The full copy of the card file: one zip archive (".bkf") holding the database and every file of
// the photo folder, each stored under its file name.

// The archive's file name for the name the user chose: ".bkf" is appended unless the name already
// contains it.
QString FullBackupName(const QString& chosenName);

// Files whose names end in the usual archive and picture suffixes are stored without compression.
bool StoredWithoutCompression(const QString& fileName);

// Writes the archive and returns its path. The database is copied through the engine first, so the
// archive holds a consistent database even while another workstation writes to it. The archive is
// written under a temporary name, read back with every entry's checksum verified, and only then
// given its name; on any failure nothing is left behind and an Error is thrown. All temporary work
// is done in a hidden folder beside the target, and what a killed run left there is removed by the
// next run into that folder. `progress` gets
// 0 to 50 while the database is packed and 50 to 100 for the photographs; a progress callback that
// throws stops the backup, and its exception passes on.
QString MakeFullBackup(const QString& chosenName, const QString& databaseFile, const QString& photoFolder,
                       const std::function<void(int)>& progress);

// The entry that holds the database of a practice on a PostgreSQL server, in place of the database
// file: its `pg_dump -Fc` dump.
inline const QString kServerDumpEntry = QStringLiteral("data.dump");

// The same archive for a practice on a PostgreSQL server: the server database `conninfo` names is
// dumped (as the daily copy is, checked before it is packed) and stored as kServerDumpEntry; the
// photographs, the checks and the progress as above.
QString MakeServerFullBackup(const QString& chosenName, const QString& conninfo, const QString& photoFolder,
                             const std::function<void(int)>& progress);

}  // namespace orvex
