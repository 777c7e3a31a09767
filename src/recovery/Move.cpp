#include "recovery/Move.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "recovery/Restore.h"

namespace orvex::recovery {
namespace {

// A refusal or a failure, with the text for the user; the transaction is rolled back.
struct MoveError {
    QString text;
};

const QString kNothingWritten = QStringLiteral("Нічого не перенесено: база даних, куди переносили, залишилась як була.");

QString ServerError(PGconn* conn, const PGresult* result = nullptr) {
    const char* text = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    return QString::fromUtf8(text).trimmed();
}

// ---- the server side -------------------------------------------------------------------------

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

class Server {
public:
    explicit Server(const QString& conninfo) : m_owner(PQconnectdb(conninfo.toUtf8().constData()), &PQfinish) {
        // Owned from the first line: a constructor that throws runs no destructor.
        m_conn = m_owner.get();
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
            throw MoveError{QStringLiteral("Не вдалося з`єднатися з сервером бази даних: %1")
                                .arg(m_conn ? ServerError(m_conn) : QStringLiteral("немає пам`яті"))};
        // Texts travel as UTF-8 and a backslash in a value is a backslash: anything else could change
        // what a copied value means.
        if (PQsetClientEncoding(m_conn, "UTF8") != 0 || qstrcmp(PQparameterStatus(m_conn, "client_encoding"), "UTF8") != 0)
            throw MoveError{QStringLiteral("Сервер бази даних не приймає кодування UTF8 (client_encoding).")};
        Exec("SET standard_conforming_strings = on");
        if (qstrcmp(PQparameterStatus(m_conn, "standard_conforming_strings"), "on") != 0)
            throw MoveError{QStringLiteral("Сервер бази даних не підтримує standard_conforming_strings=on.")};
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    PGconn* conn() const { return m_conn; }

    void Exec(const QByteArray& sql) {
        const Result result(PQexec(m_conn, sql.constData()), &PQclear);
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw MoveError{ServerError(m_conn, result.get())};
    }

    Result Query(const QByteArray& sql, const QStringList& values = {}) {
        std::vector<QByteArray> texts;
        std::vector<const char*> pointers;
        for (const QString& value : values) texts.push_back(value.toUtf8());
        for (const QByteArray& text : texts) pointers.push_back(text.constData());
        Result result(PQexecParams(m_conn, sql.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                                   nullptr, 0),
                      &PQclear);
        if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK) throw MoveError{ServerError(m_conn, result.get())};
        return result;
    }

    QStringList Column(const QByteArray& sql, const QStringList& values = {}) {
        const Result result = Query(sql, values);
        QStringList list;
        for (int r = 0; r < PQntuples(result.get()); ++r) list << QString::fromUtf8(PQgetvalue(result.get(), r, 0));
        return list;
    }

    QStringList Tables() {
        return Column("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                      "AND table_type = 'BASE TABLE' ORDER BY table_name");
    }

    // The columns in their order, and which hold numbers (a domain counts as its base type).
    struct Columns {
        QStringList names;
        QHash<QString, bool> numeric;
        QStringList counters;  // identity columns
    };
    Columns TableColumns(const QString& table) {
        const Result result = Query("SELECT column_name, data_type, is_identity FROM information_schema.columns "
                                    "WHERE table_schema = current_schema() AND table_name = $1 ORDER BY ordinal_position",
                                    {table});
        Columns columns;
        static const QStringList kNumbers = {QStringLiteral("smallint"), QStringLiteral("integer"), QStringLiteral("bigint"),
                                             QStringLiteral("real"), QStringLiteral("double precision"),
                                             QStringLiteral("numeric")};
        for (int r = 0; r < PQntuples(result.get()); ++r) {
            const QString name = QString::fromUtf8(PQgetvalue(result.get(), r, 0));
            columns.names << name;
            columns.numeric.insert(name, kNumbers.contains(QString::fromUtf8(PQgetvalue(result.get(), r, 1))));
            if (qstrcmp(PQgetvalue(result.get(), r, 2), "YES") == 0) columns.counters << name;
        }
        return columns;
    }

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> m_owner;
    PGconn* m_conn = nullptr;
};

QByteArray Quoted(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return ('"' + quoted + '"').toUtf8();
}

QString ResourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw MoveError{QStringLiteral("Не знайдено опис бази даних: %1").arg(path)};
    return QString::fromUtf8(file.readAll());
}

// The statements a new server database starts from, without the first rows (they come from the file).
void CreateServerSchema(Server& server) {
    const Result have = server.Query("SELECT collname FROM pg_collation WHERE collname IN ('uk-UA-u-ks-level2', 'uk-UA-x-icu')");
    QStringList existing;
    for (int r = 0; r < PQntuples(have.get()); ++r) existing << QString::fromUtf8(PQgetvalue(have.get(), r, 0));
    try {
        if (!existing.contains(QStringLiteral("uk-UA-u-ks-level2")))
            server.Exec("CREATE COLLATION \"uk-UA-u-ks-level2\" (provider = icu, locale = 'uk-UA-u-ks-level2', "
                        "deterministic = false)");
        if (!existing.contains(QStringLiteral("uk-UA-x-icu")))
            server.Exec("CREATE COLLATION \"uk-UA-x-icu\" (provider = icu, locale = 'uk-UA')");
    } catch (const MoveError& e) {
        throw MoveError{QStringLiteral("Сервер бази даних не може створити українське впорядкування тексту (потрібен "
                                       "PostgreSQL з ICU): %1")
                            .arg(e.text)};
    }
    server.Exec(ResourceText(QStringLiteral(":/recovery/install/schema-server.sql")).toUtf8());
}

// ---- the file side ---------------------------------------------------------------------------

class File {
public:
    File(const QString& path, int flags) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            const QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
            sqlite3_close(m_db);
            m_db = nullptr;
            throw MoveError{QStringLiteral("Не вдалося відкрити файл бази даних %1: %2").arg(QDir::toNativeSeparators(path), text)};
        }
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~File() { sqlite3_close(m_db); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    sqlite3* db() const { return m_db; }

    QString Error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    void Exec(const QByteArray& sql) {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
            sqlite3_free(message);
            throw MoveError{text};
        }
    }

