#pragma once

#include <QString>

namespace orvex {

class Database;

// Which database a workstation works on: the database file (the default) or a PostgreSQL server.
// Kept in the workstation's sdata.opt: DBENGINE=1 for the server, and PGHOST, PGPORT, PGDATABASE,
// PGUSER naming it. A password is never written there: the server's client library reads the
// user's ~/.pgpass, or the connection window asks for it and keeps it for the session only.
struct ServerSettings {
    QString host;
    int port = 5432;
    QString database;
    QString user;

    bool Complete() const { return !host.trimmed().isEmpty() && !database.trimmed().isEmpty(); }
    bool operator==(const ServerSettings&) const = default;
};

bool UsesServer();
ServerSettings ReadServerSettings();
// Throws FileError when sdata.opt cannot be written.
void WriteServerSettings(bool useServer, const ServerSettings& settings);

// The connection string for the settings ("host='…' port=5432 dbname='…' user='…'"), each value
// quoted as the client library reads it, so a blank, a quote or a backslash in a value cannot add
// a key of its own. The password only when one is given.
QString ServerConnInfo(const ServerSettings& settings, const QString& password = {});

// What the about and base-settings windows say about the database in use:
// "Файл бази даних: /path/data.base" or "Сервер PostgreSQL: host:port/database".
QString DatabaseDescription(const Database& db);

}  // namespace orvex
