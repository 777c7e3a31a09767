#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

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
    // Runs `work` holding the lock under which a new database gets its collations and tables, so
    // that workstations meeting it at once take turns.
    void UnderSchemaLock(const std::function<void()>& work);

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

// A workstation's own second session on the server, for the network between workstations: the
// change notifications it listens to and sends (LISTEN/NOTIFY) and the edit locks it holds (session
// advisory locks, which the server itself releases when the session ends: a crashed or unplugged
// workstation holds nothing). Not for data. Every call throws DbError when the server cannot be
// reached; Connected() then says whether the session is gone.
class ServerListener {
public:
    // `name` is the session's application name, so the server's list of sessions shows what it is.
    ServerListener(const QString& conninfo, const QString& name);
    ~ServerListener();
    ServerListener(const ServerListener&) = delete;
    ServerListener& operator=(const ServerListener&) = delete;

    bool Connected() const;
    int Socket() const;      // for a notifier on the event loop; -1 when gone
    int SessionPid() const;  // the server process of this session

    void Listen(const QString& channel);
    void Notify(const QString& channel, const QString& payload);  // delivered at once (no transaction)
    struct Notification {
        QString channel;
        QString payload;
        int sessionPid = 0;  // of the sending session
    };
    // What arrived on the socket; throws DbError when the session is gone.
    QList<Notification> Receive();

    bool TryLock(qint64 key);  // false: another session holds it
    void Unlock(qint64 key);
    bool HeldElsewhere(qint64 key);  // another session of this database holds it
    // Other sessions of this database with the given application name.
    int OtherSessions(const QString& name);

private:
    void Check(const void* result, bool tuples) const;
    QString Single(const QString& sql, const QStringList& values);

    pg_conn* m_conn = nullptr;
};

}  // namespace orvex
