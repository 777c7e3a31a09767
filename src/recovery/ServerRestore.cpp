/*
 * Restores a PostgreSQL dump over the practice's server database so that the database is never
 * left half replaced. RestoreServerDump parses the connection string into Options and checks the
 * dump with pg_restore --list. It then opens a Session on a maintenance database and creates a new
 * database under a free "_restoring_" name, with the old database's encoding, locale and owner.
 * That database is filled by pg_restore in one transaction and its tables are checked; the old
 * database is then renamed to a free "_damaged_" name and the new one takes its place. Helpers
 * throw Failure, and Said turns every outcome into a RestoreResult; the remaining functions read
 * the workstation's settings file and backup folder for the window.
 */
#include "recovery/ServerRestore.h"

#include <libpq-fe.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QThread>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "core/ServerTools.h"
#include "core/StepHook.h"

namespace orvex::recovery {
namespace {

// A dump of a practice restores in minutes; an hour means a hung server.
constexpr int kRestoreMs = 60 * 60 * 1000;
// Limit for pg_restore --list, which only reads the dump itself, before the server is touched: ten
// minutes in milliseconds, shown as 600 s if it runs out.
constexpr int kListMs = 10 * 60 * 1000;
// The server keeps 63 bytes of a database's name and silently cuts a longer one.
constexpr int kNameBytes = 63;

// Carries a message for the user out of any depth of the restore. RestoreServerDump's outer catch
// turns an uncaught one into a Failed result, so helpers throw instead of returning codes.
struct Failure {
    QString text;
};

// ---- the workstation's settings ---------------------------------------------------------------

// The value of KEY= on the first line that carries it, as the program's settings reader finds it.
QString Setting(const QStringList& lines, const QString& key) {
    // The "=" belongs to the prefix, so PGHOST never matches a line "PGHOSTADDR=...". The key's
    // case is ignored and the value is trimmed: "pghost= srv " gives "srv". A missing key gives an
    // empty string, which callers read as "not set".
    const QString prefix = key + u'=';
    for (const QString& line : lines)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) return line.mid(prefix.size()).trimmed();
    return {};
}

QStringList SettingsLines(const QString& programFolder) {
    QFile file(QDir(programFolder).filePath(QStringLiteral("config/sdata.opt")));
    // A missing or unreadable settings file gives no lines, so every Setting read from them is
    // empty.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The file is read as Windows-1251. Without that codec, Latin-1 still reads the ASCII keys and
    // numbers.
    QStringDecoder decoder("windows-1251");
    const QString text = decoder.isValid() ? decoder.decode(file.readAll()) : QString::fromLatin1(file.readAll());
    QStringList lines = text.split(u'\n');
    // Lines saved with CR LF keep a trailing carriage return after the split on line feeds, so it
    // is cut here.
    for (QString& line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    return lines;
}

// Quotes a value for a libpq connection string: backslashes and single quotes get a backslash, and
// the whole is put in single quotes so spaces and empty values survive. For example, O'Neil
// becomes 'O\'Neil' and an empty value becomes ''.
QString Quoted(const QString& value) {
    QString quoted = value;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + quoted + u'\'';
}

// ---- the server --------------------------------------------------------------------------------

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The connection string's options, with dbname replaced where asked and the password taken out:
// the tools get it through their environment, for a command line is readable by every user.
struct Options {
    // The dbname of the connection string, or the user name when dbname is not set.
    QString database;
    // Kept apart from rest: ConnInfo adds it back only when asked, and PgRestore hands it over
    // through PGPASSWORD.
    QByteArray password;
    // Every other option that has a value, in libpq's order; ConnInfo writes each one back
    // unchanged.
    std::vector<std::pair<QString, QString>> rest;

    explicit Options(const QString& conninfo) {
        char* error = nullptr;
        // On a parse error libpq returns null and may allocate an error text, which has to be
        // freed with PQfreemem.
        PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
        if (!options) {
            const QString text = error ? QString::fromUtf8(error).trimmed() : QString();
            PQfreemem(error);
            throw Failure{QStringLiteral("Рядок з`єднання з сервером бази даних помилковий: %1").arg(text)};
        }
        // The array lists every keyword libpq knows and ends at a null keyword; options that were
        // not set have a null val and are skipped.
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            if (!o->val) continue;
            const QString value = QString::fromUtf8(o->val);
            if (qstrcmp(o->keyword, "password") == 0)
                password = o->val;
            else if (qstrcmp(o->keyword, "dbname") == 0)
                database = value;
            else
                rest.emplace_back(QString::fromLatin1(o->keyword), value);
        }
        PQconninfoFree(options);
        if (database.isEmpty()) {
            // libpq's own default: the user's name.
            for (const auto& [key, value] : rest)
                if (key == u"user") database = value;
        }
        if (database.isEmpty())
            throw Failure{QStringLiteral("У рядку з`єднання з сервером не вказано базу даних (dbname).")};
    }

    // Rebuilds the connection string around another database. For example, rest host=srv,
    // port=5432 and dbname x give "host='srv' port='5432' dbname='x'". withPassword is false for
    // pg_restore's command line.
    QString ConnInfo(const QString& dbname, bool withPassword) const {
        QStringList parts;
        for (const auto& [key, value] : rest) parts << key + u'=' + Quoted(value);
        parts << QStringLiteral("dbname=") + Quoted(dbname);
        if (withPassword && !password.isEmpty()) parts << QStringLiteral("password=") + Quoted(QString::fromUtf8(password));
        return parts.join(u' ');
    }
};

// Owns one libpq connection, closed by PQfinish when the Session is destroyed; Maintenance returns
// it by move.
class Session {
public:
    // PQconnectdb returns null only when it cannot allocate, and then there is no message to show.
    explicit Session(const QString& conninfo) : m_conn(PQconnectdb(conninfo.toUtf8().constData()), &PQfinish) {
        if (!m_conn || PQstatus(m_conn.get()) != CONNECTION_OK)
            throw Failure{QStringLiteral("Не вдалося з`єднатися з сервером бази даних: %1")
                              .arg(m_conn ? QString::fromUtf8(PQerrorMessage(m_conn.get())).trimmed() : QString())};
        // Every parameter and result is converted with toUtf8 and fromUtf8, so the connection must
        // speak UTF-8 whatever the server's default is.
        PQsetClientEncoding(m_conn.get(), "UTF8");
    }