    struct Statement {
        sqlite3_stmt* stmt = nullptr;
        ~Statement() { sqlite3_finalize(stmt); }
    };
    void Prepare(Statement& s, const QByteArray& sql) {
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &s.stmt, nullptr) != SQLITE_OK)
            throw MoveError{Error()};
    }

    QStringList Tables() {
        Statement s;
        Prepare(s, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
        QStringList list;
        while (sqlite3_step(s.stmt) == SQLITE_ROW)
            list << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0)));
        return list;
    }

    QStringList Columns(const QString& table) {
        Statement s;
        Prepare(s, "PRAGMA table_info(" + Quoted(table) + ")");
        QStringList list;
        while (sqlite3_step(s.stmt) == SQLITE_ROW)
            list << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 1)));
        return list;
    }

private:
    sqlite3* m_db = nullptr;
};

// ---- comparing ---------------------------------------------------------------------------------

// One value as both engines agree on it: numbers as the double they hold, texts as they are, blobs
// as hex; an empty text where a number belongs is no value (the server cannot hold it otherwise).
enum class Kind : char { Null = 'N', Number = 'D', Text = 'T', Blob = 'B' };

void AddValue(QCryptographicHash& hash, Kind kind, const QByteArray& bytes) {
    const char tag = char(kind);
    const qint64 size = bytes.size();
    hash.addData(QByteArrayView(&tag, 1));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
    hash.addData(bytes);
}

QByteArray NumberText(double value) {
    char buffer[40];
    const int n = std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return QByteArray(buffer, n);
}

// The digests of a table's rows, sorted: equal lists mean equal tables whatever order each engine
// reads them in.
using RowDigests = std::vector<QByteArray>;

bool ParseNumber(const QByteArray& text, double& value) {
    if (text.isEmpty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.constData(), &end);
    return end == text.constData() + text.size() && errno == 0 && std::isfinite(value);
}

// A file value as it goes to the server (COPY's text form) and into the row's digest.
struct FileValue {
    Kind kind = Kind::Null;
    QByteArray bytes;  // number text, UTF-8 text or the raw blob
};

FileValue ReadFileValue(sqlite3_stmt* stmt, int column, bool numeric, const QString& table, const QString& name) {
    FileValue v;
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return v;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        if (numeric) {
            v.kind = Kind::Number;
            v.bytes = NumberText(sqlite3_column_double(stmt, column));
            return v;
        }
        break;
    case SQLITE_BLOB: {
        v.kind = Kind::Blob;
        const void* data = sqlite3_column_blob(stmt, column);
        v.bytes = QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, column));
        return v;
    }
    default:
        break;
    }
    const QByteArray text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
    if (!numeric) {
        v.kind = Kind::Text;
        v.bytes = text;
        return v;
    }
    if (text.trimmed().isEmpty()) return v;
    double number = 0;
    if (!ParseNumber(text.trimmed(), number))
        throw MoveError{QStringLiteral("У таблиці %1 у стовпці %2 замість числа записано «%3».")
                            .arg(table, name, QString::fromUtf8(text))};
    v.kind = Kind::Number;
    v.bytes = NumberText(number);
    return v;
}

