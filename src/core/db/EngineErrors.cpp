/*
 * Turns an SQLite result code into a short Ukrainian message for the user. It first matches a few
 * exact extended codes, then falls back on the primary code in the low byte, and ends on a generic
 * message, so every code gets some text.
 */
#include "core/db/EngineErrors.h"

#include <sqlite3.h>

namespace orvex {

QString ExplainEngineError(int resultCode) {
    // Exact extended codes come first, because once masked they would land on their primary
    // class's broader message.
    switch (resultCode) {
        // Writing needs a journal beside the database: a read-only folder refuses to make it.
        case SQLITE_READONLY_DIRECTORY:
            return QStringLiteral(
                "Папка бази даних доступна лише для читання, тому зміни не збережено. "
                "Попросіть адміністратора дозволити запис у цю папку.");
        // SQLITE_IOERR_NOMEM masks to SQLITE_IOERR, so without this case an out-of-memory failure
        // would read as a disk or network fault.
        case SQLITE_IOERR_NOMEM:
        case SQLITE_NOMEM:
            return QStringLiteral("Бракує пам`яті для роботи з базою даних. Закрийте інші програми.");
        case SQLITE_IOERR_WRITE:
        case SQLITE_IOERR_FSYNC:
        case SQLITE_IOERR_TRUNCATE:
            return QStringLiteral(
                "Не вдалося записати у файл бази даних: диск заповнений, пошкоджений або мережева "
                "папка недоступна. Зміни не збережено.");
        default:
            break;
    }
    // The low byte holds the primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, which
    // is SQLITE_IOERR.
    switch (resultCode & 0xff) {
        case SQLITE_READONLY:
            return QStringLiteral(
                "База даних доступна лише для читання (файл або його папка захищені від запису), "
                "тому зміни не збережено.");
        case SQLITE_CANTOPEN:
            return QStringLiteral(
                "Не вдається відкрити файл бази даних: його немає, або папка бази даних недоступна чи "
                "захищена від запису.");
        case SQLITE_FULL:
            return QStringLiteral("Диск заповнений, тому зміни не збережено. Звільніть місце на диску.");
        // A busy file and a locked table get the same advice to try again.
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral(
                "База даних зайнята: у неї саме записує інша робоча станція. Спробуйте ще раз за "
                "кілька секунд.");
        case SQLITE_IOERR:
            return QStringLiteral(
                "Помилка читання чи запису файлу бази даних: диск або мережева папка недоступні.");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return QStringLiteral(
                "Файл бази даних пошкоджений або не є базою даних програми. Відновіть базу з резервної "
                "копії.");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return QStringLiteral("Немає дозволу на доступ до файлу бази даних.");
        case SQLITE_CONSTRAINT:
            return QStringLiteral("База даних не прийняла зміни: вони порушують її правила.");
        case SQLITE_TOOBIG:
            return QStringLiteral("Текст або значення завеликі для бази даних.");
        // Any other code, an unknown one included, gets a generic message.
        default:
            return QStringLiteral("Помилка бази даних: операцію не виконано.");
    }
}

}  // namespace orvex