    // Rows of the statement's first column; throws Failure with the server's text.
    QStringList Column(const char* sql, const QStringList& values = {}) {
        // The UTF-8 copies stay alive until PQexecParams returns. The pointers into them are taken
        // in a second loop, once texts no longer grows and cannot reallocate.
        std::vector<QByteArray> texts;
        std::vector<const char*> pointers;
        for (const QString& value : values) texts.push_back(value.toUtf8());
        for (const QByteArray& text : texts) pointers.push_back(text.constData());
        const Result result(PQexecParams(m_conn.get(), sql, int(pointers.size()), nullptr, pointers.data(), nullptr,
                                         nullptr, 0),
                            &PQclear);
        // A null result, for lack of memory or a lost connection, is treated as fatal, and the
        // message is taken from the connection instead.
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            throw Failure{QString::fromUtf8(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(m_conn.get()))
                              .trimmed()};
        QStringList rows;
        // CREATE, DROP and ALTER end with COMMAND_OK and give no rows.
        if (status == PGRES_TUPLES_OK)
            for (int r = 0; r < PQntuples(result.get()); ++r) rows << QString::fromUtf8(PQgetvalue(result.get(), r, 0));
        return rows;
    }
    // For statements with no parameters. CREATE and ALTER DATABASE cannot take $1 parameters, so
    // callers build their text with Identifier and Literal.
    void Exec(const QString& sql) { Column(sql.toUtf8().constData()); }

    QString Identifier(const QString& name) { return Escaped(name, &PQescapeIdentifier); }
    QString Literal(const QString& text) { return Escaped(text, &PQescapeLiteral); }

