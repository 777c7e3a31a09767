/*
 * Copies every table of a practice database between the SQLite file and a PostgreSQL server, in
 * whichever direction is asked. Each move first checks that both sides hold the program's tables
 * and that every copied column has a place on the target, then builds one Plan per table. It
 * copies the tables in order, hashing each row into a digest list as it goes. The target is then
 * read back, and its sorted digests must equal the source's, table by table, before the target
 * transaction commits. A file move builds a side file, checks it, and only then renames it over
 * the working name; every failure becomes a MoveResult whose message ends with kNothingWritten.
 */
#include "recovery/Move.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "recovery/MoveEngines.h"
#include "recovery/Restore.h"

namespace orvex::recovery {
namespace {

using namespace moving;

// Failed appends this after the reason of every failure.
const QString kNothingWritten = QStringLiteral("Нічого не перенесено: база даних, куди переносили, залишилась як була.");

// A table to copy: its name on the target, the columns copied and the server's columns.
struct Plan {
    QString table;
    // Lower-case column names in the order the SELECT and the COPY or INSERT use them, so index c
    // of a row matches names[c].
    QStringList names;
    // Looked up by column name for the numeric flag and the identity columns; in a server-to-file
    // move, its names also decide which columns are copied.
    Server::Columns columns;
};

// Progress is optional: an empty std::function is skipped instead of called.
void Report(const MoveProgress& progress, const QString& table, qint64 rows, int done, int total) {
    if (progress) progress(table, rows, done, total);
}

// ---- file to server ------------------------------------------------------------------------------

qint64 CopyTableToServer(File& file, Server& server, const QString& table, const QStringList& names,
                         const Server::Columns& columns, RowDigests& digests) {
    // Streams one file table into the server with COPY FROM STDIN in text form, after emptying the
    // target table, and returns the row count. Each row is hashed as it is written, so the digests
    // describe exactly what was sent; sorting them at the end lets them match ServerDigests.
    QByteArray list;
    for (const QString& name : names) list += (list.isEmpty() ? "" : ", ") + Quoted(name);
    // Emptying the table first means rows a new server schema already holds are replaced by the
    // file's rows, not doubled.
    server.Exec("DELETE FROM " + Quoted(table));
    const Result started(PQexec(server.conn(), "COPY " + Quoted(table) + " (" + list + ") FROM STDIN"), &PQclear);
    // A successful start leaves the connection in copy-in state; any other status, such as a
    // column the server rejects, fails before any row is read.
    if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN) throw MoveError{ServerError(server.conn(), started.get())};

