#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>
#include <memory>

#include "core/db/Rows.h"

struct sqlite3;

namespace orvex {

// The engine behind a Database: the embedded file (the default, and the shared-file mode of
// several workstations) or a PostgreSQL server.
enum class Engine { SQLite, PostgreSQL };

class ServerConnection;

// The program's one database connection. Statements are given in the Jet dialect and translated;
// every statement stands alone (no transactions). Errors throw DbError with the engine's text.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file, shared with other connections. A missing file, or one that
    // is not a database of this program, throws DbError.
    void Open(const QString& file);
    // Connects to a PostgreSQL server by a libpq connection string ("host=… port=… dbname=…
    // user=…"). An empty database gets the program's tables and first rows; one that holds other
    // tables, a server that refuses UTF-8 or standard strings, or a failed connection throws DbError.
    void OpenServer(const QString& conninfo);
    void Close();
    bool IsOpen() const { return m_db != nullptr || m_server != nullptr; }
    QString FileName() const { return m_file; }
    Engine engine() const { return m_engine; }
    // "host:port/database" of the server; empty on the embedded engine.
    QString ServerName() const;

    int Exec(const QString& jetSql);  // rows affected
    Rows Query(const QString& jetSql);
    Rows Query(const QString& jetSql, const QTime& tim);  // with the :tim parameter bound

    QStringList Tables();                       // user tables
    QStringList Columns(const QString& table);  // in table order

    // Statements already in the engine's dialect with positional values bound to "?" (the row
    // set's writes, written in the SQL both engines share).
    int ExecNative(const QString& sql, const QVariantList& values = {});
    Rows QueryNative(const QString& sql, const QVariantList& values = {});
    qint64 LastInsertId() const;

    sqlite3* handle() const { return m_db; }  // null on the server engine

    // Installs the program's NOCASE collation and LIKE on a raw connection.
    static void InstallTextFunctions(sqlite3* db);

private:
    sqlite3* m_db = nullptr;
    QString m_file;
    std::unique_ptr<ServerConnection> m_server;
    Engine m_engine = Engine::SQLite;
};

}  // namespace orvex
