#pragma once

#include <QString>
#include <functional>

namespace orvex::recovery {

// Puts a backup copy of the database back in place of the working database of a program folder.
// The damaged file is kept under the first free numbered name beside it.

enum class Outcome {
    Restored,        // the backup is in place
    NotRestorable,   // neither a daily copy (.bkp) nor a full backup (.bkf): nothing is done
    NoDataFolder,    // started outside a program folder
    ProgramRunning,  // Orvex holds its lock in the data folder
    BadBackup,       // the chosen file is not a sound database of the program
    Declined,        // the user kept a database that appeared under the working name
    Failed,          // set-aside or copy failed; the working database is where it was
};

struct RestoreResult {
    Outcome outcome = Outcome::Failed;
    QString message;      // what to tell the user (empty for NotRestorable and Declined)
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

// Whether the file is a kind the restore takes: a daily copy or a full backup, in any letter case.
bool IsRestorable(const QString& file);

// "data.bas3" when data.bas1 and data.bas2 are taken (with or without their journals).
QString FreeSetAsideName(const QString& dataFolder);

// The lock file Orvex holds in its data folder while it runs.
QString RunningLockPath(const QString& programFolder);

// Checks the backup (read only: integrity and the program's tables), sets the working database
// and its journal files aside, and puts the backup in its place under the backup's file date; a
// full backup also brings back the photographs missing from the photo folder. askOverwrite is asked
// "Файл ... уже існує! Обновити його?" when a file stands under the working name at the last step.
RestoreResult RestoreDatabase(const QString& programFolder, const QString& backup,
                              const std::function<bool(const QString& question)>& askOverwrite);

}  // namespace orvex::recovery
