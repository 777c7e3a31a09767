// The daily copy of a database on a PostgreSQL server.
#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <memory>

#include "core/Backup.h"
#include "core/Errors.h"
#include "core/FileErrors.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/StepHook.h"

namespace orvex {
namespace {

constexpr int kDumpMs = 60 * 60 * 1000;  // a practice's database dumps in minutes; an hour means a hung server
constexpr int kListMs = 10 * 60 * 1000;

const QString kNoCopy = QStringLiteral("Копію бази даних на сервері не зроблено.");

// A short session of its own for the lock and the record of the day, closed on every path out.
class Session {
public:
    explicit Session(const QString& conninfo) : m_conn(PQconnectdb(conninfo.toUtf8().constData())) {
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            const QString text = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QString();
            PQfinish(m_conn);
            throw DbError(text, QStringLiteral("Немає зв'язку з сервером бази даних."));
        }
    }
    ~Session() {
        // Let go of the lock at once: the server ends a closed session's locks a moment later, when
        // the next workstation may already be asking.
        if (m_locked) {
            try {
                Value("SELECT pg_advisory_unlock($1::bigint)", m_lockKey);
            } catch (const DbError&) {
            }
        }
        PQfinish(m_conn);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The first value of the statement's first row ("" without one); throws DbError.
    QString Value(const char* sql, const QByteArray& value = {}) {
        const char* values[] = {value.constData()};
        std::unique_ptr<PGresult, decltype(&PQclear)> result(
            PQexecParams(m_conn, sql, value.isNull() ? 0 : 1, nullptr, values, nullptr, nullptr, 0), &PQclear);
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            throw DbError(QString::fromUtf8(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(m_conn))
                              .trimmed(),
                          kNoCopy);
        if (status != PGRES_TUPLES_OK || PQntuples(result.get()) == 0) return {};
        return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
    }

    // False: another session holds it.
    bool TryLock(qint64 key) {
        m_lockKey = QByteArray::number(key);
        m_locked = Value("SELECT pg_try_advisory_lock($1::bigint)", m_lockKey) == u"t";
        return m_locked;
    }

private:
    PGconn* m_conn;
    bool m_locked = false;
    QByteArray m_lockKey;
};

// The connection string without its password, which goes to the tools through their environment
// instead: a command line is readable by every user of the computer.
QString WithoutPassword(const QString& conninfo, QByteArray& password) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString text = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw DbError(text, QStringLiteral("Рядок під'єднання до сервера бази даних помилковий."));
    }
    QString result;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        if (qstrcmp(o->keyword, "password") == 0) {
            password = o->val;
            continue;
        }
        QString value = QString::fromUtf8(o->val);
        value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        result += QString::fromLatin1(o->keyword) + QStringLiteral("='") + value + QStringLiteral("' ");
    }
    PQconninfoFree(options);
    return result.trimmed();
}

struct Finished {
    bool ok = false;
    QString output;
};

Finished RunTool(const QString& tool, const QStringList& arguments, const QByteArray& password, int ms) {
    const QString program = ServerTool(tool);
    if (program.isEmpty())
        throw FileError(QStringLiteral("%1: not found").arg(tool),
                        QStringLiteral("Програму %1 не знайдено: копію бази даних на сервері не зроблено. Встановіть "
                                       "клієнтські програми PostgreSQL (postgresql-client-15).")
                            .arg(tool));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty()) environment.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(password));
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    Finished done;
    if (!process.waitForStarted()) {
        done.output = process.errorString();
        return done;
    }
    if (!process.waitForFinished(ms)) {
        process.kill();
        process.waitForFinished();
        done.output = QStringLiteral("%1: no end after %2 s").arg(tool).arg(ms / 1000);
        return done;
    }
    done.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    done.output = QString::fromLocal8Bit(done.ok ? process.readAllStandardOutput() : process.readAllStandardError());
    return done;
}

}  // namespace

QString ServerBackupFileName(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".dump");
}