    // Other sessions on the database: the workstations that would lose it under their feet. A
    // session that has just closed is given a moment to leave the server's list.
    int OthersOn(const QString& database) {
        int others = CountOthers(database);
        // At most 15 waits of 200 ms, about 3 s after the first count. A session that leaves after
        // 500 ms is counted at 0, 200, 400 and 600 ms, and reads 0 after the third wait.
        for (int wait = 0; others > 0 && wait < 15; ++wait) {
            QThread::msleep(200);
            others = CountOthers(database);
        }
        return others;
    }
    // Only client backends other than this session's own are counted, so autovacuum and other
    // server processes on the database do not block a restore.
    int CountOthers(const QString& database) {
        return Column("SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND pid <> pg_backend_pid() "
                      "AND backend_type = 'client backend'",
                      {database})
            .value(0)
            .toInt();
    }
    bool Exists(const QString& database) {
        // datname is unique in pg_database, so a single row means the database exists.
        return Column("SELECT 1 FROM pg_database WHERE datname = $1", {database}).size() == 1;
    }

private:
    // The libpq escape functions allocate their result, which is freed with PQfreemem. They return
    // null on failure, for example on text that is invalid in the client encoding.
    QString Escaped(const QString& text, char* (*escape)(PGconn*, const char*, size_t)) {
        const QByteArray utf8 = text.toUtf8();
        char* escaped = escape(m_conn.get(), utf8.constData(), size_t(utf8.size()));
        if (!escaped) throw Failure{QString::fromUtf8(PQerrorMessage(m_conn.get())).trimmed()};
        const QString result = QString::fromUtf8(escaped);
        PQfreemem(escaped);
        return result;
    }

    std::unique_ptr<PGconn, decltype(&PQfinish)> m_conn;
};

// The session that creates, renames and checks databases: on the server's maintenance database,
// for a database cannot be renamed from a session on it.
Session Maintenance(const Options& options) {
    // If the postgres database cannot be reached, for example because it was dropped, template1 is
    // tried. A Failure on template1 goes up to the caller.
    try {
        return Session(options.ConnInfo(QStringLiteral("postgres"), true));
    } catch (const Failure&) {
        return Session(options.ConnInfo(QStringLiteral("template1"), true));
    }
}

// Runs pg_restore; its error text on failure, nothing on success.
std::optional<QString> PgRestore(const QStringList& arguments, const QByteArray& password, int ms, QString* output) {
    const QString program = ServerTool(QStringLiteral("pg_restore"));
    // ServerTool gives an empty path when no pg_restore is found, and that is reported before
    // anything runs.
    if (program.isEmpty())
        return QStringLiteral("Програму pg_restore не знайдено. Встановіть клієнтські програми PostgreSQL "
                              "(postgresql-client-15).");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // PGPASSWORD is set only when a password was given; otherwise libpq's own sources, such as
    // ~/.pgpass, still apply through the inherited environment.
    if (!password.isEmpty()) environment.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(password));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted()) return process.errorString();
    // On timeout the process is killed and awaited, so it has ended before the message is
    // returned. With kRestoreMs the message says 3600 s.
    if (!process.waitForFinished(ms)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("pg_restore: немає завершення після %1 с").arg(ms / 1000);
    }
    // Standard output is read only after the process ends; RestoreServerDump needs it for the
    // --list check.
    if (output) *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // A crash or a non-zero exit is a failure. Its error output is trimmed and cut to 2000
    // characters; when that is empty, the exit code is reported.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return std::nullopt;
    const QString error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return error.isEmpty() ? QStringLiteral("pg_restore: код завершення %1").arg(process.exitCode()) : error.left(2000);
}

// The database's name with the suffix, the name cut on a letter's boundary to fit the server.
QString WithSuffix(const QString& database, const QString& suffix) {
    QString base = database;
    // Cuts one character at a time until the name fits 63 UTF-8 bytes, dropping two UTF-16 units
    // when the last two form a surrogate pair. The "_damaged_yyyyMMdd_hhmmss" suffix is 24 bytes,
    // so a 30-letter Cyrillic name (60 bytes) is cut to 19 letters: 38 + 24 = 62 bytes. If the
    // suffix alone is too long, the suffix is returned by itself.
    while (!base.isEmpty() && (base + suffix).toUtf8().size() > kNameBytes)
        base.chop(base.size() > 1 && base.back().isLowSurrogate() ? 2 : 1);
    return base + suffix;
}

QString Stamp(const QString& what, const QDateTime& when) {
    // The quoted '_' is a literal in the format. For example, "restoring" becomes
    // "_restoring_yyyyMMdd_hhmmss" with the digits of when.
    return u'_' + what + when.toString(QStringLiteral("'_'yyyyMMdd_hhmmss"));
}

