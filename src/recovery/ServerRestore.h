#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "recovery/Restore.h"

namespace orvex::recovery {

// Restoring a practice whose database lives on a PostgreSQL server: the workstation's settings name
// the server, the backup folder holds its dumps (*.dump), and a dump is restored into a new
// database that takes the practice's name once it is complete; the old one is kept under another
// name on the server.

// The server the workstation's settings (config/sdata.opt of the program folder) name.
struct WorkstationServer {
    bool used = false;     // DBENGINE=1: the workstation works on the server
    QString conninfo;      // empty when the settings name no host or database
    QString description;   // "host:port/database", for the window
};
// The password, when given, goes into the connection string; without it the client library reads
// PGPASSWORD or the user's ~/.pgpass.
WorkstationServer ReadWorkstationServer(const QString& programFolder, const QString& password = {});

// The workstation's backup folder: BACKUPPATH of its settings, else the program folder's "bkp".
QString WorkstationBackupFolder(const QString& programFolder);

// The server's copies in the folder (*.dump, any letter case), newest name first.
QStringList ServerDumps(const QString& folder);

// "<database>_damaged_yyyyMMdd_hhmmss", the database's part cut (on a letter's boundary) so that
// the whole fits the server's 63 bytes of a name.
QString DamagedDatabaseName(const QString& database, const QDateTime& when);

inline const QString kServerInUse = QStringLiteral(
    "Базою даних %1 на сервері зараз користуються інші робочі місця (з`єднань: %2). Закрийте Orvex на всіх "
    "комп`ютерах і спробуйте ще раз.\nБазу даних на сервері залишено без змін.");
inline const QString kServerUnchanged = QStringLiteral("Базу даних на сервері залишено без змін.");

// Restores the dump into the server database `conninfo` names. Refused while any other session is
// connected to that database. The dump is checked, restored into a new database under a passing
// name and checked again; only then is the old database renamed aside (DamagedDatabaseName) and the
// new one given its name. On any failure the old database keeps (or gets back) its name, and the
// message says so; the old database is never dropped.
RestoreResult RestoreServerDump(const QString& conninfo, const QString& dump,
                                const QDateTime& when = QDateTime::currentDateTime());

// Whether the full backup holds a server's dump rather than a database file.
bool HoldsServerDump(const QString& fullBackup);

}  // namespace orvex::recovery
