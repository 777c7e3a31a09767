#pragma once

// The two sides of a move and how their rows are compared, for the moves in Move.cpp: a server
// connection and a database file that throw MoveError, values as both engines agree on them, and
// sorted row digests.

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace orvex::recovery::moving {

// A refusal or a failure, with the text for the user; the transaction is rolled back.
struct MoveError {
    QString text;
};

QString ServerError(PGconn* conn, const PGresult* result = nullptr);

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

QByteArray Quoted(const QString& name);
QString ResourceText(const QString& path);
// The statements a new server database starts from, without the first rows (they come from the file).
void CreateServerSchema(Server& server);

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
void AddValue(QCryptographicHash& hash, Kind kind, const QByteArray& bytes);
QByteArray NumberText(double value);

// The digests of a table's rows, sorted: equal lists mean equal tables whatever order each engine
// reads them in.
using RowDigests = std::vector<QByteArray>;

bool ParseNumber(const QByteArray& text, double& value);

// A file value as it goes to the server (COPY's text form) and into the row's digest.
struct FileValue {
    Kind kind = Kind::Null;
    QByteArray bytes;  // number text, UTF-8 text or the raw blob
};
FileValue ReadFileValue(sqlite3_stmt* stmt, int column, bool numeric, const QString& table, const QString& name);
void AppendCopyText(QByteArray& line, const QByteArray& text);
// A server value (text result form) into the row's digest.
void AddServerValue(QCryptographicHash& hash, const PGresult* result, int row, int column, bool numeric);

RowDigests ServerDigests(Server& server, const QString& table, const Server::Columns& columns, const QStringList& names);
RowDigests FileDigests(File& file, const QString& table, const QStringList& names, const QHash<QString, bool>& numeric);
// A refusal unless the two tables hold the same rows.
void Compare(const QString& table, const RowDigests& source, const RowDigests& target);
bool IsProgramDatabase(const QStringList& tables);

}  // namespace orvex::recovery::moving
