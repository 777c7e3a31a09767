#pragma once

#include <QString>

namespace orvex::recovery {

// Puts a backup copy of the database back in place of the working database of a program folder.
// The damaged file is kept under the first free numbered name beside it.

enum class Outcome {
    Restored,        // the backup is in place
    NotRestorable,   // not a daily copy (.bkp), full backup (.bkf) or server's copy (.dump): nothing done
    NoDataFolder,    // started outside a program folder
    ProgramRunning,  // Orvex holds its lock in the data folder
    BadBackup,       // the chosen file is not a sound database of the program
    Failed,          // set-aside or copy failed; the working database is where it was
    ServerInUse,     // other workstations are connected to the server database: nothing is done
};

struct RestoreResult {
    Outcome outcome = Outcome::Failed;
    QString message;      // what to tell the user (empty for NotRestorable)
    bool warning = true;  // a warning rather than an information message
    QString setAside;     // where the damaged database now lies
    int photosRestored = 0;
};

// The texts the program shows.
inline const QString kWarnBeforeRestore =
    QStringLiteral("Перед відновленням бази переконайтесь, що Orvex НЕ запущена!");
inline const QString kNoDataFolder = QStringLiteral(
    "Не знайдено каталогу для розміщення бази даних. Потрібно запускати утиліту з каталогу Orvex");
inline const QString kRestored = QStringLiteral("Відновлення даних успішно завершено !");
inline const QString kCannotRestore = QStringLiteral(
    "Не можу відновити базу. Спробуйте перезавантажити комп`ютер і спробувати ще раз.");

// Added to kCannotRestore when a restore that was called off could not put a journal file of the old
// database back under its name.
QString JournalNotReturnedText(const QString& kept, const QString& working);

// A server's copy chosen on a workstation that works on the database file, and the other way round.
QString ServerCopyOnFileText(const QString& backup);
QString FileCopyOnServerText(const QString& backup);
inline const QString kNoServerSettings = QStringLiteral(
    "У налаштуваннях робочого місця не вказано сервер бази даних. Вкажіть його у вікні з`єднання Orvex.");

// Whether the file is a kind the restore takes: a daily copy, a full backup or a server's copy
// (.dump), in any letter case.
bool IsRestorable(const QString& file);

// "data.bas3" when data.bas1 and data.bas2 are taken (with or without their journals).
QString FreeSetAsideName(const QString& dataFolder);

// The lock file Orvex holds in its data folder while it runs.
QString RunningLockPath(const QString& programFolder);

// Checks the backup (read only: integrity and the program's tables), keeps the working database and
// its journal files under the set-aside name, and renames the checked copy over the working name in
// one step, under the backup's file date; a full backup also brings back the photographs missing
// from the photo folder. A kill at any moment leaves either the old or the restored database in
// place, and the swap is finished by the next run (below).
// When the workstation's settings name a PostgreSQL server, a server's copy (a .dump, or a .bkf
// holding one) is restored into the server database instead (RestoreServerDump; `password`, when
// given, is the server's), and a copy of a database file is refused; a server's copy on a
// workstation that works on the file is refused as well.
RestoreResult RestoreDatabase(const QString& programFolder, const QString& backup, const QString& password = {});

// Finishes a restore that was cut off after its copy was checked, and removes what a restore cut
// off earlier left (a partial copy, partial photographs). Run by OrvexRecovery and by Orvex's start
// while holding the running lock. False when a half-done swap could not be finished.
bool FinishInterruptedRestore(const QString& programFolder);

}  // namespace orvex::recovery