void RemoveUnfinishedDumps(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.dump.part")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}

void DumpServerDatabase(const QString& conninfo, const QString& target) {
    QByteArray password;
    const QString plain = WithoutPassword(conninfo, password);
    const Finished dumped = RunTool(QStringLiteral("pg_dump"),
                                    {QStringLiteral("-Fc"), QStringLiteral("--no-password"), QStringLiteral("-f"),
                                     target, QStringLiteral("-d"), plain},
                                    password, kDumpMs);
    if (!dumped.ok)
        throw DbError(dumped.output.trimmed(), kNoCopy + QStringLiteral(" Програма pg_dump завершилася з помилкою."));
    PassStep("dump: written");
    const Finished listed = RunTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), target}, {}, kListMs);
    if (!listed.ok || !listed.output.contains(QStringLiteral("TABLE DATA")) ||
        !listed.output.contains(QStringLiteral(" pac ")))
        throw FileError(QStringLiteral("pg_restore --list %1: %2").arg(target, listed.output.trimmed().left(2000)),
                        QStringLiteral("Копія %1 не читається як копія бази даних.").arg(target));
}

bool WriteServerDailyBackup(const QString& conninfo, const QString& folder, const QDate& day, int keep) {
    RemoveUnfinishedDumps(folder);
    const QString target = WithSeparator(folder) + ServerBackupFileName(day);
    if (QFileInfo::exists(target)) return false;

    Session session(conninfo);
    // Another workstation is making the day's copy right now. Released with the session on every
    // path out.
    if (!session.TryLock(kServerBackupLock)) return false;

    // The server remembers the days it was copied on (in a schema of its own, never among the
    // program's tables), where the practice's user may keep such a
    // table; a user without that right still copies at most once a day into each folder.
    const QByteArray dayText = day.toString(Qt::ISODate).toLatin1();
    bool remembered = !session.Value("SELECT to_regclass('orvex_service.daily_copy')").isEmpty();
    if (!remembered) {
        try {
            session.Value("CREATE SCHEMA IF NOT EXISTS orvex_service");
            session.Value("CREATE TABLE IF NOT EXISTS orvex_service.daily_copy (day date PRIMARY KEY, "
                          "workstation text NOT NULL, made timestamptz NOT NULL DEFAULT now())");
            remembered = true;
        } catch (const DbError&) {
        }
    }
    if (remembered &&
        session.Value("SELECT count(*) FROM orvex_service.daily_copy WHERE day = $1::date", dayText).toInt() > 0)
        return false;

    // Written under another name and checked: a failed dump must not stand in for the day's copy, and
    // the old copies go only once the new one is in place.
    const QString part = target + QStringLiteral(".part");
    try {
        DumpServerDatabase(conninfo, part);
        if (!QFile::rename(part, target))
            throw FileError(QStringLiteral("Не вдається створити файл %1").arg(target),
                            ExplainFileError(target, FileAccess::Write));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    PassStep("dump: in place");
    if (remembered) {
        try {
            session.Value("INSERT INTO orvex_service.daily_copy (day, workstation) VALUES ($1::date, "
                          "current_setting('application_name')) ON CONFLICT DO NOTHING",
                          dayText);
        } catch (const DbError&) {
            // The copy is made; at worst another workstation makes one more today.
        }
    }

    RemoveOldestCopies(folder, QStringLiteral("*.dump"), ServerBackupFileName(day), keep);
    return true;
}

void MakeServerDailyBackup(const QString& conninfo, const QDate& today) {
    const QString settings = ReadSettingsGroup(WorkstationSettingsPath(), QStringLiteral("BACKUPPATH;BACKUPCNT;"));
    QString folder = GetSettingText(QStringLiteral("BACKUPPATH"), settings);
    if (folder.isEmpty()) folder = DefaultBackupFolder();
    if (!FolderUsable(folder) &&
        AskYesNo(QStringLiteral("Не знайдено каталогу для розміщення резервних копій! Виправити це?"))) {
        folder = DefaultBackupFolder();
        WriteSetting(QStringLiteral("BACKUPPATH"), folder);
        QDir().mkdir(folder);
    }
    if (!FolderUsable(folder)) return;
    const QString target = WithSeparator(folder) + ServerBackupFileName(today);
    try {
        WriteServerDailyBackup(conninfo, folder, today, GetSettingInt(QStringLiteral("BACKUPCNT"), settings));
    } catch (const Error& e) {
        QFile::remove(target + QStringLiteral(".part"));
        throw DailyCopyNotMade(e, target, 1024 * 1024);
    }
}

}  // namespace orvex