// A name of the form "<database>_<what>_yyyyMMdd_hhmmss" that no database has yet.
QString FreeName(Session& session, const QString& database, const QString& what, const QDateTime& when) {
    // The first try has no counter; later tries add _2, _3 and so on. WithSuffix shortens the
    // database part, never the counter. The loop ends only when Exists finds no database of that
    // name.
    for (int n = 1;; ++n) {
        const QString name =
            WithSuffix(database, Stamp(what, when) + (n == 1 ? QString() : u'_' + QString::number(n)));
        if (!session.Exists(name)) return name;
    }
}

// The old database's encoding and locale, so the new one sorts and compares its texts the same way.
QString CreateOptions(Session& session, const QString& database) {
    // to_jsonb of the whole pg_database row brings locale columns that differ between server
    // versions (daticulocale, datlocale, datlocprovider) without naming them in SQL, where a
    // missing column would be an error.
    const QStringList row = session.Column("SELECT row_to_json(d)::text FROM (SELECT pg_encoding_to_char(encoding) "
                                           "AS encoding, datcollate, datctype, pg_get_userbyid(datdba) AS owner, "
                                           "to_jsonb(p) AS more FROM pg_database p WHERE datname = $1) d",
                                           {database});
    // No old database: a UTF-8 database with the server's default locale, owned by the connecting
    // role.
    if (row.isEmpty()) return QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'");
    const QJsonObject o = QJsonDocument::fromJson(row.first().toUtf8()).object();
    // template0 is required when the encoding or locale may differ from template1's. All values
    // pass through Literal.
    QString options = QStringLiteral(" TEMPLATE template0 ENCODING ") + session.Literal(o.value(u"encoding").toString()) +
                      QStringLiteral(" LC_COLLATE ") + session.Literal(o.value(u"datcollate").toString()) +
                      QStringLiteral(" LC_CTYPE ") + session.Literal(o.value(u"datctype").toString());
    const QJsonObject more = o.value(u"more").toObject();
    // daticulocale is read first, then datlocale.
    const QString icu = more.value(u"daticulocale").toString(more.value(u"datlocale").toString());
    // ICU is named only when the old database used it and a locale is known; otherwise the libc
    // settings above apply.
    if (more.value(u"datlocprovider").toString() == u"i" && !icu.isEmpty())
        options += QStringLiteral(" LOCALE_PROVIDER icu ICU_LOCALE ") + session.Literal(icu);
    options += QStringLiteral(" OWNER ") + session.Identifier(o.value(u"owner").toString());
    return options;
}

// Every outcome except Restored is flagged as a warning, so the window shows a warning dialog.
// setAside carries the old database's new name, if it has one.
RestoreResult Said(Outcome outcome, const QString& message, const QString& setAside = {}) {
    RestoreResult r;
    r.outcome = outcome;
    r.message = message;
    r.warning = outcome != Outcome::Restored;
    r.setAside = setAside;
    return r;
}

}  // namespace

// Reads DBENGINE, PGHOST, PGPORT, PGDATABASE and PGUSER from the settings file and builds a
// connection string. used is set even when no connection string can be built.
WorkstationServer ReadWorkstationServer(const QString& programFolder, const QString& password) {
    const QStringList lines = SettingsLines(programFolder);
    WorkstationServer server;
    server.used = Setting(lines, QStringLiteral("DBENGINE")).toInt() == 1;
    const QString host = Setting(lines, QStringLiteral("PGHOST"));
    const QString database = Setting(lines, QStringLiteral("PGDATABASE"));
    const QString user = Setting(lines, QStringLiteral("PGUSER"));
    int port = Setting(lines, QStringLiteral("PGPORT")).toInt();
    // An empty or non-numeric PGPORT reads as 0 and becomes 5432, as does any port out of range.
    if (port <= 0 || port > 65535) port = 5432;
    // Without a host or a database, conninfo and description stay empty.
    if (host.isEmpty() || database.isEmpty()) return server;
    QStringList parts{QStringLiteral("host=") + Quoted(host), QStringLiteral("port=%1").arg(port),
                      QStringLiteral("dbname=") + Quoted(database)};
    if (!user.isEmpty()) parts << QStringLiteral("user=") + Quoted(user);
    if (!password.isEmpty()) parts << QStringLiteral("password=") + Quoted(password);
    // An unreachable host fails after 10 s instead of hanging the restore. For example,
    // PGHOST=srv, an empty PGPORT and PGDATABASE=base give "host='srv' port=5432 dbname='base'
    // connect_timeout=10" and the description "srv:5432/base".
    parts << QStringLiteral("connect_timeout=10");
    server.conninfo = parts.join(u' ');
    server.description = QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database);
    return server;
}

