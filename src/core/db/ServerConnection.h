#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/db/JetSql.h"
#include "core/db/Rows.h"

struct pg_conn;

namespace orvex {

// A connection to the practice's PostgreSQL server, for Database only: statements in the server's
// own dialect with $n values, rows read back as the embedded engine gives them (the declared types
// of the columns, whole day numbers as integers).
class ServerConnection {
public:
    // Connects and makes sure of what every statement relies on: UTF-8 and standard strings (a
    // backslash in a text is a backslash), or the server is refused; the text collations, created
    // when missing. Throws DbError.
    explicit ServerConnection(const QString& conninfo);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    int Exec(const QString& sql, const QVariantList& values = {}, const QString& shown = {});
    Rows Query(const QString& sql, const QVariantList& values = {}, const QString& shown = {});
    // Runs a script of several statements in one transaction (the schema of a new database).
    void RunScript(const QString& script);

    QStringList Tables();
    QStringList Columns(const QString& table);
    qint64 LastInsertId();
    const ServerSchema& Schema();
    QString Name() const { return m_name; }  // "host:port/database"

    // "?" marks outside texts and names → $1, $2, …
    static QString PositionalMarks(const QString& sql);

private:
    struct Result;
    Result Execute(const QString& sql, const QVariantList& values, const QString& shown);
    [[noreturn]] void Fail(const QString& engineText, const QString& sqlState, const QString& shown) const;
    QStringList DeclaredTypes(const void* result, const QString& sql);
    const QStringList& TableTypes(unsigned table);
    void Forget();  // the tables changed
    void EnsureCollations();

    pg_conn* m_conn = nullptr;
    QString m_name;
    QHash<unsigned, QStringList> m_tableTypes;  // by table oid, indexed by column number
    QHash<QString, QStringList> m_unionTypes;   // by statement: the first branch's declared types
    ServerSchema m_schema;
    bool m_schemaRead = false;
};

}  // namespace orvex