void AppendCopyText(QByteArray& line, const QByteArray& text) {
    for (const char c : text) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        case '\t': line += "\\t"; break;
        case '\0': throw MoveError{QStringLiteral("Текст із нульовим символом не можна записати на сервер.")};
        default: line += c;
        }
    }
}

// A server value (text result form) into the row's digest.
void AddServerValue(QCryptographicHash& hash, const PGresult* result, int row, int column, bool numeric) {
    if (PQgetisnull(result, row, column)) {
        AddValue(hash, Kind::Null, {});
        return;
    }
    const QByteArray text(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    double number = 0;
    if (numeric && ParseNumber(text, number))
        AddValue(hash, Kind::Number, NumberText(number));
    else if (PQftype(result, column) == 17 && text.startsWith("\\x"))  // bytea in hex
        AddValue(hash, Kind::Blob, QByteArray::fromHex(text.mid(2)));
    else
        AddValue(hash, Kind::Text, text);
}

RowDigests ServerDigests(Server& server, const QString& table, const Server::Columns& columns, const QStringList& names) {
    QByteArray list;
    for (const QString& name : names) list += (list.isEmpty() ? "" : ", ") + Quoted(name);
    const Result result = server.Query("SELECT " + list + " FROM " + Quoted(table));
    RowDigests digests;
    digests.reserve(size_t(PQntuples(result.get())));
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (int c = 0; c < names.size(); ++c) AddServerValue(hash, result.get(), r, c, columns.numeric.value(names[c]));
        digests.push_back(hash.result());
    }
    std::sort(digests.begin(), digests.end());
    return digests;
}

RowDigests FileDigests(File& file, const QString& table, const QStringList& names, const QHash<QString, bool>& numeric) {
    QByteArray list;
    for (const QString& name : names) list += (list.isEmpty() ? "" : ", ") + Quoted(name);
    File::Statement s;
    file.Prepare(s, "SELECT " + list + " FROM " + Quoted(table));
    RowDigests digests;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (int c = 0; c < names.size(); ++c) {
            const FileValue v = ReadFileValue(s.stmt, c, numeric.value(names[c]), table, names[c]);
            AddValue(hash, v.kind, v.bytes);
        }
        digests.push_back(hash.result());
    }
    if (rc != SQLITE_DONE) throw MoveError{file.Error()};
    std::sort(digests.begin(), digests.end());
    return digests;
}

void Compare(const QString& table, const RowDigests& source, const RowDigests& target) {
    if (source.size() != target.size())
        throw MoveError{QStringLiteral("Після перенесення в таблиці %1 інша кількість записів: було %2, стало %3.")
                            .arg(table)
                            .arg(source.size())
                            .arg(target.size())};
    if (source != target)
        throw MoveError{QStringLiteral("Після перенесення значення в таблиці %1 відрізняються від початкових.").arg(table)};
}

bool IsProgramDatabase(const QStringList& tables) {
    return tables.contains(QStringLiteral("pac")) && tables.contains(QStringLiteral("users"));
}

void Report(const MoveProgress& progress, const QString& table, qint64 rows, int done, int total) {
    if (progress) progress(table, rows, done, total);
}

// ---- file to server ------------------------------------------------------------------------------

qint64 CopyTableToServer(File& file, Server& server, const QString& table, const QStringList& names,
                         const Server::Columns& columns, RowDigests& digests) {
    QByteArray list;
    for (const QString& name : names) list += (list.isEmpty() ? "" : ", ") + Quoted(name);
    server.Exec("DELETE FROM " + Quoted(table));
    const Result started(PQexec(server.conn(), "COPY " + Quoted(table) + " (" + list + ") FROM STDIN"), &PQclear);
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
                const FileValue v = ReadFileValue(s.stmt, c, columns.numeric.value(names[c]), table, names[c]);
                AddValue(hash, v.kind, v.bytes);
                if (c > 0) buffer += '\t';
                switch (v.kind) {
                case Kind::Null: buffer += "\\N"; break;
                case Kind::Blob: buffer += "\\\\x" + v.bytes.toHex(); break;
                default: AppendCopyText(buffer, v.bytes);
                }
            }
            buffer += '\n';
            digests.push_back(hash.result());
            ++rows;
            if (buffer.size() > (1 << 20)) flush();
        }
        if (rc != SQLITE_DONE) throw MoveError{file.Error()};
        flush();
    } catch (const MoveError& e) {
        PQputCopyEnd(server.conn(), "перенесення зупинено");
        while (PGresult* r = PQgetResult(server.conn())) PQclear(r);
        throw;
    }
    if (PQputCopyEnd(server.conn(), nullptr) != 1) throw MoveError{ServerError(server.conn())};
    QString failure;
    while (PGresult* r = PQgetResult(server.conn())) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && failure.isEmpty()) failure = ServerError(server.conn(), r);
        PQclear(r);
    }
    if (!failure.isEmpty()) throw MoveError{QStringLiteral("Таблиця %1: %2").arg(table, failure)};
    // The counters continue after the highest key copied.
    for (const QString& counter : columns.counters)
        server.Query("SELECT setval(pg_get_serial_sequence($1, $2), m) FROM (SELECT max(" + Quoted(counter) + ") AS m FROM " +
                         Quoted(table) + ") k WHERE m IS NOT NULL",
                     {QString::fromUtf8(Quoted(table)), counter});
    std::sort(digests.begin(), digests.end());
    return rows;
}