QString WorkstationBackupFolder(const QString& programFolder) {
    const QString configured = Setting(SettingsLines(programFolder), QStringLiteral("BACKUPPATH"));
    // BACKUPPATH counts only when it names an existing directory; the bkp fallback is not checked.
    if (!configured.isEmpty() && QFileInfo(configured).isDir()) return QDir(configured).absolutePath();
    return QDir(programFolder).filePath(QStringLiteral("bkp"));
}

QStringList ServerDumps(const QString& folder) {
    QStringList names = QDir(folder).entryList({QStringLiteral("*.dump")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return !n.endsWith(QStringLiteral(".dump"), Qt::CaseInsensitive); }),
                names.end());
    // Reversing the case-insensitive ascending name order puts the greatest name first.
    std::reverse(names.begin(), names.end());
    return names;
}

QString DamagedDatabaseName(const QString& database, const QDateTime& when) {
    // Unlike FreeName, this does not check the server; RestoreServerDump adds _2, _3 and so on
    // when the name is taken.
    return WithSuffix(database, Stamp(QStringLiteral("damaged"), when));
}

bool HoldsServerDump(const QString& fullBackup) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(fullBackup).constData(), ZIP_RDONLY, &error);
    if (!archive) return false;
    // A server dump holds data.dump and no data.base; an archive with both counts as a file
    // backup. An archive that cannot be opened counts as neither.
    const bool holds = zip_name_locate(archive, "data.dump", ZIP_FL_NOCASE) >= 0 &&
                       zip_name_locate(archive, "data.base", ZIP_FL_NOCASE) < 0;
    // The archive was opened read-only; zip_discard closes it without writing.
    zip_discard(archive);
    return holds;
}

