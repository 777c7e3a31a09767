/*
 * Checks and runs a workstation's database move, and turns table counts into a progress-bar
 * position. MovePractice refuses a non-administrator first, then a blank connection string.
 * Otherwise it passes the work to MoveToServer or MoveToFile, depending on the direction. On
 * success it adds a hint telling the user to choose the matching connection.
 */
#include "recovery/PracticeMove.h"

#include <algorithm>

namespace orvex::recovery {

MoveResult MovePractice(const PracticeMove& move, const MoveProgress& progress) {
    MoveResult refused;
    if (!move.administrator) {
        refused.message = kMoveAdministratorOnly;
        return refused;
    }
    // Trimming makes a connection string of nothing but spaces count as no server.
    if (move.conninfo.trimmed().isEmpty()) {
        refused.message = kMoveNoServer;
        return refused;
    }
    MoveResult r = move.toServer ? MoveToServer(move.databaseFile, move.conninfo, progress)
                                 : MoveToFile(move.conninfo, move.databaseFile, progress);
    // The workstation keeps working where it did until its connection window is told otherwise.
    if (r.ok)
        r.message += u'\n' + (move.toServer ? QStringLiteral("Щоб працювати з базою даних на сервері, виберіть "
                                                             "\"Сервер PostgreSQL\" у вікні з`єднання.")
                                            : QStringLiteral("Щоб працювати з файлом бази даних, виберіть "
                                                             "\"Файл бази даних\" у вікні з`єднання."));
    return r;
}

int MovePercent(int done, int total) {
    if (total <= 0) return 0;
    // Integer division rounds down: 2 of 3 tables gives 66. The clamp keeps a count past the total
    // at 100 and a negative one at 0.
    return std::clamp(done * 100 / total, 0, 100);
}

}  // namespace orvex::recovery