// ---- server to file ------------------------------------------------------------------------------

qint64 CopyTableToFile(Server& server, File& file, const QString& table, const QStringList& names,
                       const Server::Columns& columns, RowDigests& digests) {
    QByteArray list, marks;
    for (const QString& name : names) {
        list += (list.isEmpty() ? "" : ", ") + Quoted(name);
        marks += marks.isEmpty() ? "?" : ", ?";
    }
    File::Statement insert;
    file.Prepare(insert, "INSERT INTO " + Quoted(table) + " (" + list + ") VALUES (" + marks + ")");
    if (!PQsendQuery(server.conn(), "SELECT " + list + " FROM " + Quoted(table)) || !PQsetSingleRowMode(server.conn()))
        throw MoveError{ServerError(server.conn())};
    qint64 rows = 0;
    QString failure;
    while (PGresult* raw = PQgetResult(server.conn())) {
        const Result result(raw, &PQclear);
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_TUPLES_OK) continue;
        if (status != PGRES_SINGLE_TUPLE) {
            if (failure.isEmpty()) failure = ServerError(server.conn(), raw);
            continue;
        }
        if (!failure.isEmpty()) continue;
        QCryptographicHash hash(QCryptographicHash::Sha1);
        sqlite3_reset(insert.stmt);
        for (int c = 0; c < names.size(); ++c) {
            AddServerValue(hash, raw, 0, c, columns.numeric.value(names[c]));
            if (PQgetisnull(raw, 0, c)) {
                sqlite3_bind_null(insert.stmt, c + 1);
                continue;
            }
            const QByteArray text(PQgetvalue(raw, 0, c), PQgetlength(raw, 0, c));
            double number = 0;
            if (columns.numeric.value(names[c]) && ParseNumber(text, number)) {
                if (number == std::trunc(number) && std::fabs(number) < 9e15 && !text.contains('.') && !text.contains('e'))
                    sqlite3_bind_int64(insert.stmt, c + 1, sqlite3_int64(number));
                else
                    sqlite3_bind_double(insert.stmt, c + 1, number);
            } else if (PQftype(raw, c) == 17 && text.startsWith("\\x")) {
                const QByteArray blob = QByteArray::fromHex(text.mid(2));
                sqlite3_bind_blob(insert.stmt, c + 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_text(insert.stmt, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(insert.stmt) != SQLITE_DONE) failure = QStringLiteral("Таблиця %1: %2").arg(table, file.Error());
        digests.push_back(hash.result());
        ++rows;
    }
    if (!failure.isEmpty()) throw MoveError{failure};
    std::sort(digests.begin(), digests.end());
    return rows;
}

bool SyncPath(const QString& path, bool folder) {
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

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
        if (!IsProgramDatabase(sourceTables))
            return Failed(QStringLiteral("Файл %1 не є базою даних Orvex.").arg(QDir::toNativeSeparators(databaseFile)));
        file.Exec("BEGIN");  // one consistent picture of the file while it is read twice

        Server server(conninfo);
        server.Exec("BEGIN");
        QStringList targetTables = server.Tables();
        if (targetTables.isEmpty()) {
            CreateServerSchema(server);
            targetTables = server.Tables();
        } else if (!IsProgramDatabase(targetTables)) {
            return Failed(QStringLiteral("База даних на сервері не порожня і не є базою даних Orvex."));
        } else {
            // No other workstation may add a patient between this check and the end.
            server.Exec("LOCK TABLE pac IN EXCLUSIVE MODE");
            if (server.Column("SELECT count(*) FROM pac").value(0).toLongLong() > 0)
                return Failed(QStringLiteral("На сервері вже є пацієнти. Переносити можна лише в порожню базу даних, "
                                             "щоб не змішати дві картотеки."));
        }

        // Every table and column of the file must have its place on the server.
        struct Plan {
            QString table;
            QStringList names;
            Server::Columns columns;
        };
        std::vector<Plan> plans;
        for (const QString& table : sourceTables) {
            const QString target = table.toLower();
            if (!targetTables.contains(target))
                return Failed(QStringLiteral("Таблиці %1 немає в базі даних на сервері.").arg(table));
            Plan plan{target, {}, server.TableColumns(target)};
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
        for (const QString& table : trailed) server.Exec("ALTER TABLE " + Quoted(table) + " DISABLE TRIGGER audit_trail");

        const int total = int(plans.size());
        Report(progress, {}, 0, 0, total);
        qint64 rowsCopied = 0;
        std::vector<RowDigests> copied(plans.size());
        for (size_t i = 0; i < plans.size(); ++i) {
            const qint64 rows = CopyTableToServer(file, server, plans[i].table, plans[i].names, plans[i].columns, copied[i]);
            rowsCopied += rows;
            Report(progress, plans[i].table, rows, int(i + 1), total);
        }
        for (size_t i = 0; i < plans.size(); ++i)
            Compare(plans[i].table, copied[i], ServerDigests(server, plans[i].table, plans[i].columns, plans[i].names));
        for (const QString& table : trailed) server.Exec("ALTER TABLE " + Quoted(table) + " ENABLE TRIGGER audit_trail");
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
    const QString part = info.absoluteFilePath() + QStringLiteral(".moving");
    // The partial file goes whatever way this ends, unless it became the working database.
    struct RemovePart {
        QString path;
        ~RemovePart() {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
        }
    } removePart{part};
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
            File file(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            file.Exec(ResourceText(QStringLiteral(":/recovery/install/schema.sql")).toUtf8());
            const QStringList targetTables = file.Tables();
            struct Plan {
                QString table;
                QStringList names;
                Server::Columns columns;
            };
            std::vector<Plan> plans;
            for (const QString& table : sourceTables) {
                if (!targetTables.contains(table))
                    return Failed(QStringLiteral("Таблиці %1 немає в базі даних програми.").arg(table));
                Plan plan{table, {}, server.TableColumns(table)};
                const QStringList fileColumns = file.Columns(table);
                for (const QString& column : plan.columns.names) {
                    if (!fileColumns.contains(column))
                        return Failed(QStringLiteral("У таблиці %1 файлу бази даних немає стовпця %2.").arg(table, column));
                    plan.names << column;
                }
                plans.push_back(plan);
            }
            total = int(plans.size());
            Report(progress, {}, 0, 0, total);
            file.Exec("BEGIN");
            std::vector<RowDigests> copied(plans.size());
            for (size_t i = 0; i < plans.size(); ++i) {
                const qint64 rows = CopyTableToFile(server, file, plans[i].table, plans[i].names, plans[i].columns, copied[i]);
                rowsCopied += rows;
                Report(progress, plans[i].table, rows, int(i + 1), total);
            }
            file.Exec("COMMIT");
            for (size_t i = 0; i < plans.size(); ++i)
                Compare(plans[i].table, copied[i], FileDigests(file, plans[i].table, plans[i].names, plans[i].columns.numeric));
            File::Statement check;
            file.Prepare(check, "PRAGMA integrity_check");
            if (sqlite3_step(check.stmt) != SQLITE_ROW ||
                qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0)), "ok") != 0)
                throw MoveError{QStringLiteral("Новий файл бази даних не пройшов перевірку цілісності.")};
        }
        server.Exec("COMMIT");

        // The new file is whole on disk before it takes the working name; what was there is kept.
        if (!SyncPath(part, false)) throw MoveError{QStringLiteral("Не вдалося записати на диск файл %1.").arg(part)};
        if (QFileInfo::exists(databaseFile)) {
            r.setAside = QDir(folder).filePath(FreeSetAsideName(folder));
            if (!QFile::rename(databaseFile, r.setAside))
                throw MoveError{QStringLiteral("Не вдалося відкласти файл %1 убік.").arg(QDir::toNativeSeparators(databaseFile))};
        }
        if (!QFile::rename(part, databaseFile)) {
            if (!r.setAside.isEmpty()) QFile::rename(r.setAside, databaseFile);
            throw MoveError{QStringLiteral("Не вдалося перейменувати %1 на %2.").arg(part, databaseFile)};
        }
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
