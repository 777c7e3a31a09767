#pragma once

#include <QString>

#include "recovery/Move.h"

namespace orvex::recovery {

// The move a running workstation starts from its base-settings window: the practice's database
// goes from the engine the workstation works on to the other one, as OrvexRecovery's --to-server
// and --to-file move it.
struct PracticeMove {
    bool toServer = true;   // from the database file to the server; else back into the file
    QString databaseFile;   // the file read (to the server) or replaced (from it)
    QString conninfo;       // the server's connection string; empty when the settings name none
    bool administrator = false;  // who asks: only the administrator moves a practice
};

inline const QString kMoveAdministratorOnly = QStringLiteral("Переносити базу даних може лише адміністратор.");
inline const QString kMoveNoServer = QStringLiteral(
    "Сервер PostgreSQL не вказано. Вкажіть його у вікні з`єднання (сервер, порт, база даних, користувач).");

// Runs the move after its checks; the result says what happened, a refusal included.
MoveResult MovePractice(const PracticeMove& move, const MoveProgress& progress = {});

// The progress bar's position, 0 to 100, after `done` of `total` tables.
int MovePercent(int done, int total);

}  // namespace orvex::recovery