    File::Statement s;
    file.Prepare(s, "SELECT " + list + " FROM " + Quoted(table));
    qint64 rows = 0;
    QByteArray buffer;
    auto flush = [&] {
        if (PQputCopyData(server.conn(), buffer.constData(), int(buffer.size())) != 1)
            throw MoveError{ServerError(server.conn())};
        buffer.clear();
    };
    try {
        int rc;
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            QCryptographicHash hash(QCryptographicHash::Sha1);
            for (int c = 0; c < names.size(); ++c) {
                // This is the same decoding FileDigests uses, so a value sent and the same value
                // read back hash alike; a non-number in a numeric column throws here.
                const FileValue v = ReadFileValue(s.stmt, c, columns.numeric.value(names[c]), table, names[c]);
                AddValue(hash, v.kind, v.bytes);
                if (c > 0) buffer += '\t';
                switch (v.kind) {
                // In COPY text format \N is null; a blob is sent as an escaped backslash, x and
                // hex, which COPY unescapes into bytea's \x hex input form.
                case Kind::Null: buffer += "\\N"; break;
                case Kind::Blob: buffer += "\\\\x" + v.bytes.toHex(); break;
                default: AppendCopyText(buffer, v.bytes);
                }
            }
            buffer += '\n';
            digests.push_back(hash.result());
            ++rows;
            // Rows are sent in chunks of just over 1 MiB (1 << 20 = 1048576 bytes), so a large
            // table is never held whole in memory.
            if (buffer.size() > (1 << 20)) flush();
        }
        // Any step result other than SQLITE_DONE is a read error, not the end of the table.
        if (rc != SQLITE_DONE) throw MoveError{file.Error()};
        flush();
    } catch (const MoveError& e) {
        // Ending the copy with an error text makes the server abort the COPY; its results are
        // drained so the connection can still serve the rollback.
        PQputCopyEnd(server.conn(), "перенесення зупинено");
        while (PGresult* r = PQgetResult(server.conn())) PQclear(r);
        throw;
    }
    // Only after a successful end does the server report whether it accepted the rows, in the
    // results read below.
    if (PQputCopyEnd(server.conn(), nullptr) != 1) throw MoveError{ServerError(server.conn())};
    QString failure;
    while (PGresult* r = PQgetResult(server.conn())) {
        // Every result is read and freed; only the first failure is kept for the message.
        if (PQresultStatus(r) != PGRES_COMMAND_OK && failure.isEmpty()) failure = ServerError(server.conn(), r);
        PQclear(r);
    }
    if (!failure.isEmpty()) throw MoveError{QStringLiteral("Таблиця %1: %2").arg(table, failure)};
    // The counters continue after the highest key copied.
    for (const QString& counter : columns.counters)
        server.Query("SELECT setval(pg_get_serial_sequence($1, $2), m) FROM (SELECT max(" + Quoted(counter) + ") AS m FROM " +
                         Quoted(table) + ") k WHERE m IS NOT NULL",
                     {QString::fromUtf8(Quoted(table)), counter});
    // Sorting makes the list comparable with the server's read-back whatever order the rows come
    // back in.
    std::sort(digests.begin(), digests.end());
    return rows;
}

// ---- server to file ------------------------------------------------------------------------------