RestoreResult RestoreServerDump(const QString& conninfo, const QString& dump, const QDateTime& when) {
    const QString shownDump = QDir::toNativeSeparators(dump);
    try {
        const Options options(conninfo);
        const QString database = options.database;

        // The copy must be a dump of the program's database before anything on the server is touched.
        QString listing;
        // The dump is checked before any connection is made. The file must exist, pg_restore must
        // list it, and the listing must show table data and an entry for pac; the spaces keep
        // longer names that contain pac from counting.
        if (!QFileInfo(dump).isFile() ||
            PgRestore({QStringLiteral("--list"), dump}, {}, kListMs, &listing) ||
            !listing.contains(QStringLiteral("TABLE DATA")) || !listing.contains(QStringLiteral(" pac ")))
            return Said(Outcome::BadBackup,
                            QStringLiteral("Файл %1 не є справною копією бази даних Orvex на сервері.\n").arg(shownDump) +
                                kServerUnchanged);

        // A Maintenance failure throws and ends in the outer catch, with the server untouched.
        Session admin = Maintenance(options);
        // OthersOn has already waited up to about 3 s for sessions that are closing.
        if (const int others = admin.OthersOn(database); others > 0)
            return Said(Outcome::ServerInUse, kServerInUse.arg(database).arg(others));
        // If the database does not exist yet, the restored one simply takes its name and nothing
        // is set aside.
        const bool existed = admin.Exists(database);

        // Restored under a passing name first: the practice keeps its database until the new one is
        // complete, and no workstation meets it half restored.
        const QString restoring = FreeName(admin, database, QStringLiteral("restoring"), when);
        admin.Exec(QStringLiteral("CREATE DATABASE ") + admin.Identifier(restoring) + CreateOptions(admin, database));
        PassStep("server restore: database made");
        // Only the database made here is ever dropped, and only while it is not the practice's.
        const auto dropRestoring = [&admin, &restoring] {
            try {
                admin.Exec(QStringLiteral("DROP DATABASE IF EXISTS ") + admin.Identifier(restoring));
            } catch (const Failure&) {
            }
        };
        const auto failed = [&](const QString& why) {
            dropRestoring();
            return Said(Outcome::Failed,
                            QStringLiteral("Не вдалося відновити базу даних з копії %1: %2\n").arg(shownDump, why) +
                                kServerUnchanged);
        };

        // --no-password keeps pg_restore from waiting for a prompt no one sees.
        // --single-transaction with --exit-on-error leaves nothing half loaded. The connection
        // string leaves the password out, and PgRestore hands it over through PGPASSWORD.
        if (const std::optional<QString> error =
                PgRestore({QStringLiteral("--no-password"), QStringLiteral("--exit-on-error"),
                           QStringLiteral("--single-transaction"), QStringLiteral("-d"), options.ConnInfo(restoring, false),
                           dump},
                          options.password, kRestoreMs, nullptr))
            return failed(*error);
        PassStep("server restore: restored");
        // information_schema lists only the current database's tables, so the check connects to
        // the new database itself. The Session closes at the end of this block, before the rename
        // below, which would fail while any session is connected to that database.
        try {
            Session check(options.ConnInfo(restoring, true));
            if (check.Column("SELECT count(*) FROM information_schema.tables WHERE table_name IN ('pac', 'vidv', "
                             "'users', 'napr') AND table_type = 'BASE TABLE'")
                    .value(0)
                    .toInt() != 4)
                return failed(QStringLiteral("у відновленій базі немає таблиць програми"));
        } catch (const Failure& e) {
            return failed(e.text);
        }

        QString setAside;
        if (existed) {
            // The name is chosen before the second check, so FreeName's queries do not widen the
            // gap between the check and the rename.
            setAside = FreeName(admin, database, QStringLiteral("damaged"), when);
            // A workstation that connected meanwhile keeps the rename from happening: said, not forced.
            if (const int others = admin.OthersOn(database); others > 0) {
                dropRestoring();
                return Said(Outcome::ServerInUse, kServerInUse.arg(database).arg(others));
            }
            try {
                // If this rename fails, failed drops the restored database, and the old one still
                // has its name.
                admin.Exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                               .arg(admin.Identifier(database), admin.Identifier(setAside)));
            } catch (const Failure& e) {
                return failed(e.text);
            }
            PassStep("server restore: old database set aside");
        }
        try {
            admin.Exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                           .arg(admin.Identifier(restoring), admin.Identifier(database)));
        } catch (const Failure& e) {
            // Nothing was set aside, so dropping the restored database leaves the server as it
            // was.
            if (setAside.isEmpty()) return failed(e.text);
            // The old database is given its name back. If that fails too, neither database is
            // dropped, and the message names both so they can be renamed by hand.
            try {
                admin.Exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                               .arg(admin.Identifier(setAside), admin.Identifier(database)));
            } catch (const Failure& back) {
                // The old database is whole, only under the other name: the user must know where.
                return Said(Outcome::Failed,
                                QStringLiteral("Не вдалося відновити базу даних з копії %1: %2\nСтару базу даних "
                                               "збережено на сервері під іменем %3, повернути їй ім`я %4 не вдалося "
                                               "(%5). Відновлену копію залишено під іменем %6.")
                                    .arg(shownDump, e.text, setAside, database, back.text, restoring),
                                setAside);
            }
            return failed(e.text);
        }
        PassStep("server restore: in place");
        // For example, after a restore over an existing database, the message ends with the name
        // the old database now has, such as "<database>_damaged_yyyyMMdd_hhmmss".
        RestoreResult r = Said(Outcome::Restored, kRestored, setAside);
        if (!setAside.isEmpty())
            r.message += u'\n' + QStringLiteral("Пошкоджену базу даних збережено на сервері під іменем %1.").arg(setAside);
        return r;
    } catch (const Failure& e) {
        // Failures not handled in the steps above end here, from Options, Maintenance, FreeName,
        // CreateOptions or CREATE DATABASE.
        return Said(Outcome::Failed, e.text + u'\n' + kServerUnchanged);
    }
}

}  // namespace orvex::recovery