qint64 CopyTableToFile(Server& server, File& file, const QString& table, const QStringList& names,
                       const Server::Columns& columns, RowDigests& digests) {
    // Reads the server table in single-row mode and inserts each row into the file through one
    // reused prepared statement. Each row's digest comes from the server's text form, the same way
    // ServerDigests builds it.
    QByteArray list, marks;
    for (const QString& name : names) {
        list += (list.isEmpty() ? "" : ", ") + Quoted(name);
        marks += marks.isEmpty() ? "?" : ", ?";
    }
    File::Statement insert;
    file.Prepare(insert, "INSERT INTO " + Quoted(table) + " (" + list + ") VALUES (" + marks + ")");
    // Single-row mode delivers each row as its own result, so the whole table never has to fit in
    // memory.
    if (!PQsendQuery(server.conn(), "SELECT " + list + " FROM " + Quoted(table)) || !PQsetSingleRowMode(server.conn()))
        throw MoveError{ServerError(server.conn())};
    qint64 rows = 0;
    QString failure;
    // Every result must be read until null, even after a failure, or the connection stays busy and
    // later statements on it fail.
    while (PGresult* raw = PQgetResult(server.conn())) {
        const Result result(raw, &PQclear);
        const ExecStatusType status = PQresultStatus(raw);
        // In single-row mode, the final zero-row PGRES_TUPLES_OK result only marks the end of the
        // rows.
        if (status == PGRES_TUPLES_OK) continue;
        if (status != PGRES_SINGLE_TUPLE) {
            if (failure.isEmpty()) failure = ServerError(server.conn(), raw);
            continue;
        }
        // Once a failure is recorded, the remaining rows are only drained.
        if (!failure.isEmpty()) continue;
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // Resetting lets the same prepared statement take this row's bindings.
        sqlite3_reset(insert.stmt);
        for (int c = 0; c < names.size(); ++c) {
            AddServerValue(hash, raw, 0, c, columns.numeric.value(names[c]));
            if (PQgetisnull(raw, 0, c)) {
                sqlite3_bind_null(insert.stmt, c + 1);
                continue;
            }
            const QByteArray text(PQgetvalue(raw, 0, c), PQgetlength(raw, 0, c));
            double number = 0;
            // A numeric value with no point or exponent whose double is whole and below 9e15
            // (under 2^53, so exact) binds as an integer; otherwise it binds as a double. For
            // example "42" binds 42, while "42.0" and "1e3" bind doubles.
            if (columns.numeric.value(names[c]) && ParseNumber(text, number)) {
                if (number == std::trunc(number) && std::fabs(number) < 9e15 && !text.contains('.') && !text.contains('e'))
                    sqlite3_bind_int64(insert.stmt, c + 1, sqlite3_int64(number));
                else
                    sqlite3_bind_double(insert.stmt, c + 1, number);
            } else if (PQftype(raw, c) == 17 && text.startsWith("\\x")) {
                // bytea arrives as \x followed by hex; the prefix is dropped and the hex is
                // decoded back into bytes.
                const QByteArray blob = QByteArray::fromHex(text.mid(2));
                sqlite3_bind_blob(insert.stmt, c + 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_text(insert.stmt, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        // An insert failure is recorded, but the loop keeps draining the server's results.
        if (sqlite3_step(insert.stmt) != SQLITE_DONE) failure = QStringLiteral("Таблиця %1: %2").arg(table, file.Error());
        digests.push_back(hash.result());
        ++rows;
    }
    if (!failure.isEmpty()) throw MoveError{failure};
    std::sort(digests.begin(), digests.end());
    return rows;
}

// Flushes a file or a folder to disk with fsync, opening a folder read-only as a directory.
// Returns false if either the open or the fsync fails.
bool SyncPath(const QString& path, bool folder) {
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// ok stays false, and the reason is followed by kNothingWritten.
MoveResult Failed(const QString& text) {
    MoveResult r;
    r.message = text + u'\n' + kNothingWritten;
    return r;
}

}  // namespace

QString MoveProgressLine(const QString& table, qint64 rows) {
    return QStringLiteral("%1: записів — %2").arg(table).arg(rows);
}

MoveResult MoveToServer(const QString& databaseFile, const QString& conninfo, const MoveProgress& progress) {
    if (!QFileInfo(databaseFile).isFile())
        return Failed(QStringLiteral("Не знайдено файл бази даних %1.").arg(QDir::toNativeSeparators(databaseFile)));
    try {
        File file(databaseFile, SQLITE_OPEN_READONLY);
        const QStringList sourceTables = file.Tables();
        // Both pac and users must be present, or the file is refused before any server connection
        // is made.
        if (!IsProgramDatabase(sourceTables))
            return Failed(QStringLiteral("Файл %1 не є базою даних Orvex.").arg(QDir::toNativeSeparators(databaseFile)));
        file.Exec("BEGIN");  // one consistent picture of the file while it is read twice

        // The constructor connects and throws MoveError if the connection or its encoding settings
        // fail.
        Server server(conninfo);
        server.Exec("BEGIN");
        QStringList targetTables = server.Tables();
        // A server with no tables gets the schema inside this same transaction, so a later failure
        // leaves it without tables again.
        if (targetTables.isEmpty()) {
            CreateServerSchema(server);
            targetTables = server.Tables();
        } else if (!IsProgramDatabase(targetTables)) {
            return Failed(QStringLiteral("База даних на сервері не порожня і не є базою даних Orvex."));
        } else {
            // No other workstation may add a patient between this check and the end.
            server.Exec("LOCK TABLE pac IN EXCLUSIVE MODE");
            // Under the lock, a single patient row is enough to refuse the target.
            if (server.Column("SELECT count(*) FROM pac").value(0).toLongLong() > 0)
                return Failed(QStringLiteral("На сервері вже є пацієнти. Переносити можна лише в порожню базу даних, "
                                             "щоб не змішати дві картотеки."));
        }

        // Every table and column of the file must have its place on the server.
        std::vector<Plan> plans;
        for (const QString& table : sourceTables) {
            // File tables are matched to server tables in lower case, so a file table "Pac" maps
            // to "pac"; columns are lowered the same way.
            const QString target = table.toLower();
            if (!targetTables.contains(target))
                return Failed(QStringLiteral("Таблиці %1 немає в базі даних на сервері.").arg(table));
            Plan plan{target, {}, server.TableColumns(target)};
            // Columns are taken in the file's order. A file column the server lacks refuses the
            // move, while server columns missing from the list get their defaults from COPY.
            for (const QString& column : file.Columns(table)) {
                if (!plan.columns.names.contains(column.toLower()))
                    return Failed(QStringLiteral("У таблиці %1 на сервері немає стовпця %2.").arg(table, column));
                plan.names << column.toLower();
            }
            plans.push_back(plan);
        }

        // The rows arrive as the file holds them, its trail included: the server's trail triggers
        // (a database a workstation already opened has them) stand still for this transaction only.
        const QStringList trailed = server.Column(
            "SELECT c.relname FROM pg_trigger g JOIN pg_class c ON c.oid = g.tgrelid WHERE g.tgname = 'audit_trail' "
            "AND c.relnamespace = current_schema()::regnamespace");
        // Turning the triggers off is part of this uncommitted transaction, and they are turned on
        // again before COMMIT.
        for (const QString& table : trailed) server.Exec("ALTER TABLE " + Quoted(table) + " DISABLE TRIGGER audit_trail");

        const int total = int(plans.size());
        Report(progress, {}, 0, 0, total);
        qint64 rowsCopied = 0;
        // Each plan gets one digest list, filled by the copy and later compared with the server's
        // read-back.
        std::vector<RowDigests> copied(plans.size());
        for (size_t i = 0; i < plans.size(); ++i) {
            const qint64 rows = CopyTableToServer(file, server, plans[i].table, plans[i].names, plans[i].columns, copied[i]);
            rowsCopied += rows;
            Report(progress, plans[i].table, rows, int(i + 1), total);
        }
        // The read-back runs in the same transaction, so it sees the copied rows before any other
        // session can.
        for (size_t i = 0; i < plans.size(); ++i)
            Compare(plans[i].table, copied[i], ServerDigests(server, plans[i].table, plans[i].columns, plans[i].names));
        for (const QString& table : trailed) server.Exec("ALTER TABLE " + Quoted(table) + " ENABLE TRIGGER audit_trail");
        // Other sessions see nothing before this point. An exception earlier leaves the
        // transaction open when Server closes the connection, and PostgreSQL rolls it back.
        server.Exec("COMMIT");

        MoveResult r;
        r.ok = true;
        r.message = QStringLiteral("Базу даних перенесено на сервер: таблиць — %1, записів — %2. Усі значення перевірено.")
                        .arg(total)
                        .arg(rowsCopied);
        return r;
    } catch (const MoveError& e) {
        return Failed(e.text);
    }
}

MoveResult MoveToFile(const QString& conninfo, const QString& databaseFile, const MoveProgress& progress) {
    const QFileInfo info(databaseFile);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return Failed(QStringLiteral("Не знайдено каталог %1.").arg(QDir::toNativeSeparators(folder)));
    // The new file is built beside the target, e.g. clinic.db.moving for clinic.db, so the working
    // name is touched only by the final rename.
    const QString part = info.absoluteFilePath() + QStringLiteral(".moving");
    // The partial file goes whatever way this ends, unless it became the working database.
    struct RemovePart {
        QString path;
        // Runs on every exit, whether by return or by exception; after a successful rename nothing
        // is left at this path, so the removes find nothing.
        ~RemovePart() {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
        }
    } removePart{part};
    // Leftovers of an earlier interrupted move are removed, so the schema goes into a new, empty
    // file.
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
    MoveResult r;
    try {
        Server server(conninfo);
        // One consistent picture of the server while it is read.
        server.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        const QStringList sourceTables = server.Tables();
        if (!IsProgramDatabase(sourceTables)) return Failed(QStringLiteral("База даних на сервері не є базою даних Orvex."));

        qint64 rowsCopied = 0;
        int total = 0;
        {
            // The file lives only in this block, so its connection is closed before the file is
            // synced and renamed.
            File file(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            // The file's tables and columns come from the program's bundled schema, not from the
            // server.
            file.Exec(ResourceText(QStringLiteral(":/recovery/install/schema.sql")).toUtf8());
            const QStringList targetTables = file.Tables();
            std::vector<Plan> plans;
            for (const QString& table : sourceTables) {
                // Every server table must exist in the file; file tables the server lacks are not
                // checked.
                if (!targetTables.contains(table))
                    return Failed(QStringLiteral("Таблиці %1 немає в базі даних програми.").arg(table));
                Plan plan{table, {}, server.TableColumns(table)};
                const QStringList fileColumns = file.Columns(table);
                // Here the server's columns, in the server's order, decide what is copied; extra
                // file columns are not checked.
                for (const QString& column : plan.columns.names) {
                    if (!fileColumns.contains(column))
                        return Failed(QStringLiteral("У таблиці %1 файлу бази даних немає стовпця %2.").arg(table, column));
                    plan.names << column;
                }
                plans.push_back(plan);
            }
            total = int(plans.size());
            Report(progress, {}, 0, 0, total);
            // All inserts go into one file transaction, so a failure commits none of them.
            file.Exec("BEGIN");
            std::vector<RowDigests> copied(plans.size());
            for (size_t i = 0; i < plans.size(); ++i) {
                const qint64 rows = CopyTableToFile(server, file, plans[i].table, plans[i].names, plans[i].columns, copied[i]);
                rowsCopied += rows;
                Report(progress, plans[i].table, rows, int(i + 1), total);
            }
            file.Exec("COMMIT");
            // The digests are read back from the committed file and must equal those taken from
            // the server's rows.
            for (size_t i = 0; i < plans.size(); ++i)
                Compare(plans[i].table, copied[i], FileDigests(file, plans[i].table, plans[i].names, plans[i].columns.numeric));
            File::Statement check;
            // integrity_check returns the single row "ok" when it finds no problem; any other
            // first row, or no row, fails the move.
            file.Prepare(check, "PRAGMA integrity_check");
            if (sqlite3_step(check.stmt) != SQLITE_ROW ||
                qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0)), "ok") != 0)
                throw MoveError{QStringLiteral("Новий файл бази даних не пройшов перевірку цілісності.")};
        }
        // Ends the read-only snapshot; nothing was written on the server.
        server.Exec("COMMIT");

        // The new file is whole on disk before it takes the working name; what was there is kept.
        if (!SyncPath(part, false)) throw MoveError{QStringLiteral("Не вдалося записати на диск файл %1.").arg(part)};
        if (QFileInfo::exists(databaseFile)) {
            // An existing file is renamed to a free numbered name in the same folder before the
            // new file takes its place.
            r.setAside = QDir(folder).filePath(FreeSetAsideName(folder));
            if (!QFile::rename(databaseFile, r.setAside))
                throw MoveError{QStringLiteral("Не вдалося відкласти файл %1 убік.").arg(QDir::toNativeSeparators(databaseFile))};
        }
        if (!QFile::rename(part, databaseFile)) {
            // If the new file cannot take the name, the set-aside file is put back under the
            // working name.
            if (!r.setAside.isEmpty()) QFile::rename(r.setAside, databaseFile);
            throw MoveError{QStringLiteral("Не вдалося перейменувати %1 на %2.").arg(part, databaseFile)};
        }
        // Syncing the folder makes the renames durable; its result does not change the outcome.
        SyncPath(folder, true);
        r.ok = true;
        r.message = QStringLiteral("Базу даних перенесено з сервера у файл %1: таблиць — %2, записів — %3. "
                                   "Усі значення перевірено.")
                        .arg(QDir::toNativeSeparators(databaseFile))
                        .arg(total)
                        .arg(rowsCopied);
        if (!r.setAside.isEmpty())
            r.message += u'\n' + QStringLiteral("Попередній файл збережено як %1.").arg(QDir::toNativeSeparators(r.setAside));
        return r;
    } catch (const MoveError& e) {
        return Failed(e.text);
    }
}

}  // namespace orvex::recovery
